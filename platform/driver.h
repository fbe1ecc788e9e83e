// The card's kernel driver as a transport: find the device interfaces of a board type,
// open one by its device path, send it property requests (raw request bytes in, raw bytes
// out) and close it. The Windows build forwards to SetupAPI, the configuration manager,
// CreateFileA, DeviceIoControl and CloseHandle; every other build talks to the simulated
// driver in platform/sim/driver/. The SetupAPI state (device-information set, interface
// detail, device information) stays inside the Windows transport: what a caller keeps of a
// found interface is the DeviceInterface record below.
//
// Interrupt events are ordinary events (plat::CreateEventA, platform/sync.h); the system
// passes their handles inside its subscribe requests, so they need nothing here.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// A GUID in the memory layout of the Windows one: Data1 to Data3 little-endian on every
// platform we build for, then eight bytes.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// Access, sharing and flag values of CreateFileA that a device open uses.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
// FILE_ATTRIBUTE_NORMAL is in platform/module.h.

// Control codes of property requests.
inline constexpr DWORD FILE_DEVICE_UNKNOWN = 0x00000022u;
inline constexpr DWORD FILE_DEVICE_KS = 0x0000002Fu;
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD METHOD_NEITHER = 3;
inline constexpr DWORD FILE_ANY_ACCESS = 0;
constexpr DWORD CTL_CODE(DWORD device_type, DWORD function, DWORD method, DWORD access) {
  return (device_type << 16) | (access << 14) | (function << 2) | method;
}
inline constexpr DWORD IOCTL_KS_PROPERTY = CTL_CODE(FILE_DEVICE_KS, 0x000, METHOD_NEITHER, FILE_ANY_ACCESS);
static_assert(IOCTL_KS_PROPERTY == 0x2F0003u);

// Flags of a property request's head.
inline constexpr DWORD KSPROPERTY_TYPE_GET = 0x00000001u;
inline constexpr DWORD KSPROPERTY_TYPE_SET = 0x00000002u;

// One present device interface of an interface class.
struct DeviceInterface {
  std::string device_path;  // what CreateDeviceFileA opens
  std::string instance_id;  // the device instance id of the device behind the interface; empty
                            // when the configuration manager cannot name it
};

// The interface of member `member_index` (0, 1, 2, ... in the order the system enumerates
// them) among the present device interfaces of `interface_class`. FALSE with
// ERROR_NO_MORE_ITEMS past the last one; FALSE with another error when enumeration fails.
BOOL GetDeviceInterface(const GUID& interface_class, DWORD member_index, DeviceInterface* device);

// CreateFileA(device_path, desired_access, share_mode, no security, OPEN_EXISTING,
// flags_and_attributes, no template) for a device. INVALID_HANDLE_VALUE on failure, with
// GetLastError set.
HANDLE CreateDeviceFileA(const char* device_path, DWORD desired_access, DWORD share_mode,
                         DWORD flags_and_attributes);

// DeviceIoControl without an OVERLAPPED structure: the request bytes `in` go to the driver,
// which answers into `out` (the two may be the same buffer). Non-zero on success; on
// failure GetLastError holds the driver's error. `bytes_returned` may be null.
BOOL DeviceIoControl(HANDLE device, DWORD control_code, const void* in, DWORD in_size, void* out,
                     DWORD out_size, DWORD* bytes_returned);

// Closes a handle that CreateDeviceFileA answered.
BOOL CloseDeviceHandle(HANDLE device);

}  // namespace plat
