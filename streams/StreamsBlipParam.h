// Parameter ids of an audio block ("StreamsDataBlip"). No class of the library is of this
// kind: blocks come from callers, and the device reads and writes them by these ids.
#pragma once

#include <cstdint>

namespace StreamsBlipParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t Buffer = 1;       // the samples' address as a 64-bit value
inline constexpr std::int32_t ByteCount = 2;    // capacity when handed to a transfer; bytes moved after it
inline constexpr std::int32_t FrameNumber = 3;  // the frame the block belongs to
inline constexpr std::int32_t AudioFormat = 4;  // typed: VYXAudioBase
inline constexpr std::int32_t TimeBase = 5;     // typed: VYXTimeBase
inline constexpr std::int32_t Value8 = 8;       // handed to the driver with the transfer
}  // namespace StreamsBlipParam
