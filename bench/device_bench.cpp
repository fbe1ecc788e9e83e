// The card's two hot requests through the kernel-driver transport of the simulated card: a
// vertical-interrupt wait (WaitForInterrupt of type 0 on a board running 1080i 59.94; the
// virtual clock moves one field per wait, the figure is the real time the wait costs) and a
// 5.5 MB DMA from a card frame into host memory, against memcpy of the same bytes. Both
// copies rotate over eight frames and eight host buffers (88 MB in all), so that no run
// finds its bytes in the cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/CQVB7Card.h"
#include "platform/sim/driver/machine.h"

namespace {

constexpr std::uint32_t kDmaBytes = 5'529'600;  // a 1920 x 1080 v210 frame: 1080 rows of 5120 bytes
constexpr int kBuffers = 8;

struct Buffers {
  std::vector<std::vector<std::uint8_t>> source;
  std::vector<std::vector<std::uint8_t>> destination;
  Buffers() : source(kBuffers), destination(kBuffers) {
    for (int i = 0; i < kBuffers; ++i) {
      source[i].resize(kDmaBytes);
      destination[i].assign(kDmaBytes, 0);
      for (std::uint32_t j = 0; j < kDmaBytes; ++j) source[i][j] = static_cast<std::uint8_t>(j * 7 + i);
    }
  }
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

// A card whose vertical-interrupt event the benchmark subscribes, as the capture device's
// wrappers do.
class BenchCard : public CQVB7Card {
 public:
  using CQVB7Card::CQVB7Card;
  bool SubscribeVerticalInterrupt() {
    return ConfigureInterrupt(true, kQVB7InterruptVertical) &&
           ConfigureSubscription(true, kQVB7InterruptVertical, &events_[EventSlot(kQVB7InterruptVertical)]);
  }
};

// A card on the default machine (one MERVA 3G of type 8 running 1080i 59.94), with the
// simulator's request log off.
BenchCard& TheCard() {
  static BenchCard* card = [] {
    plat::sim::Machine::Get().Configure("");
    plat::sim::Machine::Get().SetLogging(false);
    return new BenchCard(0, false, 0x108, nullptr);
  }();
  return *card;
}

void BM_Memcpy(benchmark::State& state) {
  Buffers& b = TheBuffers();
  int i = 0;
  for (auto _ : state) {
    std::memcpy(b.destination[i].data(), b.source[i].data(), kDmaBytes);
    benchmark::DoNotOptimize(b.destination[i].data());
    benchmark::ClobberMemory();
    i = (i + 1) % kBuffers;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDmaBytes);
}

void BM_DmaToHost(benchmark::State& state) {
  Buffers& b = TheBuffers();
  BenchCard& card = TheCard();
  for (int f = 0; f < kBuffers; ++f) {
    if (!card.DmaTransfer(0, false, static_cast<std::uint32_t>(f), b.source[f].data(), 0, kDmaBytes, true)) {
      state.SkipWithError("the card refused a frame");
      return;
    }
  }
  int i = 0;
  for (auto _ : state) {
    if (!card.DmaTransfer(7, true, static_cast<std::uint32_t>(i), b.destination[i].data(), 0, kDmaBytes, true)) {
      state.SkipWithError("DMA failed");
      break;
    }
    benchmark::ClobberMemory();
    i = (i + 1) % kBuffers;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDmaBytes);
}

void BM_VerticalInterruptWait(benchmark::State& state) {
  BenchCard& card = TheCard();
  plat::HANDLE event = card.GetInterruptEventHandle(0);
  if (event == nullptr) {
    state.SkipWithError("no vertical-interrupt event");
    return;
  }
  for (auto _ : state) {
    if (!card.WaitForInterrupt(0, 50)) {
      state.SkipWithError("no interrupt within 50 ms");
      break;
    }
  }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DmaToHost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerticalInterruptWait)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each benchmark's real time per iteration, in nanoseconds, for the summary: the mean
// when the runs are repeated, else the one run.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.run_type == Run::RT_Aggregate && !mean) continue;
      const std::string& name = run.run_name.function_name;
      if (mean || means_.count(name) == 0) ns_[name] = run.GetAdjustedRealTime() * Scale(run);
      if (mean) means_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Ns(const std::string& name) const {
    const auto found = ns_.find(name);
    return found == ns_.end() ? 0.0 : found->second;
  }

 private:
  static double Scale(const Run& run) {
    switch (run.time_unit) {
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, double> ns_;
  std::set<std::string> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchCard& card = TheCard();
  if (!card.IsOpen() || !card.SubscribeVerticalInterrupt()) {
    std::printf("no simulated board with a vertical interrupt\n");
    return 1;
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double memcpy_ns = reporter.Ns("BM_Memcpy");
  const double dma_ns = reporter.Ns("BM_DmaToHost");
  const double wait_ns = reporter.Ns("BM_VerticalInterruptWait");
  std::printf("\n%u-byte DMA: %.3f ms, memcpy %.3f ms, ratio %.2f x memcpy\n", kDmaBytes, dma_ns / 1e6,
              memcpy_ns / 1e6, memcpy_ns > 0 ? dma_ns / memcpy_ns : 0.0);
  std::printf("vertical-interrupt wait: %.2f us of real time per field\n", wait_ns / 1e3);
  benchmark::Shutdown();
  return 0;
}
