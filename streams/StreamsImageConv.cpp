#include "streams/StreamsImageConv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "streams/ColourTables.h"
#include "streams/LineKernels.h"
#include "streams/StreamsDataVideoImage.h"
#include "system/VYXSystemTime.h"

namespace {

constexpr std::uint32_t F(const char (&text)[5]) { return FourccCode(text); }

// Rows of the intermediate held at once when a two-step conversion runs in strips: about
// this many bytes, so that the strip stays in cache between its two steps.
constexpr std::int64_t kStripBytes = 64 * 1024;

// One conversion step as FindConverter chose it.
struct Step {
  FrameConverter frame = nullptr;
  ShuffleConverter shuffle = nullptr;
  std::int32_t map[4] = {0, 1, 2, 3};
  std::int32_t kind = 0;
};

bool Find(const StreamsFourcc& destination, const StreamsFourcc& source, Step* step) {
  return FindConverter(destination, source, &step->frame, &step->shuffle, step->map, &step->kind);
}

// False for a converter that needs an accelerator entry point the accelerator lacks.
bool Usable(const Step& step, DynlibIpp* accelerator) {
  if (step.frame == nullptr) return true;
  const std::int32_t entry = RequiredAcceleratorEntry(step.frame);
  return entry < 0 || (accelerator != nullptr && accelerator->GetFunction(entry) != nullptr);
}

bool RowLocal(const Step& step) { return step.frame == nullptr || IsRowLocal(step.frame); }

void Run(const Step& step, DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
         const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (step.shuffle != nullptr) {
    step.shuffle(accelerator, destination, destination_stride, source, source_stride, width, height, 255, step.map,
                 step.kind);
  } else {
    step.frame(accelerator, destination, destination_stride, source, source_stride, width, height);
  }
}

// The code as performance text: four characters above 32, else its number.
std::string CodeText(std::uint32_t code) {
  if (code <= 32) return std::to_string(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

std::int64_t Param(StreamsDataVideoImage* image, std::int32_t id) {
  std::int64_t value = 0;
  return image->GetParam(id, &value) == StreamsStatus::Ok ? value : 0;
}

// How a pair of formats converts: one step, or two through an intermediate of `stride`
// bytes a row.
struct Route {
  Step first;
  Step second;
  bool two = false;
  std::int64_t stride = 0;
};

// The route for the pair, checked before anything is written: 0, or 3 when no converter the
// node can run serves it.
std::int32_t PlanRoute(const StreamsFourcc& destination, const StreamsFourcc& source, DynlibIpp* accelerator,
                       std::int32_t width, std::int32_t height, Route* route) {
  if (Find(destination, source, &route->first)) {
    return Usable(route->first, accelerator) ? StreamsStatus::Ok : StreamsStatus::NotSupported;
  }
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    if (row.kind != StreamsMediaKind::Video) continue;
    const StreamsFourcc between(row.code);
    Step first, second;
    if (!Find(between, source, &first) || !Find(destination, between, &second)) continue;
    if (!Usable(first, accelerator) || !Usable(second, accelerator)) continue;
    const std::int64_t stride = StreamsImageConv::LineBytes(between, width);
    if (stride * std::max(height, 0) == 0 || stride > INT32_MAX) continue;
    *route = Route{first, second, true, stride};
    return StreamsStatus::Ok;
  }
  return StreamsStatus::NotSupported;
}

// Runs a planned route: 0, or 4 when the intermediate cannot be had.
std::int32_t RunRoute(const Route& route, DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                      const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (!route.two) {
    Run(route.first, accelerator, destination, destination_stride, source, source_stride, width, height);
    return StreamsStatus::Ok;
  }
  const Step& first = route.first;
  const Step& second = route.second;
  // 4:2:2 to RGBA through BGRA in one pass, unless the accelerator takes the first step.
  const FrameConverter fused =
      first.frame != nullptr && second.shuffle != nullptr ? FusedWithShuffle(first.frame, second.map, second.kind)
                                                          : nullptr;
  if (fused != nullptr && (accelerator == nullptr || accelerator->GetFunction(kIppCbYCr422ToBGR_8u_C2C4R) == nullptr)) {
    fused(nullptr, destination, destination_stride, source, source_stride, width, height);
    return StreamsStatus::Ok;
  }
  // Without the accelerator, and with steps that convert row by row, the intermediate is a
  // strip of rows that stays in cache; otherwise the whole image.
  const std::int64_t stride = route.stride;
  const bool strips = accelerator == nullptr && RowLocal(first) && RowLocal(second);
  const std::int64_t rows = strips ? std::clamp<std::int64_t>(kStripBytes / stride, 1, height) : height;
  std::unique_ptr<std::uint8_t[]> temporary;
  try {
    temporary = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(stride * rows));
  } catch (const std::bad_alloc&) {
    return StreamsStatus::SizeLimit;
  }
  const auto s = static_cast<std::int32_t>(stride);
  for (std::int64_t y = 0; y < height; y += rows) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(rows, height - y));
    const auto* in = static_cast<const std::uint8_t*>(source) + y * source_stride;
    auto* out = static_cast<std::uint8_t*>(destination) + y * destination_stride;
    Run(first, accelerator, temporary.get(), s, in, source_stride, width, n);
    Run(second, accelerator, out, destination_stride, temporary.get(), s, width, n);
  }
  return StreamsStatus::Ok;
}

// A source image's geometry as Convert checked it, with what the destination gets.
struct Geometry {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t row_bytes = 0;      // the source's
  std::int64_t out_row_bytes = 0;  // the destination's
  std::int64_t padded_stride = 0;  // rows of a zero-padded copy of the source; 0 for none
};

// Bytes a row of `width` pixels of `format` needs, in 64 bits; -1 for a row the catalogue
// cannot describe (it answers 0 bytes for a row past 2^31 bytes).
std::int64_t RowNeed(const StreamsFourcc& format, std::int32_t width) {
  if (width > 0 && format.GetPixelsPerGroup() != 0 && format.GetRowBytes(width) == 0) return -1;
  return StreamsImageConv::LineBytes(format, width);
}

// Whether a source of that geometry converts into `to` within the image limit. Every product
// is taken in 64 bits from values of at most 31 bits, so none wraps.
bool CheckGeometry(const StreamsFourcc& from, const StreamsFourcc& to, std::int64_t width, std::int64_t height,
                   std::int64_t row_bytes, std::int64_t size, Geometry* g) {
  namespace P = StreamsVideoImageParam;
  if (width < 0 || height < 0 || row_bytes < 0 || width > INT32_MAX || height > INT32_MAX || row_bytes > INT32_MAX) {
    return false;
  }
  g->width = static_cast<std::int32_t>(width);
  g->height = static_cast<std::int32_t>(height);
  g->row_bytes = row_bytes;
  // The source holds its rows, and each row the bytes its format gives its width.
  const std::int64_t in_row = RowNeed(from, g->width);
  if (in_row < 0 || size < row_bytes * height || row_bytes < from.GetRowBytes(g->width)) return false;
  // The destination's rows and buffer, within what an image may hold.
  g->out_row_bytes = RowNeed(to, g->width);
  if (g->out_row_bytes < 0 || g->out_row_bytes > INT32_MAX || g->out_row_bytes * height > P::kMaxDataSize) {
    return false;
  }
  // Cut `v210` rows are read through a zero-padded copy, held to the same limit.
  if (from.GetCanonicalFourcc() == F("v210") && row_bytes < in_row) {
    if (in_row > INT32_MAX || in_row * height > P::kMaxDataSize) return false;
    g->padded_stride = in_row;
  }
  return true;
}

// Describes the destination after the source and converts into it.
std::int32_t ConvertImage(StreamsDataVideoImage& src, StreamsDataVideoImage& dst, const Geometry& g,
                          const Route& route, DynlibIpp* accelerator) {
  namespace P = StreamsVideoImageParam;
  VYXTimeBase time_base;
  StreamsRect aspect;
  src.GetTimeBaseParam(P::TimeBase, &time_base);
  src.GetRectParam(P::AspectRect, &aspect);
  dst.SetParam(P::RowBytes, g.out_row_bytes);
  dst.SetParam(P::Width, g.width);
  dst.SetParam(P::Height, g.height);
  dst.SetParam(P::Flip, Param(&src, P::Flip));
  dst.SetParam(P::ScanType, Param(&src, P::ScanType));
  dst.SetParam(P::UserValue, Param(&src, P::UserValue));
  dst.SetParam(P::Timecode, Param(&src, P::Timecode));
  dst.SetTimeBaseParam(P::TimeBase, time_base);
  dst.SetRectParam(P::AspectRect, aspect);
  dst.SetParam(P::CaptureTime, Param(&src, P::CaptureTime));
  dst.SetParam(P::DropFrame, Param(&src, P::DropFrame) != 0 ? 1 : 0);
  const std::int64_t needed = g.out_row_bytes * g.height;
  try {
    dst.SetParam(P::DataSize, needed);
  } catch (const std::bad_alloc&) {
    return StreamsStatus::SizeLimit;
  }
  // A size the image refused leaves its old buffer: convert only into one that holds every
  // row.
  if (Param(&dst, P::DataSize) < needed) return StreamsStatus::SizeLimit;
  auto* out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(Param(&dst, P::DataPointer)));
  const auto* in = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(Param(&src, P::DataPointer)));
  if (out == nullptr || in == nullptr) return StreamsStatus::SizeLimit;
  // The catalogue's `v210` row can end inside the last word of a partial group (width 1:
  // 2 of 4 bytes; 1283: 3421 of 3424). Such rows are read into whole-word rows padded with
  // zero bits, so that no kernel reads past the bytes a row has. CheckGeometry sized the
  // copy within the image limit.
  std::unique_ptr<std::uint8_t[]> padded;
  if (g.padded_stride != 0) {
    try {
      padded = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(g.padded_stride * g.height));
    } catch (const std::bad_alloc&) {
      return StreamsStatus::SizeLimit;
    }
    for (std::int64_t y = 0; y < g.height; ++y) {
      std::memcpy(padded.get() + y * g.padded_stride, static_cast<const std::uint8_t*>(in) + y * g.row_bytes,
                  static_cast<std::size_t>(g.row_bytes));
    }
    in = padded.get();
  }
  const std::int64_t in_stride = g.padded_stride != 0 ? g.padded_stride : g.row_bytes;
  return RunRoute(route, accelerator, out, static_cast<std::int32_t>(g.out_row_bytes), in,
                  static_cast<std::int32_t>(in_stride), g.width, g.height);
}

}  // namespace

// clang-format off
const StreamsConverterRow StreamsConverterTable[kStreamsConverterRowCount] = {
  {F("2vuy"), F("BGRA"), ConvertFrame_2vuy_BGRA}, {F("2vuy"), F("YUY2"), ConvertFrame_Swap16},
  {F("2vuy"), F("YV12"), ConvertFrame_2vuy_YV12}, {F("2vuy"), F("yuv2"), ConvertFrame_2vuy_yuv2},
  {F("2vuy"), F("v210"), ConvertFrame_2vuy_v210},
  {F("YUY2"), F("BGRA"), ConvertFrame_YUY2_BGRA}, {F("YUY2"), F("2vuy"), ConvertFrame_Swap16},
  {F("YUY2"), F("yuv2"), ConvertFrame_YUY2_yuv2}, {F("YUY2"), F("YV12"), ConvertFrame_YUY2_YV12},
  {F("YUY2"), F("v210"), ConvertFrame_YUY2_v210},
  {F("R10g"), F("R10k"), ConvertFrame_Copy}, {F("R10g"), F("BGRA"), ConvertFrame_R10k_BGRA},
  {F("R10g"), F("r10k"), ConvertFrame_Swap32}, {F("R10g"), F("r10g"), ConvertFrame_Swap32},
  {F("r10g"), F("r10k"), ConvertFrame_Copy}, {F("r10g"), F("BGRA"), ConvertFrame_r10k_BGRA},
  {F("r10g"), F("R10k"), ConvertFrame_Swap32}, {F("r10g"), F("R10g"), ConvertFrame_Swap32},
  {F("R10k"), F("R10g"), ConvertFrame_Copy}, {F("R10k"), F("BGRA"), ConvertFrame_R10k_BGRA},
  {F("R10k"), F("r10k"), ConvertFrame_Swap32}, {F("R10k"), F("r10g"), ConvertFrame_Swap32},
  {F("r10k"), F("r10g"), ConvertFrame_Copy}, {F("r10k"), F("BGRA"), ConvertFrame_r10k_BGRA},
  {F("r10k"), F("R10k"), ConvertFrame_Swap32}, {F("r10k"), F("R10g"), ConvertFrame_Swap32},
  {F("v210"), F("BGRA"), ConvertFrame_v210_BGRA}, {F("v210"), F("YUY2"), ConvertFrame_v210_YUY2},
  {F("v210"), F("2vuy"), ConvertFrame_v210_2vuy},
  {F("YV12"), F("BGRA"), ConvertFrame_YV12_BGRA}, {F("YV12"), F("2vuy"), ConvertFrame_YV12_2vuy},
  {F("yuv2"), F("BGRA"), ConvertFrame_yuv2_BGRA}, {F("yuv2"), F("2vuy"), ConvertFrame_yuv2_2vuy},
  {F("yuv2"), F("YUY2"), ConvertFrame_yuv2_YUY2},
  {F("b48r"), F("BGRA"), ConvertFrame_b48r_BGRA},
  {F("BGRF"), F("r10k"), ConvertFrame_BGRF_r10k}, {F("BGRF"), F("BGRA"), ConvertFrame_BGRF_BGRA},
  {F("FRGB"), F("r10k"), ConvertFrame_FRGB_r10k}, {F("FRGB"), F("BGRA"), ConvertFrame_FRGB_BGRA},
  {F("A64B"), F("r10k"), ConvertFrame_A64B_r10k}, {F("A64B"), F("BGRA"), ConvertFrame_A64B_BGRA},
  {F("B64A"), F("r10k"), ConvertFrame_B64A_r10k}, {F("B64A"), F("BGRA"), ConvertFrame_B64A_BGRA},
  {F("BGRA"), F("2vuy"), ConvertFrame_BGRA_2vuy}, {F("BGRA"), F("YUY2"), ConvertFrame_BGRA_YUY2},
  {F("BGRA"), F("YV12"), ConvertFrame_BGRA_YV12}, {F("BGRA"), F("TEXT"), ConvertFrame_BGRA_TEXT},
  {F("BGRA"), F("R10g"), ConvertFrame_BGRA_R10k}, {F("BGRA"), F("r10g"), ConvertFrame_BGRA_r10k},
  {F("BGRA"), F("R10k"), ConvertFrame_BGRA_R10k}, {F("BGRA"), F("r10k"), ConvertFrame_BGRA_r10k},
  {F("BGRA"), F("yuv2"), ConvertFrame_BGRA_yuv2}, {F("BGRA"), F("v210"), ConvertFrame_BGRA_v210},
  {F("BGRA"), F("b48r"), ConvertFrame_BGRA_b48r}, {F("BGRA"), F("BGRF"), ConvertFrame_BGRA_BGRF},
  {F("BGRA"), F("FRGB"), ConvertFrame_BGRA_FRGB}, {F("BGRA"), F("B64A"), ConvertFrame_BGRA_B64A},
  {F("BGRA"), F("A64B"), ConvertFrame_BGRA_A64B},
};
// clang-format on

bool FindConverter(const StreamsFourcc& destination, const StreamsFourcc& source, FrameConverter* frame,
                   ShuffleConverter* shuffle, std::int32_t map[4], std::int32_t* kind) {
  *frame = nullptr;
  *shuffle = nullptr;
  const std::uint32_t from = source.GetCanonicalFourcc();
  const std::uint32_t to = destination.GetCanonicalFourcc();
  if (from == to) {
    *frame = ConvertFrame_Copy;
    return true;
  }
  for (const StreamsConverterRow& row : StreamsConverterTable) {
    if (row.source == from && row.destination == to) {
      *frame = row.converter;
      return true;
    }
  }
  const bool rgb8 = source.GetColorModel() == 1 && source.GetBitsPerComponent() == 8 &&
                    destination.GetColorModel() == 1 && destination.GetBitsPerComponent() == 8;
  if (!rgb8) return false;
  const std::int32_t in = source.GetBitsPerPixel();
  const std::int32_t out = destination.GetBitsPerPixel();
  std::int32_t k = 0;
  if (in == 24 && out == 32) k = 2;
  else if (in == 32 && out == 24) k = 3;
  else if (in == 24 && out == 24) k = 4;
  else if (in == 32 && out == 32) k = 5;
  else return false;
  std::int32_t s[4], d[4];
  source.GetComponentIndices(&s[0], &s[1], &s[2], &s[3]);
  destination.GetComponentIndices(&d[0], &d[1], &d[2], &d[3]);
  for (int c = 0; c < 4; ++c) map[c] = c;
  for (int c = 0; c < 4; ++c) {
    if (d[c] >= 0 && d[c] < 4) map[d[c]] = s[c];
  }
  *kind = k;
  *shuffle = ConvertFrame_RGB8Shuffle;
  return true;
}

StreamsImageConv::StreamsImageConv() = default;
StreamsImageConv::~StreamsImageConv() = default;

std::int64_t StreamsImageConv::LineBytes(const StreamsFourcc& format, std::int32_t width) {
  const std::int64_t bytes = format.GetRowBytes(width);
  if (format.GetCanonicalFourcc() == F("v210")) return std::max(bytes, V210LineBytes(width));
  return bytes;
}

std::int32_t StreamsImageConv::Open() {
  const std::int32_t status = OpenLibrary();
  GetColourTables();  // built once per process, on the first call from any thread
  return status;
}

std::int32_t StreamsImageConv::Close() { return CloseLibrary(); }

std::int32_t StreamsImageConv::Write(StreamsBase* data) { return StreamsLib::Write(data); }

std::int32_t StreamsImageConv::Process(StreamsBase* source, StreamsBase* destination) {
  return Convert(source, destination);
}

std::int32_t StreamsImageConv::OpenLibrary() {
  Log("Open: %s\n", Name());
  if (accelerator_ != nullptr || !use_accelerator_) return StreamsStatus::Ok;
  auto accelerator = std::make_unique<DynlibIpp>();
  if (accelerator->LoadIpp(Is64Bit())) {
    accelerator_ = std::move(accelerator);
    return StreamsStatus::Ok;
  }
  accelerator->Unload();
  return StreamsStatus::LibraryLoadFailed;
}

std::int32_t StreamsImageConv::CloseLibrary() {
  if (accelerator_ != nullptr) {
    accelerator_->Unload();
    accelerator_.reset();
  }
  Log("Close: %s\n", Name());
  return StreamsStatus::Ok;
}

void StreamsImageConv::BuildRangeLut(bool compress, float black, float white, std::uint8_t* out8,
                                     std::int32_t* out1024, std::int32_t* out1024To8, std::int32_t* out256) {
  BuildRangeTables(compress, black, white, out8, out1024, out1024To8, out256);
}

std::int32_t StreamsImageConv::Convert(StreamsBase* source, StreamsBase* destination) {
  const bool timing = GetPerformanceLogging();
  const std::uint64_t start = timing ? GetSystemMicroseconds() : 0;
  auto* src = StreamsCast<StreamsDataVideoImage>(source);
  auto* dst = StreamsCast<StreamsDataVideoImage>(destination);
  std::int32_t status = StreamsStatus::NotSupported;
  std::string text = "Do Performance:";
  if (src != nullptr && dst != nullptr) {
    namespace P = StreamsVideoImageParam;
    const StreamsFourcc from(static_cast<std::uint32_t>(Param(src, P::Fourcc)));
    const StreamsFourcc to(static_cast<std::uint32_t>(Param(dst, P::Fourcc)));
    Geometry g;
    // Nothing is read, allocated or changed for a geometry that does not hold up.
    if (!CheckGeometry(from, to, Param(src, P::Width), Param(src, P::Height), Param(src, P::RowBytes),
                       Param(src, P::DataSize), &g)) {
      return StreamsStatus::SizeLimit;
    }
    Route route;
    status = PlanRoute(to, from, accelerator_.get(), g.width, g.height, &route);
    if (status == StreamsStatus::Ok) status = ConvertImage(*src, *dst, g, route, accelerator_.get());
    if (timing) text += "[src: " + CodeText(from.GetFourcc()) + "] [tgt: " + CodeText(to.GetFourcc()) + "] ";
  }
  if (timing) {
    LogTiming("%s", static_cast<std::int64_t>(GetSystemMicroseconds() - start), source, text.c_str());
  }
  return status;
}

std::int32_t StreamsImageConv::ConvertPixels(void* destination, std::int32_t destination_stride,
                                             const StreamsFourcc& destination_format, const void* source,
                                             std::int32_t source_stride, const StreamsFourcc& source_format,
                                             std::int32_t width, std::int32_t height) {
  if (destination == nullptr || source == nullptr) return StreamsStatus::SizeLimit;
  Route route;
  const std::int32_t status = PlanRoute(destination_format, source_format, accelerator_.get(), width, height, &route);
  if (status != StreamsStatus::Ok) return status;
  return RunRoute(route, accelerator_.get(), destination, destination_stride, source, source_stride, width, height);
}
