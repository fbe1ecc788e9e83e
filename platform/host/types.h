// Basic types of the host's acquire interface: the host's integer, Boolean, handle,
// fixed-point and coordinate types. Plain C layout, shared by the module and the test host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace plat::host {

using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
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
// A length-prefixed string of at most 255 characters: the length byte, then the characters.
using Str255 = uint8[256];

// The host's progress monitor settings, ten 16.16 fixed-point values.
struct PlugInMonitor {
  Fixed values[10];
};

// A callback or suite entry that the module never calls: only its size and place matter.
using UncalledProc = void (*)();

// A four-character code from its text, first character most significant.
constexpr ResType FourCC(const char (&text)[5]) {
  return (static_cast<ResType>(static_cast<uint8>(text[0])) << 24) |
         (static_cast<ResType>(static_cast<uint8>(text[1])) << 16) |
         (static_cast<ResType>(static_cast<uint8>(text[2])) << 8) |
         static_cast<ResType>(static_cast<uint8>(text[3]));
}

// The host's 64-bit Windows layout: pointers, handles and function pointers are 8 bytes.
static_assert(sizeof(void*) == 8 && sizeof(Handle) == 8 && sizeof(UncalledProc) == 8,
              "the host interface is declared for 64-bit code");
static_assert(sizeof(Point) == 4 && alignof(Point) == 2 && offsetof(Point, v) == 0 && offsetof(Point, h) == 2);
static_assert(sizeof(Rect) == 8 && alignof(Rect) == 2 && offsetof(Rect, top) == 0 && offsetof(Rect, left) == 2 &&
              offsetof(Rect, bottom) == 4 && offsetof(Rect, right) == 6);
static_assert(sizeof(VPoint) == 8 && alignof(VPoint) == 4 && offsetof(VPoint, v) == 0 && offsetof(VPoint, h) == 4);
static_assert(sizeof(VRect) == 16 && alignof(VRect) == 4 && offsetof(VRect, top) == 0 && offsetof(VRect, left) == 4 &&
              offsetof(VRect, bottom) == 8 && offsetof(VRect, right) == 12);
static_assert(sizeof(PlugInMonitor) == 40 && alignof(PlugInMonitor) == 4);
static_assert(sizeof(Str255) == 256);

}  // namespace plat::host
