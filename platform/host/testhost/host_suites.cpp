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

// An entry the module has no business calling: the call is a complaint.
template <int kIndex>
void FileListEntry() {
  if (DemandingHost* active = DemandingHost::Active()) {
    active->suites().complaints.push_back("file-list suite: entry " + std::to_string(kIndex) + " called");
  }
}

// The file-list suite as the host lays it out: nine entries by index, the browser at 3.
// Built by index, not from the module's declaration, so that a declaration that puts
// BrowseUrl elsewhere calls a complaining entry.
const UncalledProc kFileListSuite[9] = {
    FileListEntry<0>, FileListEntry<1>, FileListEntry<2>, reinterpret_cast<UncalledProc>(BrowseUrl),
    FileListEntry<4>, FileListEntry<5>, FileListEntry<6>, FileListEntry<7>,
    FileListEntry<8>,
};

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
    *suite = kFileListSuite;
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
