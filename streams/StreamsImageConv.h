// StreamsImageConv: the processing node that converts a video image into another pixel
// format. For a pair of catalogue formats it chooses one direct frame converter, one 8-bit
// RGB channel shuffle, or two conversions through an intermediate format. It owns the
// optional accelerator library between Open and Close.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/DynlibIpp.h"
#include "streams/FrameConverters.h"
#include "streams/StreamsFourcc.h"
#include "streams/StreamsLib.h"

// The image-processing node family; no operations of its own.
class StreamsImage : public StreamsLib {
 protected:
  StreamsImage() = default;
};

// One row of the converter table: converts `source` (canonical) to `destination` (canonical).
struct StreamsConverterRow {
  std::uint32_t source;
  std::uint32_t destination;
  FrameConverter converter;
};

inline constexpr int kStreamsConverterRowCount = 58;
extern const StreamsConverterRow StreamsConverterTable[kStreamsConverterRowCount];

// Sets at most one of `frame` and `shuffle` (both cleared first); `map` and `kind` are
// written only for a shuffle. False when no single step converts the pair.
bool FindConverter(const StreamsFourcc& destination, const StreamsFourcc& source, FrameConverter* frame,
                   ShuffleConverter* shuffle, std::int32_t map[4], std::int32_t* kind);

class StreamsImageConv : public StreamsImage {
 public:
  StreamsImageConv();
  ~StreamsImageConv() override;

  // Loads the accelerator (0, or 12 when it could not be loaded) and makes sure the colour
  // tables exist.
  std::int32_t Open() override;
  // Releases the accelerator; 0.
  std::int32_t Close() override;
  std::int32_t Write(StreamsBase* data) override;
  // Convert.
  std::int32_t Process(StreamsBase* source, StreamsBase* destination) override;

  // Converts one video image into another, whose format is already set: 0; 3 for objects
  // that are not video images or a pair without a converter; 4 when the source's buffer or
  // rows are too short for its geometry, a row is too long for the catalogue to describe, or
  // the destination's buffer would pass the image limit or cannot be had. The route and the
  // geometry are checked before the destination is touched: a 3, and a 4 for the geometry,
  // leave it as it was.
  std::int32_t Convert(StreamsBase* source, StreamsBase* destination);

  // Converts a pixel block: 0, 3 (no converter) or 4 (a null pointer, no memory).
  virtual std::int32_t ConvertPixels(void* destination, std::int32_t destination_stride,
                                     const StreamsFourcc& destination_format, const void* source,
                                     std::int32_t source_stride, const StreamsFourcc& source_format,
                                     std::int32_t width, std::int32_t height);
  // One set of range tables through a 10-bit lookup table; any output may be null.
  virtual void BuildRangeLut(bool compress, float black, float white, std::uint8_t* out8, std::int32_t* out1024,
                             std::int32_t* out1024To8, std::int32_t* out256);

  std::int32_t OpenLibrary();
  std::int32_t CloseLibrary();

  DynlibIpp* Accelerator() const { return accelerator_.get(); }
  void SetUseAccelerator(bool use) { use_accelerator_ = use; }

  // Bytes a row of `width` pixels of `format` needs: the catalogue's row bytes, raised for
  // `v210` widths whose partial group the catalogue's division cuts short.
  static std::int64_t LineBytes(const StreamsFourcc& format, std::int32_t width);

 private:
  std::unique_ptr<DynlibIpp> accelerator_;
  bool use_accelerator_ = true;
};
