// The kernel-driver transport of platform/driver.h on Windows: SetupAPI finds the device
// interface, the configuration manager names its device instance, and the device is opened
// and spoken to as a file.
#include "platform/driver.h"
#include "platform/windows/windows_api.h"
// The SetupAPI and configuration-manager headers build on windows.h.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace plat {
namespace {

static_assert(sizeof(::GUID) == sizeof(plat::GUID));

::GUID ToWindows(const plat::GUID& guid) {
  ::GUID out;
  std::memcpy(&out, &guid, sizeof out);
  return out;
}

// Closes a device-information set when it goes out of scope, keeping the last error.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
  ~DeviceInfoSet() {
    if (set_ != INVALID_HANDLE_VALUE) {
      const ::DWORD error = ::GetLastError();
      ::SetupDiDestroyDeviceInfoList(set_);
      ::SetLastError(error);
    }
  }
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

}  // namespace

BOOL GetDeviceInterface(const GUID& interface_class, DWORD member_index, DeviceInterface* device) {
  if (device == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ::GUID guid = ToWindows(interface_class);
  DeviceInfoSet set(::SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (set.get() == INVALID_HANDLE_VALUE) return FALSE;

  SP_DEVICE_INTERFACE_DATA interface_data{};
  interface_data.cbSize = sizeof interface_data;
  if (!::SetupDiEnumDeviceInterfaces(set.get(), nullptr, &guid, member_index, &interface_data)) return FALSE;

  ::DWORD required = 0;
  if (::SetupDiGetDeviceInterfaceDetailA(set.get(), &interface_data, nullptr, 0, &required, nullptr) ||
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
    if (::GetLastError() == ERROR_SUCCESS) ::SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // The detail is a variable-length record; an array of its own type keeps it aligned.
  std::vector<SP_DEVICE_INTERFACE_DETAIL_DATA_A> storage(
      (required + sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) - 1) / sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A));
  SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail = storage.data();
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  SP_DEVINFO_DATA device_info{};
  device_info.cbSize = sizeof device_info;
  if (!::SetupDiGetDeviceInterfaceDetailA(set.get(), &interface_data, detail, required, nullptr, &device_info)) {
    return FALSE;
  }
  // The path ends within the bytes the call asked for, even if the driver left no NUL.
  const std::size_t path_room = required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
  const std::string device_path(detail->DevicePath, strnlen(detail->DevicePath, path_room));

  // The instance id only names the board's PCI device number; when the configuration
  // manager cannot give it, the interface is still usable and the id stays empty.
  std::string instance_id;
  ULONG id_length = 0;
  if (::CM_Get_Device_ID_Size(&id_length, device_info.DevInst, 0) == CR_SUCCESS) {
    std::vector<char> id(static_cast<std::size_t>(id_length) + 1, '\0');
    if (::CM_Get_Device_IDA(device_info.DevInst, id.data(), static_cast<ULONG>(id.size()), 0) == CR_SUCCESS) {
      id.back() = '\0';
      instance_id = id.data();
    }
  }
  device->device_path = device_path;
  device->instance_id = instance_id;
  return TRUE;
}

HANDLE CreateDeviceFileA(const char* device_path, DWORD desired_access, DWORD share_mode,
                         DWORD flags_and_attributes) {
  return ::CreateFileA(device_path, desired_access, share_mode, nullptr, OPEN_EXISTING, flags_and_attributes,
                       nullptr);
}

BOOL DeviceIoControl(HANDLE device, DWORD control_code, const void* in, DWORD in_size, void* out,
                     DWORD out_size, DWORD* bytes_returned) {
  ::DWORD returned = 0;
  const ::BOOL ok = ::DeviceIoControl(device, control_code, const_cast<void*>(in), in_size, out, out_size,
                                      &returned, nullptr);
  if (bytes_returned) *bytes_returned = ok ? returned : 0;
  return ok ? TRUE : FALSE;
}

BOOL CloseDeviceHandle(HANDLE device) { return ::CloseHandle(device) ? TRUE : FALSE; }

}  // namespace plat
