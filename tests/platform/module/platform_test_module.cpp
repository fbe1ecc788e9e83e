// A module for the tests of loading: one exported entry point.
#include "platform/types.h"

PLAT_EXPORT_C int PlatformTestModuleAnswer() { return 42; }
