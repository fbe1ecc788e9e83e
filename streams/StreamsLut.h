// A 10-bit colour lookup table: three channels of 1024 single-precision entries on the
// 10-bit scale, with range, tone-curve, gain and tonal operations and integer exports of
// 8, 10 and 16 bits.
//
// Every operation ends by clamping what it stores, NaN going to the lower bound, so entries
// stay numbers within 0 to 1023 whatever the arguments; every export clamps again before it
// converts to an integer, so entries written through Channel() cannot push an export out of
// its range either. Powers and logarithms are computed in double precision and rounded once
// to single, so both builds store the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

// Weight curves shared by every lookup table of the process: for t = i / 1023 the shadow
// weight (1 - t)^2, the midtone weight 2 (1 - t) t and the highlight weight t^2.
struct StreamsLutWeightCurves {
  std::array<float, 1024> shadow;
  std::array<float, 1024> midtone;
  std::array<float, 1024> highlight;
};

enum class StreamsLutOperation : std::int32_t {
  And = 0,
  Or = 1,
  Xor = 2,
  Add = 3,
  Subtract = 4,
  PartialInvert = 5,
  Min = 6,
  Max = 7,
  ZeroBelow = 8,
  ZeroAbove = 9,
  None = 10,
  Scale = 11,
};

struct StreamsLutInvertArgs {
  std::int32_t channel;  // 0 red, 1 green, 2 blue, 3 all three
  float percent;
};

struct StreamsLutOperationArgs {
  std::int32_t operation;  // a StreamsLutOperation value; others leave entries unchanged
  float percent[3];        // red, green, blue
};

class StreamsLut {
 public:
  static constexpr int kEntries = 1024;
  static constexpr int kChannels = 3;

  // A new table is the identity, white 1023, black 0.
  StreamsLut();
  virtual ~StreamsLut();
  StreamsLut(const StreamsLut&) = delete;
  StreamsLut& operator=(const StreamsLut&) = delete;

  // Copies the white point and the entries (not the black point); null or itself does nothing.
  virtual void CopyFrom(const StreamsLut* other);
  virtual void SetIdentity();
  // Both points are stored clamped to 0 to 1023 (NaN gives 0).
  virtual void SetWhite(float value);
  virtual float GetWhite() const;
  virtual void SetBlack(float value);
  virtual float GetBlack() const;
  // Video range (black to white) to full range, and back.
  virtual void ExpandRange();
  virtual void CompressRange();
  // brightness, contrast (contrast 10000 is the full strength).
  virtual void ApplyBrightnessContrast(const float args[2]);
  // Film log to linear (args[0] below 1) or back; master and per-channel black, white,
  // exponent and gamma.
  virtual void ApplyLogLinear(const float args[24]);
  // A power curve; 10 means an exponent of 1.
  virtual void ApplyGamma(const float* gamma);
  // Gamma, gain and offset per tonal range (0 all, 1 highlights, 2 midtones, 3 shadows).
  virtual void ApplyRangeGamma(const float args[80]);
  // Offset and contrast per tonal range.
  virtual void ApplyRangeOffsets(const float args[80]);
  virtual void ApplyGain(const float percent[3]);
  virtual void ApplyThreeRange(const float p[24]);
  virtual void ApplyOperation(const StreamsLutOperationArgs* args);
  virtual void ApplyInvert(const StreamsLutInvertArgs* args);
  // 256 bytes for each channel whose pointer is not null.
  virtual void ExportTables8(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;
  // 256 rounded entries at the 8-bit export's sample points.
  virtual void ExportTables256(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const;
  // The 1024 entries truncated, as 32-bit and as 16-bit integers, and as 8-bit values (>> 2).
  virtual void ExportTables1024(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const;
  virtual void ExportTables1024Short(std::int16_t* red, std::int16_t* green, std::int16_t* blue) const;
  virtual void ExportTables1024To8(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const;
  // kPackedTableBytes bytes at any alignment: 1536 little-endian words, word j holding entry
  // 2j in bits 6 to 15 and entry 2j + 1 in bits 22 to 31 of the red, green, blue entries in
  // a row. A smaller buffer is left untouched.
  virtual void ExportPackedTable(void* buffer, std::uint32_t bytes) const;

  static constexpr std::uint32_t kPackedTableBytes = 6144;

  // x pushed away from (strength > 0) or pulled toward (strength < 0) the pivot, strength in
  // percent (100: a threshold at the pivot; -100: every value becomes the pivot; beyond
  // either: 0). Reads the white point.
  float ContrastValue(float x, float strength, float pivot) const;

  // Channel c's 1024 entries (0 red, 1 green, 2 blue).
  const float* Channel(int c) const { return &table_[static_cast<std::size_t>(c) * kEntries]; }
  float* Channel(int c) { return &table_[static_cast<std::size_t>(c) * kEntries]; }

  // The shared weight curves, built once per process on first use.
  static const StreamsLutWeightCurves& WeightCurves();

  // The entry index of the 8-bit export's sample i: (i * 1023 / 255) truncated, in single
  // precision.
  static int ExportIndex(int i);

 private:
  std::unique_ptr<float[]> table_;
  float white_ = 1023.0f;
  float black_ = 0.0f;
};
