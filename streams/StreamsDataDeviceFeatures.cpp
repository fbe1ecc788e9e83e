/*
 * Stores what a board supports as a name, two lists of 32-bit values, capability bits and an audio
 * format. List maps an id to its vector, and both indexed methods go through it, so they accept
 * the same ids. The list counts are read from the vectors rather than stored, so they follow each
 * write. Unlike a design that passes unknown ids to the base, only the time stamp goes to
 * StreamsData here.
 */
#include "streams/StreamsDataDeviceFeatures.h"

namespace P = StreamsFeaturesParam;

// Sets just the two nonzero fields; the rest of the audio format keeps its own defaults.
StreamsDataDeviceFeaturesRecord::StreamsDataDeviceFeaturesRecord() {
  audio_format.sample_rate = 48000;
  audio_format.bytes_per_sample = 2;
}

StreamsDataDeviceFeatures::StreamsDataDeviceFeatures() { Init(); }

void StreamsDataDeviceFeatures::Init() {
  SetName(StreamsKindName::DataDeviceFeatures);
  record_ = std::make_unique<StreamsDataDeviceFeaturesRecord>();
}

// The pointer belongs to the current record, so it must not be kept across Init. Null means that
// the id names no list.
std::vector<std::int32_t>* StreamsDataDeviceFeatures::List(std::int32_t id) {
  switch (id) {
    case P::PixelFormats: return &record_->pixel_formats;
    case P::VideoFormats: return &record_->video_formats;
    default: return nullptr;
  }
}

std::int32_t StreamsDataDeviceFeatures::SetAudioParam(std::int32_t id, VYXAudioBase value) {
  if (id != P::AudioFormat) {
    return StreamsStatus::NotSupported;
  }
  record_->audio_format = value;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::SetIndexedParam(std::int32_t id, std::int64_t value, std::uint32_t index) {
  std::vector<std::int32_t>* list = List(id);
  if (list == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // Tested before the resize, so a huge index cannot cause a huge allocation; 4095 is the last
  // index accepted.
  if (index >= P::kMaxListLength) {
    return StreamsStatus::SizeLimit;
  }
  // A gap is filled with zeros: writing 9 at index 2 of an empty list gives 0, 0, 9, and the count
  // then reads 3. A smaller index overwrites its entry and keeps the length.
  if (index >= list->size()) {
    list->resize(std::size_t{index} + 1, 0);
  }
  (*list)[index] = Low32(value);
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::SetParam(std::int32_t id, std::int64_t value) {
  if (id == P::Capabilities) {
    record_->capabilities = value;
    return StreamsStatus::Ok;
  }
  // The count ids end here as NotSupported: a list's length changes through its entries, a copy or
  // a clear, not by writing a count.
  return id == P::TimeStamp ? StreamsData::SetParam(id, value) : StreamsStatus::NotSupported;
}

std::int32_t StreamsDataDeviceFeatures::GetAudioParam(std::int32_t id, VYXAudioBase* out) {
  if (id != P::AudioFormat || out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  *out = record_->audio_format;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::GetPathParam(std::int32_t id, StreamsPath* out) {
  if (id != P::DeviceName || out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  *out = record_->device_name;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::GetIndexedParam(std::int32_t id, std::int64_t* out, std::uint32_t index) {
  const std::vector<std::int32_t>* list = List(id);
  if (list == nullptr || out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // An empty list refuses index 0 as well, so a caller can walk from 0 until OutOfRange or read
  // the count first.
  if (index >= list->size()) {
    return StreamsStatus::OutOfRange;
  }
  *out = (*list)[index];
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::GetParam(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  switch (id) {
    case P::PixelFormatCount: *out = static_cast<std::int64_t>(record_->pixel_formats.size()); break;
    case P::VideoFormatCount: *out = static_cast<std::int64_t>(record_->video_formats.size()); break;
    case P::Capabilities: *out = record_->capabilities; break;
    case P::TimeStamp: return StreamsData::GetParam(id, out);
    default: return StreamsStatus::NotSupported;
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::CopyData(const StreamsData* src, StreamsData* dst) {
  const StreamsDataDeviceFeatures* from = StreamsCast<StreamsDataDeviceFeatures>(src);
  StreamsDataDeviceFeatures* to = StreamsCast<StreamsDataDeviceFeatures>(dst);
  if (from == nullptr || to == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // The vectors are copied by value, so the two objects share no list storage afterwards.
  StreamsData::CopyData(src, dst);
  *to->record_ = *from->record_;  // a copy onto itself keeps every value
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDeviceFeatures::SetPath(std::int32_t id, StreamsPath value) {
  if (id != P::DeviceName) {
    return StreamsStatus::NotSupported;
  }
  record_->device_name = value;
  return StreamsStatus::Ok;
}
