/*
 * Host suites are acquired on first use through the host's basic suite and cached in global
 * objects, one per name and version. Get asks the host only while no pointer is cached, and
 * Release gives the suite back and clears the cache, so a later Get acquires it again. Both depend
 * on gBasicSuite being set. A failed acquire is thrown as HostSuiteError, which GetModuleInstance
 * catches when it looks up a plug-in's module handle through the access suite.
 */
#include "plugin/HostSuite.h"

#include "plugin/ModuleEntry.h"

// Nothing is asked of the host yet, so these objects can be built before gBasicSuite is set. Only
// the pointer to the name is kept, so the text must outlive the object.
HostSuite::HostSuite(const char* name, std::int32_t version) : version_(version), name_(name) {}

HostSuite::~HostSuite() { Release(); }

// A failed acquire leaves suite_ null, so the next call tries again. The answer can still be null
// if the host reports success without a suite.
const void* HostSuite::Get() {
  if (suite_ == nullptr) Acquire();
  return suite_;
}

void HostSuite::Acquire() {
  if (gBasicSuite == nullptr || gBasicSuite->AcquireSuite == nullptr) {
    throw HostSuiteError{plat::host::kSPBadParameterError};
  }
  // The host writes to a local, so a failed call cannot leave a stray pointer in suite_ that Get
  // would take for a cached suite.
  const void* suite = nullptr;
  const plat::host::SPErr error = gBasicSuite->AcquireSuite(name_, version_, &suite);
  if (error != plat::host::kSPNoError) {
    error_ = error;
    throw HostSuiteError{error};
  }
  error_ = error;
  suite_ = suite;
}

void HostSuite::Release() noexcept {
  if (suite_ == nullptr || name_ == nullptr || gBasicSuite == nullptr || gBasicSuite->ReleaseSuite == nullptr) {
    return;
  }
  gBasicSuite->ReleaseSuite(name_, version_);
  // Makes a second Release, such as the destructor's after ReleaseAllHostSuites, do nothing.
  // Pointers that Get answered earlier must not be used from here on.
  suite_ = nullptr;
}

// Built in this order when the module is loaded; released in the reverse order when it is
// unloaded.
HostSuite gSuiteDf135115{"df135115-c769-11d0-8079-00c04fd7ec47", 3};
HostSuite gSuiteBc1e4d70{"bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee", 3};
HostSuite gSuite3eb7c480{"3eb7c480-8797-11d1-8da7-00c04fd5f7ee", 2};
HostSuite gSuiteDf135117{"df135117-c769-11d0-8079-00c04fd7ec47", 3};
HostSuite gSuiteDf135116{"df135116-c769-11d0-8079-00c04fd7ec47", 2};
HostSuite gSuite61e608b0{"61e608b0-40fd-11d1-8da3-00c04fd5f7ee", 1};
HostSuite gUIHooksSuite{"Photoshop UIHooks Suite for Plug-ins", 1};
HostSuite gHandleSuite{"Photoshop Handle Suite for Plug-ins", 2};
HostSuite gZStringSuite{"AS ZString Suite", 1};
HostSuite gAccessSuite{plat::host::kAccessSuiteName, plat::host::kAccessSuiteVersion};
HostSuite gGetFileListSuite{plat::host::kGetFileListSuiteName, plat::host::kGetFileListSuiteVersion};
HostSuite gBufferSuite{"Photoshop Buffer Suite for Plug-ins", 1};
HostSuite gChannelPortsSuite{"Photoshop ChannelPorts Suite for Plug-ins", 3};
HostSuite gRuntimeSuite{"SP Runtime Suite", 5};
HostSuite gPropertySuite{"Photoshop Property Suite for Plug-ins", 1};
HostSuite gAliasSuite{"Photoshop Alias Utility Suite", 1};
HostSuite gResourceSuite{"Photoshop Resource Suite for Plug-ins", 3};
HostSuite gJavaScriptSuite{"JavaScript Scripting Suite", 2};

const std::array<HostSuite*, 18> kHostSuites{
    &gSuiteDf135115, &gSuiteBc1e4d70, &gSuite3eb7c480, &gSuiteDf135117, &gSuiteDf135116, &gSuite61e608b0,
    &gUIHooksSuite,  &gHandleSuite,   &gZStringSuite,  &gAccessSuite,   &gGetFileListSuite, &gBufferSuite,
    &gChannelPortsSuite, &gRuntimeSuite, &gPropertySuite, &gAliasSuite, &gResourceSuite, &gJavaScriptSuite,
};

// Each suite is named by hand rather than taken from kHostSuites, so a new one must be added in
// both places.
void ReleaseAllHostSuites() noexcept {
  gSuiteDf135115.Release();
  gSuiteBc1e4d70.Release();
  gSuite3eb7c480.Release();
  gSuiteDf135117.Release();
  gSuiteDf135116.Release();
  gSuite61e608b0.Release();
  gHandleSuite.Release();
  gUIHooksSuite.Release();
  gZStringSuite.Release();
  gAccessSuite.Release();
  gGetFileListSuite.Release();
  gBufferSuite.Release();
  gChannelPortsSuite.Release();
  gRuntimeSuite.Release();
  gPropertySuite.Release();
  gAliasSuite.Release();
  gResourceSuite.Release();
  gJavaScriptSuite.Release();
}

// A null plugin answers the current gModuleInstance without a look-up. A completed look-up
// overwrites that global, so later calls with null get the new handle too.
plat::HINSTANCE GetModuleInstance(plat::host::SPPluginRef plugin) {
  if (plugin == nullptr) return gModuleInstance;
  try {
    const auto* access = static_cast<const plat::host::SPAccessSuite3*>(gAccessSuite.Get());
    plat::host::SPAccessRef access_ref = nullptr;
    // A suite without the two entries counts as no suite.
    if (access == nullptr || access->GetPluginAccess == nullptr || access->GetAccessInfo == nullptr ||
        access->GetPluginAccess(plugin, &access_ref) != plat::host::kSPNoError || access_ref == nullptr) {
      return gModuleInstance;
    }
    // The host's answer replaces the module's handle: its resource handle, else its default
    // one; null when it names neither or the look-up fails.
    plat::host::SPPlatformAccessInfo info{};
    if (access->GetAccessInfo(access_ref, &info) == plat::host::kSPNoError) {
      gModuleInstance = info.resourceAccess != nullptr ? info.resourceAccess : info.defaultAccess;
    } else {
      gModuleInstance = nullptr;
    }
  } catch (const HostSuiteError&) {
    // No access suite: the module's own handle.
  }
  return gModuleInstance;
}
