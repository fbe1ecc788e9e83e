// Basic types of the host's acquire interface: the host's integer, Boolean, handle,
// fixed-point and coordinate types. Plain C layout, shared by the module and the test host.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat::host {

using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using uint8 = std::uint8_t;

using Boolean = std::uint8_t;  // 0 false, anything else true
using OSErr = std::int16_t;    // result codes (results.h)
using SPErr = std::int32_t;    // result of the basic suite's calls
using Fixed = std::int32_t;    // 16.16 fixed point
using ResType = std::uint32_t; // four-character code, first character most significant

using Ptr = char*;
// A movable block: the address of a master pointer that holds the block's current address.
using Handle = char**;

// 16-bit point and rectangle (the host's classic coordinates).
struct Point {
  int16 v;
  int16 h;
};
struct Rect {
  int16 top;
  int16 left;
  int16 bottom;
  int16 right;
};

// 32-bit point and rectangle.
struct VPoint {
  int32 v;
  int32 h;
};
struct VRect {
  int32 top;
  int32 left;
  int32 bottom;
  int32 right;
};

using LookUpTable = uint8[256];

// A four-character code from its text, first character most significant.
constexpr ResType FourCC(const char (&text)[5]) {
  return (static_cast<ResType>(static_cast<uint8>(text[0])) << 24) |
         (static_cast<ResType>(static_cast<uint8>(text[1])) << 16) |
         (static_cast<ResType>(static_cast<uint8>(text[2])) << 8) |
         static_cast<ResType>(static_cast<uint8>(text[3]));
}

static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8);
static_assert(sizeof(VPoint) == 8 && sizeof(VRect) == 16);

}  // namespace plat::host
