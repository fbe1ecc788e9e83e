/*
 * Pairs a four-character code with the index of its row in the static catalogue and answers
 * questions about the format from that row. The code and the index must change together, which
 * each setter sees to. Row 0 stands for an unknown code, so the getters need no check of their
 * own: they return that row's values, while GetFourcc still gives back the code that was set.
 * Callers that must tell the two cases apart ask IsValid first.
 */
#include "streams/StreamsFourcc.h"

#include <cstring>

StreamsFourcc::StreamsFourcc(std::uint32_t code) : code_(code), row_(FindFourccRow(code)) {}

StreamsFourcc::~StreamsFourcc() = default;

void StreamsFourcc::SetFourcc(std::uint32_t code) {
  code_ = code;
  row_ = FindFourccRow(code);
}

std::int32_t StreamsFourcc::SetFromPixelFormat(std::int32_t pixel_format) {
  // The card's other 8-bit 4:2:2 frame-buffer formats store `2vuy` too.
  const std::int32_t wanted = (pixel_format == 10 || pixel_format == 12) ? 2 : pixel_format;
  // This stays in place when no row matches and is then set like any other code, so a failed
  // search replaces the previous format instead of keeping it.
  std::uint32_t code = kNullFourcc;
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    // The first match wins, so the order of the table decides between rows that share an id. For
    // 12 the search is for 2, and the object takes that row's code while the method still returns
    // 12.
    if (row.pixel_format == wanted) {
      code = row.code;
      break;
    }
  }
  SetFourcc(code);
  return pixel_format;
}

// Searches by properties instead of by code. Without a match neither member is written, so the
// returned code is the old one and does not show by itself whether the search succeeded.
std::uint32_t StreamsFourcc::SetAudioFormat(std::int32_t bytes_per_sample, bool big_endian,
                                            bool is_float) {
  for (std::int32_t i = 0; i < kStreamsFourccRowCount; ++i) {
    const StreamsFourccRow& row = StreamsFourccTable[static_cast<std::size_t>(i)];
    // The table gives sizes in bits, so a 24-bit row matches 3 bytes. The kind is tested as well
    // because a video row can have the same size.
    if (row.kind == StreamsMediaKind::Audio && row.bits_per_pixel / 8 == bytes_per_sample &&
        row.big_endian == big_endian && row.is_float == is_float) {
      code_ = row.code;
      // Stores the index found here instead of searching again by code, which ties the object to
      // the very row whose flags were compared.
      row_ = i;
      break;
    }
  }
  return code_;
}

std::uint32_t StreamsFourcc::GetFourcc() const { return code_; }

// Several codes can share one canonical code, and FillColor compares this one when it chooses a
// byte order. For an unknown code it comes from row 0 and need not equal GetFourcc.
std::uint32_t StreamsFourcc::GetCanonicalFourcc() const { return Row().canonical; }

std::uint32_t StreamsFourcc::GetNullFourcc() const { return kNullFourcc; }

std::int32_t StreamsFourcc::GetPixelFormat() const { return Row().pixel_format; }

bool StreamsFourcc::IsValid() const { return row_ != 0; }

std::int32_t StreamsFourcc::GetRowBytes(std::int32_t width) const {
  return StreamsFourccRowBytes(Row(), width);
}

std::int32_t StreamsFourcc::GetPixelsPerGroup() const { return Row().group_pixels; }

bool StreamsFourcc::IsBigEndian() const { return Row().big_endian; }

// This is the plain opposite of IsBigEndian, so exactly one of the two is true even for an unknown
// code.
bool StreamsFourcc::IsLittleEndian() const { return !Row().big_endian; }

bool StreamsFourcc::IsFloat() const { return Row().is_float; }

std::int32_t StreamsFourcc::GetBitsPerPixel() const { return Row().bits_per_pixel; }

std::int32_t StreamsFourcc::GetBitsPerComponent() const { return Row().bits_per_component; }

bool StreamsFourcc::IsAudio() const { return Row().kind == StreamsMediaKind::Audio; }

bool StreamsFourcc::IsVideo() const { return Row().kind == StreamsMediaKind::Video; }

void StreamsFourcc::GetDescription(char* out) const {
  if (out == nullptr) return;
  const char* text = Row().description;
  // The length comes from the description, not from the caller, so `out` must have room for the
  // whole text; the + 1 takes the NUL along.
  std::memcpy(out, text, std::strlen(text) + 1);
}

// Goes through GetComponentIndices with null for the components it does not want, as the green and
// blue getters do, so an override of that method changes all three.
std::int32_t StreamsFourcc::GetRedIndex() const {
  std::int32_t r = 0;
  GetComponentIndices(&r, nullptr, nullptr, nullptr);
  return r;
}

std::int32_t StreamsFourcc::GetGreenIndex() const {
  std::int32_t g = 0;
  GetComponentIndices(nullptr, &g, nullptr, nullptr);
  return g;
}

std::int32_t StreamsFourcc::GetBlueIndex() const {
  std::int32_t b = 0;
  GetComponentIndices(nullptr, nullptr, &b, nullptr);
  return b;
}

void StreamsFourcc::GetComponentIndices(std::int32_t* r, std::int32_t* g, std::int32_t* b,
                                        std::int32_t* a) const {
  // The table's order is red, green, blue, alpha. The values are component positions within a
  // pixel, not byte offsets; FillColor multiplies them by the component size.
  const auto& indices = Row().indices;
  if (r != nullptr) *r = indices[0];
  if (g != nullptr) *g = indices[1];
  if (b != nullptr) *b = indices[2];
  if (a != nullptr) *a = indices[3];
}

void* StreamsFourcc::FillSilence(void* buffer, std::int32_t count) const {
  const StreamsFourccRow& row = Row();
  // A count of zero or less has to be turned away before the cast below, where -1 would become an
  // enormous size.
  if (buffer == nullptr || count <= 0 || row.kind != StreamsMediaKind::Audio) return buffer;
  // A zero float is all zero bits, so float rows take the same fill.
  std::memset(buffer, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(row.bits_per_pixel / 8));
  return buffer;
}

std::int32_t StreamsFourcc::GetMediaKind() const { return static_cast<std::int32_t>(Row().kind); }

std::int32_t StreamsFourcc::GetColorModel() const { return static_cast<std::int32_t>(Row().model); }

std::int32_t RowBytesB48r(std::int32_t width) {
  return StreamsFourcc(FourccCode("b48r")).GetRowBytes(width);
}
