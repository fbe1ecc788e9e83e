// A tick counter of about 60 ticks a second, and the runtime's pseudo-random numbers.
#pragma once

#include <cstdint>

std::uint32_t TickCount();
int RandomValue();
