// A module that records what its DllMain is told, for the loader-notification test.

#include "platform/module.h"
#include "platform/types.h"

namespace {

plat::HINSTANCE attached_module = nullptr;
int attach_count = 0;
int* detach_counter = nullptr;

}  // namespace

extern "C" plat::BOOL DllMain(plat::HINSTANCE module, plat::DWORD reason, void*) {
  if (reason == plat::DLL_PROCESS_ATTACH) {
    attached_module = module;
    ++attach_count;
  } else if (reason == plat::DLL_PROCESS_DETACH && detach_counter != nullptr) {
    ++*detach_counter;
  }
  return plat::TRUE;
}

PLAT_EXPORT_C plat::HINSTANCE NotifiedModule() { return attached_module; }
PLAT_EXPORT_C int NotifiedAttachCount() { return attach_count; }
PLAT_EXPORT_C void CountDetachIn(int* counter) { detach_counter = counter; }
