// The base of every device node: a processing node with its own settings object and its own
// features object, exchanged with callers through SetData and GetData, and the device
// operations with their default answers. The device classes replace what they do.
#pragma once

#include <cstdint>
#include <cstring>

#include "streams/StreamsDataDevice.h"
#include "streams/StreamsDataDeviceFeatures.h"
#include "streams/StreamsLib.h"

class StreamsDevice : public StreamsLib {
 public:
  // Every device node: its kind name begins with "StreamsDevice".
  static bool IsKindOf(const StreamsBase& object) {
    return std::strncmp(object.Name(), StreamsKindName::Device, sizeof(StreamsKindName::Device) - 1) == 0;
  }

  // Settings with their defaults (board index -1, buffer frames 8), empty features.
  StreamsDevice();
  ~StreamsDevice() override = default;

  // A settings object copies the node's settings, a features object its features (0);
  // any other kind answers 3.
  std::int32_t GetData(StreamsBase* data) override;
  // The node's settings or features copy the object handed in (0 whatever the copy
  // answered); any other kind answers 3 and changes nothing.
  std::int32_t SetData(StreamsBase* data) override;
  std::int32_t Write(StreamsBase* data) override;

  // Logs "Open: <kind>" and answers 0; the device classes open their board here.
  virtual std::int32_t OpenDevice(bool reserved);
  virtual void SetVideoFormat(std::int32_t video_format);
  virtual std::int32_t GetVideoFormat();
  virtual void SetPixelFormat(std::int32_t pixel_format);
  virtual std::int32_t GetPixelFormat();
  virtual std::int32_t GetInputVideoFormat();
  virtual std::int32_t GetDefaultPixelFormat();
  virtual bool IsVReg10367Clear();

  StreamsDataDevice& Settings() { return settings_; }
  StreamsDataDeviceFeatures& Features() { return features_; }

 private:
  StreamsDataDevice settings_;
  StreamsDataDeviceFeatures features_;
};
