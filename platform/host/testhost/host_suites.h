// The test host's basic suite: it hands out the suites it offers (file list, access) by
// name and version and counts every acquire and release, so that a module that leaks a
// suite is caught.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace testhost {

class HostSuites {
 public:
  HostSuites();

  plat::host::SPErr Acquire(const char* name, plat::host::int32 version, const void** suite);
  plat::host::SPErr Release(const char* name, plat::host::int32 version);

  struct Count {
    int acquires = 0;
    int releases = 0;
    int refusals = 0;
  };
  // Counts by "name/version".
  const std::map<std::string, Count>& counts() const { return counts_; }
  // Suites acquired more often than released.
  std::vector<std::string> Unreleased() const;

  // The plug-in reference the host hands the module in its records.
  static plat::host::SPPluginRef PluginRef();

  // Offer no file-list suite (the About box's link must then do nothing).
  bool offer_file_list = true;
  // The access suite, and what it tells of the module's reference: the two module handles,
  // or an error.
  bool offer_access = true;
  plat::HMODULE default_access = nullptr;
  plat::HMODULE resource_access = nullptr;
  plat::host::SPErr access_info_error = plat::host::kSPNoError;
  // Addresses the module asked the browser to open.
  std::vector<std::string> browsed;
  std::vector<std::string> complaints;

 private:
  std::map<std::string, Count> counts_;
};

}  // namespace testhost
