/*
 * Receives the host's calls and routes each to its handler. Apart from the about box, a PluginMain
 * call refreshes the basic suite, locks the globals kept behind *data, runs one handler through
 * Dispatch and unlocks them. Guarded wraps the locking and the handlers, so the unlock still runs
 * after a handler has thrown.
 */
#include "plugin/ModuleEntry.h"

#include <new>

#include "plugin/AboutBox.h"
#include "plugin/AcquireSelectors.h"
#include "plugin/HandleWrappers.h"
#include "plugin/PluginGlobals.h"

using namespace plat::host;

plat::HINSTANCE gModuleInstance = nullptr;
SPBasicSuite* gBasicSuite = nullptr;

extern "C" plat::BOOL DllMain(plat::HINSTANCE module, plat::DWORD, void*) {
  gModuleInstance = module;
  return plat::TRUE;
}

namespace {

void Dispatch(int16 selector, PluginGlobals* globals) {
  switch (selector) {
    case acquireSelectorPrepare: OnPrepare(globals); break;
    case acquireSelectorStart: OnStart(globals); break;
    case acquireSelectorContinue: OnContinue(globals); break;
    case acquireSelectorFinish: OnFinish(globals); break;
    case acquireSelectorFinalize: OnFinalize(globals); break;
    default: break;  // no handler; the result stays 0
  }
}

// No exception leaves the module: what a handler did not catch becomes a result code.
template <class Body>
void Guarded(int16* result, Body body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    if (result != nullptr) *result = memFullErr;
  } catch (...) {
    if (result != nullptr) *result = paramErr;
  }
}

}  // namespace

PLAT_EXPORT_C void PluginMain(int16 selector, void* pluginParamBlock, std::intptr_t* data, int16* result) {
  if (selector == acquireSelectorAbout) {
    // The block is an AboutRecord for this selector, and data and result are not touched, so both
    // may be null here.
    auto* about = static_cast<AboutRecord*>(pluginParamBlock);
    gBasicSuite = about != nullptr ? about->sSPBasic : nullptr;
    Guarded(nullptr, [&] { OnAbout(about); });
    return;
  }

  auto* params = static_cast<AcquireRecord*>(pluginParamBlock);
  if (params == nullptr || data == nullptr || result == nullptr) {
    if (result != nullptr) *result = paramErr;
    return;
  }
  gBasicSuite = params->sSPBasic;
  PluginGlobals* globals = nullptr;
  Guarded(result, [&] {
    globals = LockPluginGlobals(result, params, params->handleProcs, static_cast<int32>(sizeof(PluginGlobals)),
                                data, InitPluginGlobals);
  });
  // A throw during locking also leaves globals null, so memFullErr then replaces the code Guarded
  // wrote.
  if (globals == nullptr) {
    *result = memFullErr;
    return;
  }
  Guarded(result, [&] { Dispatch(selector, globals); });
  // *data is read again after the handler; if it is 0 by then, there is nothing to unlock.
  if (*data != 0) HandleUnlock(params->handleProcs, reinterpret_cast<Handle>(*data));
}
