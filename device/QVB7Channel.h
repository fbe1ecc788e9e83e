// Channel selectors of the per-channel card operations.
#pragma once

#include <cstdint>

enum QVB7Channel : std::uint32_t {
  kQVB7Channel1 = 1,
  kQVB7Channel2 = 2,
  kQVB7Channel3 = 9,
  kQVB7Channel4 = 10,
};
