// The stand-in host application: it owns the parameter blocks, the callback tables and
// what stands behind them (moving handles, limited buffers, counted suites, a checking
// advance-state), and calls a module's entry point the way a host does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/testhost/host_buffers.h"
#include "platform/host/testhost/host_descriptors.h"
#include "platform/host/testhost/host_handles.h"
#include "platform/host/testhost/host_image.h"
#include "platform/host/testhost/host_records.h"
#include "platform/host/testhost/host_suites.h"

namespace testhost {

struct HostOptions {
  plat::host::int32 buffer_space = 256 * 1024 * 1024;
};

// One selector call and what the module answered.
struct SelectorCall {
  plat::host::int16 selector;
  plat::host::int16 result;
};

struct AcquireOutcome {
  std::vector<SelectorCall> calls;
  plat::host::int16 first_error = plat::host::noErr;  // the first non-zero result, 0 when none
};

const char* SelectorName(plat::host::int16 selector);

class DemandingHost {
 public:
  explicit DemandingHost(HostOptions options = {});
  ~DemandingHost();
  DemandingHost(const DemandingHost&) = delete;
  DemandingHost& operator=(const DemandingHost&) = delete;

  // The host whose callbacks are live (the callbacks carry no context of their own).
  static DemandingHost* Active();

  // One call of the entry point with the About record or the acquire record; afterwards
  // every field the module must not write is checked against its value before the call.
  plat::host::int16 Call(plat::host::PluginMainProc entry, plat::host::int16 selector);
  // Prepare, Start, Continue while the module leaves data, Finish, and Finalize when the
  // module asked for it; stops at the first error as a host does (and after Start when
  // end_after_start is set).
  AcquireOutcome RunAcquire(plat::host::PluginMainProc entry);

  plat::host::AcquireRecord& record() { return *record_; }
  plat::host::AboutRecord& about() { return *about_; }
  plat::host::BufferProcs& buffer_procs() { return buffer_procs_; }
  plat::host::HandleProcs& handle_procs() { return handle_procs_; }
  std::intptr_t& data_word() { return data_; }

  HostHandles& handles() { return handles_; }
  HostBuffers& buffers() { return buffers_; }
  HostSuites& suites() { return suites_; }
  HostImage& image() { return image_; }
  HostDescriptors& descriptors() { return descriptors_; }

  // Offers the descriptor tables with `initial` (none: no descriptor) and `play_info`.
  void OfferDescriptors(const Descriptor* initial, plat::host::int16 play_info);
  plat::host::PIDescriptorParameters& descriptor_parameters() { return descriptor_parameters_; }
  // The descriptor the host holds now, read back (false when it holds none).
  bool HeldDescriptor(Descriptor* descriptor);

  // Faults and answers a test sets. The abort test answers true from its `abort_after`-th
  // call on (-1: never); advance-state answers `advance_answer` from its
  // `advance_answer_after`-th call on (-1: never), taking nothing.
  int abort_after = -1;
  int advance_answer_after = -1;
  plat::host::OSErr advance_answer = plat::host::noErr;
  int abort_calls = 0;
  int advance_calls = 0;
  // RunAcquire ends the acquire after a successful Start, as a host whose document is closed
  // before the frame came: Finalize follows, without Continue or Finish.
  bool end_after_start = false;
  // Every progress report, as (done, total).
  std::vector<std::pair<plat::host::int32, plat::host::int32>> progress;

  // What the module still holds of the host's: buffers not freed, handles not disposed
  // (beyond the globals block in the data word and the descriptor the host holds), readers
  // and writers not closed. Empty when everything came back.
  std::vector<std::string> Outstanding() const;
  plat::host::SPBasicSuite& basic_suite() { return basic_suite_; }

  // Every protocol violation seen by any part of the host.
  std::vector<std::string> Complaints() const;

 private:
  // The records at the host's sizes, allocated apart so that the sanitizers see a write
  // past their ends.
  std::unique_ptr<std::uint8_t[]> acquire_bytes_;
  std::unique_ptr<std::uint8_t[]> about_bytes_;
  plat::host::AcquireRecord* record_;
  plat::host::AboutRecord* about_;
  RecordWatch acquire_watch_;
  RecordWatch about_watch_;
  std::vector<std::string> record_complaints_;
  plat::host::PlatformData platform_data_{};
  plat::host::BufferProcs buffer_procs_{};
  plat::host::HandleProcs handle_procs_{};
  plat::host::SPBasicSuite basic_suite_{};
  std::intptr_t data_ = 0;

  HostHandles handles_;
  HostBuffers buffers_;
  HostSuites suites_;
  HostImage image_;
  HostDescriptors descriptors_{handles_};
  plat::host::PIDescriptorParameters descriptor_parameters_{};
};

}  // namespace testhost
