#include "system/VYXAtomic.h"

#include "platform/sync.h"

std::uint32_t AtomicIncrement(std::uint32_t* location) {
  // A 32-bit location is the same object seen as signed or unsigned.
  return static_cast<std::uint32_t>(
      plat::InterlockedIncrement(reinterpret_cast<volatile plat::LONG*>(location)));
}
