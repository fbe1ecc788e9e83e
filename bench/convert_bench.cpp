// The converter on the live road: a 1920 x 1080 v210 frame (row bytes 5120) to RGBA on one
// thread, as the plug-in converts it, leg by leg, against memcpy of the RGBA frame (the
// memory bound) and, when built with it, FFmpeg's v210 decoder followed by swscale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "streams/FrameConverters.h"
#include "streams/LineKernels.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsImageConv.h"

#if defined(VYX_BENCH_FFMPEG)
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

namespace P = StreamsVideoImageParam;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::int32_t kV210RowBytes = 5120;
constexpr std::size_t kV210Bytes = std::size_t{kV210RowBytes} * kHeight;
constexpr std::size_t kRGBABytes = std::size_t{4} * kWidth * kHeight;  // 8,294,400

constexpr std::uint32_t F(const char (&text)[5]) { return FourccCode(text); }

// A frame of video-range values: luma 64 to 940, chroma 64 to 960.
const std::vector<std::uint8_t>& SourceFrame() {
  static const std::vector<std::uint8_t> frame = [] {
    std::vector<std::uint8_t> f(kV210Bytes);
    std::mt19937 rng(2026);
    for (std::size_t row = 0; row < kHeight; ++row) {
      for (std::size_t w = 0; w < kV210RowBytes / 4; ++w) {
        std::uint32_t word = 0;
        for (int k = 0; k < 3; ++k) word |= (64u + rng() % 897u) << (10 * k);
        std::memcpy(&f[row * kV210RowBytes + 4 * w], &word, 4);
      }
    }
    return f;
  }();
  return frame;
}

void Source(StreamsDataVideoImage& image) {
  image.SetParam(P::Fourcc, F("v210"));
  image.SetParam(P::Width, kWidth);
  image.SetParam(P::Height, kHeight);
  image.SetParam(P::RowBytes, kV210RowBytes);
  image.SetParam(P::DataSize, static_cast<std::int64_t>(kV210Bytes));
  std::int64_t p = 0;
  image.GetParam(P::DataPointer, &p);
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(p)), SourceFrame().data(), kV210Bytes);
}

const std::uint8_t* Pixels(StreamsDataVideoImage& image) {
  std::int64_t p = 0;
  image.GetParam(P::DataPointer, &p);
  return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(p));
}

// The frame through the scalar kernels only, leg by leg through whole-frame temporaries.
std::vector<std::uint8_t> ScalarReference() {
  const LineKernelSet& k = ScalarLineKernels();
  std::vector<std::uint8_t> uyvy(std::size_t{2} * kWidth * kHeight), bgra(kRGBABytes), rgba(kRGBABytes);
  const std::int32_t swap_rb[4] = {2, 1, 0, 3};
  for (std::size_t y = 0; y < kHeight; ++y) {
    k.v210_2vuy(&uyvy[y * 2 * kWidth], &SourceFrame()[y * kV210RowBytes], kWidth);
    k.pair_2vuy_BGRA(&bgra[y * 4 * kWidth], &uyvy[y * 2 * kWidth], kWidth);
    k.shuffle4(&rgba[y * 4 * kWidth], &bgra[y * 4 * kWidth], kWidth, swap_rb);
  }
  return rgba;
}

void BM_Convert(benchmark::State& state) {
  StreamsImageConv conv;
  conv.Open();
  StreamsDataVideoImage source;
  Source(source);
  for (auto _ : state) {
    StreamsDataVideoImage rgba;
    rgba.SetParam(P::Fourcc, F("RGBA"));
    if (conv.Convert(&source, &rgba) != StreamsStatus::Ok) state.SkipWithError("Convert failed");
    benchmark::DoNotOptimize(Pixels(rgba));
    benchmark::ClobberMemory();
  }
  conv.Close();
}

// The same with one destination image kept from call to call (its buffer is reused).
void BM_ConvertReusedDestination(benchmark::State& state) {
  StreamsImageConv conv;
  conv.Open();
  StreamsDataVideoImage source, rgba;
  Source(source);
  rgba.SetParam(P::Fourcc, F("RGBA"));
  for (auto _ : state) {
    if (conv.Convert(&source, &rgba) != StreamsStatus::Ok) state.SkipWithError("Convert failed");
    benchmark::ClobberMemory();
  }
  conv.Close();
}

void BM_Leg_v210_BGRA(benchmark::State& state) {
  std::vector<std::uint8_t> bgra(kRGBABytes);
  for (auto _ : state) {
    ConvertFrame_v210_BGRA(nullptr, bgra.data(), 4 * kWidth, SourceFrame().data(), kV210RowBytes, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

void BM_Leg_v210_2vuy(benchmark::State& state) {
  std::vector<std::uint8_t> uyvy(std::size_t{2} * kWidth * kHeight);
  for (auto _ : state) {
    ConvertFrame_v210_2vuy(nullptr, uyvy.data(), 2 * kWidth, SourceFrame().data(), kV210RowBytes, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

void BM_Leg_2vuy_BGRA(benchmark::State& state) {
  std::vector<std::uint8_t> uyvy(std::size_t{2} * kWidth * kHeight), bgra(kRGBABytes);
  ConvertFrame_v210_2vuy(nullptr, uyvy.data(), 2 * kWidth, SourceFrame().data(), kV210RowBytes, kWidth, kHeight);
  for (auto _ : state) {
    ConvertFrame_2vuy_BGRA(nullptr, bgra.data(), 4 * kWidth, uyvy.data(), 2 * kWidth, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

void BM_Leg_BGRA_RGBA(benchmark::State& state) {
  std::vector<std::uint8_t> bgra(kRGBABytes, 0x80), rgba(kRGBABytes);
  const std::int32_t map[4] = {2, 1, 0, 3};
  for (auto _ : state) {
    ConvertFrame_RGB8Shuffle(nullptr, rgba.data(), 4 * kWidth, bgra.data(), 4 * kWidth, kWidth, kHeight, 255, map, 5);
    benchmark::ClobberMemory();
  }
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> a(kRGBABytes, 1), b(kRGBABytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kRGBABytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

#if defined(VYX_BENCH_FFMPEG)
// FFmpeg's v210 decoder (one thread) to 10-bit planar 4:2:2, then swscale to RGBA.
void BM_FFmpeg(benchmark::State& state) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
  AVCodecContext* ctx = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx == nullptr) {
    state.SkipWithError("no v210 decoder");
    return;
  }
  ctx->width = kWidth;
  ctx->height = kHeight;
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    state.SkipWithError("decoder did not open");
    avcodec_free_context(&ctx);
    return;
  }
  AVPacket* packet = av_packet_alloc();
  av_new_packet(packet, static_cast<int>(kV210Bytes));
  std::memcpy(packet->data, SourceFrame().data(), kV210Bytes);
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> rgba(kRGBABytes);
  SwsContext* sws = nullptr;
  for (auto _ : state) {
    if (avcodec_send_packet(ctx, packet) < 0 || avcodec_receive_frame(ctx, frame) < 0) {
      state.SkipWithError("decode failed");
      break;
    }
    sws = sws_getCachedContext(sws, kWidth, kHeight, static_cast<AVPixelFormat>(frame->format), kWidth, kHeight,
                               AV_PIX_FMT_RGBA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    std::uint8_t* planes[1] = {rgba.data()};
    const int strides[1] = {4 * kWidth};
    sws_scale(sws, frame->data, frame->linesize, 0, kHeight, planes, strides);
    av_frame_unref(frame);
    benchmark::ClobberMemory();
  }
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
}
BENCHMARK(BM_FFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertReusedDestination)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_v210_BGRA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_v210_2vuy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_2vuy_BGRA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_BGRA_RGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per frame for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.iterations > 0) {
        ms_[run.benchmark_name()] = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& Ms() const { return ms_; }

 private:
  std::map<std::string, double> ms_;
};

// Whether the converter's bytes equal the scalar kernels'.
bool OutputMatchesScalar() {
  StreamsImageConv conv;
  conv.Open();
  StreamsDataVideoImage source, rgba;
  Source(source);
  rgba.SetParam(P::Fourcc, F("RGBA"));
  const bool ok = conv.Convert(&source, &rgba) == StreamsStatus::Ok;
  conv.Close();
  return ok && std::memcmp(Pixels(rgba), ScalarReference().data(), kRGBABytes) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("kernels: %s\n", ActiveLineKernels().name);
  const bool identical = OutputMatchesScalar();
  std::printf("Convert output identical to the scalar kernels: %s\n", identical ? "yes" : "NO");
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ms = reporter.Ms();
  auto find = [&](const char* name) {
    for (const auto& [key, value] : ms) {
      if (key.rfind(name, 0) == 0) return value;
    }
    return 0.0;
  };
  const double memcpy_ms = find("BM_Memcpy");
  const double ffmpeg_ms = find("BM_FFmpeg");
  std::printf("\n%-30s %12s %12s %12s\n", "1920x1080 v210 -> RGBA", "ms/frame", "x memcpy", "x FFmpeg");
  for (const auto& [name, value] : ms) {
    std::printf("%-30s %12.3f", name.c_str(), value);
    if (memcpy_ms > 0) std::printf(" %12.2f", value / memcpy_ms);
    if (ffmpeg_ms > 0) std::printf(" %12.2f", value / ffmpeg_ms);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return identical ? 0 : 1;
}
