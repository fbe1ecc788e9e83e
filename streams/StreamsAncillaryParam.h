// Parameter ids of an ancillary block ("StreamsDataAncillary"), which only callers build;
// a capture writes the frame's timecode into it.
#pragma once

#include <cstdint>

namespace StreamsAncillaryParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t Timecode = 11;   // a frame count
inline constexpr std::int32_t DropFrame = 12;  // 0 or 1
}  // namespace StreamsAncillaryParam
