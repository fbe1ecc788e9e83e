// The processes of the simulated world, for the system's test whether a board's owner still
// runs (OpenProcess asks here), and the changes a test schedules on the virtual clock.
//
// The simulator's choices:
// - A process is gone, alive, or alive with access denied (it runs, but opening it fails
//   with ERROR_ACCESS_DENIED). The calling process is always alive; every id the table does
//   not hold, 0 included, belongs to no running process.
// - A scheduled change takes effect at its virtual time: the machine applies every change
//   that is due before it carries out a request and before it answers a question about a
//   process, so what a caller sees is the same as if it had happened at that time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace plat::sim {

enum class ProcessState { kGone, kAlive, kAccessDenied };

class ProcessTable {
 public:
  void Clear();
  void Set(std::uint32_t process_id, ProcessState state);
  // The state without applying scheduled changes.
  ProcessState StateOf(std::uint32_t process_id, std::uint32_t current_process_id) const;
  void Schedule(std::uint32_t process_id, ProcessState state, std::int64_t at);
  // Applies the changes due at or before `now`, in time order.
  void ApplyDue(std::int64_t now);

 private:
  struct Change {
    std::int64_t at;
    std::uint32_t process_id;
    ProcessState state;
  };
  std::map<std::uint32_t, ProcessState> states_;
  std::vector<Change> scheduled_;
};

}  // namespace plat::sim
