// The product's clock is the operating system's.
#include "platform/clock.h"

bool plat::clock::StartsVirtual() { return false; }
