#include "platform/host/testhost/host_suites.h"

#include "platform/host/testhost/demanding_host.h"

namespace testhost {

using namespace plat::host;

namespace {

std::string Key(const char* name, int32 version) {
  return std::string(name != nullptr ? name : "(null)") + "/" + std::to_string(version);
}

SPErr BrowseUrl(const char* address) {
  if (DemandingHost* active = DemandingHost::Active()) active->suites().browsed.emplace_back(address ? address : "");
  return kSPNoError;
}

const GetFileListSuite4 kFileListSuite{{nullptr, nullptr, nullptr, nullptr}, BrowseUrl};

}  // namespace

HostSuites::HostSuites() = default;

SPErr HostSuites::Acquire(const char* name, int32 version, const void** suite) {
  Count& count = counts_[Key(name, version)];
  if (suite == nullptr) {
    complaints.push_back("suite acquired without a place for it");
    return errPlugInHostInsufficient;
  }
  *suite = nullptr;
  if (offer_file_list && name != nullptr && std::string(name) == kGetFileListSuiteName &&
      version == kGetFileListSuiteVersion) {
    *suite = &kFileListSuite;
    ++count.acquires;
    return kSPNoError;
  }
  ++count.refusals;
  return errPlugInHostInsufficient;
}

SPErr HostSuites::Release(const char* name, int32 version) {
  Count& count = counts_[Key(name, version)];
  ++count.releases;
  if (count.releases > count.acquires) complaints.push_back("release of a suite not acquired: " + Key(name, version));
  return kSPNoError;
}

std::vector<std::string> HostSuites::Unreleased() const {
  std::vector<std::string> names;
  for (const auto& [key, count] : counts_) {
    if (count.acquires > count.releases) names.push_back(key);
  }
  return names;
}

}  // namespace testhost
