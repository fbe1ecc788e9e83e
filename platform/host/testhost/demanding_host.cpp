#include "platform/host/testhost/demanding_host.h"

#include <cstring>

namespace testhost {

using namespace plat::host;

namespace {

DemandingHost* gActive = nullptr;

DemandingHost& Host() { return *gActive; }

OSErr AllocateBuffer(int32 size, BufferID* id) { return Host().buffers().Allocate(size, id); }
Ptr LockBuffer(BufferID id, Boolean) { return Host().buffers().Lock(id); }
void UnlockBuffer(BufferID id) { Host().buffers().Unlock(id); }
void FreeBuffer(BufferID id) { Host().buffers().Free(id); }
int32 BufferSpace() { return Host().buffers().Space(); }

Handle NewHandle(int32 size) { return Host().handles().New(size); }
void DisposeHandle(Handle handle) { Host().handles().Dispose(handle); }
int32 GetHandleSize(Handle handle) { return Host().handles().GetSize(handle); }
OSErr SetHandleSize(Handle handle, int32 size) { return Host().handles().SetSize(handle, size); }
Ptr LockHandle(Handle handle, Boolean) { return Host().handles().Lock(handle); }
void UnlockHandle(Handle handle) { Host().handles().Unlock(handle); }
void RecoverSpace(int32) {}
void DisposeRegularHandle(Handle handle) { Host().handles().Dispose(handle); }

SPErr AcquireSuite(const char* name, int32 version, const void** suite) {
  return Host().suites().Acquire(name, version, suite);
}
SPErr ReleaseSuite(const char* name, int32 version) { return Host().suites().Release(name, version); }

Boolean TestAbort() { return 0; }
void Progress(int32, int32) {}

OSErr AdvanceState() {
  DemandingHost& host = Host();
  return host.image().Advance(host.record(), host.buffers());
}

}  // namespace

const char* SelectorName(int16 selector) {
  switch (selector) {
    case acquireSelectorAbout: return "About";
    case acquireSelectorStart: return "Start";
    case acquireSelectorContinue: return "Continue";
    case acquireSelectorFinish: return "Finish";
    case acquireSelectorPrepare: return "Prepare";
    case acquireSelectorFinalize: return "Finalize";
    default: return "selector";
  }
}

DemandingHost* DemandingHost::Active() { return gActive; }

DemandingHost::DemandingHost(HostOptions options) : buffers_(options.buffer_space) {
  gActive = this;
  buffer_procs_ = BufferProcs{kCurrentBufferProcsVersion, kCurrentBufferProcsCount, AllocateBuffer, LockBuffer,
                              UnlockBuffer, FreeBuffer, BufferSpace, nullptr, nullptr, nullptr};
  handle_procs_ = HandleProcs{kCurrentHandleProcsVersion, kCurrentHandleProcsCount, NewHandle, DisposeHandle,
                              GetHandleSize, SetHandleSize, LockHandle, UnlockHandle, RecoverSpace,
                              DisposeRegularHandle};
  basic_suite_ = SPBasicSuite{AcquireSuite, ReleaseSuite, nullptr, nullptr, nullptr, nullptr, nullptr};

  about_.platformData = &platform_data_;
  about_.sSPBasic = &basic_suite_;

  // The host fills what it reads and leaves the module's fields at values the module
  // must not rely on.
  std::memset(&record_, 0xA5, sizeof record_);
  record_.serialNumber = 0;
  record_.abortProc = TestAbort;
  record_.progressProc = Progress;
  record_.data = nullptr;
  record_.canReadBack = 0;
  record_.canFinalize = 1;
  record_.wantFinalize = 0;
  record_.platformData = &platform_data_;
  record_.bufferProcs = &buffer_procs_;
  record_.resourceProcs = nullptr;
  record_.handleProcs = &handle_procs_;
  record_.colorServices = nullptr;
  record_.advanceState = AdvanceState;
  record_.propertyProcs = nullptr;
  record_.channelPortProcs = nullptr;
  record_.descriptorParameters = nullptr;
  record_.sSPBasic = &basic_suite_;
  record_.plugInRef = nullptr;
  record_.PluginUsing32BitCoordinates = 0;
}

DemandingHost::~DemandingHost() {
  if (gActive == this) gActive = nullptr;
}

int16 DemandingHost::Call(PluginMainProc entry, int16 selector) {
  // A result word the module must overwrite on every non-About call.
  int16 result = selector == acquireSelectorAbout ? noErr : static_cast<int16>(0x5A5A);
  void* block = selector == acquireSelectorAbout ? static_cast<void*>(&about_) : static_cast<void*>(&record_);
  entry(selector, block, &data_, &result);
  return result;
}

AcquireOutcome DemandingHost::RunAcquire(PluginMainProc entry) {
  AcquireOutcome outcome;
  auto call = [&](int16 selector) {
    const int16 result = Call(entry, selector);
    outcome.calls.push_back({selector, result});
    if (result != noErr && outcome.first_error == noErr) outcome.first_error = result;
    return result == noErr;
  };
  auto finalize = [&] {
    if (record_.wantFinalize != 0 && record_.canFinalize != 0) call(acquireSelectorFinalize);
  };

  if (!call(acquireSelectorPrepare)) return finalize(), outcome;
  if (!call(acquireSelectorStart)) return finalize(), outcome;
  image_.Describe(record_);
  // Continue is called again while the module leaves data in the record.
  constexpr int kMaxContinues = 100000;
  bool ok = true;
  for (int i = 0; i < kMaxContinues && ok; ++i) {
    record_.data = nullptr;
    ok = call(acquireSelectorContinue);
    if (record_.data == nullptr) break;
  }
  call(acquireSelectorFinish);
  finalize();
  return outcome;
}

std::vector<std::string> DemandingHost::Complaints() const {
  std::vector<std::string> all;
  for (const auto* list : {&handles_.complaints, &buffers_.complaints, &suites_.complaints, &image_.complaints}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  return all;
}

}  // namespace testhost
