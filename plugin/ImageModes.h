// What the host's image modes 0 to 17 mean for channels and colour spaces.
#pragma once

#include <cstdint>

std::int16_t ChannelsForImageMode(std::int16_t mode, std::int16_t default_channels);
// The colour-services space of a mode: 0 RGB, 1 hue-saturation-brightness, 2 CMYK, 3 Lab,
// 4 gray, 5 hue-saturation-lightness, -1 none.
std::int16_t ColorSpaceForImageMode(std::int16_t mode);
