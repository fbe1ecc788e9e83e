// Atomic increment: a locked add with a full barrier, as on Windows.
#include "platform/sync.h"

plat::LONG plat::InterlockedIncrement(volatile LONG* addend) {
  // The builtin wraps at the 32-bit limit as Windows does.
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
