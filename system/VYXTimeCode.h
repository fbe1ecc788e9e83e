// Timecodes as frame counts: hours, minutes, seconds and frames (or an RP188 word pair) at a
// time base, with or without drop frame.
//
// RP188 word pair (SMPTE ST 12-1 bit layout):
//   low word:  bits 0-3 frame units, 8-9 frame tens, 10 drop frame, 16-19 second units,
//              24-26 second tens, 27 field bit at the 60-family rates
//   high word: bits 0-3 minute units, 8-10 minute tens, 16-19 hour units, 24-25 hour tens,
//              27 field bit at the 50-family rates
#pragma once

#include <cstdint>

#include "system/VYXTimeBase.h"

class VYXTimeCode {
 public:
  VYXTimeCode() = default;
  virtual ~VYXTimeCode() = default;

  std::uint32_t GetFrame() const { return frame_; }
  void SetHmsf(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
               std::uint32_t frames, const VYXTimeBase& time_base, bool drop_frame);
  // The DBB word is not used.
  void SetRP188(std::uint32_t dbb, std::uint32_t low, std::uint32_t high,
                const VYXTimeBase& time_base);

 private:
  std::uint32_t frame_ = 0;
};

// As VYXTimeCode, except at 47.95 fps and above while the high-frame-rate flag is set: there
// hours, minutes and seconds count at half the rate (so that 59.94 drop frame drops two
// frame numbers a minute at 29.97) and the count is doubled. The frame number, 0 to 59 at
// 60 fps, is the half-rate frame number twice plus the field bit: a dropped minute skips the
// full-rate frame numbers 0 to 3 (the half-rate 0 and 1).
class VYXTimeCode2 {
 public:
  VYXTimeCode2() = default;
  virtual ~VYXTimeCode2() = default;

  std::uint32_t GetFrame() const { return frame_; }
  bool IsHighFrameRate() const { return high_frame_rate_; }
  void SetHighFrameRate(bool high_frame_rate) { high_frame_rate_ = high_frame_rate; }

  void SetHmsf(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
               std::uint32_t frames, const VYXTimeBase& time_base, bool drop_frame);
  // The DBB word is not used.
  void SetRP188(std::uint32_t dbb, std::uint32_t low, std::uint32_t high,
                const VYXTimeBase& time_base);
  // Bit 10 of the low word.
  static bool IsRP188DropFrame(std::uint32_t low) { return (low & 0x400u) != 0; }

 private:
  std::uint32_t frame_ = 0;
  bool high_frame_rate_ = true;
};
