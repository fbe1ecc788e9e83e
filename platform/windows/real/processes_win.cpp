// OpenProcess of the product forwards to Windows.
#include "platform/sync.h"
#include "platform/windows/windows_api.h"

namespace plat {

HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id) {
  return ::OpenProcess(desired_access, inherit_handle, process_id);
}

}  // namespace plat
