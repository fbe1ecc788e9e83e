// The conversion tables of the 4:2:2 and range kernels, built once per process on first use
// (thread-safe) and read-only afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "streams/Bt601Factors.h"

// One range setting through a 10-bit lookup table: the 8-bit export of its red channel and
// its integer forms (10-bit values, 10-bit values shifted right by 2, 256 samples).
struct RangeTables {
  std::array<std::uint8_t, 256> table8;
  std::array<std::int32_t, 1024> table1024;
  std::array<std::int32_t, 1024> table1024To8;
  std::array<std::int32_t, 256> table256;
};

// RGB to YCbCr products, entry i = (i * k) in single precision, clamped to -255 to 255 and
// truncated: one table per matrix entry.
struct ProductTables {
  std::array<std::int32_t, 256> y_r, y_g, y_b;
  std::array<std::int32_t, 256> cb_r, cb_g, cb_b;
  std::array<std::int32_t, 256> cr_r, cr_g, cr_b;
};

// The studio-range coefficients for 8-bit RGB of one standard: Y, Cb and Cr from R, G, B.
struct YCbCrMatrix {
  float y[3];
  float cb[3];
  float cr[3];
};

inline constexpr YCbCrMatrix kBt601Matrix = {
    {0.25678819f, 0.50412941f, 0.097905897f},
    {-0.1482235f, -0.2909922f, 0.43921569f},
    {0.43921569f, -0.3677882f, -0.071427502f},
};
inline constexpr YCbCrMatrix kBt709Matrix = {
    {0.18258432f, 0.61423135f, 0.062007841f},
    {-0.10064314f, -0.33857256f, 0.43921569f},
    {0.43921569f, -0.39894119f, -0.040274508f},
};

struct ColourTables {
  RangeTables luma_compress;    // full range to video luma: black 64, white 940
  RangeTables luma_expand;      // video luma to full range
  RangeTables chroma_compress;  // full range to video chroma: black 64, white 960
  RangeTables chroma_expand;    // video chroma to full range
  std::array<std::uint8_t, 256> chroma_expand_signed;    // (expand[i] + 128) mod 256
  std::array<std::uint8_t, 256> chroma_compress_signed;  // compress[i XOR 0x80]
  ProductTables bt601;
  ProductTables bt709;
  std::array<float, 256> bt601_luma;     // (i - 16) * 1.164
  std::array<float, 256> bt601_cr_to_r;  // (i - 128) * 1.596
  std::array<float, 256> bt601_cr_to_g;  // (i - 128) * 0.813
  std::array<float, 256> bt601_cb_to_g;  // (i - 128) * 0.39
  std::array<float, 256> bt601_cb_to_b;  // (i - 128) * 2.017
};

// The process's tables; the first call builds them.
const ColourTables& GetColourTables();

// One range setting through a fresh lookup table with white 1023 and black 0: identity, the
// points black and white (clamped to 0 to 1023), compress or expand, then the exports. Any
// output may be null.
void BuildRangeTables(bool compress, float black, float white, std::uint8_t* out8,
                      std::int32_t* out1024, std::int32_t* out1024To8, std::int32_t* out256);
