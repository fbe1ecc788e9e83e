/*
 * Gives data objects their default behaviour: the time stamp is the one value stored as a
 * parameter, and the other accessors refuse. AddToParam, the ParamAs readers and the exchange
 * entry points are built on virtual getters, setters and CopyData, so a kind that overrides those
 * gets working helpers as well. The accessors return a status, while the ParamAs readers return a
 * value and leave the status in last_status_.
 */
#include "streams/StreamsData.h"

#include "system/VYXSystemTime.h"

namespace {
constexpr std::int32_t kNotSupported = StreamsStatus::NotSupported;
}  // namespace

// The kind tests go by this name, so a derived kind has to set its own after this constructor has
// run, as StreamsDataBuffer does in Init.
StreamsData::StreamsData() : time_stamp_(GetSystemCounter()) { SetName(StreamsKindName::Data); }

std::int32_t StreamsData::GetData(StreamsBase* target) { return CopyTo(target); }
std::int32_t StreamsData::SetData(StreamsBase* source) { return CopyFrom(source); }

std::int32_t StreamsData::CopyTo(StreamsBase* target) {
  // The kind test comes before the cast, so a target of another data kind is refused although the
  // cast alone would accept it.
  StreamsData* dst = IsSameKindPtr(target) ? StreamsCast<StreamsData>(target) : nullptr;
  return dst != nullptr ? CopyData(this, dst) : kNotSupported;
}

std::int32_t StreamsData::CopyFrom(StreamsBase* source) {
  const StreamsData* src = IsSameKindPtr(source) ? StreamsCast<StreamsData>(source) : nullptr;
  return src != nullptr ? CopyData(src, this) : kNotSupported;
}

// These default setters ignore their arguments, so even id 0 is refused; among the setters, the
// time stamp goes through SetParam alone.
std::int32_t StreamsData::ReservedSet1(std::int32_t, const void*) { return kNotSupported; }
std::int32_t StreamsData::SetRectParam(std::int32_t, StreamsRect) { return kNotSupported; }
std::int32_t StreamsData::SetPathParam(std::int32_t, const StreamsPath&) { return kNotSupported; }
std::int32_t StreamsData::SetAudioParam(std::int32_t, VYXAudioBase) { return kNotSupported; }
std::int32_t StreamsData::SetTimeBaseParam(std::int32_t, VYXTimeBase) { return kNotSupported; }
std::int32_t StreamsData::SetColorParam(std::int32_t, StreamsColor) { return kNotSupported; }
std::int32_t StreamsData::ReservedSet2(std::int32_t, const void*) { return kNotSupported; }
std::int32_t StreamsData::ReservedSet3(std::int32_t, const void*) { return kNotSupported; }
std::int32_t StreamsData::SetIndexedParam(std::int32_t, std::int64_t, std::uint32_t) { return kNotSupported; }

std::int32_t StreamsData::SetParam(std::int32_t id, std::int64_t value) {
  if (id != kTimeStampParam) {
    return kNotSupported;
  }
  time_stamp_ = value;
  return StreamsStatus::Ok;
}

std::int32_t StreamsData::ReservedGet1(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::ReservedGet2(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::GetAudioParam(std::int32_t, VYXAudioBase*) { return kNotSupported; }
std::int32_t StreamsData::GetTimeBaseParam(std::int32_t, VYXTimeBase*) { return kNotSupported; }
std::int32_t StreamsData::GetRectParam(std::int32_t, StreamsRect*) { return kNotSupported; }
std::int32_t StreamsData::GetPathParam(std::int32_t, StreamsPath*) { return kNotSupported; }
std::int32_t StreamsData::ReservedGet3(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::ReservedGet4(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::ReservedGet5(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::GetIndexedParam(std::int32_t, std::int64_t*, std::uint32_t) { return kNotSupported; }

std::int32_t StreamsData::GetParam(std::int32_t id, std::int64_t* out) {
  if (id != kTimeStampParam || out == nullptr) {
    return kNotSupported;
  }
  *out = time_stamp_;
  return StreamsStatus::Ok;
}

std::int32_t StreamsData::ReservedGet6(std::int32_t, void*) { return kNotSupported; }
std::int32_t StreamsData::Reserved(void*, std::int64_t, std::int64_t) { return kNotSupported; }

std::int32_t StreamsData::CopyParamFrom(StreamsData* src, std::int32_t id) { return CopyParam(src, this, id); }

std::int32_t StreamsData::CopyParam(StreamsData* src, StreamsData* dst, std::int32_t id) {
  if (id != kTimeStampParam || src == nullptr || dst == nullptr) {
    return kNotSupported;
  }
  std::int64_t value = 0;
  // The read goes through the source's own override. Its status stays in src, while the status of
  // the write is only returned and is not stored in dst here.
  const std::int32_t read = src->GetParam(id, &value);
  src->last_status_ = read;
  if (read != StreamsStatus::Ok) {
    return read;  // nothing read, nothing to write
  }
  return dst->SetParam(id, value);
}

std::int32_t StreamsData::CopyParams(StreamsData* src, StreamsData* dst) {
  // The qualified call skips a kind's CopyParam override, so this copies the time stamp alone even
  // where the kind can copy more ids.
  return StreamsData::CopyParam(src, dst, kTimeStampParam);
}

std::int32_t StreamsData::CopyUserValue(StreamsData*, StreamsData*) { return kNotSupported; }

// The cast keeps the low half, so 4294967301 gives 5; the wide read has already set last_status_.
std::int32_t StreamsData::ParamAsInt(std::int32_t id) { return static_cast<std::int32_t>(ParamAsInt64(id)); }
// Going through the signed form loses no bits: a parameter of -1 gives 4294967295.
std::uint32_t StreamsData::ParamAsUInt(std::int32_t id) { return static_cast<std::uint32_t>(ParamAsInt(id)); }

std::int32_t StreamsData::AddItem(StreamsData*, bool) { return kNotSupported; }
StreamsData* StreamsData::GetItem(std::uint32_t) { return nullptr; }
std::uint32_t StreamsData::GetItemCount() { return 0; }
std::int64_t StreamsData::GetExtra1() { return 0; }
std::int64_t StreamsData::ReservedExtra2() { return 0; }
std::int64_t StreamsData::ReservedExtra3() { return 0; }

std::int32_t StreamsData::Reset() {
  time_stamp_ = GetSystemCounter();
  last_status_ = StreamsStatus::Ok;
  return StreamsStatus::Ok;
}

std::int32_t StreamsData::AddToParam(std::int32_t id, std::int64_t delta) {
  std::int64_t value = 0;
  // Reading first means that an id which can be set but not read, such as the fill byte of
  // StreamsDataBuffer, fails here and nothing is written.
  const std::int32_t read = GetParam(id, &value);
  if (read != StreamsStatus::Ok) {
    return read;
  }
  // Wraps as two's complement instead of overflowing.
  const auto sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) + static_cast<std::uint64_t>(delta));
  // The largest value plus 1 arrives here as the smallest. The kind's SetParam then applies its
  // own range, so a refused sum may leave 0 stored instead of the old value.
  return SetParam(id, sum);
}

std::int32_t StreamsData::CopyData(const StreamsData* src, StreamsData* dst) {
  // Both objects are measured against this object's kind, not just against each other, since a
  // caller may pass two objects that are both foreign to it.
  if (src == nullptr || dst == nullptr || !IsSameKind(*src) || !IsSameKind(*dst)) {
    return kNotSupported;
  }
  dst->time_stamp_ = src->time_stamp_;
  return StreamsStatus::Ok;
}

std::int64_t StreamsData::ParamAsInt64(std::int32_t id) {
  std::int64_t value = 0;
  last_status_ = GetParam(id, &value);
  // A failed read gives 0 even if the getter wrote to value before failing.
  return last_status_ == StreamsStatus::Ok ? value : 0;
}

VYXTimeBase StreamsData::ParamAsTimeBase(std::int32_t id) {
  VYXTimeBase value;
  last_status_ = GetTimeBaseParam(id, &value);
  return last_status_ == StreamsStatus::Ok ? value : VYXTimeBase();
}

StreamsRect StreamsData::ParamAsRect(std::int32_t id) {
  StreamsRect value;
  last_status_ = GetRectParam(id, &value);
  return last_status_ == StreamsStatus::Ok ? value : StreamsRect();
}
