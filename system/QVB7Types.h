// The card's own format codes: the video format a card runs in and the frame-buffer (pixel)
// format a channel stores its frames in. They sit in the base library because its format maps
// name them; the device library builds the card's registers and other value sets on top.
#pragma once

#include <cstdint>

// Video formats of the card, codes 0 to 114; 0 is no format, and codes without a name here
// (31, 38-63, 69-79, 106-109) are undefined. kQVB7FormatEnd (115) closes the card's table.
enum QVB7VideoFormat : std::int32_t {
  kQVB7FormatUnknown = 0,
  kQVB7Format1080i5000 = 1,
  kQVB7Format1080i5994 = 2,
  kQVB7Format1080i6000 = 3,
  kQVB7Format720p5994 = 4,
  kQVB7Format720p6000 = 5,
  kQVB7Format1080psf2398 = 6,
  kQVB7Format1080psf2400 = 7,
  kQVB7Format1080p2997 = 8,
  kQVB7Format1080p3000 = 9,
  kQVB7Format1080p2500 = 10,
  kQVB7Format1080p2398 = 11,
  kQVB7Format1080p2400 = 12,
  kQVB7Format1080p2K2398 = 13,
  kQVB7Format1080p2K2400 = 14,
  kQVB7Format1080psf2K2398 = 15,
  kQVB7Format1080psf2K2400 = 16,
  kQVB7Format720p50 = 17,
  kQVB7Format1080p5000b = 18,
  kQVB7Format1080p5994b = 19,
  kQVB7Format1080p6000b = 20,
  kQVB7Format720p2398 = 21,
  kQVB7Format720p2500 = 22,
  kQVB7Format1080p5000a = 23,
  kQVB7Format1080p5994a = 24,
  kQVB7Format1080p6000a = 25,
  kQVB7Format1080p2K25 = 26,
  kQVB7Format1080psf2K25 = 27,
  kQVB7Format1080psf25 = 28,
  kQVB7Format1080psf2997 = 29,
  kQVB7Format1080psf30 = 30,
  kQVB7Format525_5994 = 32,
  kQVB7Format625_5000 = 33,
  kQVB7Format525_2398 = 34,
  kQVB7Format525_2400 = 35,
  kQVB7Format525psf2997 = 36,
  kQVB7Format625psf25 = 37,
  kQVB7Format1556psf2K1498 = 64,
  kQVB7Format1556psf2K1500 = 65,
  kQVB7Format1556psf2K2398 = 66,
  kQVB7Format1556psf2K2400 = 67,
  kQVB7Format1556psf2K2500 = 68,
  kQVB7Format4x1920x1080psf2398 = 80,
  kQVB7Format4x1920x1080psf2400 = 81,
  kQVB7Format4x1920x1080psf2500 = 82,
  kQVB7Format4x1920x1080p2398 = 83,
  kQVB7Format4x1920x1080p2400 = 84,
  kQVB7Format4x1920x1080p2500 = 85,
  kQVB7Format4x2048x1080psf2398 = 86,
  kQVB7Format4x2048x1080psf2400 = 87,
  kQVB7Format4x2048x1080psf2500 = 88,
  kQVB7Format4x2048x1080p2398 = 89,
  kQVB7Format4x2048x1080p2400 = 90,
  kQVB7Format4x2048x1080p2500 = 91,
  kQVB7Format4x1920x1080p2997 = 92,
  kQVB7Format4x1920x1080p3000 = 93,
  kQVB7Format4x1920x1080psf2997 = 94,
  kQVB7Format4x1920x1080psf3000 = 95,
  kQVB7Format4x2048x1080p2997 = 96,
  kQVB7Format4x2048x1080p3000 = 97,
  kQVB7Format4x2048x1080psf2997 = 98,
  kQVB7Format4x2048x1080psf3000 = 99,
  kQVB7Format4x1920x1080p5000 = 100,
  kQVB7Format4x1920x1080p5994 = 101,
  kQVB7Format4x1920x1080p6000 = 102,
  kQVB7Format4x2048x1080p5000 = 103,
  kQVB7Format4x2048x1080p5994 = 104,
  kQVB7Format4x2048x1080p6000 = 105,
  kQVB7Format2048x1080p6000a = 110,
  kQVB7Format2048x1080p5994a = 111,
  kQVB7Format2048x1080p2997 = 112,
  kQVB7Format2048x1080p3000 = 113,
  kQVB7Format2048x1080p5000a = 114,
  kQVB7FormatEnd = 115,
};

// Frame-buffer (pixel) formats of a channel, 0 to 22; kQVB7FrameBufferFormatEnd (23) stands
// for no format.
enum QVB7FrameBufferFormat : std::int32_t {
  kQVB7Fbf10BitYCbCr = 0,
  kQVB7Fbf8BitYCbCrUYVY = 1,
  kQVB7Fbf8BitARGB = 2,
  kQVB7Fbf8BitRGBA = 3,
  kQVB7Fbf10BitRGB = 4,
  kQVB7Fbf8BitYCbCrYUY2 = 5,
  kQVB7Fbf8BitABGR = 6,
  kQVB7Fbf10BitRGBDPX = 7,
  kQVB7Fbf10BitYCbCrDPX = 8,
  kQVB7Fbf8BitDVCProYCbCr = 9,
  kQVB7Fbf8BitTloxYCbCr = 10,
  kQVB7Fbf8BitHDVYCbCr = 11,
  kQVB7Fbf8BitRGB = 12,
  kQVB7Fbf8BitBGR = 13,
  kQVB7Fbf10BitYCbCrA = 14,
  kQVB7Fbf10BitRGBDPXLittleEndian = 15,
  kQVB7Fbf48BitRGB = 16,
  kQVB7Fbf10BitYCbCrCompressed = 17,
  kQVB7Fbf10BitYCbCrDVCProCompressed = 18,
  kQVB7Fbf10BitYCbCrHDVCompressed = 19,
  kQVB7Fbf10BitRGBPacked = 20,
  kQVB7Fbf10BitARGB = 21,
  kQVB7Fbf16BitARGB = 22,
  kQVB7FrameBufferFormatEnd = 23,
};

// Video standard of register 0 bits 7-9; 6 stands for none.
enum QVB7Standard : std::int32_t {
  kQVB7Standard1080i = 0,  // 1080 interlaced or segmented
  kQVB7Standard720 = 1,
  kQVB7Standard525 = 2,
  kQVB7Standard625 = 3,
  kQVB7Standard1080p = 4,
  kQVB7Standard2K = 5,  // 2048 x 1556
  kQVB7StandardUnknown = 6,
};

// Frame rate of register 0 (bits 0-2, bit 22 as bit 3) in frames per second; interlaced
// formats carry their frame rate. 0 and the codes without a name here are no rate.
enum QVB7FrameRate : std::int32_t {
  kQVB7FrameRateUnknown = 0,
  kQVB7FrameRate6000 = 1,
  kQVB7FrameRate5994 = 2,
  kQVB7FrameRate3000 = 3,
  kQVB7FrameRate2997 = 4,
  kQVB7FrameRate2500 = 5,
  kQVB7FrameRate2400 = 6,
  kQVB7FrameRate2398 = 7,
  kQVB7FrameRate5000 = 8,
  kQVB7FrameRate1500 = 13,
  kQVB7FrameRate1498 = 14,
};

// Frame geometry of register 0 bits 3-6. The VANC variants keep lines above the picture, the
// tall ones more; the four-frame geometries 16 and 17 are stored in register 0 as 0 and 10
// with the four-frame enable of register 267 set.
enum QVB7FrameGeometry : std::int32_t {
  kQVB7Geometry1920x1080 = 0,
  kQVB7Geometry1280x720 = 1,
  kQVB7Geometry720x486 = 2,  // 525
  kQVB7Geometry720x576 = 3,  // 625
  kQVB7Geometry1920x1080TallVanc = 4,
  kQVB7Geometry2048x1080TallVanc = 5,
  kQVB7Geometry525Vanc = 6,
  kQVB7Geometry625Vanc = 7,
  kQVB7Geometry1920x1080Vanc = 8,
  kQVB7Geometry1280x720Vanc = 9,
  kQVB7Geometry2048x1080 = 10,
  kQVB7Geometry2048x1556 = 11,
  kQVB7Geometry2048x1556Vanc = 12,
  kQVB7Geometry2048x1080Vanc = 13,
  kQVB7Geometry525TallVanc = 14,
  kQVB7Geometry625TallVanc = 15,
  kQVB7GeometryQuad1920x1080 = 16,
  kQVB7GeometryQuad2048x1080 = 17,
};
