/*
 * Scales the platform's tick count down by 17 and wraps std::rand.
 */
#include "plugin/Ticks.h"

#include <cstdlib>

#include "platform/clock.h"

std::uint32_t TickCount() { return plat::GetTickCount() / 17; }

int RandomValue() { return std::rand(); }
