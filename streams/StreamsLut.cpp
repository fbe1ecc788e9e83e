/*
 * Reshapes a three-channel tone table in place and converts it to several integer layouts. The
 * channels lie one after another in a single array, so some operations run over all 3072 entries
 * at once while others go channel by channel. An operation starts from what the previous one
 * stored, so the order of calls changes the result. Many of them scale by or clamp to the white
 * point, which therefore has to be set first; the black point enters the arithmetic only in
 * ExpandRange and CompressRange. The tonal-range operations compute a highlight, midtone and
 * shadow result and blend them by the shared weight curves.
 */
#include "streams/StreamsLut.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "streams/FloatClamp.h"

namespace {

constexpr int kTableSize = StreamsLut::kChannels * StreamsLut::kEntries;

// The three weights of an index add up to 1, apart from rounding, so a blend of three equal
// results gives that result back. Index 0 is all shadow, index 1023 all highlight, and index 512
// about 0.25, 0.5 and 0.25.
StreamsLutWeightCurves BuildCurves() {
  StreamsLutWeightCurves c{};
  const float w = 1023.0f;
  for (int i = 0; i < StreamsLut::kEntries; ++i) {
    const float t = static_cast<float>(i) / w;
    const float u = 1.0f - t;
    c.shadow[i] = u * u;
    // Multiplying by i before dividing by 1023 can round differently from multiplying by t, so
    // shortening this may change the last bit of a weight.
    c.midtone[i] = ((1.0f - static_cast<float>(i) / w) * 2.0f) * static_cast<float>(i) / w;
    c.highlight[i] = t * t;
  }
  return c;
}

// The curve index of an entry: its integer part, within 0 to 1023.
int CurveIndex(float v) { return ClampTruncate(v, 0.0f, 1023.0f); }

// An entry as the integer exports write it: clamped to 0 to 1023 (NaN 0), truncated.
std::int32_t EntryCode(float v) { return ClampTruncate(v, 0.0f, 1023.0f); }

// Powers and logarithms in double precision, rounded once to single: the two builds' maths
// libraries can differ in the last bit of a single-precision result, hardly ever in a
// double one that is then rounded to 24 bits.
float PowF(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float Log10F(float v) { return static_cast<float>(std::log10(static_cast<double>(v))); }

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Writes count values of each channel whose pointer is not null: out[c][i] = value(c, i).
template <typename T, typename Value>
void ExportEach(T* const (&out)[StreamsLut::kChannels], int count, Value value) {
  for (int c = 0; c < StreamsLut::kChannels; ++c) {
    // A null pointer leaves its channel out; any other array needs room for count values. The cast
    // to T relies on value having been clamped to a range that T can hold.
    if (out[c] == nullptr) continue;
    for (int i = 0; i < count; ++i) out[c][i] = static_cast<T>(value(c, i));
  }
}

}  // namespace

const StreamsLutWeightCurves& StreamsLut::WeightCurves() {
  // The language runs this initialisation once even when several threads arrive together;
  // afterwards the curves are only read.
  static const StreamsLutWeightCurves curves = BuildCurves();
  return curves;
}

int StreamsLut::ExportIndex(int i) {
  // Sample 1 reads entry 4, sample 128 entry 513 (513.5 truncated) and sample 255 entry 1023, so
  // both ends of the table are reached.
  return static_cast<int>((static_cast<float>(i) * 1023.0f) / 255.0f);
}

StreamsLut::StreamsLut() : table_(new float[kTableSize]) {
  WeightCurves();
  // The array comes from new without values, so it has to be filled before anything reads it.
  SetIdentity();
}

StreamsLut::~StreamsLut() = default;

void StreamsLut::CopyFrom(const StreamsLut* other) {
  if (other == nullptr || other == this) return;
  SetWhite(other->GetWhite());
  std::copy_n(other->table_.get(), kTableSize, table_.get());
}

// The white and black points stay as they are, so after a lowered white the entries still run up
// to 1023.
void StreamsLut::SetIdentity() {
  for (int c = 0; c < kChannels; ++c) {
    float* t = Channel(c);
    for (int i = 0; i < kEntries; ++i) t[i] = static_cast<float>(i);
  }
}

void StreamsLut::SetWhite(float value) { white_ = ClampFloat(value, 0.0f, 1023.0f); }
float StreamsLut::GetWhite() const { return white_; }
void StreamsLut::SetBlack(float value) { black_ = ClampFloat(value, 0.0f, 1023.0f); }
float StreamsLut::GetBlack() const { return black_; }

// Black goes to 0 and white to 1024, which the clamp cuts to 1023. With black 64 and white 940, k
// is 1024 / 876, so an entry of 502 becomes 512.
void StreamsLut::ExpandRange() {
  float span = white_ - black_;
  // Equal points would divide by zero. A span of 1 turns the step into a threshold: entries at or
  // below black become 0, those at least 1 above it 1023.
  if (span == 0.0f) span = 1.0f;
  const float k = 1024.0f / span;
  for (int i = 0; i < kTableSize; ++i) {
    table_[i] = ClampFloat((table_[i] - black_) * k, 0.0f, 1023.0f);
  }
}

void StreamsLut::CompressRange() {
  // The factor is 1 / 1024, and the added 1 lets the top entry reach white. With black 64 and
  // white 940, entry 1023 gives about 940.1 and is cut to 940; without the 1 it would stop near
  // 939.1.
  const float k = (white_ - black_ + 1.0f) * 0.0009765625f;
  for (int i = 0; i < kTableSize; ++i) {
    const float f = k * table_[i] + black_;
    const float m = f >= black_ ? f : black_;  // NaN goes to black
    // White is tested last, so it wins if black lies above it.
    table_[i] = m > white_ ? white_ : m;
  }
}

// Strength 50 with pivot 511.5 and white 1023 gives a = 255.75, k = 2 and hi = 767.25: 400 becomes
// 288.5, while the pivot stays put. Strength -50 gives slope 0.5 and q = 255.75, so 400 becomes
// 455.75.
float StreamsLut::ContrastValue(float x, float strength, float pivot) const {
  const float s = strength * 0.01f;
  const float p = pivot;
  if (s == 0.0f) return x;
  if (s > 0.0f && s < 1.0f) {
    if (!(p > 0.0f)) return x;  // the factor would divide zero by zero
    const float a = s * p;
    const float k = p / (p - a);
    // The point where the steepened line reaches white, since (hi - a) * k equals the white point.
    const float hi = white_ / k + a;
    if (x <= a) return 0.0f;
    if (x >= hi) return white_;
    return (x - a) * k;  // NaN stays NaN for the caller's clamp
  }
  if (s == 1.0f) return x >= p ? white_ : 0.0f;
  if (s > -1.0f && s < 0.0f) {
    // The negated test also catches a NaN pivot, which p <= 0 would let through.
    if (!(p > 0.0f)) return x;
    const float q = -s * p;
    return ((p - q) / p) * x + q;
  }
  if (s == -1.0f) return p;
  return 0.0f;  // beyond full strength either way, or NaN
}

void StreamsLut::ApplyBrightnessContrast(const float args[2]) {
  // A brightness of 10000 gives a shift of 0.4, which is an offset of 409.2 at white 1023.
  const float shift = static_cast<float>(static_cast<double>(args[0] / 100.0f) / 2.5) * 0.01f;
  const float offset = shift * white_;
  const float strength = args[1] / 100.0f;
  const float pivot = white_ < 511.5f ? white_ : 511.5f;
  for (int i = 0; i < kTableSize; ++i) {
    const float v = table_[i];
    // Raised contrast works on the shifted value, so the offset is steepened along with it.
    // Otherwise the offset is added afterwards, so that flattening toward the pivot does not
    // shrink it.
    const float r = strength > 0.0f ? ContrastValue(v + offset, strength, pivot)
                                    : ContrastValue(v, strength, pivot) + offset;
    table_[i] = ClampFloat(r, 0.0f, 1023.0f);
  }
}

void StreamsLut::ApplyLogLinear(const float args[24]) {
  const float* const p = args;
  const float top = white_;
  const bool to_linear = p[0] < 1.0f;
  for (int c = 0; c < kChannels; ++c) {
    // Arguments 1 to 4 are the master black, white, exponent and gamma; the channels' own four
    // start at 6, 12 and 18. A channel value of 95, 685, 1 or 0.6 leaves its master value as it
    // is.
    const float* const d = p + 6 + 6 * c;
    const float b = ClampFloat((d[0] - 95.0f) + p[1], 0.0f, top);
    const float w = ClampFloat((d[1] - 685.0f) + p[2], 0.0f, top);
    const float e = ClampFloat((d[2] - 1.0f) + p[3], 0.0f, 5.0f);
    const float g = ClampFloat((d[3] - 0.6f) + p[4], 0.0f, 5.0f);
    // A gamma or exponent of 0, or black equal to white, makes the constants infinite or
    // NaN; the clamp below then takes such entries to the range's ends.
    const float k = 0.002f / g;
    const float f = PowF(PowF(10.0f, (b - w) * k), e / 1.7f);
    // f is the curve's raw value at black, and its value at w is 1. Scaling by h and subtracting h
    // - top, which equals f * h, puts black at 0 and w at top. With black 95, white 685, exponent
    // 1, gamma 0.6 and top 1023, f is about 0.0697 and h about 1099.6.
    const float h = top / (1.0f - f);
    float* t = Channel(c);
    for (int i = 0; i < kEntries; ++i) {
      const float v = t[i];
      // The second form is the first solved for v, so going one way and back restores an entry
      // except for rounding and clamping.
      const float r = to_linear ? PowF(PowF(10.0f, (v - w) * k), e / 1.7f) * h - (h - top)
                                : Log10F(PowF((v + (h - top)) / h, 1.7f / e)) / k + w;
      t[i] = ClampFloat(r, 0.0f, top);
    }
  }
}

void StreamsLut::ApplyGamma(const float* gamma) {
  // This comes to gamma / 10: a gamma of 20 squares the scaled entry, taking 512 to 256. A gamma
  // of 0 gives exponent 0, which sends every entry to the white point.
  const float exponent = 1.0f / (1.0f / (*gamma / 10.0f));
  for (int i = 0; i < kTableSize; ++i) {
    table_[i] = ClampFloat(PowF(table_[i] * 0.0009765625f, exponent) * 1024.0f, 0.0f, white_);
  }
}

// The arguments are four blocks of 20, block 0 for all ranges and 1 to 3 for one range each.
// Within a block, elements 1 to 3 are the master gamma, gain and offset, and channel k has its own
// at 5k to 5k + 2. The working arrays leave index 0 unused so that q matches the block number.
void StreamsLut::ApplyRangeGamma(const float args[80]) {
  const float* const r = args;
  const StreamsLutWeightCurves& weights = WeightCurves();
  for (int k = 1; k <= kChannels; ++k) {
    const float gamma0 = ClampFloat((r[5 * k] - 1.0f) + r[1], 0.0f, 10.0f);
    const float gain0 = ClampFloat((r[5 * k + 1] - 1.0f) + r[2], 0.0f, 10.0f);
    const float offset0 = ClampFloat(r[3] + r[5 * k + 2], -100.0f, 100.0f);
    float reciprocal[4] = {};
    float gain[4] = {};
    float lift[4] = {};
    for (int q = 1; q <= 3; ++q) {
      const float* const range = r + 20 * q;
      // Gammas and gains add up as distances from 1. A master of 1.2 and a channel value of 1.1
      // give 1.3, and range values of 1 leave that unchanged.
      const float gamma = ClampFloat(((range[5 * k] - 1.0f) + (range[1] - 1.0f)) + gamma0, 0.0f, 10.0f);
      gain[q] = ClampFloat(((range[5 * k + 1] - 1.0f) + (range[2] - 1.0f)) + gain0, 0.0f, 10.0f);
      const float offset = ClampFloat((range[3] + range[5 * k + 2]) + offset0, -100.0f, 100.0f);
      reciprocal[q] = 1.0f / gamma;
      lift[q] = (offset / 100.0f) * white_;
    }
    // A base below 0 (an offset that darkens below black) has no real power: it counts as 0.
    auto curve = [&](int q, float v) {
      // There is no upper bound here: gain may lift the base above 1, and the cut to white waits
      // until the ranges are blended.
      const float base = ClampFloat((v * gain[q] + lift[q]) * 0.0009765625f, 0.0f, kInfinity);
      return PowF(base, reciprocal[q]) * 1024.0f;
    };
    float* t = Channel(k - 1);
    for (int n = 0; n < kEntries; ++n) {
      const float v = t[n];
      const int i = CurveIndex(v);
      float out = curve(2, v) * weights.midtone[i] + curve(1, v) * weights.highlight[i];
      out = out + curve(3, v) * weights.shadow[i];
      t[n] = ClampFloat(out, 0.0f, white_);
    }
  }
}

// The blocks are laid out as in ApplyRangeGamma, with offset, contrast and pivot as the three
// values. Offsets are blended first, then contrast is applied to the blended level.
void StreamsLut::ApplyRangeOffsets(const float args[80]) {
  const float* const r = args;
  const StreamsLutWeightCurves& weights = WeightCurves();
  for (int k = 1; k <= kChannels; ++k) {
    const float off0 = ClampFloat(r[1] + r[5 * k], -100.0f, 100.0f);
    const float str0 = ClampFloat(r[2] + r[5 * k + 1], -100.0f, 100.0f);
    const float piv0 = ClampFloat((r[5 * k + 2] - 0.5f) + r[3], 0.0f, 1.0f);
    float lift[4] = {};
    float strength[4] = {};
    float pivot[4] = {};
    for (int q = 1; q <= 3; ++q) {
      const float* const range = r + 20 * q;
      const float off = ClampFloat((range[1] + range[5 * k]) + off0, -100.0f, 100.0f);
      strength[q] = ClampFloat((range[2] + range[5 * k + 1]) + str0, -100.0f, 100.0f);
      pivot[q] = ClampFloat(((range[5 * k + 2] - 0.5f) + (range[3] - 0.5f)) + piv0, 0.0f, 1.0f);
      lift[q] = white_ * (off * 0.01f);
    }
    float* t = Channel(k - 1);
    for (int n = 0; n < kEntries; ++n) {
      const float v = t[n];
      const int i = CurveIndex(v);
      // With offsets that come to 10 in each range and white 1023, lift is 102.3, so entry 500
      // gives 602.3 and goes on as 602.
      const float level = (lift[1] + v) * weights.highlight[i] + (lift[2] + v) * weights.midtone[i] +
                          (lift[3] + v) * weights.shadow[i];
      // The level's integer part, within 0 to the white point.
      float x = static_cast<float>(ClampTruncate(level, 0.0f, 1023.0f));
      if (x > white_) x = white_;
      // The offset may have moved the value into another tonal range, so the weights are looked up
      // again for the new level.
      const int i2 = CurveIndex(x);
      const float out = ContrastValue(x, strength[1], pivot[1]) * weights.highlight[i2] +
                        ContrastValue(x, strength[2], pivot[2]) * weights.midtone[i2] +
                        ContrastValue(x, strength[3], pivot[3]) * weights.shadow[i2];
      t[n] = ClampFloat(out, 0.0f, white_);
    }
  }
}

void StreamsLut::ApplyGain(const float percent[3]) {
  for (int c = 0; c < kChannels; ++c) {
    const float g = percent[c] / 100.0f;
    float* t = Channel(c);
    // The limit is 1023 rather than the white point: 150 percent takes 800 to 1023 even under a
    // lower white.
    for (int i = 0; i < kEntries; ++i) t[i] = ClampFloat(g * t[i], 0.0f, 1023.0f);
  }
}

void StreamsLut::ApplyThreeRange(const float p[24]) {
  const StreamsLutWeightCurves& w = WeightCurves();
  for (int c = 0; c < kChannels; ++c) {
    // The overall amount for the channel, added to the highlight, midtone and shadow amounts that
    // start at 7, 13 and 19. A total of 10 in each range scales an entry of 400 to 440, and an
    // entry of 0 stays 0.
    const float base = ClampFloat(p[1] + p[2 + c], -100.0f, 100.0f);
    const float h = ClampFloat(p[7] + p[8 + c] + base, -100.0f, 100.0f);
    const float m = ClampFloat(p[13] + p[14 + c] + base, -100.0f, 100.0f);
    const float s = ClampFloat(p[19] + p[20 + c] + base, -100.0f, 100.0f);
    float* t = Channel(c);
    for (int i = 0; i < kEntries; ++i) {
      const float v = t[i];
      const int k = CurveIndex(v);
      const float r = (h * 0.01f * v + v) * w.highlight[k] + (m * 0.01f * v + v) * w.midtone[k] +
                      (s * 0.01f * v + v) * w.shadow[k];
      t[i] = ClampFloat(r, 0.0f, white_);
    }
  }
}

void StreamsLut::ApplyInvert(const StreamsLutInvertArgs* args) {
  // The percentage is the share of the original that is kept: 100 changes nothing, 0 inverts
  // fully, and 25 turns 200 into 667.25.
  const float b = ClampFloat(args->percent / 100.0f, 0.0f, 1.0f);
  for (int c = 0; c < kChannels; ++c) {
    if (args->channel != c && args->channel != 3) continue;
    float* t = Channel(c);
    for (int i = 0; i < kEntries; ++i) {
      t[i] = ClampFloat((1023.0f - t[i]) * (1.0f - b) + t[i] * b, 0.0f, white_);
    }
  }
}

void StreamsLut::ApplyOperation(const StreamsLutOperationArgs* args) {
  using Op = StreamsLutOperation;
  // The enum has a fixed underlying type, so any 32-bit value may be cast to it. One that matches
  // no case keeps r = v, though the clamp to white still applies.
  const auto op = static_cast<Op>(args->operation);
  for (int k = 0; k < kChannels; ++k) {
    const float c = ClampFloat(args->percent[k] / 100.0f * 1023.0f, 0.0f, 1023.0f);
    // The bitwise cases, Add and Subtract use whole numbers, the others the fractional c. At 50
    // percent c is 511.5 and n is 511, so adding to 600.7 gives 1111, which is then clamped.
    const std::int32_t n = static_cast<std::int32_t>(c);
    float* t = Channel(k);
    for (int i = 0; i < kEntries; ++i) {
      const float v = t[i];
      // Entries stay within 0 to 1023, so truncation is defined; clamp anyway.
      const std::int32_t iv = ClampTruncate(v, 0.0f, 1023.0f);
      float r = v;
      switch (op) {
        case Op::And: r = static_cast<float>(iv & n); break;
        case Op::Or: r = static_cast<float>(iv | n); break;
        case Op::Xor: r = static_cast<float>(iv ^ n); break;
        case Op::Add: r = static_cast<float>(iv + n); break;
        case Op::Subtract: r = static_cast<float>(iv - n); break;
        case Op::PartialInvert: {
          // The direction is opposite to ApplyInvert: here 100 percent inverts fully and 0 changes
          // nothing.
          const float f = (1023.0f - c) / 1023.0f;
          r = (1023.0f - v) * (1.0f - f) + v * f;
          break;
        }
        case Op::Min: r = v > c ? c : v; break;
        case Op::Max: r = v > c ? v : c; break;
        // An entry equal to the threshold is kept, here and in ZeroAbove.
        case Op::ZeroBelow: r = c > v ? 0.0f : v; break;
        case Op::ZeroAbove: r = v > c ? 0.0f : v; break;
        case Op::None: break;
        case Op::Scale: r = c / 1023.0f * v; break;
      }
      t[i] = ClampFloat(r, 0.0f, white_);
    }
  }
}

void StreamsLut::ExportTables8(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const {
  std::uint8_t* const out[kChannels] = {red, green, blue};
  ExportEach(out, 256, [this](int c, int i) {
    // Adding the half before dividing by 4 rounds to the nearest 10-bit step first: 511.5 becomes
    // 128 instead of 127.
    return ClampTruncate((Channel(c)[ExportIndex(i)] + 0.5f) * 0.25f, 0.0f, 255.0f);
  });
}

void StreamsLut::ExportTables256(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const {
  std::int32_t* const out[kChannels] = {red, green, blue};
  // The half turns truncation into rounding, so 700.6 is written as 701, where ExportTables1024
  // writes 700. The clamp brings 1023.5 back to 1023.
  ExportEach(out, 256, [this](int c, int i) { return EntryCode(Channel(c)[ExportIndex(i)] + 0.5f); });
}

void StreamsLut::ExportTables1024(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const {
  std::int32_t* const out[kChannels] = {red, green, blue};
  ExportEach(out, kEntries, [this](int c, int i) { return EntryCode(Channel(c)[i]); });
}

void StreamsLut::ExportTables1024Short(std::int16_t* red, std::int16_t* green, std::int16_t* blue) const {
  std::int16_t* const out[kChannels] = {red, green, blue};
  ExportEach(out, kEntries, [this](int c, int i) { return EntryCode(Channel(c)[i]); });
}

void StreamsLut::ExportTables1024To8(std::int32_t* red, std::int32_t* green, std::int32_t* blue) const {
  std::int32_t* const out[kChannels] = {red, green, blue};
  // The low two bits are dropped without rounding: 3.6 becomes 3 and then 0, where the
  // ExportTables8 conversion would give 1.
  ExportEach(out, kEntries,
             [this](int c, int i) { return static_cast<std::uint32_t>(EntryCode(Channel(c)[i])) >> 2; });
}

void StreamsLut::ExportPackedTable(void* buffer, std::uint32_t bytes) const {
  if (buffer == nullptr || bytes < kPackedTableBytes) return;
  auto* out = static_cast<unsigned char*>(buffer);
  // Pairs never straddle two channels (1024 is even), so the table is read as one array.
  for (int j = 0; j < kTableSize / 2; ++j) {
    const auto even = static_cast<std::uint32_t>(EntryCode(table_[2 * j]));
    const auto odd = static_cast<std::uint32_t>(EntryCode(table_[2 * j + 1]));
    // Codes are at most 1023, so the two 10-bit fields cannot run into each other. Entries 1 and 2
    // give 0x00800040, stored as bytes 40 00 80 00.
    const std::uint32_t word = (odd << 22) + (even << 6);
    // Writing byte by byte fixes the order whatever the host's own and needs no alignment of the
    // buffer.
    for (int b = 0; b < 4; ++b) out[4 * j + b] = static_cast<unsigned char>(word >> (8 * b));
  }
}
