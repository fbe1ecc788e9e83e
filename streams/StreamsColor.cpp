/*
 * Converts a colour by linear scaling within one kind and through the two unit spaces between
 * kinds. A conversion between kinds first calls ConvertTo for the unit space of its own kind,
 * applies the luma equations there and scales the result to the target. That inner call stays
 * within one kind, so the recursion ends after one level.
 */
#include "streams/StreamsColor.h"

namespace {

using Row = StreamsColorSpaceRow;

bool IsSpace(std::int32_t space) { return space >= 0 && space < static_cast<std::int32_t>(StreamsColorSpaceTable.size()); }

// Linear map of each component from one space's bounds onto another's of the same kind.
void Rescale(const double in[4], const Row& from, const Row& to, double out[4]) {
  // From space 5 to space 0, 16 becomes 0 and 239 becomes (239 - 16) * 255 / 223 = 255.
  for (int k = 0; k < 4; ++k) {
    out[k] = to.low[k] + (in[k] - from.low[k]) * (to.high[k] - to.low[k]) / (from.high[k] - from.low[k]);
  }
}

void Clamp(double v[4], const Row& row) {
  for (int k = 0; k < 4; ++k) {
    if (v[k] < row.low[k]) {
      v[k] = row.low[k];
    } else if (v[k] > row.high[k]) {
      v[k] = row.high[k];
    }
  }
}

}  // namespace

void StreamsColor::ConvertTo(double out[4], std::int32_t target) const {
  if (!IsSpace(space) || !IsSpace(target)) {
    return;
  }
  const Row& from = StreamsColorSpaceTable[space];
  const Row& to = StreamsColorSpaceTable[target];
  double v[4];
  if (target == space) {
    for (int k = 0; k < 4; ++k) {
      v[k] = c[k];
    }
  } else if (from.kind == to.kind) {
    Rescale(c, from, to, v);
  } else if (from.kind == StreamsColorKind::YCbCr) {
    double u[4];  // Y, Cb, Cr, A in 0 to 1
    ConvertTo(u, kUnitYCbCr);
    double rgb[4];
    rgb[0] = u[0] + (u[2] - 0.5) / 0.877;
    rgb[2] = u[0] + (u[1] - 0.5) / 0.492;
    // Green is what remains of the luma once red and blue are known, so it must come last.
    rgb[1] = (u[0] - 0.299 * rgb[0] - 0.114 * rgb[2]) / 0.587;
    rgb[3] = u[3];
    const Row& unit = StreamsColorSpaceTable[kUnitRgb];
    Clamp(rgb, unit);
    Rescale(rgb, unit, to, v);
  } else {
    double u[4];  // R, G, B, A in 0 to 1
    ConvertTo(u, kUnitRgb);
    double ycc[4];
    ycc[0] = 0.299 * u[0] + 0.587 * u[1] + 0.114 * u[2];
    ycc[1] = (u[2] - ycc[0]) * 0.492 + 0.5;
    ycc[2] = (u[0] - ycc[0]) * 0.877 + 0.5;
    ycc[3] = u[3];
    const Row& unit = StreamsColorSpaceTable[kUnitYCbCr];
    Clamp(ycc, unit);
    Rescale(ycc, unit, to, v);
  }
  Clamp(v, to);
  // The result is written only now, from v, so out may be the colour's own c array.
  for (int k = 0; k < 4; ++k) {
    out[k] = v[k];
  }
}
