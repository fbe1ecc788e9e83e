// The converter on the live road: a 1920 x 1080 v210 frame (row bytes 5120) to RGBA on one
// thread, as the plug-in converts it, and leg by leg, each beside memcpy of the RGBA frame
// (the memory bound) and, when built with it, FFmpeg's v210 decoder followed by swscale.
//
// --kernels=avx512vbmi|avx512|avx2|sse2|scalar runs everything with that kernel set in place
// of the one the processor picks.
//
// Three states, each with its own memcpy reference:
//   - rotated: every iteration takes the next of 8 different source frames, so the source
//     comes from memory as a captured frame does (the figure that counts);
//   - warm: one source frame reused, which the caches flatter;
//   - cold: the first conversion in a fresh process, into a destination buffer that has
//     never been touched (page faults included), the median of several processes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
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
constexpr std::size_t k2vuyBytes = std::size_t{2} * kWidth * kHeight;
constexpr std::size_t kRGBABytes = std::size_t{4} * kWidth * kHeight;  // 8,294,400
// Frames in rotation: together far more than the last-level cache holds.
constexpr std::size_t kFrames = 8;
// Fresh processes the cold figures take the median of.
constexpr int kColdRuns = 7;

constexpr std::uint32_t F(const char (&text)[5]) { return FourccCode(text); }

using Frame = std::vector<std::uint8_t>;

// A frame of video-range values (luma 64 to 940, chroma 64 to 960), different for each seed.
Frame MakeV210Frame(std::uint32_t seed) {
  Frame f(kV210Bytes);
  std::mt19937 rng(seed);
  for (std::size_t row = 0; row < kHeight; ++row) {
    for (std::size_t w = 0; w < kV210RowBytes / 4; ++w) {
      std::uint32_t word = 0;
      for (int k = 0; k < 3; ++k) word |= (64u + rng() % 897u) << (10 * k);
      std::memcpy(&f[row * kV210RowBytes + 4 * w], &word, 4);
    }
  }
  return f;
}

const std::vector<Frame>& V210Frames() {
  static const std::vector<Frame> frames = [] {
    std::vector<Frame> v;
    for (std::size_t i = 0; i < kFrames; ++i) v.push_back(MakeV210Frame(2026 + static_cast<std::uint32_t>(i)));
    return v;
  }();
  return frames;
}

const std::vector<Frame>& UyvyFrames() {
  static const std::vector<Frame> frames = [] {
    std::vector<Frame> v;
    for (const Frame& f : V210Frames()) {
      Frame u(k2vuyBytes);
      ConvertFrame_v210_2vuy(nullptr, u.data(), 2 * kWidth, f.data(), kV210RowBytes, kWidth, kHeight);
      v.push_back(std::move(u));
    }
    return v;
  }();
  return frames;
}

// BGRA frames: the shuffle leg's sources and memcpy's.
const std::vector<Frame>& BgraFrames() {
  static const std::vector<Frame> frames = [] {
    std::vector<Frame> v;
    for (const Frame& u : UyvyFrames()) {
      Frame b(kRGBABytes);
      ConvertFrame_2vuy_BGRA(nullptr, b.data(), 4 * kWidth, u.data(), 2 * kWidth, kWidth, kHeight);
      v.push_back(std::move(b));
    }
    return v;
  }();
  return frames;
}

void Source(StreamsDataVideoImage& image, const Frame& frame) {
  image.SetParam(P::Fourcc, F("v210"));
  image.SetParam(P::Width, kWidth);
  image.SetParam(P::Height, kHeight);
  image.SetParam(P::RowBytes, kV210RowBytes);
  image.SetParam(P::DataSize, static_cast<std::int64_t>(kV210Bytes));
  std::int64_t p = 0;
  image.GetParam(P::DataPointer, &p);
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(p)), frame.data(), kV210Bytes);
}

// The source images, one per frame, as the capture delivers them.
std::vector<std::unique_ptr<StreamsDataVideoImage>> SourceImages(std::size_t count) {
  std::vector<std::unique_ptr<StreamsDataVideoImage>> images;
  for (std::size_t i = 0; i < count; ++i) {
    images.push_back(std::make_unique<StreamsDataVideoImage>());
    Source(*images.back(), V210Frames()[i]);
  }
  return images;
}

const std::uint8_t* Pixels(StreamsDataVideoImage& image) {
  std::int64_t p = 0;
  image.GetParam(P::DataPointer, &p);
  return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(p));
}

// A frame through the scalar kernels only, leg by leg through whole-frame temporaries.
Frame ScalarReference(const Frame& v210) {
  const LineKernelSet& k = ScalarLineKernels();
  Frame uyvy(k2vuyBytes), bgra(kRGBABytes), rgba(kRGBABytes);
  const std::int32_t swap_rb[4] = {2, 1, 0, 3};
  for (std::size_t y = 0; y < kHeight; ++y) {
    k.v210_2vuy(&uyvy[y * 2 * kWidth], &v210[y * kV210RowBytes], kWidth);
    k.pair_2vuy_BGRA(&bgra[y * 4 * kWidth], &uyvy[y * 2 * kWidth], kWidth);
    k.shuffle4(&rgba[y * 4 * kWidth], &bgra[y * 4 * kWidth], kWidth, swap_rb);
  }
  return rgba;
}

// Converts `frames` sources in turn, a new destination image each time as the plug-in does.
void ConvertFrames(benchmark::State& state, std::size_t frames) {
  StreamsImageConv conv;
  conv.Open();
  const auto sources = SourceImages(frames);
  std::size_t i = 0;
  for (auto _ : state) {
    StreamsDataVideoImage rgba;
    rgba.SetParam(P::Fourcc, F("RGBA"));
    if (conv.Convert(sources[i].get(), &rgba) != StreamsStatus::Ok) state.SkipWithError("Convert failed");
    benchmark::DoNotOptimize(Pixels(rgba));
    benchmark::ClobberMemory();
    i = (i + 1) % frames;
  }
  conv.Close();
}

void BM_Convert(benchmark::State& state) { ConvertFrames(state, kFrames); }
void BM_ConvertWarm(benchmark::State& state) { ConvertFrames(state, 1); }

// The rotation with one destination image kept from call to call (its buffer is reused).
void BM_ConvertReusedDestination(benchmark::State& state) {
  StreamsImageConv conv;
  conv.Open();
  const auto sources = SourceImages(kFrames);
  StreamsDataVideoImage rgba;
  rgba.SetParam(P::Fourcc, F("RGBA"));
  std::size_t i = 0;
  for (auto _ : state) {
    if (conv.Convert(sources[i].get(), &rgba) != StreamsStatus::Ok) state.SkipWithError("Convert failed");
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
  conv.Close();
}

void BM_Leg_v210_BGRA(benchmark::State& state) {
  Frame bgra(kRGBABytes);
  std::size_t i = 0;
  for (auto _ : state) {
    ConvertFrame_v210_BGRA(nullptr, bgra.data(), 4 * kWidth, V210Frames()[i].data(), kV210RowBytes, kWidth, kHeight);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
}

void BM_Leg_v210_2vuy(benchmark::State& state) {
  Frame uyvy(k2vuyBytes);
  std::size_t i = 0;
  for (auto _ : state) {
    ConvertFrame_v210_2vuy(nullptr, uyvy.data(), 2 * kWidth, V210Frames()[i].data(), kV210RowBytes, kWidth, kHeight);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
}

void BM_Leg_2vuy_BGRA(benchmark::State& state) {
  Frame bgra(kRGBABytes);
  std::size_t i = 0;
  for (auto _ : state) {
    ConvertFrame_2vuy_BGRA(nullptr, bgra.data(), 4 * kWidth, UyvyFrames()[i].data(), 2 * kWidth, kWidth, kHeight);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
}

void BM_Leg_BGRA_RGBA(benchmark::State& state) {
  Frame rgba(kRGBABytes);
  const std::int32_t map[4] = {2, 1, 0, 3};
  std::size_t i = 0;
  for (auto _ : state) {
    ConvertFrame_RGB8Shuffle(nullptr, rgba.data(), 4 * kWidth, BgraFrames()[i].data(), 4 * kWidth, kWidth, kHeight,
                             255, map, 5);
    benchmark::ClobberMemory();
    i = (i + 1) % kFrames;
  }
}

// memcpy of an RGBA frame from `frames` sources in turn into one destination.
void CopyFrames(benchmark::State& state, std::size_t frames) {
  Frame destination(kRGBABytes, 2);
  std::size_t i = 0;
  for (auto _ : state) {
    std::memcpy(destination.data(), BgraFrames()[i].data(), kRGBABytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
    i = (i + 1) % frames;
  }
}

void BM_Memcpy(benchmark::State& state) { CopyFrames(state, kFrames); }
void BM_MemcpyWarm(benchmark::State& state) { CopyFrames(state, 1); }

#if defined(VYX_BENCH_FFMPEG)
// FFmpeg's v210 decoder (one thread) to 10-bit planar 4:2:2, then swscale to RGBA, over the
// same rotation of frames.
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
  std::array<AVPacket*, kFrames> packets{};
  for (std::size_t k = 0; k < kFrames; ++k) {
    packets[k] = av_packet_alloc();
    av_new_packet(packets[k], static_cast<int>(kV210Bytes));
    std::memcpy(packets[k]->data, V210Frames()[k].data(), kV210Bytes);
  }
  AVFrame* frame = av_frame_alloc();
  Frame rgba(kRGBABytes);
  SwsContext* sws = nullptr;
  std::size_t i = 0;
  for (auto _ : state) {
    if (avcodec_send_packet(ctx, packets[i]) < 0 || avcodec_receive_frame(ctx, frame) < 0) {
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
    i = (i + 1) % kFrames;
  }
  sws_freeContext(sws);
  av_frame_free(&frame);
  for (AVPacket*& packet : packets) av_packet_free(&packet);
  avcodec_free_context(&ctx);
}
BENCHMARK(BM_FFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertReusedDestination)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_v210_BGRA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_v210_2vuy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_2vuy_BGRA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Leg_BGRA_RGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// Whether the converter's bytes equal the scalar kernels', for every frame of the rotation.
bool OutputMatchesScalar() {
  StreamsImageConv conv;
  conv.Open();
  bool ok = true;
  const auto sources = SourceImages(kFrames);
  for (std::size_t i = 0; i < kFrames && ok; ++i) {
    StreamsDataVideoImage rgba;
    rgba.SetParam(P::Fourcc, F("RGBA"));
    ok = conv.Convert(sources[i].get(), &rgba) == StreamsStatus::Ok &&
         std::memcmp(Pixels(rgba), ScalarReference(V210Frames()[i]).data(), kRGBABytes) == 0;
  }
  conv.Close();
  return ok;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// In a fresh process: the first Convert, into a new destination image whose buffer no one
// has touched. The source is in place first, as a captured frame is, and the converter open.
double ColdConvert() {
  StreamsImageConv conv;
  conv.Open();
  StreamsDataVideoImage source;
  Source(source, MakeV210Frame(2026));
  StreamsDataVideoImage rgba;
  rgba.SetParam(P::Fourcc, F("RGBA"));
  const auto start = Clock::now();
  const std::int32_t status = conv.Convert(&source, &rgba);
  const auto end = Clock::now();
  benchmark::DoNotOptimize(Pixels(rgba));
  conv.Close();
  return status == StreamsStatus::Ok ? Ms(end - start) : -1.0;
}

// In a fresh process: the first memcpy of an RGBA frame into a new buffer.
double ColdMemcpy() {
  Frame source(kRGBABytes);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 131 >> 3);
  const auto start = Clock::now();
  std::unique_ptr<std::uint8_t[]> destination(new std::uint8_t[kRGBABytes]);
  std::memcpy(destination.get(), source.data(), kRGBABytes);
  const auto end = Clock::now();
  benchmark::DoNotOptimize(destination.get());
  return Ms(end - start);
}

// The median of kColdRuns fresh processes of this program, each measuring once; 0 when a run
// cannot be had.
double ColdMedian(const char* what) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return 0.0;
  std::vector<double> times;
  for (int run = 0; run < kColdRuns; ++run) {
    std::string command = "'";
    command.append(self.string()).append("' --cold=").append(what).append(" --kernels=").append(ActiveLineKernels().name);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return 0.0;
    double ms = -1.0;
    const bool read = std::fscanf(child, "%lf", &ms) == 1;
    if (pclose(child) != 0 || !read || ms < 0.0) return 0.0;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The set named by a --kernels= argument, which it takes out of the arguments: true when
// there is none or it names a set this processor runs.
bool TakeKernelsArgument(int* argc, char** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--kernels=", 10) != 0) continue;
    const std::string name = argv[i] + 10;
    const LineKernelSet* sets[] = {Avx512VbmiLineKernels(), Avx512LineKernels(), Avx2LineKernels(), Sse2LineKernels(),
                                   &ScalarLineKernels()};
    const LineKernelSet* chosen = nullptr;
    for (const LineKernelSet* set : sets) {
      if (set != nullptr && name == set->name) chosen = set;
    }
    if (chosen == nullptr) {
      std::fprintf(stderr, "no kernel set %s on this processor\n", name.c_str());
      return false;
    }
    ForceLineKernels(chosen);
    for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
    --*argc;
    --i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!TakeKernelsArgument(&argc, argv)) return 1;
  // A child of ColdMedian: one measurement, printed alone.
  if (argc == 2 && std::strncmp(argv[1], "--cold=", 7) == 0) {
    const std::string what = argv[1] + 7;
    const double ms = what == "convert" ? ColdConvert() : what == "memcpy" ? ColdMemcpy() : -1.0;
    std::printf("%.6f\n", ms);
    return ms < 0.0 ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("kernels: %s\n", ActiveLineKernels().name);
  const bool identical = OutputMatchesScalar();
  std::printf("Convert output identical to the scalar kernels: %s\n", identical ? "yes" : "NO");
  const double cold_convert = ColdMedian("convert");
  const double cold_memcpy = ColdMedian("memcpy");
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ms = reporter.Ms();
  // The median when the run repeats (--benchmark_repetitions), else the one figure.
  auto find = [&](const std::string& name) {
    for (const char* suffix : {"/real_time_median", "/real_time"}) {
      const auto it = ms.find(name + suffix);
      if (it != ms.end()) return it->second;
    }
    return 0.0;
  };
  // Each figure beside the memcpy of the same state.
  struct Line {
    const char* label;
    double ms;
    double memcpy_ms;
    bool steady = true;  // beside FFmpeg's steady state
  };
  const double rotated_memcpy = find("BM_Memcpy");
  const double warm_memcpy = find("BM_MemcpyWarm");
  const Line lines[] = {
      {"Convert, 8 frames in rotation", find("BM_Convert"), rotated_memcpy},
      {"Convert, one frame (warm)", find("BM_ConvertWarm"), warm_memcpy},
      {"Convert, first in a process (cold)", cold_convert, cold_memcpy, false},
      {"Convert, rotation, kept destination", find("BM_ConvertReusedDestination"), rotated_memcpy},
      {"leg v210 -> BGRA", find("BM_Leg_v210_BGRA"), rotated_memcpy},
      {"leg v210 -> 2vuy", find("BM_Leg_v210_2vuy"), rotated_memcpy},
      {"leg 2vuy -> BGRA", find("BM_Leg_2vuy_BGRA"), rotated_memcpy},
      {"leg BGRA -> RGBA", find("BM_Leg_BGRA_RGBA"), rotated_memcpy},
      {"FFmpeg, 8 frames in rotation", find("BM_FFmpeg"), rotated_memcpy},
      {"memcpy, 8 frames in rotation", rotated_memcpy, rotated_memcpy},
      {"memcpy, one frame (warm)", warm_memcpy, warm_memcpy},
      {"memcpy, first in a process (cold)", cold_memcpy, cold_memcpy, false},
  };
  const double ffmpeg_ms = find("BM_FFmpeg");
  std::printf("\n%-38s %10s %10s %10s\n", "1920x1080 v210 -> RGBA, one thread", "ms/frame", "x memcpy", "x FFmpeg");
  for (const Line& line : lines) {
    if (line.ms <= 0.0) continue;
    std::printf("%-38s %10.3f", line.label, line.ms);
    if (line.memcpy_ms > 0.0) std::printf(" %10.2f", line.ms / line.memcpy_ms);
    else std::printf(" %10s", "-");
    if (ffmpeg_ms > 0.0 && line.steady) std::printf(" %10.2f", line.ms / ffmpeg_ms);
    std::printf("\n");
  }
  const double rotated = find("BM_Convert"), warm = find("BM_ConvertWarm");
  if (rotated > 0.0 && warm > 0.0) std::printf("\nrotation / warm: %.2f\n", rotated / warm);
  std::printf("(memcpy: an RGBA frame of %zu bytes, in the same state as the line; cold: median of %d processes)\n",
              kRGBABytes, kColdRuns);
  benchmark::Shutdown();
  return identical ? 0 : 1;
}
