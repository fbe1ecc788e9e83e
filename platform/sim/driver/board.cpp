/*
 * Models one capture board as two banks of register cells plus the parts behind them: inputs,
 * interrupts, serial port, bit files, memory and rings. Read and Write check the register number,
 * then a planted fault, and only then touch state; some registers are computed or trigger work
 * instead of just holding a value. CatchUp brings the time-driven parts up to a given moment, and
 * NextWake tells when one of them next has something due. Poke and Peek reach the cells directly,
 * without faults or side effects.
 */
#include "platform/sim/driver/board.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/layout.h"

namespace plat::sim {
namespace {

// Fills from the right and keeps just the low digits: 0x1A in four digits gives "001A", and higher
// digits that do not fit are dropped.
std::string Hex(std::uint32_t value, int digits, bool upper) {
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = symbols[value & 0xF];
  return text;
}

// "{2bfa1669-17f7-4cf9-8e05-500b8cb81497}" from the record bytes, as device paths spell it.
std::string GuidText(const layout::Bytes16& b) {
  std::string text = "{";
  // The first three GUID fields are stored little-endian, so their bytes are reversed for print:
  // 69 16 fa 2b reads as 2bfa1669. The last eight bytes keep their order.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += Hex(b[static_cast<std::size_t>(order[i])], 2, false);
  }
  return text + "}";
}

std::string TwoDigits(std::uint32_t serial) {
  // Keeps the device number at two characters: serial 107 gives "07".
  const std::uint32_t n = serial % 100;
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

Board::Board(std::uint32_t type, std::uint32_t serial, const BoardSpec& spec)
    : type_(type),
      serial_(serial),
      hardware_(kHardwareRegisterCount, 0),
      virtual_(kVirtualRegisterCount, 0),
      memory_(spec.board_id, serial) {
  const std::string digits = spec.pci_device.empty() ? TwoDigits(serial) : spec.pci_device;
  // PCI location of the board: the same text in the instance id and the device path.
  const std::string subsystem = Hex(type & 0xFFFF, 4, true) + "1A55";
  const std::string location = "4&2C3E5A7&0&" + Hex(serial & 0xFF, 2, true) + "E0";
  instance_id_ = spec.instance_id.empty()
                     ? "PCI\\VEN_1A55&DEV_DB" + digits + "&SUBSYS_" + subsystem + "&REV_01\\" + location
                     : spec.instance_id;
  // Comes after the choice above so that it also overrides an instance id given in the spec.
  if (spec.instance_id_unavailable) instance_id_.clear();
  if (spec.device_path.empty()) {
    const layout::BoardTypeInfo* info = layout::FindBoardType(type);
    std::string path = "\\\\?\\pci#ven_1a55&dev_db" + digits + "&subsys_" + subsystem + "&rev_01#" + location + "#";
    // Lowercases the whole path, including the uppercase subsystem and location digits, before the
    // GUID is added, which GuidText already spells in lowercase.
    for (char& c : path) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    device_path_ = path + (info ? GuidText(info->interface_guid) : std::string("{}"));
  } else {
    device_path_ = spec.device_path;
  }

  Cell(reg::kGlobalControl) = spec.global_control;
  Cell(kProgressivePictureRegister) = spec.progressive_picture;
  Cell(reg::kOutputTiming) = kOutputTimingPowerOn;
  inputs_[0] = spec.input1;
  inputs_[1] = spec.input2;
  // Needs both inputs set, since it derives the input status registers from them.
  ShowInputs();
  // Stored through Cell because Write discards values for read-only registers such as this one.
  Cell(reg::kBoardId) = spec.board_id;
  Cell(reg::kBoardValueLow) = 0x5E000000u | serial;
  Cell(reg::kBoardValueHigh) = 0;
  Cell(reg::kDriverWord) = spec.driver_word;
}

// Indexes the bank directly because Cell is not const.
Raster Board::CurrentRaster() const { return InterruptRasterOf(hardware_[reg::kGlobalControl]); }

void Board::CatchUp(std::int64_t now) {
  interrupts_.CatchUp(now, CurrentRaster());
  // Raises the interrupt once for each unit the port reports, so several arrivals in one catch-up
  // are not merged into one.
  for (std::uint32_t n = rs422_.CatchUp(now); n > 0; --n) interrupts_.Raise(kRs422Interrupt);
  rings_.CatchUp(now, RingTickSource());
}

std::int64_t Board::NextWake() const {
  const std::int64_t vertical = interrupts_.NextSignalledTime();
  const std::int64_t serial = rs422_.NextArrival();
  // A negative time means nothing is due, so it must not reach the min: with -1 and 500 the answer
  // is 500, not -1.
  if (vertical < 0) return serial;
  return serial < 0 ? vertical : std::min(vertical, serial);
}

bool Board::RegisterExists(std::uint32_t number) {
  return number < kHardwareRegisterCount ||
         (number >= reg::kFirstVirtual && number - reg::kFirstVirtual < kVirtualRegisterCount);
}

std::uint32_t& Board::Cell(std::uint32_t number) {
  // Does no range check; a number from outside must pass RegisterExists first.
  return IsVirtual(number) ? virtual_[number - reg::kFirstVirtual] : hardware_[number];
}

bool Board::IsReadOnly(std::uint32_t number) {
  switch (number) {
    case reg::kLineCount:
    case reg::kStatus:
    case reg::kInputStatus:
    case reg::kBoardId:
    case reg::kBoardValueLow:
    case reg::kBoardValueHigh:
    case reg::kInput3GStatus:
    case reg::kDriverWord:
    case reg::kInputVideoFormat:
      return true;
    default:
      return false;
  }
}

RegisterResult Board::Read(std::uint32_t number, std::uint32_t mask, std::uint32_t shift) {
  if (!RegisterExists(number) || shift > 31) return {false, kErrorInvalidParameter, 0};
  // Faults come before the switch so that a failed read has no side effect: it takes no serial
  // byte and uses up no busy read.
  if (auto it = read_faults_.find(number); it != read_faults_.end()) {
    std::uint32_t error = 0;
    if (it->second.Take(&error)) return {false, error, 0};
  }
  std::uint32_t value = 0;
  switch (number) {
    case reg::kReleaseOneUse:
    case reg::kForceRelease:
      value = 0;  // command registers read as 0
      break;
    case reg::kLineCount:
      value = line_counter_.Line(Cell(reg::kGlobalControl), clock::NowTicks());
      break;
    case reg::kStatus:
      // The field bit follows the clock, so the stored one is masked out and replaced at each
      // read.
      value = (Cell(number) & ~kFieldBit) |
              (LineCounter::SecondField(Cell(reg::kGlobalControl), clock::NowTicks()) ? kFieldBit : 0u);
      break;
    case reg::kFlashCommand:
      value = Cell(number) | bit_files_.TakeFlashBusy();
      break;
    case reg::kLoadBitFile:
      value = bit_files_.loaded_type();
      break;
    case reg::kRs422Receive:
      value = rs422_.TakeByte();
      break;
    case reg::kRs422Control:
      value = rs422_.Control(Cell(number));
      break;
    default:
      value = Cell(number);
      break;
  }
  // The mask applies before the shift: 0x1234 with mask 0xFF00 and shift 8 answers 0x12.
  return {true, 0, (value & mask) >> shift};
}

RegisterResult Board::Write(std::uint32_t number, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
  if (!RegisterExists(number) || shift > 31) return {false, kErrorInvalidParameter, 0};
  if (auto it = write_faults_.find(number); it != write_faults_.end()) {
    std::uint32_t error = 0;
    if (it->second.Take(&error)) return {false, error, 0};
  }
  // The reverse of Read's order: 0x12 with shift 8 and mask 0xFF00 becomes 0x1200, and bits
  // outside the mask keep their old value in the merge below.
  const std::uint32_t written = (value << shift) & mask;
  // Commands go first because they replace the plain store. A write to a read-only register is
  // dropped but still answers success.
  if (WriteCommand(number, written, mask) || IsReadOnly(number)) return {true, 0, 0};
  std::uint32_t& cell = Cell(number);
  cell = (cell & ~mask) | written;
  switch (number) {
    case reg::kRp188InOut1:  // bit 17 is the receiver's
      // The merge may have overwritten the present bit, so it is derived from the inputs again.
      ShowTimecode();
      break;
    case reg::kFlashCommand:
      // Tests the merged register, not just the written bits. The word is fetched at once from the
      // address register, so the address must be written before the command.
      if (cell == kFlashReadCommand) Cell(reg::kFlashData) = bit_files_.StartFlashRead(Cell(reg::kFlashAddress));
      break;
    case reg::kRs422Transmit:
      rs422_.Transmit(static_cast<std::uint8_t>(cell));
      break;
    case reg::kRs422Control:
      cell = Rs422Port::StoredControl(cell);
      break;
    default:
      break;
  }
  return {true, 0, 0};
}

// Answers true when it has dealt with the write completely, which tells Write to store nothing
// itself.
bool Board::WriteCommand(std::uint32_t number, std::uint32_t written, std::uint32_t mask) {
  switch (number) {
    case reg::kOwnerUseCount: {
      // The write is merged into the count by the mask-and-shift rule first; a merged 1 then
      // adds a use, and any other merged value (0 resets) is stored as it is.
      std::uint32_t& count = Cell(number);
      const std::uint32_t merged = (count & ~mask) | written;
      // With a count of 3 and a full mask, writing 1 gives 4, while writing 5 stores 5.
      count = merged == 1 ? count + 1 : merged;
      return true;
    }
    case reg::kReleaseOneUse: {
      std::uint32_t& count = Cell(reg::kOwnerUseCount);
      // The count stops at 0 instead of wrapping to 0xFFFFFFFF.
      if (written == 1 && count > 0) --count;
      return true;
    }
    case reg::kForceRelease:
      // Clears the owner when the process id is the owner's; the use count stays.
      if (written == Cell(reg::kOwnerProcessId)) {
        Cell(reg::kOwnerProcessId) = 0;
        Cell(reg::kOwnerApplication) = 0;
      }
      return true;
    case reg::kLoadBitFile:
      LoadBitFile(written);
      return true;
    default:
      return false;
  }
}

void Board::SetInputSignal(std::uint32_t input, const InputSignal& signal) {
  if (input > 1) return;
  inputs_[input] = signal;
  ShowInputs();
}

void Board::ShowInputs() {
  // Both inputs are encoded together, so a change to one refreshes the registers for both.
  const InputRegisters shown = EncodeInputs(inputs_[0], inputs_[1]);
  Cell(reg::kInputStatus) = shown.status;
  Cell(reg::kInput3GStatus) = shown.status_3g;
  Cell(reg::kInputVideoFormat) = shown.video_format;
  ShowTimecode();
}

void Board::ShowTimecode() {
  const bool timecode = EncodeInputs(inputs_[0], inputs_[1]).timecode;
  std::uint32_t& rp188 = Cell(reg::kRp188InOut1);
  // Touches just the present bit; the others belong to whoever wrote the register.
  rp188 = (rp188 & ~kRp188PresentBit) | (timecode ? kRp188PresentBit : 0u);
}

void Board::LoadBitFile(std::uint32_t type) {
  bit_files_.set_loaded_type(type);
  for (std::uint32_t number = 0; number < kHardwareRegisterCount; ++number) {
    // Assigns cells directly, so loading a value into the flash command register starts no read.
    // Type 3 gives register 51 the value 0xB1703033.
    if (LoadChangesRegister(number) && !IsReadOnly(number)) Cell(number) = LoadedRegisterValue(type, number);
  }
}

bool Board::Poke(std::uint32_t number, std::uint32_t value) {
  if (!RegisterExists(number)) return false;
  // Can set read-only registers too, and runs no command.
  Cell(number) = value;
  return true;
}

bool Board::Peek(std::uint32_t number, std::uint32_t* value) const {
  if (!RegisterExists(number)) return false;
  *value = IsVirtual(number) ? virtual_[number - reg::kFirstVirtual] : hardware_[number];
  return true;
}

// Replaces a fault already planted on the same register.
void Board::FailRead(std::uint32_t number, std::uint32_t error, int count) { read_faults_[number] = {error, count}; }

void Board::FailWrite(std::uint32_t number, std::uint32_t error, int count) { write_faults_[number] = {error, count}; }

void Board::ClearFaults() {
  read_faults_.clear();
  write_faults_.clear();
  // A skip count left over does no harm, as TakeOpenFault ignores it while the fault's count is 0.
  open_fault_ = {};
  memory_.FailDmaAfter(0, 0, 0);
  rings_.ClearFaults();
}

std::uint32_t Board::TakeOpenFault() {
  std::uint32_t error = 0;
  // Lets the set number of opens through before the fault starts: a skip of 2 passes two opens,
  // and the third meets it.
  if (open_fault_.count != 0 && open_fault_skip_ > 0) {
    --open_fault_skip_;
    return 0;
  }
  return open_fault_.Take(&error) ? error : 0;
}

}  // namespace plat::sim
