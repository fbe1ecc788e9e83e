#include "platform/sim/driver/raster.h"

#include "platform/clock.h"
#include "platform/sim/driver/timing.h"

namespace plat::sim {

Raster InterruptRasterOf(std::uint32_t global_control) {
  const LineRaster lines = LineRasterOf(global_control);
  Raster raster;
  if (lines.total_lines == 0) return raster;
  // A frame lasts ticks-per-second x denominator / numerator ticks.
  raster.per_field = lines.fields;
  raster.period_num = static_cast<std::uint64_t>(clock::kVirtualFrequency) * lines.frame_denominator;
  raster.period_den = lines.frame_numerator * (lines.fields ? 2 : 1);
  return raster;
}

std::int64_t InterruptTime(const Raster& raster, std::uint64_t k) {
  // ceil(k x num / den) without overflow for any k a run reaches: whole groups of den
  // interrupts first, then the rest.
  const std::uint64_t den = raster.period_den;
  const std::uint64_t whole = (k / den) * raster.period_num;
  const std::uint64_t rest = (k % den) * raster.period_num;
  return static_cast<std::int64_t>(whole + (rest + den - 1) / den);
}

std::uint64_t LastInterruptAt(const Raster& raster, std::int64_t now) {
  if (!raster.Runs() || now <= 0) return 0;
  // The largest k with ceil(k x num / den) <= now, that is k x num <= now x den.
  const auto t = static_cast<std::uint64_t>(now);
  const std::uint64_t num = raster.period_num;
  return (t / num) * raster.period_den + ((t % num) * raster.period_den) / num;
}

}  // namespace plat::sim
