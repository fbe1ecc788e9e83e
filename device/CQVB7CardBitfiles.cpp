// The bit-file choice: some older boards load another FPGA configuration when the format
// moves between standard and high definition (two of them compare line counts with the
// secondary format); the card decides which one a format needs and has the driver load it.
#include "device/CQVB7Card.h"
#include "device/QVB7Register.h"
#include "device/QVB7VideoFormatTable.h"

namespace {

constexpr std::uint32_t kNoBitFileChoice = 0x40000000u;  // virtual register 10100 bit 30

bool IsSD(QVB7VideoFormat f) { return f >= 32 && f <= 37; }
bool IsHD(QVB7VideoFormat f) { return (f >= 1 && f <= 30) || (f >= 110 && f <= 114); }

// Boards whose bit file follows the format alone, and those that compare it with the
// secondary format.
bool ChoosesByDefinition(QVB7BoardID id) {
  return id == kQVB7BoardMervaZs || id == kQVB7BoardMervaZs2 || id == kQVB7BoardMervaZp;
}
bool ChoosesByLines(QVB7BoardID id) { return id == kQVB7BoardMerva2 || id == kQVB7BoardMerva3; }

}  // namespace

std::uint32_t CQVB7Card::GetFormatLines(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  return row != nullptr ? row->lines : 0;
}

int CQVB7Card::CompareFormatLines(QVB7VideoFormat a, QVB7VideoFormat b) {
  const std::uint32_t lines_a = GetFormatLines(a);
  const std::uint32_t lines_b = GetFormatLines(b);
  return lines_a < lines_b ? -1 : lines_a > lines_b ? 1 : 0;
}

std::uint32_t CQVB7Card::BitfileNeededForFormat(QVB7BoardID board_id, QVB7VideoFormat format, bool flag) {
  // The other boards have one bit file for every format: nothing to ask the card.
  if (!ChoosesByDefinition(board_id) && !ChoosesByLines(board_id)) return 0;
  std::uint32_t control_mode = 0;
  if (GetControlMode(&control_mode) && control_mode == 1) flag = true;
  std::uint32_t choice = 0;
  if (ReadRegister(kVRegBitFileChoice, &choice, kWholeRegister, 0) && (choice & kNoBitFileChoice) != 0) {
    return 0;
  }

  std::uint32_t candidate = 0;
  if (board_id == kQVB7BoardMervaZs || board_id == kQVB7BoardMervaZs2) {
    const bool second = board_id == kQVB7BoardMervaZs2;
    QVB7VideoFormat current = kQVB7FormatUnknown;
    if (GetVideoFormat(&current) && format != kQVB7FormatUnknown) {
      if (IsSD(current) && IsHD(format)) candidate = second ? 16 : 2;
      if (IsHD(current) && IsSD(format)) candidate = second ? 15 : 1;
    }
  } else if (board_id == kQVB7BoardMervaZp) {
    QVB7FrameBufferFormat fb = kQVB7Fbf10BitYCbCr;
    GetFrameBufferFormat(kQVB7Channel1, &fb);
    const std::uint32_t hd_file = fb == kQVB7Fbf8BitTloxYCbCr ? 13 : 6;
    QVB7VideoFormat current = kQVB7FormatUnknown;
    const bool known = GetVideoFormat(&current);
    if (known && format != kQVB7FormatUnknown) {
      if (IsSD(current) && IsHD(format)) candidate = hd_file;
      if (IsHD(current) && IsSD(format)) candidate = 5;
    } else if (!flag && IsHD(current)) {
      candidate = hd_file;
    }
  } else {
    // Only asked for: the flag, or control mode 1.
    if (!flag) return 0;
    QVB7VideoFormat f = format;
    if (f == kQVB7FormatUnknown) GetVideoFormat(&f);
    std::uint32_t secondary = 0;
    GetSecondaryVideoFormat(&secondary);
    const auto s = static_cast<QVB7VideoFormat>(secondary);
    int c = CompareFormatLines(f, s);
    std::uint32_t mode = 0;
    if (GetMode(kQVB7Channel1, &mode) && mode == 1) {
      std::uint32_t select = 0;
      const bool second_input = GetInputSelect(&select) && select == 1;
      const QVB7VideoFormat input = second_input ? GetInput2VideoFormat(false) : GetInput1VideoFormat(false);
      if (input == s && s != f) c = CompareFormatLines(s, f);
    }
    const bool same_sd = c == 0 && f == s && f != kQVB7FormatUnknown && IsSD(f);
    if (board_id == kQVB7BoardMerva2) {
      candidate = c > 0 ? 3 : c < 0 ? 4 : same_sd ? 3 : 0;
    } else if (f != kQVB7FormatUnknown && s != kQVB7FormatUnknown && IsHD(f) && IsHD(s) && c != 0) {
      candidate = c > 0 ? 11 : 12;
    } else {
      candidate = c > 0 ? 9 : c < 0 ? 10 : same_sd ? 9 : 0;
    }
  }
  if (candidate == 0) return 0;
  // The loaded bit file is asked for only once a candidate is known.
  QVB7BitFileInfo info{};
  const std::uint32_t loaded = DriverGetBitFileInformation(&info, 0) ? info.bitFileType : 0;
  return candidate != loaded ? candidate : 0;
}

bool CQVB7Card::SwitchBitfileForFormat(QVB7VideoFormat format) {
  const QVB7BoardID board_id = GetBoardID();
  const std::uint32_t bitfile = BitfileNeededForFormat(board_id, format, false);
  if (bitfile == 0) return false;
  SwitchBitfile(board_id, bitfile);
  return true;
}

bool CQVB7Card::SetMode(QVB7Channel channel, std::uint32_t mode, bool keep_bit_file) {
  const std::uint32_t control = ChannelControlRegister(channel);
  if (control == kNoChannelRegister) return false;
  const bool written = WriteRegister(control, mode, 0x1, 0);
  std::uint32_t control_mode = 0;
  if (!(GetControlMode(&control_mode) && control_mode == 1) && !keep_bit_file) {
    SwitchBitfileForFormat(kQVB7FormatUnknown);
  }
  return written;
}
