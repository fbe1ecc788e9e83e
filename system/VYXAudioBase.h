// A plain audio-format value; its users fill the six values in place.
#pragma once

#include <cstdint>

class VYXAudioBase {
 public:
  virtual ~VYXAudioBase() = default;

  std::int32_t sample_rate = 0;
  std::int32_t bytes_per_sample = 0;
  std::int32_t channel_count = 0;
  std::int32_t value3 = 0;
  std::int32_t value4 = 0;
  std::int32_t value5 = 0;
};
