// System error codes the simulated driver answers (GetLastError after a failed call), by
// the cause a real driver reports them for.
#pragma once

#include <cstdint>

namespace plat::sim {

inline constexpr std::uint32_t kErrorInvalidFunction = 1;       // control code the board's driver does not take
inline constexpr std::uint32_t kErrorFileNotFound = 2;          // open of a device path no board has
inline constexpr std::uint32_t kErrorAccessDenied = 5;          // default error of an injected open fault
inline constexpr std::uint32_t kErrorInvalidHandle = 6;         // request or close on a handle that is not open
inline constexpr std::uint32_t kErrorNotReady = 21;           // frame-ring transfer or stamp on a spec not initialised
inline constexpr std::uint32_t kErrorGenFailure = 31;           // default error of an injected request or register fault
inline constexpr std::uint32_t kErrorSharingViolation = 32;     // open that the sharing of other opens forbids
inline constexpr std::uint32_t kErrorNotSupported = 50;         // known request Id that the simulator does not model yet
inline constexpr std::uint32_t kErrorInvalidParameter = 87;     // bad flags, size too large, register or shift out of range
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;  // record or answer buffer too small
inline constexpr std::uint32_t kErrorBusy = 170;               // playout transfer into a full frame ring
inline constexpr std::uint32_t kErrorAlreadyExists = 183;       // the same event subscribed again to its type
inline constexpr std::uint32_t kErrorInvalidAddress = 487;      // unmap of an address not mapped, DMA to a null host address
inline constexpr std::uint32_t kErrorNoMoreItems = 259;         // enumeration past the last device interface
inline constexpr std::uint32_t kErrorDeviceNotConnected = 1167; // request on a handle whose board was removed
inline constexpr std::uint32_t kErrorNotFound = 1168;           // property Id the driver does not know
inline constexpr std::uint32_t kErrorSetNotFound = 1170;        // property-set GUID of another board type

}  // namespace plat::sim
