/*
 * Gives device nodes their common base. GetData copies the node's own settings or features out
 * into the caller's object and SetData copies the other way, with a cast on the argument deciding
 * which pair is meant. Writing and opening are passed on to StreamsLib, and the format operations
 * are neutral defaults that answer 0 or false until a device class overrides them.
 */
#include "streams/StreamsDevice.h"

StreamsDevice::StreamsDevice() { SetName(StreamsKindName::Device); }

std::int32_t StreamsDevice::GetData(StreamsBase* data) {
  if (StreamsDataDevice* settings = StreamsCast<StreamsDataDevice>(data)) {
    settings->CopyFrom(&settings_);
    return StreamsStatus::Ok;
  }
  if (StreamsDataDeviceFeatures* features = StreamsCast<StreamsDataDeviceFeatures>(data)) {
    features->CopyFrom(&features_);
    return StreamsStatus::Ok;
  }
  return StreamsStatus::NotSupported;
}

std::int32_t StreamsDevice::SetData(StreamsBase* data) {
  if (StreamsCast<StreamsDataDevice>(data) != nullptr) {
    // CopyFrom's answer is dropped, so Ok here says only that the kind matched.
    settings_.CopyFrom(data);
    return StreamsStatus::Ok;
  }
  if (StreamsCast<StreamsDataDeviceFeatures>(data) != nullptr) {
    features_.CopyFrom(data);
    return StreamsStatus::Ok;
  }
  return StreamsStatus::NotSupported;
}

std::int32_t StreamsDevice::Write(StreamsBase* data) { return StreamsLib::Write(data); }

std::int32_t StreamsDevice::OpenDevice(bool) { return StreamsLib::Open(); }

void StreamsDevice::SetVideoFormat(std::int32_t) {}
std::int32_t StreamsDevice::GetVideoFormat() { return 0; }
void StreamsDevice::SetPixelFormat(std::int32_t) {}
std::int32_t StreamsDevice::GetPixelFormat() { return 0; }
std::int32_t StreamsDevice::GetInputVideoFormat() { return 0; }
std::int32_t StreamsDevice::GetDefaultPixelFormat() { return 0; }
bool StreamsDevice::IsVReg10367Clear() { return false; }
