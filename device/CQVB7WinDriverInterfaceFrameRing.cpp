// The frame-ring operation of the kernel-driver interface: each command of a
// QVB7FrameRingRequest becomes one property request (QVB7FrameRingRecords.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "device/CQVB7WinDriverInterface.h"
#include "platform/error_messages.h"
#include "platform/ui.h"

namespace {

constexpr std::uint32_t kAudioAlignment = 4;

}  // namespace

// The other commands get any answer back inside the record they send; this one gives the driver a
// separate output buffer for the status. It fills in the property header itself, so `record` must
// begin with a QVB7PropertyHeader. `size` may be less than the whole record: just that many
// leading bytes go out.
bool CQVB7WinDriverInterface::SendTransfer(void* record, std::uint32_t size, std::uint32_t id,
                                           QVB7FrameRingTransferStatus* status) {
  auto* header = static_cast<QVB7PropertyHeader*>(record);
  header->Set = interface_guid_;
  header->Id = id;
  header->Flags = plat::KSPROPERTY_TYPE_GET;
  return plat::DeviceIoControl(device_, QVB7ControlCode(board_type_, id), record, size, status, sizeof *status,
                               nullptr) != plat::FALSE;
}

// Must run directly after the failed transfer, because it reads the last error, which a later
// system call could replace. With error display off it neither shows nor prints anything.
void CQVB7WinDriverInterface::ShowTransferFailure() {
  if (!display_errors_) return;
  const plat::DWORD error = plat::GetLastError();
  char* system_text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the text
  // argument, hence the cast of a pointer to a pointer and the size of 0. IGNORE_INSERTS leaves
  // placeholders such as %1 alone, since no arguments are passed.
  const plat::DWORD length = plat::FormatMessageA(
      plat::FORMAT_MESSAGE_ALLOCATE_BUFFER | plat::FORMAT_MESSAGE_FROM_SYSTEM | plat::FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, plat::LANG_USER_DEFAULT, reinterpret_cast<char*>(&system_text), 0, nullptr);
  // Copied before the system's buffer is freed. If error 5 had no message, the text would be
  // "error 5".
  const std::string text = length != 0 && system_text != nullptr ? std::string(system_text, length)
                                                                 : "error " + std::to_string(error);
  if (system_text != nullptr) plat::LocalFree(system_text);
  plat::MessageBoxA(nullptr, text.c_str(), "CQVB7WinDriverInterface", plat::MB_ICONERROR);
  std::printf("FrameRing transfer failed: %s\n", text.c_str());
}

// Commands with a case of their own build a zeroed record, send it and return inside the switch;
// the transfers leave through default and share the code after it. A field that a command does not
// copy reaches the driver as zero.
bool CQVB7WinDriverInterface::FrameRing(const QVB7FrameRingRequest& request) {
  if (IsRemote()) {
    if (CQVB7DriverInterface::FrameRing(request)) return true;
    DisplayError("QVB7FrameRingRemote failed");
    return false;
  }
  const std::uint32_t command = request.command;
  // A number past the last command counts as done: nothing is sent and the caller gets true.
  if (command > kQVB7FrameRingLastCommand) return true;

  switch (command) {
    case kQVB7FrameRingInit: {
      // value4 picks the record: 2 or more goes out in the init record, which has a field for it;
      // otherwise the control record is used and value4 itself is not passed on.
      if (request.value4 > 1) {
        QVB7FrameRingInitRequest record{};
        record.command = command;
        record.channelSpec = request.channelSpec;
        record.value1 = request.value1;
        record.value2 = request.value2;
        record.value3 = request.value3;
        record.value4 = request.value4;
        for (int i = 0; i < 8; ++i) record.options[i] = request.options[i] ? 1 : 0;
        return Send(&record, sizeof record, kQVB7PropertyFrameRingInit, plat::KSPROPERTY_TYPE_SET);
      }
      QVB7FrameRingControlRequest record{};
      record.command = command;
      record.channelSpec = request.channelSpec;
      record.value1 = request.value1;
      record.value2 = request.value2;
      record.value3 = request.value3;
      for (int i = 0; i < 8; ++i) record.options[i] = request.options[i] ? 1 : 0;
      return Send(&record, sizeof record, kQVB7PropertyFrameRingControl, plat::KSPROPERTY_TYPE_SET);
    }
    case kQVB7FrameRingStart:
    case kQVB7FrameRingStop:
    case kQVB7FrameRingPause:
    case kQVB7FrameRingFlush:
    case kQVB7FrameRingCommandValue:
    case kQVB7FrameRingAbort:
    case kQVB7FrameRingCommandTwoValues: {
      QVB7FrameRingControlRequest record{};
      record.command = command;
      record.channelSpec = request.channelSpec;
      if (command == kQVB7FrameRingPause) record.options[0] = request.options[0] ? 1 : 0;
      if (command == kQVB7FrameRingCommandValue || command == kQVB7FrameRingCommandTwoValues) {
        record.value1 = request.value1;
      }
      if (command == kQVB7FrameRingCommandTwoValues) record.value2 = request.value2;
      return Send(&record, sizeof record, kQVB7PropertyFrameRingControl, plat::KSPROPERTY_TYPE_SET);
    }
    case kQVB7FrameRingStatus: {
      if (request.pointer1 == nullptr) return false;
      QVB7FrameRingStatusRequest record{};
      record.command = command;
      record.channelSpec = request.channelSpec;
      if (!Send(&record, sizeof record, kQVB7PropertyFrameRingStatus, plat::KSPROPERTY_TYPE_GET)) return false;
      std::memcpy(request.pointer1, &record.status, sizeof record.status);
      return true;
    }
    case kQVB7FrameRingFrameStamp:
    case kQVB7FrameRingFrameStampBlock: {
      if (request.pointer1 == nullptr) return false;
      QVB7FrameStampBlockRequest record{};
      record.request.command = command;
      record.request.channelSpec = request.channelSpec;
      record.request.value1 = request.value1;
      // The stamp travels both ways: the caller's content goes in with the query and is
      // overwritten only on success.
      std::memcpy(&record.request.stamp, request.pointer1, sizeof record.request.stamp);
      const bool with_block = command == kQVB7FrameRingFrameStampBlock;
      if (with_block && request.pointer2 != nullptr) std::memcpy(record.block, request.pointer2, sizeof record.block);
      // The block variant also works without pointer2: it then sends a zeroed block and drops the
      // one that comes back.
      const bool ok = with_block
                          ? Send(&record, sizeof record, kQVB7PropertyFrameStampBlock, plat::KSPROPERTY_TYPE_GET)
                          : Send(&record.request, sizeof record.request, kQVB7PropertyFrameStamp,
                                 plat::KSPROPERTY_TYPE_GET);
      if (!ok) return false;
      std::memcpy(request.pointer1, &record.request.stamp, sizeof record.request.stamp);
      if (with_block && request.pointer2 != nullptr) std::memcpy(request.pointer2, record.block, sizeof record.block);
      return true;
    }
    case kQVB7FrameRingBlock: {
      if (request.pointer1 == nullptr) return false;
      QVB7FrameRingBlockRequest record{};
      record.command = command;
      record.channelSpec = request.channelSpec;
      std::memcpy(record.block, request.pointer1, sizeof record.block);
      return Send(&record, sizeof record, kQVB7PropertyFrameRingBlock, plat::KSPROPERTY_TYPE_SET);
    }
    default:
      break;
  }

  // Transfers: 8, 11 and 12.
  if (request.pointer1 == nullptr || request.pointer2 == nullptr) return false;
  QVB7TransferRequest record{};
  record.command = command;
  std::memcpy(&record.transfer, request.pointer1, sizeof record.transfer);
  std::uint32_t id = kQVB7PropertyTransfer;
  std::uint32_t size = kQVB7TransferRequestSize;
  // Each kind extends the one before. TransferBlocks passes through both ifs, so it carries
  // block516 as well as block40, and the second if replaces the property ID and size set by the
  // first. A null pointer3 or pointer4 leaves its block zero.
  if (command == kQVB7FrameRingTransferBlock || command == kQVB7FrameRingTransferBlocks) {
    if (request.pointer3 != nullptr) std::memcpy(record.block516, request.pointer3, sizeof record.block516);
    id = kQVB7PropertyTransferBlock;
    size = kQVB7TransferBlockRequestSize;
  }
  if (command == kQVB7FrameRingTransferBlocks) {
    if (request.pointer4 != nullptr) std::memcpy(record.block40, request.pointer4, sizeof record.block40);
    id = kQVB7PropertyTransferBlocks;
    size = kQVB7TransferBlocksRequestSize;
  }
  // With size 0 the address is not checked either. Otherwise size 6 is refused (6 % 4 = 2), while
  // size 8 goes on to the address test.
  if (record.transfer.audioBufferSize != 0) {
    if (record.transfer.audioBufferSize % kAudioAlignment != 0) {
      DisplayError("TransferFrameRing failed - audio buffer size not mod 4");
      return false;
    }
    if (record.transfer.audioBuffer % kAudioAlignment != 0) {
      DisplayError("TransferFrameRing failed - audio buffer address not mod 4");
      return false;
    }
  }
  // The request gets a local copy that starts with the caller's status, so a failed transfer
  // leaves the memory behind pointer2 as it was.
  QVB7FrameRingTransferStatus status;
  std::memcpy(&status, request.pointer2, sizeof status);
  if (!SendTransfer(&record, size, id, &status)) {
    ShowTransferFailure();
    return false;
  }
  std::memcpy(request.pointer2, &status, sizeof status);
  return true;
}
