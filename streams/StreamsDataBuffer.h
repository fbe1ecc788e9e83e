// A byte buffer object: describes a run of bytes it does not own (log lines on their way to
// the log sink, serial-port bytes). Copying one into another makes both describe the same bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/StreamsData.h"

namespace StreamsBufferParam {
inline constexpr std::int32_t TimeStamp = 0;
// Set only: fills the described bytes with the value's low 8 bits.
inline constexpr std::int32_t FillByte = 1;
inline constexpr std::int32_t Data = 2;  // the address as a 64-bit value
inline constexpr std::int32_t Size = 3;
inline constexpr std::int32_t DoneCount = 4;
}  // namespace StreamsBufferParam

struct StreamsDataBufferRecord {
  std::uint8_t* data = nullptr;  // not owned
  std::int64_t size = 0;
  std::int64_t done_count = 0;
};

class StreamsDataBuffer : public StreamsData {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataBuffer); }

  StreamsDataBuffer();
  ~StreamsDataBuffer() override = default;

  std::int32_t SetParam(std::int32_t id, std::int64_t value) override;
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override;
  // Time stamp and the three record fields.
  std::int32_t CopyData(const StreamsData* src, StreamsData* dst) override;

  // Kind name and a fresh record of zeros.
  void Init();

  // Describes the given bytes (the log lines and serial transfers build buffers this way).
  void Describe(std::uint8_t* data, std::int64_t size) {
    record_->data = data;
    record_->size = size;
  }
  const StreamsDataBufferRecord& Record() const { return *record_; }

 private:
  std::unique_ptr<StreamsDataBufferRecord> record_;
};
