// A 10-bit colour lookup table: three channels of 1024 single-precision entries on the
// 10-bit scale, with range, gain and tonal operations and an 8-bit export.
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
  virtual void ApplyGain(const float percent[3]);
  virtual void ApplyThreeRange(const float p[24]);
  virtual void ApplyOperation(const StreamsLutOperationArgs* args);
  virtual void ApplyInvert(const StreamsLutInvertArgs* args);
  // 256 bytes for each channel whose pointer is not null.
  virtual void ExportTables8(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;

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
