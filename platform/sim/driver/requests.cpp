#include "platform/sim/driver/requests.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/layout.h"
#include "platform/sim/driver/ring_requests.h"

namespace plat::sim {
namespace {

using layout::Get32;
using layout::Put32;

RequestOutcome Refuse(std::uint32_t error) { return {false, error, 0}; }

// The Id the control code names for this board type, or kNoId when the board's driver
// takes every Id with it (the kernel-streaming code); false when it takes no such code.
bool IdOfControlCode(std::uint32_t type, std::uint32_t code, std::uint32_t* id) {
  if (type != layout::kBoardTypeQvb7) {
    *id = kNoId;
    return code == layout::kKsPropertyCode;
  }
  if (code < layout::kDirectCodeBase || (code - layout::kDirectCodeBase) % layout::kDirectCodeStep != 0) return false;
  const std::uint32_t function = (code - layout::kDirectCodeBase) / layout::kDirectCodeStep;
  if (function > 0x1FF) return false;  // beyond the function range of the device's codes
  *id = function;
  return true;
}

// Register request (Id 0): answers the record with the value field set on a read.
RequestOutcome RegisterRequest(Board& board, std::vector<std::uint8_t>& record, LoggedRequest& entry) {
  const std::uint32_t number = Get32(record, layout::kRegisterNumberOffset);
  const std::uint32_t value = Get32(record, layout::kRegisterValueOffset);
  const std::uint32_t mask = Get32(record, layout::kRegisterMaskOffset);
  const std::uint32_t shift = Get32(record, layout::kRegisterShiftOffset);
  RegisterResult result;
  // A read carries 0 in its value field: the driver answers there.
  if (entry.flags == layout::kFlagGet && value != 0) return Refuse(kErrorInvalidParameter);
  if (entry.flags == layout::kFlagGet) {
    result = board.Read(number, mask, shift);
    if (result.ok) {
      Put32(record, layout::kRegisterValueOffset, result.value);
      entry.value = result.value;
    }
  } else {
    result = board.Write(number, value, mask, shift);
  }
  if (!result.ok) return Refuse(result.error);
  return {true, 0, 0};
}

// Bit-file information (Id 17): the loaded bit file's description at the head's end. The
// request brings nothing but its head.
RequestOutcome BitFileRequest(Board& board, std::vector<std::uint8_t>& record) {
  const auto body = std::span<const std::uint8_t>(record).subspan(layout::kHeadSize);
  if (std::any_of(body.begin(), body.end(), [](std::uint8_t b) { return b != 0; })) {
    return Refuse(kErrorInvalidParameter);
  }
  board.bit_files().Describe(std::span<std::uint8_t>(record).subspan(layout::kBitFileInfoOffset));
  return {true, 0, 0};
}

bool UnnamedBytesAreZero(const std::vector<std::uint8_t>& record, std::uint32_t id) {
  for (const layout::UnnamedBytes& row : layout::kUnnamedBytes) {
    if (row.id != id) continue;
    for (const layout::ByteRange& range : row.ranges) {
      for (std::size_t i = range.from; i < range.to; ++i) {
        if (record[i] != 0) return false;
      }
    }
  }
  return true;
}

// Memory request (Id 2): a map answers address and size in the record.
RequestOutcome MemoryRequest(Board& board, std::vector<std::uint8_t>& record, const LoggedRequest& entry) {
  const std::uint8_t kind = record[layout::kMemoryKindOffset];
  std::uint32_t error = 0;
  if (entry.flags == layout::kFlagGet) {
    std::uint64_t address = 0;
    std::uint32_t size = 0;
    error = board.memory().Map(entry.handle, kind, &address, &size);
    if (error == 0) {
      layout::Put64(record, layout::kMemoryAddressOffset, address);
      Put32(record, layout::kMemorySizeOffset, size);
    }
  } else {
    error = board.memory().Unmap(entry.handle, kind, layout::Get64(record, layout::kMemoryAddressOffset));
  }
  return error == 0 ? RequestOutcome{true, 0, 0} : Refuse(error);
}

// Interrupt request (Id 3): get enables the type, set disables it.
RequestOutcome InterruptRequest(Board& board, const std::vector<std::uint8_t>& record, const LoggedRequest& entry) {
  const std::uint32_t type = Get32(record, layout::kInterruptTypeOffset);
  if (type >= kInterruptTypeCount) return Refuse(kErrorInvalidParameter);
  board.interrupts().Enable(type, entry.flags == layout::kFlagGet);
  return {true, 0, 0};
}

// Event request (Ids 4 and 11): the subscription form, or the count form (type field 12).
// A driver whose word has bit 13 takes subscriptions and counts as Id 11 only; an older one
// takes them as Id 4, except that a type-256 board always subscribes as Id 11.
RequestOutcome EventRequest(Board& board, std::vector<std::uint8_t>& record, const LoggedRequest& entry) {
  std::uint32_t word = 0;
  board.Peek(reg::kDriverWord, &word);
  const bool newer = (word & layout::kDriverWordNewEvents) != 0;
  const std::uint64_t handle_field = layout::Get64(record, layout::kEventHandleOffset);
  const std::uint32_t type_field = Get32(record, layout::kEventTypeOffset);
  const std::uint32_t last_field = Get32(record, layout::kEventCountOffset);

  if (type_field == layout::kEventCountQuery) {
    const std::uint32_t expected_id = newer ? layout::kIdEventNew : layout::kIdEvent;
    if (entry.id != expected_id) return Refuse(kErrorInvalidFunction);
    if (entry.flags != layout::kFlagGet || handle_field != 0 || last_field >= kInterruptTypeCount) {
      return Refuse(kErrorInvalidParameter);
    }
    Put32(record, layout::kEventCountOffset, board.interrupts().Count(last_field));
    return {true, 0, 0};
  }

  const bool direct = board.type() == layout::kBoardTypeQvb7;
  const std::uint32_t expected_id = newer || direct ? layout::kIdEventNew : layout::kIdEvent;
  if (entry.id != expected_id) return Refuse(kErrorInvalidFunction);
  if (last_field != 0 || type_field >= kInterruptTypeCount || handle_field == 0) {
    return Refuse(kErrorInvalidParameter);
  }
  HANDLE event = nullptr;
  if (entry.id == layout::kIdEvent) {
    // The address of the caller's variable that holds the handle while the request runs.
    std::memcpy(&event, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(handle_field)), sizeof event);
  } else {
    event = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle_field));
  }
  std::uint32_t error = 0;
  const bool ok = entry.flags == layout::kFlagGet
                      ? board.interrupts().Subscribe(entry.handle, type_field, event, &error)
                      : board.interrupts().Unsubscribe(entry.handle, type_field, event, &error);
  return ok ? RequestOutcome{true, 0, 0} : Refuse(error);
}

// DMA request (Id 5): get moves card to host, set host to card.
RequestOutcome DmaRequest(Board& board, const std::vector<std::uint8_t>& record, const LoggedRequest& entry) {
  if (Get32(record, layout::kDmaZeroOffset) != 0) return Refuse(kErrorInvalidParameter);
  DmaOrder order;
  order.to_host = entry.flags == layout::kFlagGet;
  order.engine = Get32(record, layout::kDmaEngineOffset);
  order.host_address = layout::Get64(record, layout::kDmaHostOffset);
  order.frame = Get32(record, layout::kDmaFrameOffset);
  order.byte_count = Get32(record, layout::kDmaBytesOffset);
  order.offset = Get32(record, layout::kDmaFrameOffsetOffset);
  order.sync = record[layout::kDmaSyncOffset];
  const std::uint32_t error = board.memory().Dma(entry.handle, order);
  if (error == 0 && order.to_host) OverlayRingFrame(board, order);
  return error == 0 ? RequestOutcome{true, 0, 0} : Refuse(error);
}

}  // namespace

RequestOutcome CarryOutRequest(Board& board, std::uint32_t control_code, std::span<const std::uint8_t> in,
                               std::span<std::uint8_t> out, RequestFaults& faults, LoggedRequest& entry,
                               std::int64_t now) {
  entry.control_code = control_code;
  entry.in_size = static_cast<std::uint32_t>(in.size());
  entry.out_size = static_cast<std::uint32_t>(out.size());
  entry.bytes.assign(in.begin(), in.end());
  std::vector<std::uint8_t> record = entry.bytes;

  if (record.size() < layout::kHeadSize) return Refuse(kErrorInsufficientBuffer);
  entry.id = Get32(record, layout::kHeadIdOffset);
  entry.flags = Get32(record, layout::kHeadFlagsOffset);
  if (entry.id == layout::kIdRegister && record.size() >= layout::kRegisterShiftOffset + 4) {
    entry.reg = Get32(record, layout::kRegisterNumberOffset);
    entry.value = Get32(record, layout::kRegisterValueOffset);
    entry.mask = Get32(record, layout::kRegisterMaskOffset);
    entry.shift = Get32(record, layout::kRegisterShiftOffset);
  }

  std::uint32_t code_id = kNoId;
  if (!IdOfControlCode(board.type(), control_code, &code_id)) return Refuse(kErrorInvalidFunction);
  if (code_id != kNoId && code_id != entry.id) return Refuse(kErrorInvalidParameter);

  const layout::BoardTypeInfo* type = layout::FindBoardType(board.type());
  if (type == nullptr || !std::equal(type->interface_guid.begin(), type->interface_guid.end(),
                                     record.begin() + layout::kHeadSetOffset)) {
    return Refuse(kErrorSetNotFound);
  }

  const layout::RequestShape* shape = layout::FindRequestShape(entry.id);
  if (shape == nullptr) return Refuse(kErrorNotFound);
  if ((entry.flags != layout::kFlagGet && entry.flags != layout::kFlagSet) ||
      (shape->allowed & (1u << entry.flags)) == 0) {
    return Refuse(kErrorInvalidParameter);
  }
  if (record.size() < shape->size) return Refuse(kErrorInsufficientBuffer);
  if (record.size() > shape->size) return Refuse(kErrorInvalidParameter);
  const std::size_t answer_size = shape->output_size != 0 ? shape->output_size : shape->size;
  if (out.size() < answer_size) return Refuse(kErrorInsufficientBuffer);
  if (out.size() > answer_size) return Refuse(kErrorInvalidParameter);

  if (!UnnamedBytesAreZero(record, entry.id)) return Refuse(kErrorInvalidParameter);

  if (auto it = faults.find(entry.id); it != faults.end()) {
    std::uint32_t error = 0;
    if (it->second.Take(&error)) return Refuse(error);
  }

  // Interrupts due by now are raised before the request acts (an enable counts from here).
  board.CatchUp(now);
  RequestOutcome outcome;
  switch (entry.id) {
    case layout::kIdRegister:
      outcome = RegisterRequest(board, record, entry);
      board.CatchUp(now);  // a written raster runs from now
      break;
    case layout::kIdBitFile:
      outcome = BitFileRequest(board, record);
      break;
    case layout::kIdMemory:
      outcome = MemoryRequest(board, record, entry);
      break;
    case layout::kIdInterrupt:
      outcome = InterruptRequest(board, record, entry);
      break;
    case layout::kIdEvent:
    case layout::kIdEventNew:
      outcome = EventRequest(board, record, entry);
      break;
    case layout::kIdDma:
      outcome = DmaRequest(board, record, entry);
      break;
    case layout::kIdRingControl:
    case layout::kIdRingInit:
    case layout::kIdRingStatus:
    case layout::kIdFrameStamp:
    case layout::kIdFrameStampBlock:
    case layout::kIdRingBlock:
    case layout::kIdTransfer:
    case layout::kIdTransferBlock:
    case layout::kIdTransferBlocks:
      outcome = FrameRingRequest(board, record, out, entry, now);
      break;
    default:
      outcome = Refuse(kErrorNotSupported);
      break;
  }
  if (!outcome.ok) return outcome;
  // Records that answer in themselves go back whole; the others fill their answer buffer.
  if (shape->output_size == 0) std::memcpy(out.data(), record.data(), answer_size);
  outcome.bytes_returned = static_cast<std::uint32_t>(answer_size);
  return outcome;
}

}  // namespace plat::sim
