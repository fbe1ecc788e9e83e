// What a device node's board can do: the device's name, the VYX pixel formats and video
// formats it supports, capability bits (StreamsDeviceCapability) and an audio format. The
// device fills it when it opens; callers copy it out with GetData.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "streams/StreamsData.h"

namespace StreamsFeaturesParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t DeviceName = 1;        // typed: SetPath / GetPathParam
inline constexpr std::int32_t PixelFormatCount = 2;  // read only
inline constexpr std::int32_t PixelFormats = 3;      // indexed
inline constexpr std::int32_t VideoFormatCount = 4;  // read only
inline constexpr std::int32_t VideoFormats = 5;      // indexed
inline constexpr std::int32_t Capabilities = 6;
inline constexpr std::int32_t AudioFormat = 7;  // typed audio pair

// A list never grows past this many entries (an index at or above it answers SizeLimit).
inline constexpr std::uint32_t kMaxListLength = 4096;
}  // namespace StreamsFeaturesParam

// The bits of the capabilities, each one board-capability answer for the board's ID.
namespace StreamsDeviceCapability {
inline constexpr std::int64_t FeatureBit0 = 1;
inline constexpr std::int64_t Always = 2;
inline constexpr std::int64_t CapabilityFlag21 = 8;
inline constexpr std::int64_t CapabilityFlag21Copy = 16;  // the same answer as bit 8
inline constexpr std::int64_t QuadFrame = 32;             // four-frame rasters
inline constexpr std::int64_t FeatureBit6 = 64;
}  // namespace StreamsDeviceCapability

struct StreamsDataDeviceFeaturesRecord {
  StreamsDataDeviceFeaturesRecord();

  StreamsPath device_name;
  std::vector<std::int32_t> pixel_formats;
  std::vector<std::int32_t> video_formats;
  std::int64_t capabilities = 0;
  VYXAudioBase audio_format;  // 48000, 2, 0, 0, 0, 0
};

class StreamsDataDeviceFeatures : public StreamsData {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataDeviceFeatures); }

  StreamsDataDeviceFeatures();
  ~StreamsDataDeviceFeatures() override = default;

  std::int32_t SetAudioParam(std::int32_t id, VYXAudioBase value) override;
  // Ids 3 and 5: an index at or past the end grows the list to index + 1 entries (new ones
  // 0) and the entry takes the value's low 32 bits. An index of kMaxListLength or more
  // answers SizeLimit and changes nothing.
  std::int32_t SetIndexedParam(std::int32_t id, std::int64_t value, std::uint32_t index) override;
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override;
  std::int32_t GetAudioParam(std::int32_t id, VYXAudioBase* out) override;
  std::int32_t GetPathParam(std::int32_t id, StreamsPath* out) override;
  // Ids 3 and 5: the entry, sign-extended; an index past the end answers OutOfRange and
  // leaves *out as it was.
  std::int32_t GetIndexedParam(std::int32_t id, std::int64_t* out, std::uint32_t index) override;
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override;
  // Time stamp, name, both lists (dst's take src's lengths), capabilities, audio format.
  std::int32_t CopyData(const StreamsData* src, StreamsData* dst) override;

  // Id 1: the name takes the path's text. The inherited SetPathParam answers 3.
  virtual std::int32_t SetPath(std::int32_t id, StreamsPath value);

  // Kind name and a fresh record: empty name and lists, capabilities 0, audio 48000, 2.
  void Init();
  // Empties both lists, for a fill that writes them anew.
  void ClearLists() {
    record_->pixel_formats.clear();
    record_->video_formats.clear();
  }

  const StreamsDataDeviceFeaturesRecord& Record() const { return *record_; }

 private:
  std::vector<std::int32_t>* List(std::int32_t id);

  std::unique_ptr<StreamsDataDeviceFeaturesRecord> record_;
};
