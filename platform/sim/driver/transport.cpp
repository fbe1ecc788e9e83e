// The kernel-driver transport of platform/driver.h over the simulated machine.
#include "platform/driver.h"
#include "platform/sim/driver/machine.h"

namespace plat {

BOOL GetDeviceInterface(const GUID& interface_class, DWORD member_index, DeviceInterface* device) {
  const sim::DriverAnswer answer = sim::Machine::Get().GetDeviceInterface(interface_class, member_index, device);
  // The last error is written only when the machine refuses, so after a success it keeps whatever
  // an earlier call left there.
  if (!answer.ok) SetLastError(answer.error);
  return answer.ok ? TRUE : FALSE;
}

HANDLE CreateDeviceFileA(const char* device_path, DWORD desired_access, DWORD share_mode,
                         DWORD flags_and_attributes) {
  std::uint32_t error = 0;
  const HANDLE handle =
      sim::Machine::Get().Open(device_path, desired_access, share_mode, flags_and_attributes, &error);
  // Failure shows as INVALID_HANDLE_VALUE, not as a null handle. Only then is `error` copied to
  // the last error, so its initial 0 never clears an older one.
  if (handle == INVALID_HANDLE_VALUE) SetLastError(error);
  return handle;
}

BOOL DeviceIoControl(HANDLE device, DWORD control_code, const void* in, DWORD in_size, void* out,
                     DWORD out_size, DWORD* bytes_returned) {
  const sim::DriverAnswer answer =
      sim::Machine::Get().IoControl(device, control_code, in, in_size, out, out_size, bytes_returned);
  // The answer carries the outcome and its error code together. Buffers and the byte count go to
  // the machine exactly as the caller gave them.
  if (!answer.ok) SetLastError(answer.error);
  return answer.ok ? TRUE : FALSE;
}

BOOL CloseDeviceHandle(HANDLE device) {
  const sim::DriverAnswer answer = sim::Machine::Get().Close(device);
  if (!answer.ok) SetLastError(answer.error);
  return answer.ok ? TRUE : FALSE;
}

}  // namespace plat
