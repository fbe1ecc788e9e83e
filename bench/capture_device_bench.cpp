// The capture device's Read on the wall clock: one 1920 x 1080 v210 frame of 1080i 59.94 from
// a running ring of the simulated card into a reused image (the prepare step, the status
// request, the transfer and the timecode read), beside memcpy of the same 5,529,600 bytes
// into a reused buffer from 8 rotating sources, far more than the last-level cache holds.
// The simulated card writes each frame anew, so the read's source is never a cached copy.
// Between reads the virtual clock moves on one frame, so that the ring always holds frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/driver/machine.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDeviceQvb7.h"

namespace {

constexpr std::size_t kFrameBytes = 5120 * 1080;
constexpr std::size_t kSources = 8;
constexpr plat::DWORD kFrameMs = 34;  // a little over one frame of 29.97

void BM_ReadFrame(benchmark::State& state) {
  auto& machine = plat::sim::Machine::Get();
  machine.Configure("");
  machine.SetLogging(false);
  StreamsDeviceQvb7 node;
  StreamsDataDevice settings;
  settings.SetParam(StreamsDeviceParam::BoardIndex, 0);
  settings.SetParam(StreamsDeviceParam::CardMask, 62);
  settings.SetParam(StreamsDeviceParam::AppSignature, 0x3842494D);
  settings.SetParam(StreamsDeviceParam::Direction, 2);
  settings.SetParam(StreamsDeviceParam::Flags, 1);
  node.SetData(&settings);
  StreamsDataControl start(StreamsControlParam::Command, StreamsControlCommand::Start);
  if (node.OpenDevice(false) != 0 || node.Write(&start) != 0) {
    state.SkipWithError("the capture device did not start");
    return;
  }
  plat::Sleep(4 * kFrameMs);
  StreamsDataVideoImage image;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::int32_t status = node.Read(&image);
    if (status != StreamsStatus::Ok && status != StreamsStatus::NotReady) {
      state.SkipWithError("read failed");
      break;
    }
    frames += status == StreamsStatus::Ok ? 1 : 0;
    benchmark::DoNotOptimize(image.ParamAsInt64(StreamsVideoImageParam::DataPointer));
    state.PauseTiming();
    plat::Sleep(kFrameMs);
    state.ResumeTiming();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(frames * static_cast<std::int64_t>(kFrameBytes));
  node.Close();
  machine.SetLogging(true);
}
BENCHMARK(BM_ReadFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> sources(kSources, std::vector<std::uint8_t>(kFrameBytes, 0x5A));
  std::vector<std::uint8_t> target(kFrameBytes + 1024, 0);
  std::size_t next = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    std::memcpy(target.data(), sources[next++ % kSources].data(), kFrameBytes);
    benchmark::DoNotOptimize(target.data());
    ++frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(frames * static_cast<std::int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
