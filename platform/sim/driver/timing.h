// The simulated card's output timing and raster position: register 14 (output timing), the
// line counter (register 18) and the field bit of the status register (21 bit 23), which
// follow the virtual clock.
//
// The simulator's choices:
// - Register 14 powers on at 0x08001000 and stores what is written.
// - The raster runs from virtual time 0 without a stop: frame n starts at n frame periods
//   of register 0's rate (bits 0-2, bit 22 as bit 3: 1 60, 2 59.94, 3 30, 4 29.97, 5 25,
//   6 24, 7 23.98, 8 50, 13 15, 14 14.98 frames per second). A frame has the total line count
//   of register 0's standard (bits 7-9): 1125 for 1080 (0 and 4), 750 for 720 (1), 525, 625,
//   and 1650 for 2048 x 1556 (5). Register 18 reads the current line, 1 to that count; the
//   field bit is set in the second half of the frame of a standard with fields (0, 2, 3
//   and 5 without the dual-link bit 15 of register 0), and clear otherwise. An unknown rate
//   or standard stops the raster: line 0, field 0.
// - A register read does not move the clock: reading register 18 again without a sleep or a
//   wait between answers the same line.
// - A fault (SetLineCounterRuns) makes the counter answer a line it has never answered
//   before at every read, so a loop waiting for a line to come round again never ends.
#pragma once

#include <cstdint>

namespace plat::sim {

namespace reg {
inline constexpr std::uint32_t kOutputTiming = 14;
}  // namespace reg

inline constexpr std::uint32_t kOutputTimingPowerOn = 0x08001000u;
inline constexpr std::uint32_t kFieldBit = 1u << 23;

// The raster register 0 describes.
struct LineRaster {
  std::uint64_t frame_numerator = 0;    // frames per second = numerator / denominator
  std::uint64_t frame_denominator = 1;
  std::uint32_t total_lines = 0;        // 0: no raster
  bool fields = false;
};

LineRaster LineRasterOf(std::uint32_t global_control);

class LineCounter {
 public:
  // The line register 18 answers at `now_ticks` of the virtual clock.
  std::uint32_t Line(std::uint32_t global_control, std::int64_t now_ticks);
  // Register 21's field bit at `now_ticks`.
  static bool SecondField(std::uint32_t global_control, std::int64_t now_ticks);

  void SetRuns(bool runs) { runs_ = runs; }

 private:
  bool runs_ = false;
  std::uint32_t next_ = 0x10000;  // the never-repeating counter starts above every raster
};

}  // namespace plat::sim
