// A frame rate held as a rational (time scale over frame duration), with the audio rate and
// the system counter's frequency.
#pragma once

#include <cstdint>

#include "system/VYXFrameRate.h"

class VYXTimeBase {
 public:
  static constexpr std::int64_t kDefaultTimeScale = 30000;
  static constexpr std::int64_t kDefaultFrameDuration = 1001;
  static constexpr std::int64_t kDefaultAudioRate = 48000;

  // 30000/1001 at 48000 Hz audio; the system time scale is the counter frequency.
  VYXTimeBase();
  VYXTimeBase(std::int64_t time_scale, std::int64_t frame_duration);
  VYXTimeBase(const VYXTimeBase& other) = default;
  VYXTimeBase& operator=(const VYXTimeBase& other);
  virtual ~VYXTimeBase() = default;

  void SetFrameRate(std::int64_t time_scale, std::int64_t frame_duration);
  // Either pointer may be null.
  void GetFrameRate(std::int64_t* time_scale, std::int64_t* frame_duration) const;
  std::int64_t GetFrameTimeScale() const { return frame_time_scale_; }
  std::int64_t GetFrameDuration() const { return frame_duration_; }
  std::int64_t GetAudioRate() const { return audio_rate_; }
  std::int64_t GetSystemTimeScale() const { return system_time_scale_; }

  // Time scale / duration in single precision; 0 when the duration is 0.
  float GetFramesPerSecond() const;
  // True when the two frame durations, in seconds, agree within 0.9999 to 1.0001. A rate
  // with a zero time scale or duration is close to nothing.
  bool IsCloseTo(const VYXTimeBase& other) const;
  // The code of the first FrameRateTable row this rate is close to; kVYXFrameRateNone if none.
  VYXFrameRate GetFrameRateCode() const;

 private:
  std::int64_t frame_time_scale_;
  std::int64_t frame_duration_;
  std::int64_t audio_rate_;
  std::int64_t system_time_scale_;
};
