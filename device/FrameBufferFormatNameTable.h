// Display names of the frame-buffer formats by QVB7FrameBufferFormat, 0 to 22. No operation
// of the library reads them; they are part of its data.
#pragma once

#include <array>

#include "system/QVB7Types.h"

// The position in the list is the only link between a name and its format, so a new name must go
// in at its format's number. The array takes its length from the enumeration: too many names fail
// to compile, but too few compile and leave null pointers at the end, which a reader would then
// have to expect before using an entry as text.
inline constexpr std::array<const char*, kQVB7FrameBufferFormatEnd> FrameBufferFormatNameTable = {
    "10 Bit YCbCr",                      // 0
    "8 Bit YCbCr - UYVY",                // 1
    "8 Bit ARGB",                        // 2
    "8 Bit RGBA",                        // 3
    "10 Bit RGB",                        // 4
    "8 Bit YCbCr - YUY2",                // 5
    "8 Bit ABGR",                        // 6
    "10 Bit RGB - DPX compatible",       // 7
    "10 Bit YCbCr - DPX compatible",     // 8
    "8 Bit DVCPro YCbCr - UYVY",         // 9
    "8 Bit Tlox YCbCr - UYVY",           // 10
    "8 Bit HDV YCbCr - UYVY",            // 11
    "8 Bit RGB",                         // 12
    "8 Bit BGR",                         // 13
    "10 Bit YCbCrA",                     // 14
    "10 Bit RGB - DPX Little Endian",    // 15
    "48 Bit RGB",                        // 16
    "10 Bit YCbCr - Compressed",         // 17
    "10 Bit YCbCr DVCPro - Compressed",  // 18
    "10 Bit YCbCr HDV - Compressed",     // 19
    "10 Bit RGB Packed",                 // 20
    "10 Bit ARGB",                       // 21
    "16 Bit ARGB",                       // 22
};
