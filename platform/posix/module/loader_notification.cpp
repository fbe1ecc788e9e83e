// What the Windows loader does for a DLL, done for a Linux module: once the module's static
// objects are constructed its DllMain learns DLL_PROCESS_ATTACH with the module's own
// handle, and DLL_PROCESS_DETACH before they are destroyed.
//
// Linked into modules only. It is placed in the link after the plug-in library, so that its
// constructor runs after theirs and its destructor before theirs.

#include "platform/module.h"

extern "C" plat::BOOL DllMain(plat::HINSTANCE module, plat::DWORD reason, void* reserved);

// Referenced from the module's link line so that this object is always linked.
extern "C" const char vyx_loader_notification = 0;

namespace {

class LoaderNotification {
 public:
  LoaderNotification() : module_(plat::ModuleFromAddress(&vyx_loader_notification)) {
    // A module cannot refuse to load here as a DLL can; what DllMain answers is not used.
    DllMain(module_, plat::DLL_PROCESS_ATTACH, nullptr);
  }
  ~LoaderNotification() { DllMain(module_, plat::DLL_PROCESS_DETACH, nullptr); }
  LoaderNotification(const LoaderNotification&) = delete;
  LoaderNotification& operator=(const LoaderNotification&) = delete;

 private:
  plat::HMODULE module_;
};

const LoaderNotification notification;

}  // namespace
