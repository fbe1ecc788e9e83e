// The card's video formats as the card is set to them: for every defined QVB7VideoFormat its
// display name, the register values that select it (standard, geometry, rate, dual-link
// SMPTE 372 flag, progressive-picture flag) and its line count for the bit-file choice.
// Codes without a row (0, 31, 38-63, 69-79, 106-109, 115) are no format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "system/QVB7Types.h"

// Holds a table, built during compilation, that maps a video format code to the settings that
// select it, plus a lookup that scans it. Each row is written as plain numbers, which a small
// helper casts to the enum types. A caller passes a raw code to the lookup and gets a pointer into
// the one shared constant array, or nullptr. Nothing is written at run time, so there is no set-up
// call and concurrent readers need no lock.
struct QVB7VideoFormatRow {
  QVB7VideoFormat format;
  const char* name;
  QVB7Standard standard;
  QVB7FrameGeometry geometry;
  // Counts whole frames, not fields: "1080i 50.00" and "1080psf 25" both carry rate 5, while
  // "1080p 50.00a" carries 8.
  QVB7FrameRate rate;
  // 1 only for codes 18 to 20. These keep standard 0 and the rate code of half their frame rate:
  // "1080p 50.00b" has rate 5 with this flag set, where "1080p 50.00a" has standard 4, rate 8 and
  // the flag clear.
  std::uint32_t smpte372;
  // Can be the only setting that tells two formats apart: "525 59.94" and "525psf 29.97" are both
  // standard 2, geometry 2, rate 4, and differ just here. Leaving it out of a comparison would
  // merge such pairs.
  std::uint32_t progressive;
  // Not usable as a picture height, since every 4x row holds 0 here.
  std::uint32_t lines;  // 0 where the bit-file choice knows no line count
};

// Must equal the number of rows below. One row too many fails to compile, but a missing row leaves
// a zeroed element at the end, with a null name, which a lookup of code 0 would then return.
inline constexpr std::size_t kQVB7VideoFormatRowCount = 72;

// Being inline, this is one object for the whole program, so row pointers obtained in different
// source files can be compared.
inline constexpr std::array<QVB7VideoFormatRow, kQVB7VideoFormatRowCount> QVB7VideoFormatTable = [] {
  // Takes plain integers because an int does not convert to an enum inside braces. The casts do
  // not check that a number has a named enumerator.
  constexpr auto Row = [](std::int32_t format, const char* name, std::int32_t standard, std::int32_t geometry,
                          std::int32_t rate, std::uint32_t smpte372, std::uint32_t progressive, std::uint32_t lines) {
    // Filled by position, so this order must follow the struct's fields. The last three are all
    // std::uint32_t, and swapping them would compile without complaint.
    return QVB7VideoFormatRow{static_cast<QVB7VideoFormat>(format), name, static_cast<QVB7Standard>(standard),
                              static_cast<QVB7FrameGeometry>(geometry), static_cast<QVB7FrameRate>(rate), smpte372,
                              progressive, lines};
  };
  return std::array<QVB7VideoFormatRow, kQVB7VideoFormatRowCount>{{
    //  code name                     std geo rate 372 prog lines
    Row(  1, "1080i 50.00",            0,  0,  5, 0, 0, 1080),
    Row(  2, "1080i 59.94",            0,  0,  4, 0, 0, 1080),
    Row(  3, "1080i 60.00",            0,  0,  3, 0, 0, 1080),
    Row(  4, "720p 59.94",             1,  1,  2, 0, 1,  720),
    Row(  5, "720p 60.00",             1,  1,  1, 0, 1,  720),
    Row(  6, "1080psf 23.98",          0,  0,  7, 0, 1, 1080),
    Row(  7, "1080psf 24.00",          0,  0,  6, 0, 1, 1080),
    Row(  8, "1080p 29.97",            4,  0,  4, 0, 1, 1080),
    Row(  9, "1080p 30.00",            4,  0,  3, 0, 1, 1080),
    Row( 10, "1080p 25.00",            4,  0,  5, 0, 1, 1080),
    Row( 11, "1080p 23.98",            4,  0,  7, 0, 1, 1080),
    Row( 12, "1080p 24.00",            4,  0,  6, 0, 1, 1080),
    Row( 13, "1080p 2K 23.98",         4, 10,  7, 0, 1, 1080),
    Row( 14, "1080p 2K 24.00",         4, 10,  6, 0, 1, 1080),
    Row( 15, "1080psf 2K 23.98",       0, 10,  7, 0, 1, 1080),
    Row( 16, "1080psf 2K 24.00",       0, 10,  6, 0, 1, 1080),
    Row( 17, "720p 50",                1,  1,  8, 0, 1,  720),
    Row( 18, "1080p 50.00b",           0,  0,  5, 1, 1, 1080),
    Row( 19, "1080p 59.94b",           0,  0,  4, 1, 1, 1080),
    Row( 20, "1080p 60.00b",           0,  0,  3, 1, 1, 1080),
    Row( 21, "720p 23.98",             1,  1,  7, 0, 1,  720),
    Row( 22, "720p 25.00",             1,  1,  5, 0, 1,    0),
    Row( 23, "1080p 50.00a",           4,  0,  8, 0, 1, 1080),
    Row( 24, "1080p 59.94a",           4,  0,  2, 0, 1, 1080),
    Row( 25, "1080p 60.00a",           4,  0,  1, 0, 1, 1080),
    Row( 26, "1080p 2K 25",            4, 10,  5, 0, 1, 1080),
    Row( 27, "1080psf 2K 25",          0, 10,  5, 0, 1, 1080),
    Row( 28, "1080psf 25",             0,  0,  5, 0, 1, 1080),
    Row( 29, "1080psf 29.97",          0,  0,  4, 0, 1, 1080),
    Row( 30, "1080psf 30",             0,  0,  3, 0, 1, 1080),
    Row( 32, "525 59.94",              2,  2,  4, 0, 0,  525),
    Row( 33, "625 50.00",              3,  3,  5, 0, 0,  625),
    Row( 34, "525 23.98",              2,  2,  7, 0, 1,  525),
    Row( 35, "525 24.00",              2,  2,  6, 0, 1,  525),
    Row( 36, "525psf 29.97",           2,  2,  4, 0, 1,  525),
    Row( 37, "625psf 25",              3,  3,  5, 0, 1,  625),
    Row( 64, "1556psf 2K 14.98",       5, 11, 14, 0, 1, 1556),
    Row( 65, "1556psf 2K 15.00",       5, 11, 13, 0, 1, 1556),
    Row( 66, "1556psf 2K 23.98",       5, 11,  7, 0, 1, 1556),
    Row( 67, "1556psf 2K 24.00",       5, 11,  6, 0, 1, 1556),
    Row( 68, "1556psf 2K 25.00",       5, 11,  5, 0, 1, 1556),
    Row( 80, "4x1920x1080psf 23.98",   0, 16,  7, 0, 1,    0),
    Row( 81, "4x1920x1080psf 24.00",   0, 16,  6, 0, 1,    0),
    Row( 82, "4x1920x1080psf 25.00",   0, 16,  5, 0, 1,    0),
    Row( 83, "4x1920x1080p 23.98",     4, 16,  7, 0, 1,    0),
    Row( 84, "4x1920x1080p 24.00",     4, 16,  6, 0, 1,    0),
    Row( 85, "4x1920x1080p 25.00",     4, 16,  5, 0, 1,    0),
    Row( 86, "4x2048x1080psf 23.98",   0, 17,  7, 0, 1,    0),
    Row( 87, "4x2048x1080psf 24.00",   0, 17,  6, 0, 1,    0),
    Row( 88, "4x2048x1080psf 25.00",   0, 17,  5, 0, 1,    0),
    Row( 89, "4x2048x1080p 23.98",     4, 17,  7, 0, 1,    0),
    Row( 90, "4x2048x1080p 24.00",     4, 17,  6, 0, 1,    0),
    Row( 91, "4x2048x1080p 25.00",     4, 17,  5, 0, 1,    0),
    Row( 92, "4x1920x1080p 29.97",     4, 16,  4, 0, 1,    0),
    Row( 93, "4x1920x1080p 30.00",     4, 16,  3, 0, 1,    0),
    Row( 94, "4x1920x1080psf 29.97",   0, 16,  4, 0, 1,    0),
    Row( 95, "4x1920x1080psf 30.00",   0, 16,  3, 0, 1,    0),
    Row( 96, "4x2048x1080p 29.97",     4, 17,  4, 0, 1,    0),
    Row( 97, "4x2048x1080p 30.00",     4, 17,  3, 0, 1,    0),
    Row( 98, "4x2048x1080psf 29.97",   0, 17,  4, 0, 1,    0),
    Row( 99, "4x2048x1080psf 30.00",   0, 17,  3, 0, 1,    0),
    Row(100, "4x1920x1080p 50.00",     4, 16,  8, 0, 1,    0),
    Row(101, "4x1920x1080p 59.94",     4, 16,  2, 0, 1,    0),
    Row(102, "4x1920x1080p 60.00",     4, 16,  1, 0, 1,    0),
    Row(103, "4x2048x1080p 50.00",     4, 17,  8, 0, 1,    0),
    Row(104, "4x2048x1080p 59.94",     4, 17,  2, 0, 1,    0),
    Row(105, "4x2048x1080p 60.00",     4, 17,  1, 0, 1,    0),
    Row(110, "2048x1080p 60.00a",      4, 10,  1, 0, 1, 1080),
    Row(111, "2048x1080p 59.94a",      4, 10,  2, 0, 1, 1080),
    Row(112, "2048x1080p 29.97",       4, 10,  4, 0, 1, 1080),
    Row(113, "2048x1080p 30.00",       4, 10,  3, 0, 1, 1080),
    Row(114, "2048x1080p 50.00a",      4, 10,  8, 0, 1,    0),
  }};
}();

// The row of a code; nullptr for a code that is no format (any value without a row).
constexpr const QVB7VideoFormatRow* FindQVB7VideoFormatRow(std::int32_t format) {
  // A code is not an index, because the codes have gaps: code 32 sits at index 30 and code 110 at
  // index 67. Hence the scan, which also lets rows stand in any order.
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
    // The first match wins, so a second row with the same code would never be found. The pointer
    // refers to static storage and stays valid for the program's life; the caller must not free
    // it.
    if (row.format == format) return &row;
  }
  // Reached for 0, negative codes and the gaps alike, so callers have to test the result before
  // reading a field.
  return nullptr;
}
