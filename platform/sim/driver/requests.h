// Checking and carrying out one property request on a simulated board, from its raw bytes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/sim/driver/board.h"

namespace plat::sim {

// Id of a logged request whose record was too short to hold a head.
inline constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// One request as the driver saw it, kept in the log of the handle it came through.
struct LoggedRequest {
  void* handle = nullptr;     // the handle it came through
  std::uint64_t sequence = 0;  // place among all requests the machine received, from 1
  std::uint32_t control_code = 0;
  std::uint32_t id = kNoId;  // property Id of the head
  std::uint32_t flags = 0;   // 1 get, 2 set, as the head carries it
  std::uint32_t in_size = 0;
  std::uint32_t out_size = 0;
  // Register requests (Id 0): the record's fields; `value` is the value written, or the
  // value a successful read answered.
  std::uint32_t reg = 0;
  std::uint32_t value = 0;
  std::uint32_t mask = 0;
  std::uint32_t shift = 0;
  bool result = false;
  std::uint32_t error = 0;          // the error answered, 0 on success
  std::vector<std::uint8_t> bytes;  // the request record as it came in

  bool IsGet() const { return flags == 1; }
  bool IsSet() const { return flags == 2; }
};

// Requests refused on purpose, by property Id, on every board.
using RequestFaults = std::map<std::uint32_t, CountedFault>;

struct RequestOutcome {
  bool ok = false;
  std::uint32_t error = 0;
  std::uint32_t bytes_returned = 0;
};

// Checks the request `in` against what the board's driver takes (control code, property
// set, Id, flags, record and answer sizes, bytes no field names), applies an injected
// refusal, carries it out at virtual time `now` and writes the answer to `out` (only on
// success). `in` and `out` may overlap: the request is copied before anything is written.
// Fills `entry` for the log; `entry.handle` names the device handle the request came through.
RequestOutcome CarryOutRequest(Board& board, std::uint32_t control_code, std::span<const std::uint8_t> in,
                               std::span<std::uint8_t> out, RequestFaults& faults, LoggedRequest& entry,
                               std::int64_t now);

}  // namespace plat::sim
