// The test host's basic suite: it hands out the suites it offers by name and version and
// counts every acquire and release, so that a module that leaks a suite is caught.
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

  // Offer no file-list suite (the About box's link must then do nothing).
  bool offer_file_list = true;
  // Addresses the module asked the browser to open.
  std::vector<std::string> browsed;
  std::vector<std::string> complaints;

 private:
  std::map<std::string, Count> counts_;
};

}  // namespace testhost
