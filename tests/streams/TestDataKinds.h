// Objects of the data kinds that only callers build: an audio block, an ancillary block and
// a stamp report, each a plain store of the ids the device uses, with every write counted so
// a test can tell whether the device touched one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "streams/StreamsAncillaryParam.h"
#include "streams/StreamsBlipParam.h"
#include "streams/StreamsData.h"
#include "streams/StreamsStampParam.h"

// Plain 64-bit values by id for the ids a kind lists; other ids answer 3.
class TestDataKind : public StreamsData {
 public:
  TestDataKind(const char* kind, std::initializer_list<std::int32_t> ids) {
    SetName(kind);
    for (std::int32_t id : ids) values_[id] = 0;
  }
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override {
    if (id == 0) return StreamsData::SetParam(id, value);
    auto it = values_.find(id);
    if (it == values_.end()) return StreamsStatus::NotSupported;
    it->second = value;
    ++writes;
    return StreamsStatus::Ok;
  }
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override {
    if (id == 0) return StreamsData::GetParam(id, out);
    auto it = values_.find(id);
    if (it == values_.end() || out == nullptr) return StreamsStatus::NotSupported;
    *out = it->second;
    return StreamsStatus::Ok;
  }
  std::int32_t Reset() override {
    for (auto& [id, value] : values_) value = 0;
    ++resets;
    return StreamsData::Reset();
  }
  std::int64_t Value(std::int32_t id) const { return values_.at(id); }

  int writes = 0;  // accepted writes of a listed id
  int resets = 0;

 private:
  std::map<std::int32_t, std::int64_t> values_;
};

class StreamsDataBlip : public TestDataKind {
 public:
  StreamsDataBlip()
      : TestDataKind("StreamsDataBlip", {StreamsBlipParam::Buffer, StreamsBlipParam::ByteCount,
                                         StreamsBlipParam::FrameNumber, StreamsBlipParam::Value8}) {}
  std::int32_t SetAudioParam(std::int32_t id, VYXAudioBase value) override {
    if (id != StreamsBlipParam::AudioFormat) return StreamsStatus::NotSupported;
    audio_format = value;
    ++writes;
    return StreamsStatus::Ok;
  }
  std::int32_t GetAudioParam(std::int32_t id, VYXAudioBase* out) override {
    if (id != StreamsBlipParam::AudioFormat || out == nullptr) return StreamsStatus::NotSupported;
    *out = audio_format;
    return StreamsStatus::Ok;
  }
  std::int32_t SetTimeBaseParam(std::int32_t id, VYXTimeBase value) override {
    if (id != StreamsBlipParam::TimeBase) return StreamsStatus::NotSupported;
    time_base = value;
    ++writes;
    return StreamsStatus::Ok;
  }
  std::int32_t GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) override {
    if (id != StreamsBlipParam::TimeBase || out == nullptr) return StreamsStatus::NotSupported;
    *out = time_base;
    return StreamsStatus::Ok;
  }

  VYXAudioBase audio_format;
  VYXTimeBase time_base;
};

// An audio block that owns its buffer, a heap block of exactly `size` bytes, and keeps it
// across Reset, as a caller's block may.
class OwningBlip : public StreamsDataBlip {
 public:
  explicit OwningBlip(std::size_t size) : buffer(size, 0) { Reset(); }
  std::int32_t Reset() override {
    const std::int32_t status = StreamsDataBlip::Reset();
    if (!buffer.empty()) SetParam(StreamsBlipParam::Buffer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data())));
    return status;
  }
  std::vector<std::uint8_t> buffer;
};

class StreamsDataAncillary : public TestDataKind {
 public:
  StreamsDataAncillary()
      : TestDataKind("StreamsDataAncillary", {StreamsAncillaryParam::Timecode, StreamsAncillaryParam::DropFrame}) {}
};

class StreamsDataStamp : public TestDataKind {
 public:
  StreamsDataStamp() : TestDataKind("StreamsDataStamp", {StreamsStampParam::FrameStamp, StreamsStampParam::State}) {}
};
