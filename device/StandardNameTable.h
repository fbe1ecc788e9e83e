// Display names of the card's video standards by QVB7Standard, 0 to 5. No operation of the
// library reads them; they are part of its data.
#pragma once

#include <array>

inline constexpr std::array<const char*, 6> StandardNameTable = {
    "1080i", "720p", "525", "625", "1080p", "2k",
};
