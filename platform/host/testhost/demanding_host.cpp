#include "platform/host/testhost/demanding_host.h"

#include <cstring>
#include <new>

namespace testhost {

using namespace plat::host;

namespace {

// The callback signatures have no context argument, so the host has to be found through this
// pointer. The constructor sets it, and a second host takes over from the first.
DemandingHost* gActive = nullptr;

// Does not test for null; a callback is valid only while a host is alive.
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
// Nothing to recover here, but the table entry must still be callable.
void RecoverSpace(int32) {}
void DisposeRegularHandle(Handle handle) { Host().handles().Dispose(handle); }

SPErr AcquireSuite(const char* name, int32 version, const void** suite) {
  return Host().suites().Acquire(name, version, suite);
}
SPErr ReleaseSuite(const char* name, int32 version) { return Host().suites().Release(name, version); }

Boolean TestAbort() {
  DemandingHost& host = Host();
  ++host.abort_calls;
  // A negative abort_after never aborts. With 3, the first two calls answer 0, and the third and
  // all later ones answer 1; 0 aborts from the first call.
  return host.abort_after >= 0 && host.abort_calls >= host.abort_after ? 1 : 0;
}

void Progress(int32 done, int32 total) { Host().progress.emplace_back(done, total); }

OSErr AdvanceState() {
  DemandingHost& host = Host();
  ++host.advance_calls;
  // Counts like abort_after. With 2, the first delivery goes to the image, and from the second on
  // advance_answer is returned at once, without the image seeing the data.
  if (host.advance_answer_after >= 0 && host.advance_calls >= host.advance_answer_after) return host.advance_answer;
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

// The constructor builds the records inside these byte blocks, so a record larger than its block
// would be written past the end.
static_assert(sizeof(AcquireRecord) <= kAcquireRecordBytes && sizeof(AboutRecord) <= kAboutRecordBytes);

// Members are initialised in the order the class declares them, not in the order of this list:
// both byte blocks must be declared before the records built in them.
DemandingHost::DemandingHost(HostOptions options)
    : acquire_bytes_(new std::uint8_t[kAcquireRecordBytes]),
      about_bytes_(new std::uint8_t[kAboutRecordBytes]),
      record_(new (acquire_bytes_.get()) AcquireRecord),
      about_(new (about_bytes_.get()) AboutRecord),
      acquire_watch_("acquire record", AcquireRecordFields(), kAcquireRecordBytes),
      about_watch_("About record", AboutRecordFields(), kAboutRecordBytes),
      buffers_(options.buffer_space) {
  gActive = this;
  // The tables are filled by position, so the order must match the struct. Services this host does
  // not offer are null.
  buffer_procs_ = BufferProcs{kCurrentBufferProcsVersion, kCurrentBufferProcsCount, AllocateBuffer, LockBuffer,
                              UnlockBuffer, FreeBuffer, BufferSpace, nullptr, nullptr, nullptr};
  handle_procs_ = HandleProcs{kCurrentHandleProcsVersion, kCurrentHandleProcsCount, NewHandle, DisposeHandle,
                              GetHandleSize, SetHandleSize, LockHandle, UnlockHandle, RecoverSpace,
                              DisposeRegularHandle};
  basic_suite_ = SPBasicSuite{AcquireSuite, ReleaseSuite, nullptr, nullptr, nullptr, nullptr, nullptr};

  // The host sets what the module reads; every other byte, the module's fields and the
  // padding included, holds the pattern, which the module must neither rely on nor change
  // where it may not write.
  std::memset(about_bytes_.get(), kRecordPattern, kAboutRecordBytes);
  about_->platformData = &platform_data_;
  about_->sSPBasic = &basic_suite_;
  about_->plugInRef = HostSuites::PluginRef();

  // Must precede the assignments below, which it would otherwise wipe out.
  std::memset(acquire_bytes_.get(), kRecordPattern, kAcquireRecordBytes);
  AcquireRecord& r = *record_;
  r.serialNumber = 0;
  r.abortProc = TestAbort;
  r.progressProc = Progress;
  r.data = nullptr;
  r.canReadBack = 0;
  r.canFinalize = 1;
  // Cleared because the pattern would read as a wish for Finalize; so only a module that sets the
  // field gets that call.
  r.wantFinalize = 0;
  r.platformData = &platform_data_;
  r.bufferProcs = &buffer_procs_;
  // Absent services are set to null explicitly, since the pattern would look like a valid pointer
  // to a module that tests for null.
  r.resourceProcs = nullptr;
  r.handleProcs = &handle_procs_;
  r.colorServices = nullptr;
  r.advanceState = AdvanceState;
  r.propertyProcs = nullptr;
  r.channelPortProcs = nullptr;
  r.descriptorParameters = nullptr;
  r.sSPBasic = &basic_suite_;
  r.plugInRef = HostSuites::PluginRef();
  r.HostSupports32BitCoordinates = 1;
  r.PluginUsing32BitCoordinates = 0;
}

DemandingHost::~DemandingHost() {
  // A newer host may have taken the pointer over; it must not lose its callbacks when an older one
  // goes.
  if (gActive == this) gActive = nullptr;
}

int16 DemandingHost::Call(PluginMainProc entry, int16 selector) {
  // A result word the module must overwrite on every non-About call.
  int16 result = selector == acquireSelectorAbout ? noErr : static_cast<int16>(0x5A5A);
  const bool about = selector == acquireSelectorAbout;
  void* block = about ? static_cast<void*>(about_) : static_cast<void*>(record_);
  RecordWatch& watch = about ? about_watch_ : acquire_watch_;
  // The snapshot and the comparison must enclose the entry call directly, so that changes to the
  // record between two calls, such as the reset of data in RunAcquire, are not blamed on the
  // module.
  watch.Before(block);
  entry(selector, block, &data_, &result);
  watch.After(block, SelectorName(selector), &record_complaints_);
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
    if (record_->wantFinalize != 0 && record_->canFinalize != 0) call(acquireSelectorFinalize);
  };

  if (!call(acquireSelectorPrepare)) return finalize(), outcome;
  if (!call(acquireSelectorStart) || end_after_start) return finalize(), outcome;
  image_.Describe(*record_);
  // Continue is called again while the module leaves data in the record.
  constexpr int kMaxContinues = 100000;
  bool ok = true;
  for (int i = 0; i < kMaxContinues && ok; ++i) {
    record_->data = nullptr;
    ok = call(acquireSelectorContinue);
    if (record_->data == nullptr) break;
  }
  call(acquireSelectorFinish);
  finalize();
  return outcome;
}

// Call before RunAcquire, as the record has no descriptor parameters until then. A null initial
// offers the procs without a descriptor.
void DemandingHost::OfferDescriptors(const Descriptor* initial, int16 play_info) {
  descriptor_parameters_ = PIDescriptorParameters{};
  descriptor_parameters_.descriptorParametersVersion = kCurrentDescriptorParametersVersion;
  descriptor_parameters_.playInfo = play_info;
  descriptor_parameters_.recordInfo = 0;
  descriptor_parameters_.descriptor = initial != nullptr ? descriptors_.Store(*initial) : nullptr;
  descriptor_parameters_.writeDescriptorProcs = &descriptors_.write_procs();
  descriptor_parameters_.readDescriptorProcs = &descriptors_.read_procs();
  record_->descriptorParameters = &descriptor_parameters_;
}

bool DemandingHost::HeldDescriptor(Descriptor* descriptor) {
  return descriptor_parameters_.descriptor != nullptr && descriptors_.Load(descriptor_parameters_.descriptor, descriptor);
}

std::vector<std::string> DemandingHost::Outstanding() const {
  std::vector<std::string> outstanding;
  if (buffers_.live() != 0) outstanding.push_back(std::to_string(buffers_.live()) + " buffers not freed");
  int held = 0;
  // The handle in the data word and the one in the descriptor parameters may outlive the calls, so
  // they are not counted as leaks: with 3 live handles and both of these known, 1 is reported.
  if (handles_.Knows(reinterpret_cast<Handle>(data_))) ++held;
  if (handles_.Knows(descriptor_parameters_.descriptor)) ++held;
  if (handles_.live() != held) outstanding.push_back(std::to_string(handles_.live() - held) + " handles not disposed");
  if (descriptors_.open_readers() != 0) outstanding.push_back(std::to_string(descriptors_.open_readers()) + " readers open");
  if (descriptors_.open_writers() != 0) outstanding.push_back(std::to_string(descriptors_.open_writers()) + " writers open");
  return outstanding;
}

// What Outstanding finds is not included; a caller that wants leftovers must ask for them
// separately.
std::vector<std::string> DemandingHost::Complaints() const {
  std::vector<std::string> all = record_complaints_;
  for (const auto* list : {&handles_.complaints, &buffers_.complaints, &suites_.complaints, &image_.complaints,
                           &descriptors_.complaints}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  return all;
}

}  // namespace testhost
