#include "streams/StreamsLut.h"

#include <algorithm>

#include "streams/FloatClamp.h"

namespace {

constexpr int kTableSize = StreamsLut::kChannels * StreamsLut::kEntries;

StreamsLutWeightCurves BuildCurves() {
  StreamsLutWeightCurves c{};
  const float w = 1023.0f;
  for (int i = 0; i < StreamsLut::kEntries; ++i) {
    const float t = static_cast<float>(i) / w;
    const float u = 1.0f - t;
    c.shadow[i] = u * u;
    c.midtone[i] = ((1.0f - static_cast<float>(i) / w) * 2.0f) * static_cast<float>(i) / w;
    c.highlight[i] = t * t;
  }
  return c;
}

// The curve index of an entry: its integer part, within 0 to 1023.
int CurveIndex(float v) { return ClampTruncate(v, 0.0f, 1023.0f); }

}  // namespace

const StreamsLutWeightCurves& StreamsLut::WeightCurves() {
  static const StreamsLutWeightCurves curves = BuildCurves();
  return curves;
}

int StreamsLut::ExportIndex(int i) {
  return static_cast<int>((static_cast<float>(i) * 1023.0f) / 255.0f);
}

StreamsLut::StreamsLut() : table_(new float[kTableSize]) {
  WeightCurves();
  SetIdentity();
}

StreamsLut::~StreamsLut() = default;

void StreamsLut::CopyFrom(const StreamsLut* other) {
  if (other == nullptr || other == this) return;
  SetWhite(other->GetWhite());
  std::copy_n(other->table_.get(), kTableSize, table_.get());
}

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

void StreamsLut::ExpandRange() {
  float span = white_ - black_;
  if (span == 0.0f) span = 1.0f;
  const float k = 1024.0f / span;
  for (int i = 0; i < kTableSize; ++i) {
    table_[i] = ClampFloat((table_[i] - black_) * k, 0.0f, 1023.0f);
  }
}

void StreamsLut::CompressRange() {
  const float k = (white_ - black_ + 1.0f) * 0.0009765625f;
  for (int i = 0; i < kTableSize; ++i) {
    const float f = k * table_[i] + black_;
    const float m = f >= black_ ? f : black_;  // NaN goes to black
    table_[i] = m > white_ ? white_ : m;
  }
}

void StreamsLut::ApplyGain(const float percent[3]) {
  for (int c = 0; c < kChannels; ++c) {
    const float g = percent[c] / 100.0f;
    float* t = Channel(c);
    for (int i = 0; i < kEntries; ++i) t[i] = ClampFloat(g * t[i], 0.0f, 1023.0f);
  }
}

void StreamsLut::ApplyThreeRange(const float p[24]) {
  const StreamsLutWeightCurves& w = WeightCurves();
  for (int c = 0; c < kChannels; ++c) {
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
  const auto op = static_cast<Op>(args->operation);
  for (int k = 0; k < kChannels; ++k) {
    const float c = ClampFloat(args->percent[k] / 100.0f * 1023.0f, 0.0f, 1023.0f);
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
          const float f = (1023.0f - c) / 1023.0f;
          r = (1023.0f - v) * (1.0f - f) + v * f;
          break;
        }
        case Op::Min: r = v > c ? c : v; break;
        case Op::Max: r = v > c ? v : c; break;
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
  for (int c = 0; c < kChannels; ++c) {
    if (out[c] == nullptr) continue;
    const float* t = Channel(c);
    for (int i = 0; i < 256; ++i) {
      const float v = (t[ExportIndex(i)] + 0.5f) * 0.25f;
      out[c][i] = static_cast<std::uint8_t>(ClampTruncate(v, 0.0f, 255.0f));
    }
  }
}
