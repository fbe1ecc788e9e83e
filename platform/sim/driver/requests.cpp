#include "platform/sim/driver/requests.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/layout.h"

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

}  // namespace

RequestOutcome CarryOutRequest(Board& board, std::uint32_t control_code, std::span<const std::uint8_t> in,
                               std::span<std::uint8_t> out, RequestFaults& faults, LoggedRequest& entry) {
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

  if (auto it = faults.find(entry.id); it != faults.end()) {
    std::uint32_t error = 0;
    if (it->second.Take(&error)) return Refuse(error);
  }

  RequestOutcome outcome;
  switch (entry.id) {
    case layout::kIdRegister:
      outcome = RegisterRequest(board, record, entry);
      break;
    case layout::kIdBitFile:
      outcome = BitFileRequest(board, record);
      break;
    // Later parts of the driver: maps (2), interrupts (3), events (4, 11), DMA (5) and the
    // frame ring (6 to 9, 12, 14 to 16, 18) answer here.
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
