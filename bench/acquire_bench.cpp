// One whole acquire in process, Prepare to Finalize, through the test host and the
// simulated card on the virtual clock (its waits cost no real time), the host's copy of the
// frame into its document included and no file written. And the plug-in's work on one
// grabbed frame, as Continue does it: the converter opened, the
// RGBA image made, the 1920 x 1080 v210 frame converted, the result copied into a host
// buffer that holds it whole and handed over in one advance, the converter closed. Beside
// it, memcpy of the 8,294,400-byte RGBA frame, the floor of that last copy alone.
//
// Both rotate over 8 source frames and 8 host buffers (together far more than the
// last-level cache holds), so that no iteration finds its bytes in the cache. The host here
// does nothing but hand out its buffers: its own copy of the frame into a document is not
// the plug-in's cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/testhost/demanding_host.h"
#include "platform/sim/driver/machine.h"
#include "plugin/ModuleEntry.h"
#include "plugin/AcquireSelectors.h"
#include "plugin/PluginGlobals.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsFourccTable.h"
#include "streams/StreamsImageConv.h"

namespace {

using namespace plat::host;
namespace P = StreamsVideoImageParam;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::int32_t kV210RowBytes = 5120;
constexpr std::size_t kV210Bytes = std::size_t{kV210RowBytes} * kHeight;
constexpr std::size_t kRGBABytes = std::size_t{4} * kWidth * kHeight;  // 8,294,400
constexpr std::size_t kFrames = 8;

// A captured frame of video-range values (luma 64 to 940, chroma 64 to 960).
std::unique_ptr<StreamsDataVideoImage> MakeCapture(std::uint32_t seed) {
  auto image = std::make_unique<StreamsDataVideoImage>();
  image->SetParam(P::Fourcc, FourccCode("v210"));
  image->SetParam(P::Width, kWidth);
  image->SetParam(P::Height, kHeight);
  image->SetParam(P::RowBytes, kV210RowBytes);
  image->SetParam(P::DataSize, static_cast<std::int64_t>(kV210Bytes));
  auto* pixels = reinterpret_cast<std::uint8_t*>(image->ParamAsInt64(P::DataPointer));
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < kV210Bytes; i += 4) {
    std::uint32_t word = 0;
    for (int k = 0; k < 3; ++k) word |= (64u + rng() % 897u) << (10 * k);
    std::memcpy(pixels + i, &word, 4);
  }
  return image;
}

// The host: 8 buffers of one frame each, handed out in turn; the advance takes the data.
struct BenchHost {
  std::array<std::vector<std::uint8_t>, kFrames> buffers;
  std::size_t next = 0;
  int lent = -1;
  const void* delivered = nullptr;
};
BenchHost* gHost = nullptr;

OSErr Allocate(int32 size, BufferID* id) {
  if (size > static_cast<int32>(kRGBABytes) || gHost->lent >= 0) return memFullErr;
  gHost->lent = static_cast<int>(gHost->next);
  gHost->next = (gHost->next + 1) % kFrames;
  *id = reinterpret_cast<BufferID>(static_cast<std::uintptr_t>(gHost->lent + 1));
  return noErr;
}
Ptr Lock(BufferID id, Boolean) {
  return reinterpret_cast<Ptr>(gHost->buffers[reinterpret_cast<std::uintptr_t>(id) - 1].data());
}
void Unlock(BufferID) {}
void Free(BufferID) { gHost->lent = -1; }
int32 Space() { return static_cast<int32>(kRGBABytes); }
OSErr Advance() {
  gHost->delivered = gHost->lent >= 0 ? gHost->buffers[static_cast<std::size_t>(gHost->lent)].data() : nullptr;
  return noErr;
}

struct Fixture {
  BenchHost host;
  BufferProcs procs{};
  std::unique_ptr<std::uint8_t[]> record_bytes;
  AcquireRecord* record;
  PluginGlobals globals{};
  int16 result = 0;
  std::vector<std::unique_ptr<StreamsDataVideoImage>> captures;
  std::array<std::vector<std::uint8_t>, kFrames> rgba;  // memcpy's sources

  Fixture() : record_bytes(new std::uint8_t[sizeof(AcquireRecord)]()) {
    gHost = &host;
    for (auto& buffer : host.buffers) buffer.assign(kRGBABytes, 1);
    for (auto& frame : rgba) frame.assign(kRGBABytes, 2);
    procs.bufferProcsVersion = kCurrentBufferProcsVersion;
    procs.numBufferProcs = kCurrentBufferProcsCount;
    procs.allocateProc = Allocate;
    procs.lockProc = Lock;
    procs.unlockProc = Unlock;
    procs.freeProc = Free;
    procs.spaceProc = Space;
    record = reinterpret_cast<AcquireRecord*>(record_bytes.get());
    record->bufferProcs = &procs;
    record->advanceState = Advance;
    globals.params = record;
    globals.result = &result;
    globals.frameWidth = kWidth;
    globals.frameHeight = kHeight;
    for (std::size_t i = 0; i < kFrames; ++i) captures.push_back(MakeCapture(2026 + static_cast<std::uint32_t>(i)));
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_PerFrameWork(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t i = 0;
  for (auto _ : state) {
    const OSErr answer = DeliverCapturedFrame(&f.globals, f.captures[i].get());
    if (answer != noErr || f.host.delivered == nullptr) {
      state.SkipWithError("the frame was not delivered");
      break;
    }
    benchmark::DoNotOptimize(f.host.delivered);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kRGBABytes));
}
BENCHMARK(BM_PerFrameWork)->Unit(benchmark::kMillisecond);

// The conversion alone, as the per-frame work makes it (converter opened, RGBA image made,
// Convert, converter closed), without the copy into the host's buffer.
void BM_ConvertOnly(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t i = 0;
  for (auto _ : state) {
    StreamsImageConv converter;
    converter.Open();
    StreamsDataVideoImage output;
    output.SetParam(P::Fourcc, FourccCode("RGBA"));
    if (converter.Convert(f.captures[i].get(), &output) != 0) {
      state.SkipWithError("the frame was not converted");
      break;
    }
    benchmark::DoNotOptimize(output.ParamAsInt64(P::DataPointer));
    converter.Close();
    i = (i + 1) % kFrames;
  }
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint8_t* to = f.host.buffers[f.host.next].data();
    f.host.next = (f.host.next + 1) % kFrames;
    std::memcpy(to, f.rgba[i].data(), kRGBABytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kRGBABytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_WholeAcquire(benchmark::State& state) {
  plat::sim::Machine::Get().Configure("");
  plat::sim::Machine::Get().SetLogging(false);
  for (auto _ : state) {
    testhost::DemandingHost host;
    const testhost::AcquireOutcome outcome = host.RunAcquire(PluginMain);
    if (outcome.first_error != noErr || !host.image().delivered()) {
      state.SkipWithError("the acquire did not deliver its frame");
      break;
    }
    benchmark::DoNotOptimize(host.image().pixels().data());
  }
}
BENCHMARK(BM_WholeAcquire)->Unit(benchmark::kMillisecond);

// Prints the per-frame work's ratio to memcpy after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The medians when there are repetitions, else the runs themselves.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const double ms = run.GetAdjustedRealTime();
      if (run.run_name.function_name == "BM_PerFrameWork") work_ = ms;
      if (run.run_name.function_name == "BM_Memcpy") copy_ = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (work_ > 0 && copy_ > 0) {
      std::printf("per-frame work %.3f ms, memcpy of the RGBA frame %.3f ms: %.2f x memcpy\n", work_, copy_,
                  work_ / copy_);
    }
  }

 private:
  double work_ = 0;
  double copy_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
