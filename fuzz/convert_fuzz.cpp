// Fuzz target of the converter node: StreamsImageConv::Convert over every pair of catalogue
// formats, with the source's geometry, row bytes, data size and offset and its pixels taken
// from the input. Beside the sanitizers it checks that
//   - a conversion refused with 3 leaves the destination as it was;
//   - a conversion that succeeds describes the destination after the source, and gives the
//     same bytes as ConvertPixels into and from buffers of exactly the bytes the rows need
//     (so AddressSanitizer sees any byte read or written past them);
//   - every vectorised kernel set gives the scalar set's bytes on the input's pixels, at the
//     input's misalignment.
// Input sizes are bounded so that one run stays fast.
//
// Input: 16 header bytes, then pixels (repeated to fill the source).
//   0      source format (index into the formats below)
//   1      destination format
//   2      bit 0: raw geometry (bytes 4 to 15 as they stand); bit 1: row bytes cut short;
//          bit 2: data size cut short; bit 3: performance logging; bit 4: the destination
//          already holds an image
//   3      source data offset (low 6 bits) and kernel buffer misalignment (high 2 bits)
//   4..7   width, 8..11 height, 12..15 row bytes (little-endian)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "streams/LineKernels.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsFourccTable.h"
#include "streams/StreamsImageConv.h"
#include "streams/StreamsStatus.h"

namespace {

namespace P = StreamsVideoImageParam;

constexpr std::size_t kHeaderBytes = 16;
constexpr std::int64_t kMaxWidth = 640;
constexpr std::int64_t kMaxHeight = 6;
// Largest source buffer a run makes; the destination is at most 16 bytes a pixel.
constexpr std::int64_t kMaxSourceBytes = 256 * 1024;

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Every catalogue code, then one the catalogue does not know.
std::uint32_t FormatAt(std::uint8_t selector) {
  constexpr std::size_t kRows = sizeof StreamsFourccTable / sizeof StreamsFourccTable[0];
  const std::size_t index = selector % (kRows + 1);
  return index < kRows ? StreamsFourccTable[index].code : FourccCode("zzzz");
}

// Heap bytes of exactly `bytes`, starting `misalign` bytes into their allocation so that
// the end of the block is the end of the allocation.
class ExactBuffer {
 public:
  ExactBuffer(std::size_t bytes, std::size_t misalign)
      : block_(new std::uint8_t[bytes + misalign]), data_(block_.get() + misalign), size_(bytes) {}
  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint8_t* data_;
  std::size_t size_;
};

void Fill(std::uint8_t* out, std::size_t bytes, const std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = count != 0 ? pixels[i % count] : static_cast<std::uint8_t>(i * 37);
}

std::int64_t Get(StreamsDataVideoImage& image, std::int32_t id) {
  std::int64_t v = 0;
  image.GetParam(id, &v);
  return v;
}

std::uint8_t* Pixels(StreamsDataVideoImage& image) {
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(Get(image, P::DataPointer)));
}

// What Convert may change in a destination.
struct DestinationState {
  std::int64_t row_bytes, width, height, size;
  std::vector<std::uint8_t> pixels;
  bool operator==(const DestinationState&) const = default;
};

DestinationState StateOf(StreamsDataVideoImage& image) {
  DestinationState s{Get(image, P::RowBytes), Get(image, P::Width), Get(image, P::Height), Get(image, P::DataSize), {}};
  if (const std::uint8_t* p = Pixels(image)) s.pixels.assign(p, p + s.size);
  return s;
}

// Each vectorised kernel against the scalar one, on the same row at the same misalignment.
void CheckKernelSets(std::int32_t width, const std::uint8_t* pixels, std::size_t count, std::size_t misalign) {
  using Pick = LineKernel (*)(const LineKernelSet&);
  struct Kernel {
    Pick pick;
    std::int64_t (*in_bytes)(std::int32_t);
    std::int64_t out_per_pixel;
  };
  auto v210 = [](std::int32_t w) { return V210LineBytes(w); };
  auto two = [](std::int32_t w) { return 2 * std::int64_t{w}; };
  const Kernel kernels[] = {
      {[](const LineKernelSet& s) { return s.v210_2vuy; }, v210, 2},
      {[](const LineKernelSet& s) { return s.v210_YUY2; }, v210, 2},
      {[](const LineKernelSet& s) { return s.pair_2vuy_BGRA; }, two, 4},
      {[](const LineKernelSet& s) { return s.pair_YUY2_BGRA; }, two, 4},
      {[](const LineKernelSet& s) { return s.pair_2vuy_RGBA; }, two, 4},
      {[](const LineKernelSet& s) { return s.v210_BGRA; }, v210, 4},
      {[](const LineKernelSet& s) { return s.v210_RGBA; }, v210, 4},
  };
  const LineKernelSet& scalar = ScalarLineKernels();
  const LineKernelSet* sets[] = {Sse2LineKernels(), Avx2LineKernels(), Avx512LineKernels(),
                                 Avx512VbmiLineKernels()};
  for (const Kernel& k : kernels) {
    ExactBuffer in(static_cast<std::size_t>(k.in_bytes(width)), misalign);
    Fill(in.data(), in.size(), pixels, count);
    const auto out_bytes = static_cast<std::size_t>(k.out_per_pixel * width);
    ExactBuffer expect(out_bytes, 0);
    k.pick(scalar)(expect.data(), in.data(), width);
    for (const LineKernelSet* set : sets) {
      if (set == nullptr || k.pick(*set) == nullptr) continue;
      ExactBuffer got(out_bytes, misalign);
      k.pick(*set)(got.data(), in.data(), width);
      if (std::memcmp(got.data(), expect.data(), out_bytes) != 0) {
        FUZZ_FAIL("a vector kernel differs from the scalar one");
      }
    }
  }
  // The 4-byte shuffle with a map from the pixels (entries 0 to 3).
  std::int32_t map[4];
  for (int i = 0; i < 4; ++i) map[i] = count > static_cast<std::size_t>(i) ? pixels[i] & 3 : 3 - i;
  const auto bytes = static_cast<std::size_t>(4 * std::int64_t{width});
  ExactBuffer in(bytes, misalign);
  Fill(in.data(), bytes, pixels, count);
  ExactBuffer expect(bytes, 0);
  scalar.shuffle4(expect.data(), in.data(), width, map);
  for (const LineKernelSet* set : sets) {
    if (set == nullptr) continue;
    ExactBuffer got(bytes, misalign);
    set->shuffle4(got.data(), in.data(), width, map);
    if (std::memcmp(got.data(), expect.data(), bytes) != 0) FUZZ_FAIL("a vector shuffle differs from the scalar one");
  }
}

// The converter, opened once: the colour tables are built by the first Open.
StreamsImageConv& Converter() {
  static StreamsImageConv* conv = [] {
    auto* c = new StreamsImageConv();
    c->SetUseAccelerator(false);
    c->Open();
    return c;
  }();
  return *conv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::uint8_t* pixels = data + kHeaderBytes;
  const std::size_t count = size - kHeaderBytes;
  const StreamsFourcc from(FormatAt(data[0]));
  const StreamsFourcc to(FormatAt(data[1]));
  const std::uint8_t flags = data[2];
  const std::int64_t offset = data[3] & 0x3F;
  const std::size_t misalign = data[3] >> 6;
  const std::uint32_t raw_width = Le32(data + 4), raw_height = Le32(data + 8), raw_rows = Le32(data + 12);

  std::int64_t width, height, row_bytes, data_size;
  if ((flags & 1) != 0) {
    // As they stand: the image keeps the low 32 bits of each, row bytes signed.
    width = raw_width;
    height = raw_height;
    row_bytes = static_cast<std::int32_t>(raw_rows);
    const std::int64_t rows = static_cast<std::int64_t>(static_cast<std::uint32_t>(row_bytes)) * (height & 0xFFFF);
    data_size = rows < kMaxSourceBytes ? rows : kMaxSourceBytes;
  } else {
    width = 1 + raw_width % kMaxWidth;
    height = 1 + raw_height % kMaxHeight;
    const std::int64_t row = from.GetRowBytes(static_cast<std::int32_t>(width));
    row_bytes = (flags & 2) != 0 ? row - (raw_rows & 3) : row + (raw_rows & 0x3F);
    if (row_bytes < 0) row_bytes = 0;
    data_size = row_bytes * height - ((flags & 4) != 0 ? ((raw_rows >> 8) & 7) : 0);
    if (data_size < 0) data_size = 0;
    if (data_size > kMaxSourceBytes) data_size = kMaxSourceBytes;
  }

  StreamsImageConv& conv = Converter();
  conv.SetPerformanceLogging((flags & 8) != 0);
  StreamsDataVideoImage src, dst;
  src.SetParam(P::Fourcc, from.GetFourcc());
  src.SetParam(P::Width, width);
  src.SetParam(P::Height, height);
  src.SetParam(P::RowBytes, row_bytes);
  src.SetParam(P::Timecode, 0x01020304);
  if (src.SetParam(P::DataSize, data_size) != StreamsStatus::Ok) return 0;
  src.SetParam(P::DataOffset, offset);
  const std::int64_t src_size = Get(src, P::DataSize);
  if (std::uint8_t* p = Pixels(src)) Fill(p, static_cast<std::size_t>(src_size), pixels, count);
  const std::int64_t src_width = Get(src, P::Width), src_height = Get(src, P::Height);
  const bool describable = src_width <= INT32_MAX && src_height <= INT32_MAX;
  const std::int32_t w = describable ? static_cast<std::int32_t>(src_width) : 0;
  const std::int32_t h = describable ? static_cast<std::int32_t>(src_height) : 0;
  const std::int64_t out_row = StreamsImageConv::LineBytes(to, w);
  const std::int64_t out_bytes = out_row <= INT32_MAX ? out_row * h : INT64_MAX;
  dst.SetParam(P::Fourcc, to.GetFourcc());
  // A destination that already holds an image, with room for the converted one: Convert
  // keeps its buffer, so the bytes no kernel writes (the tail of some v210 rows) are known.
  constexpr std::uint8_t kOld = 0xA5;
  bool known_tail = false;
  if ((flags & 16) != 0) {
    dst.SetParam(P::Width, 3);
    dst.SetParam(P::Height, 2);
    dst.SetParam(P::RowBytes, 12);
    const std::int64_t room = out_bytes > 24 && out_bytes <= 4 * kMaxSourceBytes ? out_bytes : 24;
    dst.SetParam(P::DataSize, room);
    std::memset(Pixels(dst), kOld, static_cast<std::size_t>(room));
    known_tail = room == out_bytes;
  }
  const DestinationState before = StateOf(dst);
  const std::int32_t status = conv.Convert(&src, &dst);
  if (status == StreamsStatus::NotSupported && !(StateOf(dst) == before)) {
    FUZZ_FAIL("a refused pair changed the destination");
  }
  if (status != StreamsStatus::Ok && status != StreamsStatus::NotSupported && status != StreamsStatus::SizeLimit) {
    FUZZ_FAIL("Convert answered a status it does not give");
  }
  if (status == StreamsStatus::Ok && !describable) FUZZ_FAIL("Convert took a size no image has");

  if (status == StreamsStatus::Ok) {
    if (Get(dst, P::Width) != w || Get(dst, P::Height) != h || Get(dst, P::RowBytes) != out_row ||
        Get(dst, P::DataSize) != out_bytes || Get(dst, P::Timecode) != 0x01020304) {
      FUZZ_FAIL("the destination does not describe the converted image");
    }
    // The same pixels through ConvertPixels between exact buffers. Cut v210 rows are left
    // out: Convert reads those through a padded copy, ConvertPixels takes strides as given.
    const std::int64_t in_stride = Get(src, P::RowBytes);
    // A fresh v210 destination is left out too: its rows can end in bytes no kernel writes.
    const bool cut = from.GetCanonicalFourcc() == FourccCode("v210") && in_stride < V210LineBytes(w);
    const bool unknown_tail = to.GetCanonicalFourcc() == FourccCode("v210") && !known_tail;
    if (!cut && !unknown_tail) {
      ExactBuffer in(static_cast<std::size_t>(src_size), misalign);
      std::memcpy(in.data(), Pixels(src), in.size());
      ExactBuffer out(static_cast<std::size_t>(out_bytes), misalign);
      std::memset(out.data(), kOld, out.size());
      if (conv.ConvertPixels(out.data(), static_cast<std::int32_t>(out_row), to, in.data(),
                             static_cast<std::int32_t>(in_stride), from, w, h) != StreamsStatus::Ok) {
        FUZZ_FAIL("ConvertPixels refused what Convert converted");
      }
      if (std::memcmp(out.data(), Pixels(dst), out.size()) != 0) FUZZ_FAIL("ConvertPixels and Convert differ");
    }
  }
  CheckKernelSets(static_cast<std::int32_t>(1 + raw_width % kMaxWidth), pixels, count, misalign);
  return 0;
}
