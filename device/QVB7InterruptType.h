// Interrupt types of the card's driver. The system gives a meaning to two of them; the
// others it only passes on (enable, disable, subscribe) by number.
#pragma once

#include <cstdint>

enum QVB7InterruptType : std::uint32_t {
  kQVB7InterruptVertical = 0,   // once per frame, or per field of interlaced and segmented formats
  kQVB7InterruptRS422Receive = 15,
  kQVB7InterruptTypeLast = 28,  // the highest type a bit-file switch disables
};
