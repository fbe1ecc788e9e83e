// A test machine's clock starts virtual.
#include "platform/clock.h"

bool plat::clock::StartsVirtual() { return true; }
