/*
 * Keeps an address, a size and a done count in one record and maps parameter ids onto its fields;
 * ids it does not list go on to StreamsData, which handles the time stamp. The bytes belong to the
 * caller and must stay valid while the address is in use, since the fill writes through it.
 */
#include "streams/StreamsDataBuffer.h"

#include <cstring>

StreamsDataBuffer::StreamsDataBuffer() { Init(); }

void StreamsDataBuffer::Init() {
  SetName(StreamsKindName::DataBuffer);
  record_ = std::make_unique<StreamsDataBufferRecord>();
}

std::int32_t StreamsDataBuffer::SetParam(std::int32_t id, std::int64_t value) {
  StreamsDataBufferRecord& r = *record_;
  switch (id) {
    case StreamsBufferParam::FillByte:
      // A null address or a size of 0 or less fills nothing and still answers Ok. The test also
      // keeps a negative size from turning into a huge size_t.
      if (r.data != nullptr && r.size > 0) {
        std::memset(r.data, static_cast<std::uint8_t>(value), static_cast<std::size_t>(r.size));
      }
      return StreamsStatus::Ok;
    case StreamsBufferParam::Data:
      r.data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(value));
      return StreamsStatus::Ok;
    case StreamsBufferParam::Size:
      r.size = value;
      return StreamsStatus::Ok;
    case StreamsBufferParam::DoneCount:
      r.done_count = value;
      return StreamsStatus::Ok;
    default:
      return StreamsData::SetParam(id, value);
  }
}

std::int32_t StreamsDataBuffer::GetParam(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  const StreamsDataBufferRecord& r = *record_;
  switch (id) {
    case StreamsBufferParam::Data:
      *out = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(r.data));
      return StreamsStatus::Ok;
    case StreamsBufferParam::Size:
      *out = r.size;
      return StreamsStatus::Ok;
    case StreamsBufferParam::DoneCount:
      *out = r.done_count;
      return StreamsStatus::Ok;
    default:  // the fill byte is set only
      return StreamsData::GetParam(id, out);
  }
}

std::int32_t StreamsDataBuffer::CopyData(const StreamsData* src, StreamsData* dst) {
  const StreamsDataBuffer* from = StreamsCast<StreamsDataBuffer>(src);
  StreamsDataBuffer* to = StreamsCast<StreamsDataBuffer>(dst);
  if (from == nullptr || to == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // The time stamp lives outside the record, so the base has to copy it; the assignment below then
  // takes over the address, not the bytes.
  StreamsData::CopyData(src, dst);
  *to->record_ = *from->record_;
  return StreamsStatus::Ok;
}
