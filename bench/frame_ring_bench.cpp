// The frame ring on the wall clock: 100 frames of 1080i 59.94 v210 captured by the simulated
// card and transferred into host buffers through the card object (one vertical-interrupt
// wait, one status request and, when a frame waits, one transfer), beside memcpy of the
// same 100 frames. Both move their frames between 8 rotating buffers of 5.5 MB each, far
// more than the last-level cache holds, so neither is flattered by a reused input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "device/CQVB7Card.h"
#include "platform/sim/driver/machine.h"

namespace {

constexpr std::uint32_t kRowBytes = 5120;
constexpr std::uint32_t kFrameBytes = kRowBytes * 1080;
constexpr int kFramesPerRun = 100;
constexpr std::size_t kBuffers = 8;

std::vector<std::vector<std::uint8_t>> Buffers(std::uint8_t fill) {
  std::vector<std::vector<std::uint8_t>> buffers(kBuffers, std::vector<std::uint8_t>(kFrameBytes, fill));
  return buffers;
}

void BM_CaptureAndTransfer100Frames(benchmark::State& state) {
  auto& machine = plat::sim::Machine::Get();
  machine.Configure("");
  machine.SetLogging(false);
  CQVB7Card card(0, false, 0x108, nullptr);
  if (!card.IsOpen() || !card.EnableVerticalInterrupt() || !card.SubscribeVerticalInterrupt() ||
      !card.InitFrameRing(kQVB7ChannelSpecCapture1, 0, 7, nullptr, false) ||
      !card.StartFrameRing(kQVB7ChannelSpecCapture1)) {
    state.SkipWithError("the simulated card did not start its ring");
    return;
  }
  auto buffers = Buffers(0);
  std::size_t next = 0;
  for (auto _ : state) {
    int moved = 0;
    while (moved < kFramesPerRun) {
      card.WaitForVerticalInterrupt();
      QVB7FrameRingStatus status{};
      if (!card.GetFrameRingStatus(kQVB7ChannelSpecCapture1, &status) || status.bufferLevel == 0) continue;
      std::vector<std::uint8_t>& image = buffers[next++ % kBuffers];
      QVB7FrameRingTransfer transfer{};
      transfer.channelSpec = kQVB7ChannelSpecCapture1;
      transfer.videoBuffer = reinterpret_cast<std::uintptr_t>(image.data());
      transfer.videoBufferSize = kFrameBytes;
      transfer.rowBytes = kRowBytes;
      transfer.byteCount = kFrameBytes;
      QVB7FrameRingTransferStatus done{};
      if (!card.TransferFrameRing(&transfer, &done)) {
        state.SkipWithError("transfer failed");
        return;
      }
      benchmark::DoNotOptimize(image.data());
      ++moved;
    }
  }
  state.SetBytesProcessed(state.iterations() * kFramesPerRun * std::int64_t{kFrameBytes});
  card.Close();
  machine.SetLogging(true);
}
BENCHMARK(BM_CaptureAndTransfer100Frames)->Unit(benchmark::kMillisecond);

void BM_Memcpy100Frames(benchmark::State& state) {
  auto sources = Buffers(0x5A);
  auto targets = Buffers(0);
  std::size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerRun; ++i, ++next) {
      std::memcpy(targets[next % kBuffers].data(), sources[(next + 3) % kBuffers].data(), kFrameBytes);
      benchmark::DoNotOptimize(targets[next % kBuffers].data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kFramesPerRun * std::int64_t{kFrameBytes});
}
BENCHMARK(BM_Memcpy100Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
