// The module's entry points and its module-wide values.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/types.h"

// The module handle, set by DllMain; every string, dialog and resource is loaded from it.
extern plat::HINSTANCE gModuleInstance;
// The host's basic suite, refreshed on every call of PluginMain; kept between calls so
// that the suite holders can release their suites when the module is unloaded.
extern plat::host::SPBasicSuite* gBasicSuite;

// The host's entry point: one call per selector; the outcome goes to *result.
PLAT_EXPORT_C void PluginMain(std::int16_t selector, void* pluginParamBlock, std::intptr_t* data,
                              std::int16_t* result);

// The module entry routine: remembers the module handle for every reason code.
extern "C" plat::BOOL DllMain(plat::HINSTANCE module, plat::DWORD reason, void* reserved);
