/*
 * Keeps a map of running processes and a time-sorted list of changes that ApplyDue moves into it;
 * StateOf reads the map alone, so due changes must be applied first.
 */
#include "platform/sim/driver/processes.h"

#include <algorithm>

namespace plat::sim {

void ProcessTable::Clear() {
  states_.clear();
  scheduled_.clear();
}

void ProcessTable::Set(std::uint32_t process_id, ProcessState state) {
  // Gone is stored as absence, which is also what StateOf answers for an id it does not find.
  if (state == ProcessState::kGone) {
    states_.erase(process_id);
  } else {
    states_[process_id] = state;
  }
}

ProcessState ProcessTable::StateOf(std::uint32_t process_id, std::uint32_t current_process_id) const {
  if (process_id != 0 && process_id == current_process_id) return ProcessState::kAlive;
  if (process_id == 0) return ProcessState::kGone;
  const auto it = states_.find(process_id);
  return it == states_.end() ? ProcessState::kGone : it->second;
}

void ProcessTable::Schedule(std::uint32_t process_id, ProcessState state, std::int64_t at) {
  scheduled_.push_back({at, process_id, state});
  // The stable sort keeps changes for the same time in the order of the calls, so the later call
  // wins.
  std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
}

void ProcessTable::ApplyDue(std::int64_t now) {
  std::size_t due = 0;
  while (due < scheduled_.size() && scheduled_[due].at <= now) {
    Set(scheduled_[due].process_id, scheduled_[due].state);
    ++due;
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(due));
}

}  // namespace plat::sim
