#include "platform/sim/driver/board.h"

#include <cstdio>

#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/layout.h"

namespace plat::sim {
namespace {

// "{2bfa1669-17f7-4cf9-8e05-500b8cb81497}" from the record bytes, as device paths spell it.
std::string GuidText(const layout::Bytes16& b) {
  char text[40];
  std::snprintf(text, sizeof text, "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", b[3],
                b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string TwoDigits(std::uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(serial % 100));
  return text;
}

}  // namespace

Board::Board(std::uint32_t type, std::uint32_t serial, const BoardSpec& spec)
    : type_(type), serial_(serial), hardware_(kHardwareRegisterCount, 0), virtual_(kVirtualRegisterCount, 0) {
  const std::string digits = spec.pci_device.empty() ? TwoDigits(serial) : spec.pci_device;
  char text[160];
  if (spec.instance_id.empty()) {
    std::snprintf(text, sizeof text, "PCI\\VEN_1A55&DEV_DB%s&SUBSYS_%04X1A55&REV_01\\4&2C3E5A7&0&%02X%02X",
                  digits.c_str(), static_cast<unsigned>(type & 0xFFFF), static_cast<unsigned>(serial & 0xFF),
                  static_cast<unsigned>(0xE0));
    instance_id_ = text;
  } else {
    instance_id_ = spec.instance_id;
  }
  if (spec.device_path.empty()) {
    const layout::BoardTypeInfo* info = layout::FindBoardType(type);
    std::snprintf(text, sizeof text, "\\\\?\\pci#ven_1a55&dev_db%s&subsys_%04x1a55&rev_01#4&2c3e5a7&0&%02x%02x#",
                  digits.c_str(), static_cast<unsigned>(type & 0xFFFF), static_cast<unsigned>(serial & 0xFF),
                  static_cast<unsigned>(0xE0));
    device_path_ = std::string(text) + (info ? GuidText(info->interface_guid) : std::string("{}"));
  } else {
    device_path_ = spec.device_path;
  }

  Cell(reg::kGlobalControl) = kDefaultGlobalControl;
  Cell(reg::kInputStatus) = spec.input_status;
  Cell(reg::kBoardId) = spec.board_id;
  Cell(reg::kBoardValueLow) = 0x5E000000u | serial;
  Cell(reg::kBoardValueHigh) = 0;
  Cell(reg::kDriverWord) = spec.driver_word;
}

bool Board::RegisterExists(std::uint32_t number) {
  return number < kHardwareRegisterCount ||
         (number >= reg::kFirstVirtual && number - reg::kFirstVirtual < kVirtualRegisterCount);
}

std::uint32_t& Board::Cell(std::uint32_t number) {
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
      return true;
    default:
      return false;
  }
}

RegisterResult Board::Read(std::uint32_t number, std::uint32_t mask, std::uint32_t shift) {
  if (!RegisterExists(number) || shift > 31) return {false, kErrorInvalidParameter, 0};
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
    default:
      value = Cell(number);
      break;
  }
  return {true, 0, (value & mask) >> shift};
}

RegisterResult Board::Write(std::uint32_t number, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
  if (!RegisterExists(number) || shift > 31) return {false, kErrorInvalidParameter, 0};
  if (auto it = write_faults_.find(number); it != write_faults_.end()) {
    std::uint32_t error = 0;
    if (it->second.Take(&error)) return {false, error, 0};
  }
  const std::uint32_t written = (value << shift) & mask;
  if (WriteCommand(number, written) || IsReadOnly(number)) return {true, 0, 0};
  std::uint32_t& cell = Cell(number);
  cell = (cell & ~mask) | written;
  return {true, 0, 0};
}

bool Board::WriteCommand(std::uint32_t number, std::uint32_t written) {
  switch (number) {
    case reg::kOwnerUseCount: {
      // 1 adds a use, 0 resets the count; any other value is stored as it is.
      std::uint32_t& count = Cell(number);
      count = written == 1 ? count + 1 : written;
      return true;
    }
    case reg::kReleaseOneUse: {
      std::uint32_t& count = Cell(reg::kOwnerUseCount);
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
    default:
      return false;
  }
}

bool Board::Poke(std::uint32_t number, std::uint32_t value) {
  if (!RegisterExists(number)) return false;
  Cell(number) = value;
  return true;
}

bool Board::Peek(std::uint32_t number, std::uint32_t* value) const {
  if (!RegisterExists(number)) return false;
  *value = IsVirtual(number) ? virtual_[number - reg::kFirstVirtual] : hardware_[number];
  return true;
}

void Board::FailRead(std::uint32_t number, std::uint32_t error, int count) { read_faults_[number] = {error, count}; }

void Board::FailWrite(std::uint32_t number, std::uint32_t error, int count) { write_faults_[number] = {error, count}; }

void Board::ClearFaults() {
  read_faults_.clear();
  write_faults_.clear();
  open_fault_ = {};
}

std::uint32_t Board::TakeOpenFault() {
  std::uint32_t error = 0;
  return open_fault_.Take(&error) ? error : 0;
}

}  // namespace plat::sim
