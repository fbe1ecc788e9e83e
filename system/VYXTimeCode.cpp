/*
 * Turns hours, minutes, seconds and frames, or an RP188 word pair, into one frame count kept in
 * the object. SetRP188 in both classes unpacks the words through DecodeRP188 and hands the parts
 * to the class's own SetHmsf, which counts through CountFrames. Each call replaces the earlier
 * count; the time base is used during the call and not kept.
 */
#include "system/VYXTimeCode.h"

#include <cmath>

namespace {

struct Hmsf {
  std::uint32_t hours;
  std::uint32_t minutes;
  std::uint32_t seconds;
  std::uint32_t frames;
  bool drop_frame;
};

// trunc(value + 0.5) taken to 32 bits; a value beyond 64-bit range (a degenerate time base)
// counts as 0 rather than converting out of range.
std::uint32_t RoundToU32(double value) {
  const double rounded = std::trunc(value + 0.5);
  // Written as a negated range test so that a NaN, for which both comparisons are false, also ends
  // here.
  if (!(rounded > -9.2e18 && rounded < 9.2e18)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
}

// The frame count of a timecode, in 32-bit arithmetic; 0 when the time base has a zero time
// scale or duration.
std::uint32_t CountFrames(const Hmsf& tc, std::int64_t time_scale, std::int64_t duration) {
  if (time_scale == 0 || duration == 0) return 0;
  const double rate = static_cast<double>(time_scale) / static_cast<double>(duration);
  const std::uint32_t per_second = RoundToU32(rate);
  if (!tc.drop_frame) {
    return ((tc.hours * 60u + tc.minutes) * 60u + tc.seconds) * per_second + tc.frames;
  }
  // Drop frame: the first frame numbers of every minute but each tenth do not exist.
  std::uint32_t frames = tc.frames;
  // Numbers 0 and 1 move up to 2 in a minute that lacks them, so 00:01:00 frame 0 at 30000/1001
  // gives 2 + 1800 - 2 = 1800, right after 1799 for 00:00:59 frame 29.
  if (tc.seconds == 0 && tc.minutes % 10u != 0 && frames < 2) frames = 2;
  // About a fifteenth of the rate: 29.97 * 0.066666 is 1.998 and rounds to 2. One hour then counts
  // 108000 - 2 * (60 - 6) = 107892.
  const std::uint32_t dropped_per_minute = RoundToU32(rate * 0.066666);
  const std::uint32_t total_minutes = tc.hours * 60u + tc.minutes;
  return frames + tc.seconds * per_second + tc.minutes * 60u * per_second +
         tc.hours * 3600u * per_second -
         dropped_per_minute * (total_minutes - total_minutes / 10u);
}

Hmsf DecodeRP188(std::uint32_t low, std::uint32_t high, const VYXTimeBase& time_base) {
  // 60 and 59.94 differ by a thousandth, more than IsCloseTo allows, so each rate is tested by
  // itself.
  const bool sixty_family = time_base.IsCloseTo(VYXTimeBase(50000, 1000)) ||
                            time_base.IsCloseTo(VYXTimeBase(60000, 1000)) ||
                            time_base.IsCloseTo(VYXTimeBase(60000, 1001));
  const std::uint32_t frame_pair = 10u * ((low >> 8) & 3u) + (low & 15u);
  std::uint32_t frames = frame_pair;
  if (sixty_family) {
    const bool fifty_family = time_base.IsCloseTo(VYXTimeBase(25000, 1000)) ||
                              time_base.IsCloseTo(VYXTimeBase(50000, 1000));
    const std::uint32_t field = ((fifty_family ? high : low) >> 27) & 1u;
    // The digits number pairs of frames here, and the field bit picks one of the two: pair 12 with
    // the bit set is frame 25.
    frames = 2u * frame_pair + field;
  }
  Hmsf tc;
  tc.seconds = 10u * ((low >> 24) & 7u) + ((low >> 16) & 15u);
  tc.minutes = 10u * ((high >> 8) & 7u) + (high & 15u);
  tc.hours = 10u * ((high >> 24) & 3u) + ((high >> 16) & 15u);
  tc.frames = frames;
  tc.drop_frame = VYXTimeCode2::IsRP188DropFrame(low);
  return tc;
}

}  // namespace

void VYXTimeCode::SetHmsf(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                          std::uint32_t frames, const VYXTimeBase& time_base, bool drop_frame) {
  frame_ = CountFrames({hours, minutes, seconds, frames, drop_frame}, time_base.GetFrameTimeScale(),
                       time_base.GetFrameDuration());
}

void VYXTimeCode::SetRP188(std::uint32_t /*dbb*/, std::uint32_t low, std::uint32_t high,
                           const VYXTimeBase& time_base) {
  const Hmsf tc = DecodeRP188(low, high, time_base);
  SetHmsf(tc.hours, tc.minutes, tc.seconds, tc.frames, time_base, tc.drop_frame);
}

void VYXTimeCode2::SetHmsf(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                           std::uint32_t frames, const VYXTimeBase& time_base, bool drop_frame) {
  const std::int64_t time_scale = time_base.GetFrameTimeScale();
  const std::int64_t duration = time_base.GetFrameDuration();
  const VYXFrameRate code = time_base.GetFrameRateCode();
  if (!high_frame_rate_ || code < kVYXFrameRate4795) {
    frame_ = CountFrames({hours, minutes, seconds, frames, drop_frame}, time_scale, duration);
    return;
  }
  // 59.94 drop frame at 00:01:00 frame 5 is counted as frame 2 at 30000/1001, giving 1800;
  // doubling and adding the odd bit gives 3601.
  const std::uint32_t half_rate =
      CountFrames({hours, minutes, seconds, frames / 2u, drop_frame}, time_scale / 2, duration);
  frame_ = half_rate * 2u + (frames & 1u);
}

void VYXTimeCode2::SetRP188(std::uint32_t /*dbb*/, std::uint32_t low, std::uint32_t high,
                            const VYXTimeBase& time_base) {
  const Hmsf tc = DecodeRP188(low, high, time_base);
  SetHmsf(tc.hours, tc.minutes, tc.seconds, tc.frames, time_base, tc.drop_frame);
}
