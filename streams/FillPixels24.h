// Writes runs of 3-byte pixels (the catalogue's fill of 24-bit formats).
#pragma once

#include <cstdint>

// count pixels of b0, b1, b2 in that order from dst; nothing when dst is null or count 0.
void FillPixels24(std::uint8_t* dst, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t count);
