// StreamsDataVideoImage: one picture. An aligned pixel buffer, the picture rectangle, the
// pixel format, the row length, time base and scan type, timecode and capture time of a
// captured frame, an auxiliary buffer, a pixel-aspect rectangle and a free user value, all
// read and written as parameters.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/StreamsBuffer.h"
#include "streams/StreamsData.h"
#include "streams/StreamsFourcc.h"
#include "streams/StreamsRect.h"
#include "system/VYXTimeBase.h"

// Parameter ids of the video image.
namespace StreamsVideoImageParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t Width = 1;
inline constexpr std::int32_t Height = 2;
inline constexpr std::int32_t PictureRect = 3;  // typed only
inline constexpr std::int32_t Fourcc = 4;
inline constexpr std::int32_t RowBytes = 5;
inline constexpr std::int32_t UserValue = 6;
inline constexpr std::int32_t Flip = 7;
inline constexpr std::int32_t DataPointer = 8;  // read only
inline constexpr std::int32_t TimeBase = 9;     // typed only
inline constexpr std::int32_t DataSize = 10;
inline constexpr std::int32_t ScanType = 11;
inline constexpr std::int32_t Timecode = 12;
inline constexpr std::int32_t Value13 = 13;
inline constexpr std::int32_t Value14 = 14;
inline constexpr std::int32_t AuxSize = 15;
inline constexpr std::int32_t AuxPointer = 16;  // read only
inline constexpr std::int32_t AspectRect = 17;  // typed only
inline constexpr std::int32_t CaptureTime = 18;
inline constexpr std::int32_t VancLines = 19;
inline constexpr std::int32_t DropFrame = 20;
inline constexpr std::int32_t DataBase = 21;  // read only
inline constexpr std::int32_t DataOffset = 22;
inline constexpr std::int32_t Capacity = 23;  // read only

inline constexpr std::int64_t kMaxDataSize = 0x10000000;  // 256 MiB of pixels
inline constexpr std::int64_t kMaxAuxSize = 0x100000;     // 1 MiB of auxiliary bytes
}  // namespace StreamsVideoImageParam

// The image's values, owned by the image.
struct StreamsDataVideoImageRecord {
  StreamsBuffer pixels;  // sized with the aligned rule: size + 1024 bytes, alignment 512
  StreamsRect picture;
  StreamsFourcc fourcc;
  std::int32_t row_bytes = 0;
  std::int64_t user_value = 0;
  std::int64_t timecode = 0;
  bool flip = false;
  VYXTimeBase time_base;
  std::int32_t scan_type = 0;
  std::int32_t value13 = 0;
  std::int64_t value14 = 0;
  StreamsBuffer aux;  // sized exactly
  StreamsRect aspect;
  std::int64_t capture_time = 0;
  std::uint32_t vanc_lines = 0;
  bool drop_frame = false;
  // From the data base to the first pixel byte; the data size counts from there, and
  // offset + size always stay inside the allocation.
  std::int64_t data_offset = 0;
};

class StreamsDataVideoImage : public StreamsData {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataVideoImage); }

  StreamsDataVideoImage();
  ~StreamsDataVideoImage() override;

  std::int32_t SetRectParam(std::int32_t id, StreamsRect value) override;
  std::int32_t SetTimeBaseParam(std::int32_t id, VYXTimeBase value) override;
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override;
  std::int32_t GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) override;
  std::int32_t GetRectParam(std::int32_t id, StreamsRect* out) override;
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override;
  std::int32_t CopyParam(StreamsData* src, StreamsData* dst, std::int32_t id) override;
  // Ids 1 to 23 in rising order, then id 0; answers the last write's status.
  std::int32_t CopyParams(StreamsData* src, StreamsData* dst) override;
  std::int32_t CopyUserValue(StreamsData* src, StreamsData* dst) override;
  // Time stamp now, last status 0, values back to their defaults; the allocations stay.
  std::int32_t Reset() override;
  std::int32_t CopyData(const StreamsData* src, StreamsData* dst) override;

  // Every value back to its default; both buffers keep their allocations.
  void ResetValues();

 private:
  // The kind's set-up: kind name and a fresh record with the defaults.
  void Setup();
  std::int32_t SetDataSize(std::int64_t value);
  std::int32_t SetDataOffset(std::int64_t value);
  // The first address above the allocation's start that is a multiple of the alignment
  // (a whole alignment step when the start already is one); null without an allocation.
  std::uint8_t* DataBase() const;
  // Bytes from the data base to the end of the allocation.
  std::uint64_t RoomFromDataBase() const;
  // Address of the first pixel byte: the data base plus the offset; null when the size is 0.
  std::uint8_t* PixelAddress() const;
  // The pixel (id 8) or auxiliary (id 16) copy between two images.
  std::int32_t CopyBytes(StreamsDataVideoImage* src, StreamsDataVideoImage* dst, std::int32_t size_id,
                         std::int32_t pointer_id);

  std::unique_ptr<StreamsDataVideoImageRecord> record_;
};
