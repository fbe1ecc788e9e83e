/*
 * Maps card settings onto bit fields of the board's registers: callers pass plain values, and the
 * mask and shift handed to ReadRegister and WriteRegister select the field. Per-channel calls
 * first look up their registers in kChannels and report failure, or kNoChannelRegister, for a
 * channel without a row. The constructor opens a board, then fills active_frame_buffer_size_ and
 * active_frame_buffer_count_ either from the size code in channel 1's control register, if
 * software set it, or from the current geometry and frame-buffer format. Capability functions
 * keyed by board ID decide which of these paths apply.
 */
#include "device/CQVB7Card.h"

#include "device/BoardCapabilities.h"
#include "device/BoardNames.h"
#include "device/QVB7FormatDescriptor.h"
#include "device/QVB7Register.h"

namespace {

// Board types the constructor tries, in this order.
constexpr std::uint32_t kConstructorTypeOrder[] = {BOARDTYPE_MSD,  BOARDTYPE_MHD,  BOARDTYPE_OEM4Q,
                                                   BOARDTYPE_TZ1, BOARDTYPE_QVB7, BOARDTYPE_PYLE};

// The per-channel registers of a channel selector.
struct ChannelRegisters {
  QVB7Channel channel;
  std::uint32_t control;
  std::uint32_t audio_control;
  std::uint32_t rp188_dbb;
  // Channels 1 and 2 share one mode register and channels 3 and 4 another, so the shift is what
  // tells the two channels of a pair apart.
  std::uint32_t rp188_mode_register;
  std::uint32_t rp188_mode_shift;
};
constexpr ChannelRegisters kChannels[] = {
    {kQVB7Channel1, RegCh1Control, RegAudControl, RegRP188InOut1DBB, RegGlobalControl, 28},
    {kQVB7Channel2, RegCh2Control, kRegAud2Control, RegRP188InOut2DBB, RegGlobalControl, 29},
    {kQVB7Channel3, kRegCh3Control, kRegAud3Control, kRegRP188InOut3DBB, kRegGlobalControl2, 28},
    {kQVB7Channel4, kRegCh4Control, kRegAud4Control, kRegRP188InOut4DBB, kRegGlobalControl2, 29},
};

// Returns null for a channel without a row, so callers test the result before using any register
// from it.
const ChannelRegisters* ChannelOf(QVB7Channel channel) {
  for (const ChannelRegisters& row : kChannels) {
    if (row.channel == channel) return &row;
  }
  return nullptr;
}

// Channel-control fields: the frame-buffer size code and the flag that software set it.
constexpr std::uint32_t kSizeCodeMask = 0x300000u;
// The mask covers bits 20 and 21, which limits the code to 0 through 3; code 2 is stored as
// 0x200000.
constexpr std::uint32_t kSizeCodeShift = 20;
constexpr std::uint32_t kSizeSetBySoftware = 0x20000000u;

}  // namespace

CQVB7Card::CQVB7Card() = default;

// Tries only the types whose bit is in board_type_mask and stops at the first that opens, so the
// order of kConstructorTypeOrder decides when several would match.
CQVB7Card::CQVB7Card(std::uint16_t board_number, bool display_errors, std::uint16_t board_type_mask,
                     const char* host_name) {
  for (std::uint32_t type : kConstructorTypeOrder) {
    if ((board_type_mask & type) != 0 &&
        CQVB7WinDriverInterface::Open(board_number, display_errors, type, host_name)) {
      break;
    }
  }
  if (IsFrameBufferSizeSetBySoftware()) {
    // Setting the code that is already there serves to refresh the active size and count, which
    // SetFrameBufferSizeCode recomputes after its write.
    std::uint32_t code = 0;
    GetFrameBufferSizeCode(kQVB7Channel1, &code);
    SetFrameBufferSizeCode(code);
  } else {
    // These defaults stay in force when a read below fails, because both getters leave their
    // output untouched on failure.
    QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
    QVB7FrameBufferFormat format = kQVB7Fbf10BitYCbCr;
    GetFrameGeometry(&geometry);
    GetFrameBufferFormat(kQVB7Channel1, &format);
    StoreActiveFrameBuffer(GetBoardID(), geometry, format);
  }
}

CQVB7Card::~CQVB7Card() {
  if (open_) Close();
}

// Makes a single attempt with BOARDTYPE_UNKNOWN, no error display and no host name, instead of
// walking the constructor's type list.
bool CQVB7Card::Open(std::uint16_t board_number) {
  return CQVB7WinDriverInterface::Open(board_number, false, BOARDTYPE_UNKNOWN, nullptr);
}

// Size and count are derived from the same three inputs and must be updated together to describe
// one memory layout.
void CQVB7Card::StoreActiveFrameBuffer(QVB7BoardID board_id, QVB7FrameGeometry geometry,
                                       QVB7FrameBufferFormat format) {
  active_frame_buffer_size_ = BoardActiveFrameBufferSize(board_id, geometry, format);
  active_frame_buffer_count_ = BoardActiveFrameBufferCount(board_id, geometry, format);
}

// --- Identity -------------------------------------------------------------------------------

QVB7BoardID CQVB7Card::GetBoardID() {
  std::uint32_t id = kQVB7BoardIDNotFound;
  ReadRegister(RegBoardID, &id, kWholeRegister, 0);
  return id;
}

std::string& CQVB7Card::GetBoardIDString(std::string& name) { return BoardIDToName(GetBoardID(), name); }

std::uint32_t CQVB7Card::GetRegister54() {
  std::uint32_t value = 0;
  ReadRegister(RegReserved54, &value, kWholeRegister, 0);
  return value;
}

std::uint32_t CQVB7Card::GetRegister55() {
  std::uint32_t value = 0;
  ReadRegister(RegReserved55, &value, kWholeRegister, 0);
  return value;
}

// Register 55 forms the upper half: 1 in register 55 and 2 in register 54 give 0x0000000100000002.
// The value is widened to 64 bits first, since shifting a 32-bit value by 32 is undefined.
std::uint64_t CQVB7Card::GetRegister54And55() {
  const std::uint64_t high = GetRegister55();
  return (high << 32) | GetRegister54();
}

// --- Frame-buffer size ----------------------------------------------------------------------

bool CQVB7Card::IsFrameBufferSizeSetBySoftware() {
  // The flag is consulted only on boards that can set the size; a failed read counts as not set.
  if (!BoardCanSetFrameBufferSize(board_id_)) return false;
  std::uint32_t set = 0;
  return ReadRegister(RegCh1Control, &set, kSizeSetBySoftware, 29) && set != 0;
}

// Fails unless software set the size, and then leaves both outputs alone. Either pointer may be
// null if the caller wants only the other value.
bool CQVB7Card::GetFrameBufferSizeInfo(std::uint32_t* frame_size, std::uint32_t* frame_count) {
  if (!IsFrameBufferSizeSetBySoftware()) return false;
  std::uint32_t control = 0;
  if (!ReadRegister(RegCh1Control, &control, kWholeRegister, 0)) return false;
  // Codes 0, 1, 2, 3: four, two, one times the base count, or half of it; the frame size
  // shrinks or grows by the same factor, so the frame memory stays the same.
  const std::uint32_t code = (control & kSizeCodeMask) >> kSizeCodeShift;
  const std::uint32_t base_size = BoardFrameBufferSize(board_id_);
  const std::uint32_t base_count = BoardFrameBufferCount(board_id_);
  // The 0 for code 3 marks the half-count case, which an integer multiplier can't express, and
  // must be tested before dividing. With a base of 16 MB and 32 frames, code 1 gives 8 MB and 64
  // frames, code 3 gives 32 MB and 16.
  static constexpr std::uint32_t kMultiplier[4] = {4, 2, 1, 0};
  const std::uint32_t m = kMultiplier[code];
  if (frame_size != nullptr) *frame_size = m != 0 ? base_size / m : base_size * 2;
  if (frame_count != nullptr) *frame_count = m != 0 ? m * base_count : base_count / 2;
  return true;
}

bool CQVB7Card::SetFrameBufferSizeCode(std::uint32_t code) {
  // A code above 3 would spill past its two bits into neighbouring fields once shifted.
  if (code > 3 || !BoardCanSetFrameBufferSize(board_id_)) return false;
  std::uint32_t control = 0;
  if (!ReadRegister(RegCh1Control, &control, kWholeRegister, 0)) return false;
  // Code and flag go out in one write with the other bits preserved: control 0x00000001 with code
  // 2 becomes 0x20200001. GetFrameBufferSizeInfo below depends on the flag being set.
  control = (control & ~kSizeCodeMask) | (code << kSizeCodeShift) | kSizeSetBySoftware;
  if (!WriteRegister(RegCh1Control, control, kWholeRegister, 0)) return false;
  return GetFrameBufferSizeInfo(&active_frame_buffer_size_, &active_frame_buffer_count_);
}

// Tells whether switching formats would alter the frame size. A size set by software doesn't
// follow the format, so the answer is then false; the channel argument is ignored.
bool CQVB7Card::FrameBufferSizeChanges(QVB7Channel, QVB7FrameGeometry geometry, QVB7FrameBufferFormat old_format,
                                       QVB7FrameBufferFormat new_format) {
  return BoardSupportsEightChannelAudio(board_id_) &&
         BoardActiveFrameBufferSize(board_id_, geometry, old_format) !=
             BoardActiveFrameBufferSize(board_id_, geometry, new_format) &&
         !IsFrameBufferSizeSetBySoftware();
}

// --- Register 0 and the virtual format registers -------------------------------------------

bool CQVB7Card::SetControlMode(std::uint32_t mode) {
  return WriteRegister(kVRegControlMode, mode, kWholeRegister, 0);
}

bool CQVB7Card::GetControlMode(std::uint32_t* mode) {
  return ReadRegister(kVRegControlMode, mode, kWholeRegister, 0);
}

// Keeps the low byte only, so 0x1FF is stored as 0xFF.
bool CQVB7Card::SetBoardInUseFlag(std::uint32_t value) {
  return WriteRegister(kVRegBoardInUse, value & 0xFF, kWholeRegister, 0);
}

bool CQVB7Card::SetStandard(QVB7Standard standard) {
  return WriteRegister(RegGlobalControl, static_cast<std::uint32_t>(standard), 0x380, 7);
}

bool CQVB7Card::GetStandard(QVB7Standard* standard) {
  std::uint32_t value = 0;
  if (!ReadRegister(RegGlobalControl, &value, 0x380, 7)) return false;
  *standard = static_cast<QVB7Standard>(value);
  return true;
}

// The rate code is split: its low three bits go to bits 0-2 and its fourth to bit 22. Code 9 thus
// writes 1 to both fields. The second write is attempted even if the first fails, so false can
// mean that half the code was changed.
bool CQVB7Card::SetFrameRate(QVB7FrameRate rate) {
  const auto code = static_cast<std::uint32_t>(rate);
  const bool low = WriteRegister(RegGlobalControl, code & 7, 0x7, 0);
  const bool high = WriteRegister(RegGlobalControl, (code >> 3) & 1, 0x400000, 22);
  return low && high;
}

bool CQVB7Card::GetFrameRate(QVB7FrameRate* rate) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!ReadRegister(RegGlobalControl, &low, 0x7, 0) || !ReadRegister(RegGlobalControl, &high, 0x400000, 22)) {
    return false;
  }
  *rate = static_cast<QVB7FrameRate>(((high & 1) << 3) | (low & 7));
  return true;
}

bool CQVB7Card::SetSmpte372(std::uint32_t value) { return WriteRegister(RegGlobalControl, value, 0x8000, 15); }

bool CQVB7Card::GetSmpte372(std::uint32_t* value) { return ReadRegister(RegGlobalControl, value, 0x8000, 15); }

bool CQVB7Card::SetProgressivePicture(std::uint32_t value) {
  return WriteRegister(kVRegProgressivePicture, value, kWholeRegister, 0);
}

// Stores 0 on failure, so a caller that ignores the result still gets a defined value.
bool CQVB7Card::GetProgressivePicture(std::uint32_t* value) {
  if (ReadRegister(kVRegProgressivePicture, value, kWholeRegister, 0)) return true;
  *value = 0;
  return false;
}

bool CQVB7Card::SetQuadFrameEnable(std::uint32_t value) { return WriteRegister(kRegGlobalControl2, value, 0x8, 3); }

bool CQVB7Card::GetQuadFrameEnable(std::uint32_t* value) {
  if (ReadRegister(kRegGlobalControl2, value, 0x8, 3)) return true;
  *value = 0;
  return false;
}

bool CQVB7Card::GetFrameGeometry(QVB7FrameGeometry* geometry) {
  std::uint32_t value = 0;
  if (!ReadRegister(RegGlobalControl, &value, 0x78, 3)) return false;
  // With quad frame enabled, the same field value needs translating by RegisterValueToGeometry;
  // otherwise it is the geometry itself. A failed quad read fails the whole call rather than
  // guessing between the two.
  if (BoardSupportsQuadFrame(board_id_)) {
    std::uint32_t quad = 0;
    if (!GetQuadFrameEnable(&quad)) return false;
    if (quad == 1) {
      *geometry = RegisterValueToGeometry(value);
      return true;
    }
  }
  *geometry = static_cast<QVB7FrameGeometry>(value);
  return true;
}

bool CQVB7Card::GetSecondaryVideoFormat(std::uint32_t* format) {
  return ReadRegister(kVRegSecondaryVideoFormat, format, kWholeRegister, 0);
}

bool CQVB7Card::GetInputSelect(std::uint32_t* select) {
  return ReadRegister(kVRegInputSelect, select, kWholeRegister, 0);
}

// --- Channel control ------------------------------------------------------------------------

std::uint32_t CQVB7Card::ChannelControlRegister(QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr ? row->control : kNoChannelRegister;
}

bool CQVB7Card::GetMode(QVB7Channel channel, std::uint32_t* mode) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && ReadRegister(row->control, mode, 0x1, 0);
}

bool CQVB7Card::SetChannelControlBit12(QVB7Channel channel, std::uint32_t value) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && WriteRegister(row->control, value, 0x1000, 12);
}

// The format's low four bits sit in bits 1-4 and its fifth in bit 6, skipping bit 5. Register bits
// 0x44 give low 2 and high 1, hence format 18.
bool CQVB7Card::GetFrameBufferFormat(QVB7Channel channel, QVB7FrameBufferFormat* format) {
  const ChannelRegisters* row = ChannelOf(channel);
  if (row == nullptr) return false;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!ReadRegister(row->control, &low, 0x1E, 1) || !ReadRegister(row->control, &high, 0x40, 6)) return false;
  *format = static_cast<QVB7FrameBufferFormat>(((high & 1) << 4) | (low & 0xF));
  return true;
}

bool CQVB7Card::GetFrameBufferSizeCode(QVB7Channel channel, std::uint32_t* code) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && ReadRegister(row->control, code, kSizeCodeMask, kSizeCodeShift);
}

// --- Status, timing, VANC, RP188 --------------------------------------------------------------

bool CQVB7Card::SetOutputTiming(std::uint32_t timing) {
  return WriteRegister(RegOutputTimingControl, timing, kWholeRegister, 0);
}

bool CQVB7Card::GetOutputTiming(std::uint32_t* timing) {
  return ReadRegister(RegOutputTimingControl, timing, kWholeRegister, 0);
}

bool CQVB7Card::GetLineCount(std::uint32_t* count) {
  return ReadRegister(RegLineCount, count, kWholeRegister, 0);
}

bool CQVB7Card::GetStatusRegister(std::uint32_t* value) {
  return ReadRegister(RegStatus, value, kWholeRegister, 0);
}

bool CQVB7Card::GetInputStatusRegister(std::uint32_t* value) {
  return ReadRegister(RegInputStatus, value, kWholeRegister, 0);
}

bool CQVB7Card::GetSDIInput3GStatusRegister(std::uint32_t* value) {
  return ReadRegister(RegSDIInput3GStatus, value, kWholeRegister, 0);
}

bool CQVB7Card::SetVidProcVANC(std::uint32_t value) { return WriteRegister(RegVidProcControl, value, 0x1800, 11); }

// The mask is built from the row's shift, so the two can't disagree: channel 3 has shift 28 and
// mask 0x10000000.
bool CQVB7Card::SetRP188Mode(QVB7Channel channel, std::uint32_t value) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr &&
         WriteRegister(row->rp188_mode_register, value, 1u << row->rp188_mode_shift, row->rp188_mode_shift);
}

// Takes the byte unshifted: 0x12 ends up as 0x12000000 in the register.
bool CQVB7Card::SetRP188DBBHighByte(QVB7Channel channel, std::uint32_t value) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && WriteRegister(row->rp188_dbb, value, 0xFF000000u, 24);
}

// --- Audio control ------------------------------------------------------------------------------

std::uint32_t CQVB7Card::GetAudioControlRegister(QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr ? row->audio_control : kNoChannelRegister;
}

// Accepts 6, 8 or 16 and rejects other counts before writing anything.
bool CQVB7Card::SetAudioChannelCount(std::uint32_t count, QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  if (row == nullptr) return false;
  // Bit 16 can keep its old value here, because GetAudioChannelCount looks at bit 20 first.
  if (count == 16) return WriteRegister(row->audio_control, 1, 0x100000, 20);
  if (count != 6 && count != 8) return false;
  // Bit 20 must be cleared, or the card would still read back as 16 channels whatever bit 16 says.
  const bool sixteen_off = WriteRegister(row->audio_control, 0, 0x100000, 20);
  const bool eight = WriteRegister(row->audio_control, count == 8 ? 1 : 0, 0x10000, 16);
  return sixteen_off && eight;
}

bool CQVB7Card::GetAudioChannelCount(std::uint32_t* count, QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  if (row == nullptr) return false;
  std::uint32_t sixteen = 0;
  if (!ReadRegister(row->audio_control, &sixteen, 0x100000, 20)) return false;
  if (sixteen == 1) {
    *count = 16;
    return true;
  }
  // Bit 16 separates 8 from 6 only once bit 20 is known to be clear.
  std::uint32_t eight = 0;
  if (!ReadRegister(row->audio_control, &eight, 0x10000, 16)) return false;
  *count = eight == 1 ? 8 : 6;
  return true;
}

// Value is a single bit, 0 or 1, placed at the top of the channel's audio control register; a
// channel without a row returns false with no write.
bool CQVB7Card::SetAudioControlBit31(std::uint32_t value, QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && WriteRegister(row->audio_control, value, 0x80000000u, 31);
}

bool CQVB7Card::SetAudioControlBit3(std::uint32_t value, QVB7Channel channel) {
  const ChannelRegisters* row = ChannelOf(channel);
  return row != nullptr && WriteRegister(row->audio_control, value, 0x8, 3);
}
