/*
 * Holds a command with its numbered arguments, a path and a time base in one record. Plain numbers
 * pass through SetParam and GetParam, while the path and the time base have typed accessors;
 * number ids not listed go on to StreamsData. Setters differ in how they treat a value that does
 * not fit: some answer an error, others adjust the value and answer Ok.
 */
#include "streams/StreamsDataControl.h"

#include <algorithm>

namespace P = StreamsControlParam;

StreamsDataControl::StreamsDataControl(std::int32_t id, std::int64_t value) {
  Init();
  // Init has to run first, because SetParam writes through record_. The status is dropped, so a
  // refused id leaves the fresh record unchanged without notice.
  StreamsDataControl::SetParam(id, value);
}

void StreamsDataControl::Init() {
  SetName(StreamsKindName::DataControl);
  // A second call discards the whole record, path and time base included, but leaves the time
  // stamp as it was.
  record_ = std::make_unique<StreamsDataControlRecord>();
}

std::int32_t StreamsDataControl::SetPathParam(std::int32_t id, const StreamsPath& value) {
  if (id != P::Path) {
    return StreamsStatus::NotSupported;
  }
  record_->path = value;  // a self-assignment keeps the text
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::SetParam(std::int32_t id, std::int64_t value) {
  StreamsDataControlRecord& r = *record_;
  switch (id) {
    case P::Command:
      // A value at the limit or above replaces the earlier command with 0, so a caller that
      // ignores the status is left with command 0.
      r.command = value < P::kCommandLimit ? value : 0;
      return value < P::kCommandLimit ? StreamsStatus::Ok : StreamsStatus::OutOfRange;
    case P::Arg2: r.arg2 = value; break;
    case P::Arg3: r.arg3 = value; break;
    case P::Arg4: r.arg4 = value; break;
    // Narrowing comes before the clamp: -5 gives 0, and 4294967296, whose low 32 bits are 0, also
    // gives 0 rather than the maximum.
    case P::Arg6: r.arg6 = std::clamp(Low32(value), 0, P::kArg6Max); break;
    case P::Arg8: r.arg8 = value; break;
    case P::Arg9: r.arg9 = Low32(value); break;
    case P::Arg10: r.arg10 = value; break;
    case P::Arg11: r.arg11 = value; break;
    case P::Arg12: r.arg12 = value; break;
    case P::Arg13: r.arg13 = value; break;
    default: return StreamsData::SetParam(id, value);  // the time base and path are typed only
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) {
  if (id != P::TimeBase || out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  *out = record_->time_base;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::GetPathParam(std::int32_t id, StreamsPath* out) {
  if (id != P::Path || out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  *out = record_->path;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::GetParam(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  const StreamsDataControlRecord& r = *record_;
  switch (id) {
    case P::Command: *out = r.command; break;
    case P::Arg2: *out = r.arg2; break;
    case P::Arg3: *out = r.arg3; break;
    case P::Arg4: *out = r.arg4; break;
    // Gives the clamped value, which may differ from the one the caller set.
    case P::Arg6: *out = r.arg6; break;
    case P::Arg8: *out = r.arg8; break;
    case P::Arg9: *out = r.arg9; break;
    case P::Arg10: *out = r.arg10; break;
    case P::Arg11: *out = r.arg11; break;
    case P::Arg12: *out = r.arg12; break;
    case P::Arg13: *out = r.arg13; break;
    default: return StreamsData::GetParam(id, out);
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::CopyData(const StreamsData* src, StreamsData* dst) {
  const StreamsDataControl* from = StreamsCast<StreamsDataControl>(src);
  StreamsDataControl* to = StreamsCast<StreamsDataControl>(dst);
  if (from == nullptr || to == nullptr) {
    return StreamsStatus::NotSupported;
  }
  StreamsData::CopyData(src, dst);
  // Assigning the record also carries the path and the time base, which a copy through SetParam
  // would miss. An object copied onto itself needs no assignment.
  if (from != to) {
    *to->record_ = *from->record_;
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::SetTimeBase(std::int32_t id, const VYXTimeBase& value) {
  if (id != P::TimeBase) {
    return StreamsStatus::NotSupported;
  }
  record_->time_base = value;
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataControl::GetParamPtr(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // The three ids read directly give the same result as GetParam, which handles the rest, so a new
  // id needs adding only there.
  switch (id) {
    case P::Command: *out = record_->command; return StreamsStatus::Ok;
    case P::Arg3: *out = record_->arg3; return StreamsStatus::Ok;
    case P::Arg8: *out = record_->arg8; return StreamsStatus::Ok;
    default: return StreamsDataControl::GetParam(id, out);
  }
}
