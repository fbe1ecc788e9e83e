// Parameter ids of a stamp report ("StreamsDataStamp"), which only callers build; a device
// writes the ring's state and a frame stamp value into it.
#pragma once

#include <cstdint>

namespace StreamsStampParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t FrameStamp = 1;
inline constexpr std::int32_t State = 2;  // 0 idle, 1 paused, 2 running, 3 stopping
}  // namespace StreamsStampParam
