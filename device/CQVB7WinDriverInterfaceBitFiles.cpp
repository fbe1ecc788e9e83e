// Bit files of a local board: the description of the loaded one (from the board's flash or
// from the driver) and the switch to another that keeps the card's register settings.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "device/BoardCapabilities.h"
#include "device/CQVB7WinDriverInterface.h"
#include "device/QVB7InterruptType.h"
#include "device/QVB7Register.h"

namespace {

constexpr std::uint32_t kFlashReadCommand = 11;
constexpr std::uint32_t kFlashBusy = 0x100;
// Reads of the flash status before a word is given up: a word takes a few microseconds, a
// status read about as long, so a flash still busy after this many reads never finishes.
constexpr int kFlashBusyPollLimit = 10000;

// The registers a bit-file load gives values of its own, which a switch must not overwrite.
constexpr bool LoadOwnsRegister(std::uint32_t number) {
  return number == 17 || number == 48 || (number >= 51 && number <= 63) || (number >= 70 && number <= 125);
}

}  // namespace

bool CQVB7WinDriverInterface::DriverGetBitFileInformation(QVB7BitFileInfo* info, std::uint32_t fpga_selector) {
  if (IsRemote()) return CQVB7DriverInterface::DriverGetBitFileInformation(info, fpga_selector);
  if (info == nullptr) return false;
  if (BoardHasBitFileInfoInFlash(board_id_)) {
    // A missing or damaged header is no failure: the table knows the type.
    ReadBitFileHeaderFromFlash(info);
    info->bitFileType = BoardBitFileTypeInFlash(board_id_);
    info->leadingWord0 = 0;
    info->leadingWord1 = 0;
    info->recordSize = kQVB7BitFileInfoSize;
    info->fpgaSelector = 0;
    return true;
  }
  QVB7BitFileRequest request{};
  if (!Send(&request, sizeof request, kQVB7PropertyBitFile, plat::KSPROPERTY_TYPE_GET)) {
    DisplayError("DriverGetBitFileInformation failed");
    return false;
  }
  *info = request.info;
  return true;
}

bool CQVB7WinDriverInterface::ReadBitFileHeaderFromFlash(QVB7BitFileInfo* info) {
  std::uint8_t header[kQVB7FlashHeaderSize];
  for (std::uint32_t i = 0; i < kQVB7FlashHeaderSize / 4; ++i) {
    if (!WriteRegister(RegReserved59, 4 * i, kWholeRegister, 0) ||
        !WriteRegister(RegReserved58, kFlashReadCommand, kWholeRegister, 0)) {
      return false;
    }
    std::uint32_t status = kFlashBusy;
    int polls = 0;
    do {
      if (polls++ == kFlashBusyPollLimit || !ReadRegister(RegReserved58, &status, kWholeRegister, 0)) {
        return false;
      }
    } while ((status & kFlashBusy) != 0);
    std::uint32_t word = 0;
    if (!ReadRegister(RegReserved61, &word, kWholeRegister, 0)) return false;
    for (std::uint32_t b = 0; b < 4; ++b) header[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return ParseBitFileHeader(header, info);
}

bool CQVB7WinDriverInterface::SwitchBitfile(QVB7BoardID board_id, std::uint32_t bitfile) {
  if (bitfile == 0) return true;
  const std::uint32_t count = BoardRegisterCount(board_id);
  std::unique_ptr<std::uint32_t[]> values(new (std::nothrow) std::uint32_t[count]);
  std::unique_ptr<bool[]> read(new (std::nothrow) bool[count]);
  if (count != 0 && (values == nullptr || read == nullptr)) {
    DisplayError("CQVB7WinDriverInterface::SwitchBitfile() failed to download new bitfile: out of memory.");
    return false;
  }
  for (std::uint32_t n = 0; n < count; ++n) {
    values[n] = 0;
    read[n] = ReadRegister(n, &values[n], kWholeRegister, 0);
  }
  // The load resets the interrupt logic; what this object had enabled is enabled again after.
  const std::uint32_t enabled = enabled_interrupts_;
  for (std::uint32_t type = 0; type <= kQVB7InterruptTypeLast; ++type) ConfigureInterrupt(false, type);
  const bool loaded = WriteRegister(kVRegLoadBitFile, bitfile, kWholeRegister, 0);
  // Only values that were read go back: an unread register keeps what the load gave it.
  for (std::uint32_t n = 0; n < count; ++n) {
    if (read[n] && !LoadOwnsRegister(n)) WriteRegister(n, values[n], kWholeRegister, 0);
  }
  for (std::uint32_t type = 0; type <= kQVB7InterruptTypeLast; ++type) {
    if ((enabled & (1u << type)) != 0) ConfigureInterrupt(true, type);
  }
  return loaded;
}
