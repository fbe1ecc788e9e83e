#include "plugin/ImageModes.h"

#include <array>

namespace {

struct ImageMode {
  std::int16_t channels;  // kDefaultChannels: the caller's default
  std::int16_t space;
};

constexpr std::int16_t kDefaultChannels = -1;

// Indexed by mode: bitmap, gray, indexed, RGB, CMYK, HSL, HSB, multichannel, duotone, Lab,
// gray 16, RGB 48, Lab 48, CMYK 64, deep multichannel, duotone 16, RGB 96, gray 32.
constexpr std::array<ImageMode, 18> kImageModes{{
    {1, -1}, {1, 4}, {3, -1}, {3, 0}, {4, 2}, {3, 5}, {3, 1}, {kDefaultChannels, -1}, {1, 4},
    {3, 3},  {1, 4}, {3, 0},  {3, 3}, {4, 2}, {kDefaultChannels, -1}, {1, 4}, {3, 0}, {1, 4},
}};

bool Known(std::int16_t mode) { return mode >= 0 && mode < static_cast<int>(kImageModes.size()); }

}  // namespace

std::int16_t ChannelsForImageMode(std::int16_t mode, std::int16_t default_channels) {
  if (!Known(mode) || kImageModes[static_cast<std::size_t>(mode)].channels == kDefaultChannels) {
    return default_channels;
  }
  return kImageModes[static_cast<std::size_t>(mode)].channels;
}

std::int16_t ColorSpaceForImageMode(std::int16_t mode) {
  return Known(mode) ? kImageModes[static_cast<std::size_t>(mode)].space : std::int16_t{-1};
}
