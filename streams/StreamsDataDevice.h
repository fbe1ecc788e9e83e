// Device settings: which board to open, which card objects to create, the application that
// claims the board, direction, flags, pixel and video format, and the values the device
// reports back after opening.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/StreamsData.h"

namespace StreamsDeviceParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t BoardIndex = 1;  // -1: none chosen
inline constexpr std::int32_t CardMask = 2;
inline constexpr std::int32_t AppSignature = 3;
inline constexpr std::int32_t Direction = 4;
inline constexpr std::int32_t Flags = 5;
inline constexpr std::int32_t PixelFormat = 6;  // 0 to 30; 0: take the card's
inline constexpr std::int32_t VideoFormat = 7;  // 0 to 77; 0: take the card's or the input's
inline constexpr std::int32_t FramesProcessed = 8;
inline constexpr std::int32_t FramesDropped = 9;
inline constexpr std::int32_t BufferLevel = 10;
inline constexpr std::int32_t FrameCount = 11;
inline constexpr std::int32_t VReg10367Clear = 12;
inline constexpr std::int32_t DefaultPixelKind = 13;
inline constexpr std::int32_t InputVideoFormat = 14;
inline constexpr std::int32_t VReg10169 = 15;
inline constexpr std::int32_t FormatVariant = 16;
inline constexpr std::int32_t VReg10121Set = 17;
inline constexpr std::int32_t RasterMode = 18;
inline constexpr std::int32_t BufferFrames = 19;

inline constexpr std::int64_t kMaxPixelFormat = 30;
inline constexpr std::int64_t kMaxVideoFormat = 77;
}  // namespace StreamsDeviceParam

// The card objects a device opens (CardMask); only the low 8 bits are tested.
namespace StreamsCardMask {
inline constexpr std::int64_t Rs422 = 1;
inline constexpr std::int64_t Component1 = 2;
inline constexpr std::int64_t Owner = 4;
inline constexpr std::int64_t Status = 8;
inline constexpr std::int64_t Capture = 16;
inline constexpr std::int64_t Component2 = 32;
inline constexpr std::int64_t Component3 = 64;
}  // namespace StreamsCardMask

// The direction of the capture components' channels (Direction).
namespace StreamsDirection {
inline constexpr std::int32_t Playout = 1;
inline constexpr std::int32_t Capture = 2;
}  // namespace StreamsDirection

// What the channels carry (Flags); other bits have no effect.
namespace StreamsDeviceFlags {
inline constexpr std::int64_t Video = 1;  // required with the capture components
inline constexpr std::int64_t SecondChannel = 2;
inline constexpr std::int64_t Audio = 4;
inline constexpr std::int64_t Timecode = 8;
inline constexpr std::int64_t Vanc = 32;
}  // namespace StreamsDeviceFlags

struct StreamsDataDeviceRecord {
  std::int32_t board_index = -1;
  std::int64_t card_mask = 0;
  std::uint32_t app_signature = 0;
  std::int64_t flags = 0;
  std::int32_t direction = 0;
  std::int32_t video_format = 0;
  std::int32_t pixel_format = 0;
  std::uint32_t frames_processed = 0;
  std::uint32_t frames_dropped = 0;
  std::uint32_t buffer_level = 0;
  std::uint32_t frame_count = 0;
  std::int64_t reserved = 0;  // no parameter: zeroed and copied with the record
  std::int32_t vreg10367_clear = 0;
  std::int32_t default_pixel_kind = 0;
  std::int32_t input_video_format = 0;
  std::int32_t vreg10169 = 0;
  std::int32_t format_variant = 0;
  bool vreg10121_set = false;
  std::int32_t raster_mode = 0;
  std::uint32_t buffer_frames = 8;
};

class StreamsDataDevice : public StreamsData {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataDevice); }

  StreamsDataDevice();
  ~StreamsDataDevice() override = default;

  std::int32_t SetParam(std::int32_t id, std::int64_t value) override;
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override;
  // Time stamp and every field of the record, the reserved value included.
  std::int32_t CopyData(const StreamsData* src, StreamsData* dst) override;

  // The time base of the video format field (a value outside 0 to 77 counts as 0).
  virtual VYXTimeBase GetFrameRate();

  // Kind name and a fresh record with the defaults (board -1, buffer frames 8, else 0).
  void Init();

  const StreamsDataDeviceRecord& Record() const { return *record_; }

 private:
  std::unique_ptr<StreamsDataDeviceRecord> record_;
};
