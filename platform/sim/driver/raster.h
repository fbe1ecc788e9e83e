// When a simulated board's vertical interrupt falls due on the virtual clock. It follows the
// line raster of register 0 (timing.h), whose frames start at whole frame periods from
// virtual time 0: one interrupt at the start of every field of a standard with fields
// (1080i and psf, 525, 625, 2K without the dual-link bit), and of every frame otherwise. A
// register 0 without a known rate or standard has no raster: the board does not interrupt.
// Interrupt k falls due at ceil(k x period) ticks, the period exact as a fraction, so that n
// interrupts span n periods to the tick.
#pragma once

#include <cstdint>

namespace plat::sim {

struct Raster {
  // Ticks per interrupt as period_num / period_den; 0 when there is no raster.
  std::uint64_t period_num = 0;
  std::uint64_t period_den = 1;
  bool per_field = false;

  bool Runs() const { return period_num != 0; }
  bool operator==(const Raster& other) const = default;
};

Raster InterruptRasterOf(std::uint32_t global_control);

// The time of interrupt `k` (k >= 1).
std::int64_t InterruptTime(const Raster& raster, std::uint64_t k);
// The last interrupt due at or before `now` (0 when none is).
std::uint64_t LastInterruptAt(const Raster& raster, std::int64_t now);

}  // namespace plat::sim
