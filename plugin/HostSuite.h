// Holders of the host's suites: each names a suite and a version, acquires it through the
// host's basic suite on first use and releases it when the module is unloaded.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host/suites.h"
#include "platform/types.h"

// What HostSuite::Acquire raises when the host cannot give the suite. It never leaves the
// module: the callers of HostSuite::Get catch it.
struct HostSuiteError {
  std::int32_t code;
};

class HostSuite {
 public:
  HostSuite(const char* name, std::int32_t version);
  ~HostSuite();
  HostSuite(const HostSuite&) = delete;
  HostSuite& operator=(const HostSuite&) = delete;

  // The suite's function table, acquired first when needed; raises HostSuiteError.
  const void* Get();
  void Acquire();
  void Release() noexcept;

  const void* suite() const { return suite_; }
  std::int32_t version() const { return version_; }
  const char* name() const { return name_; }
  std::int32_t error() const { return error_; }

 private:
  const void* suite_ = nullptr;
  std::int32_t version_;
  const char* name_;
  std::int32_t error_ = 0;
};

// The holders the module uses by name.
extern HostSuite gAccessSuite;
extern HostSuite gGetFileListSuite;

// All 18 holders in the order they are built.
extern const std::array<HostSuite*, 18> kHostSuites;

// Releases every holder (the handle suite before the UI-hooks suite).
void ReleaseAllHostSuites() noexcept;

// The module handle for resources: the module's own for a null `plugin`; otherwise what the
// host's access suite names for it, which becomes the module's handle (null when the suite
// names none or fails to answer; the own one when there is no access suite or no access).
plat::HINSTANCE GetModuleInstance(plat::host::SPPluginRef plugin);
