// A locked add of 1.
#pragma once

#include <cstdint>

// Returns the new value; wraps at 2^32.
std::uint32_t AtomicIncrement(std::uint32_t* location);
