/*
 * Works out the raster position from register 0 and the clock value. LineRasterOf decodes the
 * register, PhaseOf reduces the time to a fraction of a frame, and LineCounter scales that to a
 * line or compares it with half a frame. Only the fault counter keeps state between reads.
 */
#include "platform/sim/driver/timing.h"

#include "platform/clock.h"

namespace plat::sim {
namespace {

struct RateRow {
  std::uint32_t code;
  std::uint64_t numerator;
  std::uint64_t denominator;
};

constexpr RateRow kRates[] = {
    {1, 60, 1},        {2, 60000, 1001}, {3, 30, 1},       {4, 30000, 1001}, {5, 25, 1},
    {6, 24, 1},        {7, 24000, 1001}, {8, 50, 1},       {13, 15, 1},      {14, 15000, 1001},
};

constexpr std::uint64_t kTicksPerSecond = static_cast<std::uint64_t>(clock::kVirtualFrequency);

// Position in the frame at `now_ticks`, as phase / period with period = ticks per frame
// times the rate's numerator (exact for every rate).
struct FramePhase {
  std::uint64_t phase = 0;
  std::uint64_t period = 0;  // 0: no raster
};

FramePhase PhaseOf(const LineRaster& raster, std::int64_t now_ticks) {
  if (raster.total_lines == 0 || now_ticks < 0) return {};
  // A frame lasts kTicksPerSecond * denominator / numerator ticks; in units of 1/numerator
  // tick its length is the integer kTicksPerSecond * denominator.
  const std::uint64_t period = kTicksPerSecond * raster.frame_denominator;
  // This period, read as ticks, spans exactly frame_numerator whole frames, so the remainder keeps
  // the same place in its frame.
  const std::uint64_t t = static_cast<std::uint64_t>(now_ticks) % period;  // keeps the product small
  // At 25 frames a second, 0.05 s gives 1.25 periods, which leaves 0.25: a quarter into frame 1.
  return {(t * raster.frame_numerator) % period, period};
}

}  // namespace

LineRaster LineRasterOf(std::uint32_t global_control) {
  // Bit 22 adds 8 to the code: 0x400005 gives 13, the 15 frames a second row.
  const std::uint32_t rate = (global_control & 7u) | (((global_control >> 22) & 1u) << 3);
  const std::uint32_t standard = (global_control >> 7) & 7u;
  const bool dual_link = (global_control & 0x8000u) != 0;
  LineRaster raster;
  for (const RateRow& row : kRates) {
    if (row.code == rate) {
      raster.frame_numerator = row.numerator;
      raster.frame_denominator = row.denominator;
    }
  }
  if (raster.frame_numerator == 0) return {};
  switch (standard) {
    case 0:
    case 4: raster.total_lines = 1125; break;
    case 1: raster.total_lines = 750; break;
    case 2: raster.total_lines = 525; break;
    case 3: raster.total_lines = 625; break;
    case 5: raster.total_lines = 1650; break;
    default: return {};
  }
  raster.fields = (standard == 0 || standard == 2 || standard == 3 || standard == 5) && !dual_link;
  return raster;
}

std::uint32_t LineCounter::Line(std::uint32_t global_control, std::int64_t now_ticks) {
  // Ignores the clock; next_ is not reset when the fault is switched off, so a later run continues
  // upwards.
  if (runs_) return next_++;
  const LineRaster raster = LineRasterOf(global_control);
  const FramePhase at = PhaseOf(raster, now_ticks);
  if (at.period == 0) return 0;
  // The phase is below the period, so the line stays within 1 to total_lines: halfway through 1125
  // lines gives 562 + 1 = 563.
  return static_cast<std::uint32_t>(at.phase * raster.total_lines / at.period) + 1;
}

bool LineCounter::SecondField(std::uint32_t global_control, std::int64_t now_ticks) {
  const LineRaster raster = LineRasterOf(global_control);
  if (!raster.fields) return false;
  const FramePhase at = PhaseOf(raster, now_ticks);
  // Without the period test, a stopped raster would compare 0 >= 0 and report the second field.
  return at.period != 0 && at.phase * 2 >= at.period;
}

}  // namespace plat::sim
