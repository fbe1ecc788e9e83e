// OpenProcess in every build that links the simulated machine: the machine's process table
// says whether a process runs. A process that may be opened answers a handle of an unnamed
// mutex, which stands in for the process handle: CloseHandle closes it in every build.
#include "platform/detail/fail.h"
#include "platform/sim/driver/machine.h"
#include "platform/sync.h"

namespace plat {

HANDLE OpenProcess(DWORD /*desired_access*/, BOOL /*inherit_handle*/, DWORD process_id) {
  switch (sim::Machine::Get().ProcessStateOf(process_id)) {
    case sim::ProcessState::kAlive:
      return CreateMutexA(nullptr, FALSE, nullptr);
    case sim::ProcessState::kAccessDenied:
      return detail::Fail(ERROR_ACCESS_DENIED, HANDLE{nullptr});
    case sim::ProcessState::kGone:
      break;
  }
  return detail::Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
}

}  // namespace plat
