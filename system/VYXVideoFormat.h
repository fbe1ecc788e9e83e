// Video formats independent of any card: an index into a fixed table of 78 descriptors, and
// the translation to and from the card's own video-format codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "system/QVB7Types.h"
#include "system/VYXFrameRate.h"
#include "system/VYXTimeBase.h"

// Scan of a format: progressive and segmented-frame rows are progressive; the interlaced
// 525 rows have one code, the interlaced 625 and 1080 rows another.
enum VYXVideoScan : std::int32_t {
  // Rows 22 and 27 share this value, their size and their rate; psf is what tells segmented from
  // plain progressive.
  kVYXScanProgressive = 0,
  kVYXScanInterlaced525 = 1,
  kVYXScanInterlaced625Or1080 = 2,
};

// The Row helper fills this aggregate by position, so its initializer must follow the order of
// these fields; two swapped integer fields would still compile.
struct VYXVideoFormatRow {
  // Equal to the row's own position. GetRow looks up by position and does not read this field, so
  // a row moved without renumbering would go unnoticed there.
  std::int32_t index;
  // Follows the rate in rows 1 to 77, where 30000/1001 has code 10, but row 0 has that rate with
  // code 0. GetTimeBase works from rate_numerator and rate_denominator and leaves this field
  // alone.
  VYXFrameRate rate_code;
  std::int32_t width;
  std::int32_t height;
  // Counts whole frames for interlaced rows too: 1080i25 is 25000 over 1000, not 50000.
  std::int32_t rate_numerator;    // time scale
  std::int32_t rate_denominator;  // frame duration
  VYXVideoScan scan;
  // Points at a string literal, so it stays valid for the whole run and must not be freed.
  const char* name;
  bool unused;  // false in every row
  // Set in rows 1 to 7, the ones 720 pixels wide.
  bool sd;      // standard definition
  bool psf;     // progressive segmented frame
};

// Sizes the table and bounds ClampIndex, so it has to change together with the rows. A count
// raised without a new row would leave a zeroed last row with a null name that ClampIndex lets
// through, while more rows than the count do not compile.
inline constexpr std::int32_t kVYXVideoFormatCount = 78;

// Row 0 is the empty format.
inline constexpr std::array<VYXVideoFormatRow, kVYXVideoFormatCount> VYXVideoFormatTable = [] {
  // Takes the rate code and the scan as plain integers, so that the rows below can be written as
  // columns of numbers, and casts them to their enums. The casts do not check that a number names
  // an enumerator.
  constexpr auto Row = [](std::int32_t index, std::int32_t rate_code, std::int32_t width, std::int32_t height,
                          std::int32_t numerator, std::int32_t denominator, std::int32_t scan, const char* name,
                          bool unused, bool sd, bool psf) {
    return VYXVideoFormatRow{index, static_cast<VYXFrameRate>(rate_code), width, height, numerator, denominator,
                             static_cast<VYXVideoScan>(scan), name, unused, sd, psf};
  };
  // A row inserted in the middle would shift the ones after it, and the indices held by
  // VYXVideoFormat objects and by VYXVideoFormatQvb7Map refer to rows by position.
  return std::array<VYXVideoFormatRow, kVYXVideoFormatCount>{{
    // index rate width height  rate       scan name            unused SD    psf
    Row( 0,  0,    1,    1, 30000, 1001, 0, "????@????",     false, false, false),
    Row( 1,  7,  720,  486, 24000, 1001, 1, "525i23.98",     false, true , false),
    Row( 2, 10,  720,  486, 30000, 1001, 1, "525i29.97",     false, true , false),
    Row( 3, 15,  720,  486, 60000, 1001, 0, "525p59.94",     false, true , false),
    Row( 4,  8,  720,  486, 24000, 1000, 1, "525i24",        false, true , false),
    Row( 5, 10,  720,  486, 30000, 1001, 0, "525sf29.97",    false, true , true ),
    Row( 6,  9,  720,  576, 25000, 1000, 0, "625sf25",       false, true , true ),
    Row( 7,  9,  720,  576, 25000, 1000, 2, "625i25",        false, true , false),
    Row( 8,  7, 1280,  720, 24000, 1001, 0, "720p23.98",     false, false, false),
    Row( 9,  8, 1280,  720, 24000, 1000, 0, "720p24",        false, false, false),
    Row(10,  9, 1280,  720, 25000, 1000, 0, "720p25",        false, false, false),
    Row(11, 10, 1280,  720, 30000, 1001, 0, "720p29.97",     false, false, false),
    Row(12, 11, 1280,  720, 30000, 1000, 0, "720p30",        false, false, false),
    Row(13, 14, 1280,  720, 50000, 1000, 0, "720p50",        false, false, false),
    Row(14, 15, 1280,  720, 60000, 1001, 0, "720p59.94",     false, false, false),
    Row(15, 16, 1280,  720, 60000, 1000, 0, "720p60",        false, false, false),
    Row(16,  9, 1920, 1080, 25000, 1000, 2, "1080i25",       false, false, false),
    Row(17, 10, 1920, 1080, 30000, 1001, 2, "1080i29.97",    false, false, false),
    Row(18, 11, 1920, 1080, 30000, 1000, 2, "1080i30",       false, false, false),
    Row(19,  7, 1920, 1080, 24000, 1001, 0, "1080sf23.98",   false, false, true ),
    Row(20,  8, 1920, 1080, 24000, 1000, 0, "1080sf24",      false, false, true ),
    Row(21,  9, 1920, 1080, 25000, 1000, 0, "1080sf25",      false, false, true ),
    Row(22, 10, 1920, 1080, 30000, 1001, 0, "1080sf29.97",   false, false, true ),
    Row(23, 11, 1920, 1080, 30000, 1000, 0, "1080sf30",      false, false, true ),
    Row(24,  7, 1920, 1080, 24000, 1001, 0, "1080p23.98",    false, false, false),
    Row(25,  8, 1920, 1080, 24000, 1000, 0, "1080p24",       false, false, false),
    Row(26,  9, 1920, 1080, 25000, 1000, 0, "1080p25",       false, false, false),
    Row(27, 10, 1920, 1080, 30000, 1001, 0, "1080p29.97",    false, false, false),
    Row(28, 11, 1920, 1080, 30000, 1000, 0, "1080p30",       false, false, false),
    Row(29, 14, 1920, 1080, 50000, 1000, 0, "1080p50",       false, false, false),
    Row(30, 15, 1920, 1080, 60000, 1001, 0, "1080p59.94",    false, false, false),
    Row(31, 16, 1920, 1080, 60000, 1000, 0, "1080p60",       false, false, false),
    Row(32,  7, 2048, 1080, 24000, 1001, 0, "2Ksf23.98",     false, false, true ),
    Row(33,  8, 2048, 1080, 24000, 1000, 0, "2Ksf24",        false, false, true ),
    Row(34,  9, 2048, 1080, 25000, 1000, 0, "2Ksf25",        false, false, true ),
    Row(35, 10, 2048, 1080, 30000, 1001, 0, "2Ksf29.97",     false, false, true ),
    Row(36, 11, 2048, 1080, 30000, 1000, 0, "2Ksf30",        false, false, true ),
    Row(37,  7, 2048, 1080, 24000, 1001, 0, "2Kp23.98",      false, false, false),
    Row(38,  8, 2048, 1080, 24000, 1000, 0, "2Kp24",         false, false, false),
    Row(39,  9, 2048, 1080, 25000, 1000, 0, "2Kp25",         false, false, false),
    Row(40, 10, 2048, 1080, 30000, 1001, 0, "2Kp29.97",      false, false, false),
    Row(41, 11, 2048, 1080, 30000, 1000, 0, "2Kp30",         false, false, false),
    Row(42, 14, 2048, 1080, 50000, 1000, 0, "2Kp50",         false, false, false),
    Row(43, 15, 2048, 1080, 60000, 1001, 0, "2Kp59.94",      false, false, false),
    Row(44, 16, 2048, 1080, 60000, 1000, 0, "2Kp60",         false, false, false),
    Row(45,  1, 2048, 1556, 15000, 1001, 0, "2K1556sf14.98", false, false, true ),
    Row(46,  2, 2048, 1556, 15000, 1000, 0, "2K1556sf15",    false, false, true ),
    Row(47,  7, 2048, 1556, 24000, 1001, 0, "2K1556sf23.98", false, false, true ),
    Row(48,  8, 2048, 1556, 24000, 1000, 0, "2K1556sf24",    false, false, true ),
    Row(49,  9, 2048, 1556, 25000, 1000, 0, "2K1556sf25",    false, false, true ),
    Row(50, 10, 2048, 1556, 30000, 1001, 0, "2K1556sf29.97", false, false, true ),
    Row(51, 11, 2048, 1556, 30000, 1000, 0, "2K1556sf30",    false, false, true ),
    Row(52,  7, 3840, 2160, 24000, 1001, 0, "UHDsf23.98",    false, false, true ),
    Row(53,  8, 3840, 2160, 24000, 1000, 0, "UHDsf24",       false, false, true ),
    Row(54,  9, 3840, 2160, 25000, 1000, 0, "UHDsf25",       false, false, true ),
    Row(55, 10, 3840, 2160, 30000, 1001, 0, "UHDsf29.97",    false, false, true ),
    Row(56, 11, 3840, 2160, 30000, 1000, 0, "UHDsf30",       false, false, true ),
    Row(57,  7, 3840, 2160, 24000, 1001, 0, "UHDp23.98",     false, false, false),
    Row(58,  8, 3840, 2160, 24000, 1000, 0, "UHDp24",        false, false, false),
    Row(59,  9, 3840, 2160, 25000, 1000, 0, "UHDp25",        false, false, false),
    Row(60, 10, 3840, 2160, 30000, 1001, 0, "UHDp2997",      false, false, false),
    Row(61, 11, 3840, 2160, 30000, 1000, 0, "UHDp30",        false, false, false),
    Row(62, 14, 3840, 2160, 50000, 1000, 0, "UHDp50",        false, false, false),
    Row(63, 15, 3840, 2160, 60000, 1001, 0, "UHDp59.94",     false, false, false),
    Row(64, 16, 3840, 2160, 60000, 1000, 0, "UHDp60",        false, false, false),
    Row(65,  7, 4096, 2160, 24000, 1001, 0, "4K2sf23.98",    false, false, true ),
    Row(66,  8, 4096, 2160, 24000, 1000, 0, "4Ksf24",        false, false, true ),
    Row(67,  9, 4096, 2160, 25000, 1000, 0, "4Ksf25",        false, false, true ),
    Row(68, 10, 4096, 2160, 30000, 1001, 0, "4Ksf29.97",     false, false, true ),
    Row(69, 11, 4096, 2160, 30000, 1000, 0, "4Ksf30",        false, false, true ),
    Row(70,  7, 4096, 2160, 24000, 1001, 0, "4Kp23.98",      false, false, false),
    Row(71,  8, 4096, 2160, 24000, 1000, 0, "4Kp24",         false, false, false),
    Row(72,  9, 4096, 2160, 25000, 1000, 0, "4Kp25",         false, false, false),
    Row(73, 10, 4096, 2160, 30000, 1001, 0, "4Kp29.97",      false, false, false),
    Row(74, 11, 4096, 2160, 30000, 1000, 0, "4Kp30",         false, false, false),
    Row(75, 14, 4096, 2160, 50000, 1000, 0, "4Kp50",         false, false, false),
    Row(76, 15, 4096, 2160, 60000, 1001, 0, "4Kp59.94",      false, false, false),
    Row(77, 16, 4096, 2160, 60000, 1000, 0, "4Kp60",         false, false, false),
  }};
}();

// Holds no more than an index that has passed ClampIndex and reads the other properties from the
// table on request. An object built from a bad index therefore behaves as row 0, with a size of 1
// by 1 and a rate of 30000/1001.
class VYXVideoFormat {
 public:
  // An index below 0 or above 77 becomes 0.
  explicit VYXVideoFormat(std::int32_t index = 0);
  virtual ~VYXVideoFormat() = default;

  std::int32_t GetIndex() const { return index_; }
  // Needs no range check because index_ was clamped when the object was built. The reference is to
  // the constant table, so it outlives the object.
  const VYXVideoFormatRow& GetRow() const {
    return VYXVideoFormatTable[static_cast<std::size_t>(index_)];
  }
  // 1 for the empty format rather than 0, so a test for a real raster has to compare with 1.
  std::int32_t GetWidth() const { return GetRow().width; }
  std::int32_t GetHeight() const { return GetRow().height; }
  const char* GetName() const { return GetRow().name; }
  // A default time base at the row's rate. Does nothing when out is null.
  void GetTimeBase(VYXTimeBase* out) const;

  // 77 stays 77, while -1 and 78 become 0. The caller cannot tell a refused index from a real
  // request for row 0.
  static std::int32_t ClampIndex(std::int32_t index) {
    return index < 0 || index >= kVYXVideoFormatCount ? 0 : index;
  }

 private:
  // From 0 to 77, set by the constructor or by copying another format. It is private, so the
  // derived class cannot put an unchecked value in it.
  std::int32_t index_;
};

// One link between a table index and a card code. Neither side is unique in the map, so what a
// pair decides depends on its place among the others.
struct VYXVideoFormatQvb7Pair {
  std::int32_t index;
  QVB7VideoFormat format;
};

// Searched in this order, first match wins: several indices map to 0 (no card format), card
// formats 32, 18, 19 and 20 appear more than once, and indices 68 and 69 have no pair.
inline constexpr std::array<VYXVideoFormatQvb7Pair, 82> VYXVideoFormatQvb7Map = [] {
  constexpr auto Pair = [](std::int32_t index, std::int32_t format) {
    return VYXVideoFormatQvb7Pair{index, static_cast<QVB7VideoFormat>(format)};
  };
  // 76 pairs cover the indices 0 to 77 without 68 and 69, and two more each belong to 29, 30 and
  // 31. Order decides both directions. Index 29 meets 23 first, so ToQvb7 gives 23, yet FromQvb7
  // still takes 18 back to 29. Index 3 becomes 32, which returns as 2 because that pair stands
  // earlier. (0, 0) must stay first so that card format 0 returns as index 0.
  return std::array<VYXVideoFormatQvb7Pair, 82>{{
    Pair(0, 0), Pair(2, 32), Pair(1, 34), Pair(3, 32), Pair(4, 35), Pair(5, 36),
    Pair(6, 37), Pair(7, 33), Pair(8, 21), Pair(9, 0), Pair(10, 22), Pair(11, 0),
    Pair(12, 0), Pair(13, 17), Pair(14, 4), Pair(15, 5), Pair(16, 1), Pair(17, 2),
    Pair(18, 3), Pair(19, 6), Pair(20, 7), Pair(21, 28), Pair(22, 29), Pair(23, 30),
    Pair(24, 11), Pair(25, 12), Pair(26, 10), Pair(27, 8), Pair(28, 9), Pair(29, 23),
    Pair(29, 18), Pair(29, 18), Pair(30, 24), Pair(30, 19), Pair(30, 19), Pair(31, 25),
    Pair(31, 20), Pair(31, 20), Pair(32, 15), Pair(33, 16), Pair(34, 27), Pair(35, 0),
    Pair(36, 0), Pair(37, 13), Pair(38, 14), Pair(39, 26), Pair(40, 112), Pair(41, 113),
    Pair(42, 114), Pair(43, 111), Pair(44, 110), Pair(45, 64), Pair(46, 65), Pair(47, 66),
    Pair(48, 67), Pair(49, 68), Pair(50, 0), Pair(51, 0), Pair(52, 80), Pair(53, 81),
    Pair(54, 82), Pair(55, 94), Pair(56, 95), Pair(57, 83), Pair(58, 84), Pair(59, 85),
    Pair(60, 92), Pair(61, 93), Pair(62, 100), Pair(63, 101), Pair(64, 102), Pair(65, 86),
    Pair(66, 87), Pair(67, 88), Pair(70, 89), Pair(71, 90), Pair(72, 91), Pair(73, 96),
    Pair(74, 97), Pair(75, 103), Pair(76, 104), Pair(77, 105),
  }};
}();

// Adds lookups and no state of its own. A result of 0 stands both for no counterpart and for the
// empty format: index 68 gives 0, and so does index 0. Going to a card format and back need not
// return the starting index.
class VYXVideoFormatQvb7 : public VYXVideoFormat {
 public:
  using VYXVideoFormat::VYXVideoFormat;

  // The card format of the first pair for the index (outside 0 to 77 counts as 0); 0 if none.
  static QVB7VideoFormat ToQvb7(std::int32_t index);
  // The index of the first pair for the card format; 0 if none.
  static std::int32_t FromQvb7(QVB7VideoFormat format);
};
