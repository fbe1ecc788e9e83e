/*
 * Keeps a frame rate as a time scale over a frame duration, beside an audio rate and the system
 * counter's frequency. Comparison and code lookup share one tolerance test, so rates written with
 * different numbers can still match.
 */
#include "system/VYXTimeBase.h"

#include "system/VYXSystemTime.h"

namespace {

// The ratio of the two frame durations in seconds, within 0.9999 to 1.0001. A zero time
// scale or duration would divide by zero: such a rate is close to nothing.
bool RatesAreClose(std::int64_t time_scale, std::int64_t duration, std::int64_t other_time_scale,
                   std::int64_t other_duration) {
  if (time_scale == 0 || duration == 0 || other_time_scale == 0 || other_duration == 0) {
    return false;
  }
  // 30000/1001 against 30000/1000 gives 1.001, so 29.97 and 30 stay apart; 60000/2002 against
  // 30000/1001 gives 1 and matches.
  const double ratio =
      (static_cast<double>(duration) / static_cast<double>(time_scale)) /
      (static_cast<double>(other_duration) / static_cast<double>(other_time_scale));
  return ratio >= 0.9999 && ratio <= 1.0001;
}

}  // namespace

VYXTimeBase::VYXTimeBase() : VYXTimeBase(kDefaultTimeScale, kDefaultFrameDuration) {}

// The counter frequency is read at construction, and is 0 if the counter cannot be read.
VYXTimeBase::VYXTimeBase(std::int64_t time_scale, std::int64_t frame_duration)
    : frame_time_scale_(time_scale),
      frame_duration_(frame_duration),
      audio_rate_(kDefaultAudioRate),
      system_time_scale_(GetSystemFrequency()) {}

VYXTimeBase& VYXTimeBase::operator=(const VYXTimeBase& other) {
  if (this != &other) {
    frame_time_scale_ = other.frame_time_scale_;
    frame_duration_ = other.frame_duration_;
    audio_rate_ = other.audio_rate_;
    system_time_scale_ = other.system_time_scale_;
  }
  return *this;
}

void VYXTimeBase::SetFrameRate(std::int64_t time_scale, std::int64_t frame_duration) {
  // Zeros are stored as given; the readers below check for them.
  frame_time_scale_ = time_scale;
  frame_duration_ = frame_duration;
}

void VYXTimeBase::GetFrameRate(std::int64_t* time_scale, std::int64_t* frame_duration) const {
  if (time_scale != nullptr) *time_scale = frame_time_scale_;
  if (frame_duration != nullptr) *frame_duration = frame_duration_;
}

float VYXTimeBase::GetFramesPerSecond() const {
  if (frame_duration_ == 0) return 0.0f;
  return static_cast<float>(frame_time_scale_) / static_cast<float>(frame_duration_);
}

bool VYXTimeBase::IsCloseTo(const VYXTimeBase& other) const {
  // Only the frame rates count here, not the audio rate or system time scale.
  return RatesAreClose(frame_time_scale_, frame_duration_, other.frame_time_scale_,
                       other.frame_duration_);
}

VYXFrameRate VYXTimeBase::GetFrameRateCode() const {
  for (const VYXFrameRateRow& row : FrameRateTable) {
    // Table rates lie about 0.1 percent or more apart, ten times the tolerance, so at most one row
    // matches.
    if (RatesAreClose(frame_time_scale_, frame_duration_, row.time_scale, row.frame_duration)) {
      return row.code;
    }
  }
  return kVYXFrameRateNone;
}
