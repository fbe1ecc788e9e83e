// System clocks and sleep: the millisecond tick, the performance counter and its frequency,
// microseconds since the counter's start.
#pragma once

#include <cstdint>

// timeGetTime: milliseconds, wrapping at 2^32.
std::uint32_t GetSystemMilliseconds();
// The performance counter; 0 when it cannot be read.
std::int64_t GetSystemCounter();
// The performance counter's ticks per second, asked once and kept; 0 when it cannot be read
// (then it is asked again next time).
std::int64_t GetSystemFrequency();
// The counter in microseconds (CounterToMicroseconds of the counter and frequency).
std::uint64_t GetSystemMicroseconds();
// Negative values sleep 0 ms.
void SleepMilliseconds(std::int32_t milliseconds);

// counter / frequency x 1000000 in double precision, both taken as unsigned; 0 when the
// frequency is 0; saturates at the largest 64-bit value.
std::uint64_t CounterToMicroseconds(std::int64_t counter, std::int64_t frequency);
