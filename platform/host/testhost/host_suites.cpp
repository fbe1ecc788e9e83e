#include "platform/host/testhost/host_suites.h"

#include <cstring>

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

void Complain(const std::string& what) {
  if (DemandingHost* active = DemandingHost::Active()) active->suites().complaints.push_back(what);
}

// Entries the module has no business calling: a call is a complaint naming the entry.
template <int kIndex>
void FileListEntry() {
  Complain("file-list suite: entry " + std::to_string(kIndex) + " called");
}
template <int kIndex>
void AccessEntry() {
  Complain("access suite: entry " + std::to_string(kIndex) + " called");
}

// What the host hands out as the module's plug-in reference and as its access reference.
char gPluginToken;
char gAccessToken;

SPErr GetPluginAccess(SPPluginRef plugin, SPAccessRef* access) {
  if (access == nullptr) {
    Complain("access suite: GetPluginAccess without a place for the reference");
    return kSPBadParameterError;
  }
  if (plugin != HostSuites::PluginRef()) return kSPBadParameterError;
  *access = reinterpret_cast<SPAccessRef>(&gAccessToken);
  return kSPNoError;
}

// Writes all 24 bytes of the record, at the host's offsets: the default module handle at
// 0, the resource module handle at 8, the last access time at 16, then padding.
SPErr GetAccessInfo(SPAccessRef access, SPPlatformAccessInfo* info) {
  DemandingHost* active = DemandingHost::Active();
  if (active == nullptr || info == nullptr || access != reinterpret_cast<SPAccessRef>(&gAccessToken)) {
    return kSPBadParameterError;
  }
  const HostSuites& suites = active->suites();
  if (suites.access_info_error != kSPNoError) return suites.access_info_error;
  std::uint8_t bytes[24] = {};
  std::memcpy(bytes + 0, &suites.default_access, 8);
  std::memcpy(bytes + 8, &suites.resource_access, 8);
  const std::uint32_t ticks = 1;
  std::memcpy(bytes + 16, &ticks, 4);
  std::memcpy(static_cast<void*>(info), bytes, sizeof bytes);
  return kSPNoError;
}

// The suites as the host lays them out, built by index rather than from the module's
// declarations, so that a declaration with an entry out of place calls a complaining one.
const UncalledProc kFileListSuite[9] = {
    FileListEntry<0>, FileListEntry<1>, FileListEntry<2>, reinterpret_cast<UncalledProc>(BrowseUrl),
    FileListEntry<4>, FileListEntry<5>, FileListEntry<6>, FileListEntry<7>,
    FileListEntry<8>,
};
const UncalledProc kAccessSuite[12] = {
    AccessEntry<0>, AccessEntry<1>, reinterpret_cast<UncalledProc>(GetPluginAccess),
    AccessEntry<3>, AccessEntry<4>, AccessEntry<5>,
    reinterpret_cast<UncalledProc>(GetAccessInfo), AccessEntry<7>, AccessEntry<8>,
    AccessEntry<9>, AccessEntry<10>, AccessEntry<11>,
};

bool Names(const char* name, const char* suite_name, int32 version, int32 suite_version) {
  return name != nullptr && std::strcmp(name, suite_name) == 0 && version == suite_version;
}

}  // namespace

HostSuites::HostSuites() = default;

SPPluginRef HostSuites::PluginRef() { return reinterpret_cast<SPPluginRef>(&gPluginToken); }

SPErr HostSuites::Acquire(const char* name, int32 version, const void** suite) {
  Count& count = counts_[Key(name, version)];
  if (suite == nullptr) {
    complaints.push_back("suite acquired without a place for it");
    return errPlugInHostInsufficient;
  }
  *suite = nullptr;
  if (offer_file_list && Names(name, kGetFileListSuiteName, version, kGetFileListSuiteVersion)) {
    *suite = kFileListSuite;
  } else if (offer_access && Names(name, kAccessSuiteName, version, kAccessSuiteVersion)) {
    *suite = kAccessSuite;
  }
  if (*suite != nullptr) {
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
