// The format catalogue: one constant row per four-character code, saying what each pixel or
// audio sample layout is. Row 0 stands for every code the catalogue does not know.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A four-character code: the first character sits in the most significant byte, so
// FourccCode("v210") is 0x76323130. Codes are compared as integers.
constexpr std::uint32_t FourccCode(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// The code of row 0: four blanks.
inline constexpr std::uint32_t kNullFourcc = FourccCode("    ");

enum class StreamsMediaKind : std::int32_t { None = 0, Video = 1, Audio = 2 };
enum class StreamsColorModel : std::int32_t { Other = 0, Rgb = 1, YCbCr = 2 };

// Component index meaning "this layout has no such component".
inline constexpr std::int32_t kNoComponent = 4;

struct StreamsFourccRow {
  std::uint32_t code;
  std::uint32_t canonical;  // the family's base code; converters work with it
  const char* description;  // at most 255 characters (callers copy it into 256 bytes)
  StreamsMediaKind kind;
  std::int32_t group_bytes;   // bytes of one stored group of pixels (audio: one sample)
  std::int32_t group_pixels;  // pixels in that group
  std::int32_t bits_per_pixel;
  std::int32_t bits_per_component;
  bool big_endian;
  bool is_float;
  std::int32_t pixel_format;  // card frame-buffer pixel-format id storing this layout; 0 none
  StreamsColorModel model;
  // Position of R, G, B and A within a pixel: bytes for 8-bit RGB, words for 16-bit and
  // float RGB; kNoComponent when absent. Meaningful for RGB rows only.
  std::array<std::int32_t, 4> indices;
  std::int32_t last;  // carried as the catalogue has it; nothing reads it
};

inline constexpr int kStreamsFourccRowCount = 47;

inline constexpr std::array<StreamsFourccRow, kStreamsFourccRowCount> StreamsFourccTable = [] {
  using enum StreamsMediaKind;
  using enum StreamsColorModel;
  constexpr auto F = [](const char (&text)[5]) { return FourccCode(text); };
  constexpr bool y = true;
  constexpr bool n = false;
  // clang-format off
  return std::array<StreamsFourccRow, kStreamsFourccRowCount>{{
    // code     canonical  description               kind  bytes pix  bpp  bpc  BE F   id  model  R  G  B  A    last
    {F("    "), F("    "), "????",                   None,   0, 0,    0,  0,  n, n,   0, Other, {0, 0, 0, 0}, 0},
    {F("b48r"), F("b48r"), "16 bit RGB",             Video,  6, 1,   48, 16,  n, n,  24, Rgb,   {0, 1, 2, 4}, 0},
    {F("BGRA"), F("BGRA"), "8 bit BGRA",             Video,  4, 1,   32,  8,  n, n,   3, Rgb,   {2, 1, 0, 3}, 0},
    {F("ABGR"), F("ABGR"), "8 bit ABGR",             Video,  4, 1,   32,  8,  n, n,   0, Rgb,   {3, 2, 1, 0}, 0},
    {F("RGBA"), F("RGBA"), "8 bit RGBA",             Video,  4, 1,   32,  8,  n, n,   7, Rgb,   {0, 1, 2, 3}, 0},
    {F("ARGB"), F("ARGB"), "8 bit RGBA",             Video,  4, 1,   32,  8,  n, n,   4, Rgb,   {1, 2, 3, 0}, 0},
    {F("bgrA"), F("BGRA"), "8 bit BGRA",             Video,  4, 1,   32,  8,  n, n,   3, Rgb,   {2, 1, 0, 3}, 0},
    {F("rgba"), F("RGBA"), "8 bit RGBA",             Video,  4, 1,   32,  8,  n, n,   7, Rgb,   {0, 1, 2, 3}, 0},
    {F("argB"), F("ARGB"), "8 bit RGBA",             Video,  4, 1,   32,  8,  n, n,   4, Rgb,   {1, 2, 3, 0}, 0},
    {F("rgb "), F("rgb "), "8 bit Apple 'rgb '",     Video,  3, 1,   24,  8,  n, n,  13, Rgb,   {0, 1, 2, 4}, 0},
    {F("24BG"), F("24BG"), "8 bit BGR",              Video,  3, 1,   24,  8,  n, n,  14, Rgb,   {2, 1, 0, 4}, 0},
    {24,        F("rgb "), "8 bit RGB",              Video,  3, 1,   24,  8,  n, n,  13, Rgb,   {0, 1, 2, 4}, 2},
    {32,        F("ARGB"), "8 bit RGBA",             Video,  4, 1,   32,  8,  n, n,   4, Rgb,   {1, 2, 3, 0}, 2},
    {F("R10g"), F("R10g"), "10 bit BE Log RGB",      Video,  4, 1,   32, 10,  n, n,   0, Rgb,   {0, 0, 0, 0}, 0},
    {F("R10k"), F("R10k"), "10 bit BE RGB",          Video,  4, 1,   32, 10,  n, n,   8, Rgb,   {0, 0, 0, 0}, 3},
    {F("r10g"), F("r10g"), "10 bit LE Log RGB",      Video,  4, 1,   32, 10,  n, n,   0, Rgb,   {0, 0, 0, 0}, 0},
    {F("r10k"), F("r10k"), "10 bit LE RGB",          Video,  4, 1,   32, 10,  n, n,  16, Rgb,   {0, 0, 0, 0}, 0},
    {F("r11k"), F("r10k"), "10 bit LE RGB (r10k)",   Video,  4, 1,   32, 10,  n, n,  16, Rgb,   {0, 0, 0, 0}, 0},
    {F("2vuy"), F("2vuy"), "8 bit YCbCr",            Video,  2, 1,   16,  8,  n, n,   2, YCbCr, {1, 0, 0, 0}, 2},
    {F("UYVY"), F("2vuy"), "8 bit UYVY",             Video,  2, 1,   16,  8,  n, n,   2, YCbCr, {1, 0, 0, 0}, 1},
    {F("uyvy"), F("2vuy"), "8 bit uyvy",             Video,  2, 1,   16,  8,  n, n,   2, YCbCr, {1, 0, 0, 0}, 0},
    {F("2Vuy"), F("2vuy"), "8 bit 2Vuy",             Video,  2, 1,   16,  8,  n, n,   2, YCbCr, {1, 0, 0, 0}, 0},
    {F("yuvs"), F("YUY2"), "8 bit yuvs",             Video,  2, 1,   16,  8,  n, n,   6, YCbCr, {0, 1, 0, 0}, 0},
    {F("YUY2"), F("YUY2"), "8 bit YUY2",             Video,  2, 1,   16,  8,  n, n,   6, YCbCr, {0, 1, 0, 0}, 0},
    {F("YUYV"), F("YUY2"), "8 bit YUY2",             Video,  2, 1,   16,  8,  n, n,   6, YCbCr, {0, 1, 0, 0}, 0},
    {F("yuv2"), F("yuv2"), "8 bit yuv2 Full",        Video,  2, 1,   16,  8,  n, n,   0, YCbCr, {0, 1, 0, 0}, 0},
    {F("yuvu"), F("yuv2"), "8 bit YUV Full",         Video,  2, 1,   16,  8,  n, n,   0, YCbCr, {0, 1, 0, 0}, 0},
    {F("v210"), F("v210"), "10 bit YCbCr",           Video, 16, 6,   20, 10,  n, n,   1, YCbCr, {0, 0, 0, 0}, 7},
    {F("V210"), F("v210"), "10 bit V210",            Video, 16, 6,   20, 10,  n, n,   1, YCbCr, {0, 0, 0, 0}, 0},
    {F("YV12"), F("YV12"), "420 YUV",                Video,  2, 1,   16, 12,  n, n,   0, YCbCr, {0, 0, 0, 0}, 0},
    {F("I420"), F("YV12"), "420 YUV",                Video,  2, 1,   16, 12,  n, n,   0, YCbCr, {0, 0, 0, 0}, 0},
    {F("IYUV"), F("YV12"), "420 YUV",                Video,  2, 1,   16, 12,  n, n,   0, YCbCr, {0, 0, 0, 0}, 0},
    {F("BGRF"), F("BGRF"), "32 bit RGBA Float",      Video, 16, 1,  128, 32,  n, y,   0, Rgb,   {2, 1, 0, 3}, 0},
    {F("FRGB"), F("FRGB"), "32 bit RGBA Float",      Video, 16, 1,  128, 32,  n, y,   0, Rgb,   {1, 2, 3, 0}, 0},
    {F("B64A"), F("B64A"), "64 bit RGBA",            Video,  8, 1,   64, 16,  n, n,   0, Rgb,   {2, 1, 0, 3}, 0},
    {F("A64B"), F("A64B"), "64 bit RGBA",            Video,  8, 1,   64, 16,  n, n,   0, Rgb,   {1, 2, 3, 0}, 0},
    {F("TEXT"), F("TEXT"), "ASCII Art ",             Video,  1, 1,    8,  8,  n, n,   0, Other, {0, 0, 0, 0}, 0},
    {F("sowt"), F("sowt"), "16 bit LE PCM",          Audio,  2, 1,   16, 16,  n, n,   0, Other, {0, 0, 0, 0}, 7},
    {F("twos"), F("twos"), "16 bit BE PCM",          Audio,  2, 1,   16, 16,  y, n,   0, Other, {0, 0, 0, 0}, 0},
    {F("42ni"), F("42ni"), "24 bit LE PCM",          Audio,  3, 1,   24, 24,  n, n,   0, Other, {0, 0, 0, 0}, 7},
    {F("in24"), F("in24"), "24 bit BE PCM",          Audio,  3, 1,   24, 24,  y, n,   0, Other, {0, 0, 0, 0}, 0},
    {F("23ni"), F("23ni"), "32 bit LE PCM",          Audio,  4, 1,   32, 32,  n, n,   0, Other, {0, 0, 0, 0}, 7},
    {F("in32"), F("in32"), "32 bit BE PCM",          Audio,  4, 1,   32, 32,  y, n,   0, Other, {0, 0, 0, 0}, 0},
    {F("23lf"), F("23lf"), "32 bit LE float PCM",    Audio,  4, 1,   32, 32,  n, y,   0, Other, {0, 0, 0, 0}, 7},
    {F("fl32"), F("fl32"), "32 bit BE float PCM",    Audio,  4, 1,   32, 32,  y, y,   0, Other, {0, 0, 0, 0}, 0},
    {F("46lf"), F("46lf"), "64 bit LE PCM",          Audio,  8, 1,   64, 64,  n, y,   0, Other, {0, 0, 0, 0}, 0},
    {F("fl64"), F("fl64"), "64 bit BE PCM",          Audio,  8, 1,   64, 64,  y, y,   0, Other, {0, 0, 0, 0}, 0},
  }};
  // clang-format on
}();

// Index of the first row with that code, searching from row 0; 0 when no row has it.
constexpr std::int32_t FindFourccRow(std::uint32_t code) {
  for (std::int32_t row = 0; row < kStreamsFourccRowCount; ++row) {
    if (StreamsFourccTable[static_cast<std::size_t>(row)].code == code) return row;
  }
  return 0;
}

// Bytes of one row of `width` pixels in the layout of `row` (audio rows: `width` samples).
// `v210` rows of 1280, 2048 and 4096 pixels are padded to the next multiple of 48 pixels
// (1296, 2064, 4128), as the card stores them; other widths are used unchanged and a
// partial last group is cut off by the truncating division. Row 0 gives 0.
// The product is taken in 64 bits: a negative width, or a row longer than an int32 can
// hold, gives 0 instead of a wrapped length.
constexpr std::int32_t StreamsFourccRowBytes(const StreamsFourccRow& row, std::int32_t width) {
  if (width <= 0 || row.group_pixels == 0) return 0;
  std::int64_t pixels = width;
  if (row.canonical == FourccCode("v210")) {
    if (pixels == 1280) pixels = 1296;
    else if (pixels == 2048) pixels = 2064;
    else if (pixels == 4096) pixels = 4128;
  }
  const std::int64_t bytes = pixels * row.group_bytes / row.group_pixels;
  return bytes > INT32_MAX ? 0 : static_cast<std::int32_t>(bytes);
}
