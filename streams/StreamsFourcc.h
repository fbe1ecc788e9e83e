// StreamsFourcc: a four-character code and the catalogue row that describes it. Everybody
// reads the format catalogue through it; it owns nothing and is copied freely.
#pragma once

#include <cstdint>

#include "streams/StreamsFourccTable.h"

class StreamsColor;

class StreamsFourcc {
 public:
  // Keeps the code even when the catalogue does not know it (the row is then 0).
  explicit StreamsFourcc(std::uint32_t code = 0);
  StreamsFourcc(const StreamsFourcc&) = default;
  StreamsFourcc& operator=(const StreamsFourcc&) = default;

  void SetFourcc(std::uint32_t code);

  virtual ~StreamsFourcc();
  // The code of the first row with that card pixel-format id (10 and 12 count as 2);
  // four blanks when no row has it. Returns the id it was given.
  virtual std::int32_t SetFromPixelFormat(std::int32_t pixel_format);
  // The first audio row with that sample size and those flags; no such row leaves the
  // object unchanged. Returns the code.
  virtual std::uint32_t SetAudioFormat(std::int32_t bytes_per_sample, bool big_endian, bool is_float);
  virtual std::uint32_t GetFourcc() const;
  virtual std::uint32_t GetCanonicalFourcc() const;
  virtual std::uint32_t GetNullFourcc() const;
  virtual std::int32_t GetPixelFormat() const;
  virtual bool IsValid() const;
  // Bytes of one row of `width` pixels (or of `width` audio samples).
  virtual std::int32_t GetRowBytes(std::int32_t width) const;
  virtual std::int32_t GetPixelsPerGroup() const;
  virtual bool IsBigEndian() const;
  virtual bool IsLittleEndian() const;
  virtual bool IsFloat() const;
  virtual std::int32_t GetBitsPerPixel() const;
  virtual std::int32_t GetBitsPerComponent() const;
  virtual bool IsAudio() const;
  virtual bool IsVideo() const;
  // Copies the description and its NUL into `out` (256 bytes); a null `out` does nothing.
  virtual void GetDescription(char* out) const;
  virtual std::int32_t GetRedIndex() const;
  virtual std::int32_t GetGreenIndex() const;
  virtual std::int32_t GetBlueIndex() const;
  // Null pointers are skipped.
  virtual void GetComponentIndices(std::int32_t* r, std::int32_t* g, std::int32_t* b,
                                   std::int32_t* a) const;
  // Writes `count` pixels of one colour, rounded down to whole groups (pairs of 8-bit
  // 4:2:2 pixels, groups of six `v210` pixels); layouts without a fill write nothing.
  // Returns buffer.
  virtual void* FillColor(void* buffer, std::uint32_t count, const StreamsColor& color) const;
  // Writes `count` audio samples of silence (all zero bytes); video rows write nothing.
  virtual void* FillSilence(void* buffer, std::int32_t count) const;
  virtual std::int32_t GetMediaKind() const;
  virtual std::int32_t GetColorModel() const;

  // The catalogue row itself, for callers that choose by several of its fields.
  const StreamsFourccRow& Row() const { return StreamsFourccTable[static_cast<std::size_t>(row_)]; }
  std::int32_t RowIndex() const { return row_; }

 private:
  std::uint32_t code_;
  std::int32_t row_;
};

// Row bytes of `width` pixels of 16-bit RGB (`b48r`).
std::int32_t RowBytesB48r(std::int32_t width);
