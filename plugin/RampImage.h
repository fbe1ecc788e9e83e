// The generated-image road: a test image of ramps and stripes whose size, mode and options
// come from the parameter dialog or the scripting descriptor, delivered in bands of rows,
// with an optional second pass in which the host hands the stored rows back for inversion.
// The host's Start, Continue and Finish of this road call the three handlers.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "plugin/PluginGlobals.h"

// Rows and planes of one delivery.
struct RowBand {
  plat::host::Rect rect;  // top, left, bottom, right
  std::int16_t loPlane;
  std::int16_t hiPlane;
};

// How the band's bytes lie in the buffer.
struct RowLayout {
  std::int32_t rowBytes;
  std::int32_t colBytes;
  std::int32_t planeBytes;
};

void OnStartRampImage(PluginGlobals* globals);
void OnContinueRampImage(PluginGlobals* globals);
void OnFinishRampImage(PluginGlobals* globals);

// Hands the band in `buffer` to the host with one advance-state call.
plat::host::OSErr StoreRows(plat::host::AcquireRecord* params, void* buffer, const RowBand& band,
                            const RowLayout& layout);
// Has the host write the band it stored back into `buffer`.
plat::host::OSErr ReadBackRows(plat::host::AcquireRecord* params, void* buffer, const RowBand& band,
                               const RowLayout& layout);

// The image's depth and planes for a mode: 1 bit and 1 plane for bitmap, 8 bits and 4
// planes for RGB, 8 bits and 2 planes otherwise.
std::int16_t RampDepth(std::int16_t mode);
std::int16_t RampPlanes(std::int16_t mode);
// Bytes of one row of one plane.
std::int32_t RampRowBytes(std::int16_t mode, std::int32_t columns);
// Byte `column` of image row `row` in `plane`.
std::uint8_t RampByte(std::int16_t mode, std::int32_t plane, std::int32_t row, std::int32_t column);
