// Results of the Streams library's operations. Callers test for Ok; only NotReady is
// treated apart (the caller tries again).
#pragma once

#include <cstdint>

namespace StreamsStatus {

inline constexpr std::int32_t Ok = 0;
// The board's stream is claimed by another application.
inline constexpr std::int32_t OwnedElsewhere = 2;
// Parameter id, kind, command or state not handled; operation not provided by the class;
// required setting missing; device not open.
inline constexpr std::int32_t NotSupported = 3;
// A size over its limit, a full frame, a source image smaller than its geometry needs.
inline constexpr std::int32_t SizeLimit = 4;
inline constexpr std::int32_t CardAllocFailed = 6;
// A card operation failed, or the card object the operation needs is missing.
inline constexpr std::int32_t DeviceFailed = 7;
// A parameter value outside its range; the parameter was set to 0.
inline constexpr std::int32_t OutOfRange = 8;
// A frame that holds no video image.
inline constexpr std::int32_t NoImage = 11;
inline constexpr std::int32_t LibraryLoadFailed = 12;
// Not yet possible; the caller tries again.
inline constexpr std::int32_t NotReady = 13;
// A buffer object without a data pointer.
inline constexpr std::int32_t NoData = 18;

}  // namespace StreamsStatus
