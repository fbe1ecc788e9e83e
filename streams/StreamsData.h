// The base of every data object that nodes exchange. Every value of a data object is a
// parameter addressed by a small integer id: a 64-bit pair for plain values and typed pairs
// for rectangles, paths, audio formats, time bases, colours and indexed lists. Parameter 0
// of every kind is the time stamp. A kind overrides only the accessors of the values it has;
// every other one answers NotSupported and changes nothing.
//
// Shared rules of every kind: an id the kind does not list answers NotSupported; a value
// outside its range stores 0 and answers OutOfRange; a size over its limit answers SizeLimit
// and changes nothing. Typed setters take their value as a copy; typed getters leave the
// caller's object untouched when they fail.
#pragma once

#include <cstdint>

#include "streams/StreamsBase.h"
#include "streams/StreamsColor.h"
#include "streams/StreamsKindName.h"
#include "streams/StreamsPath.h"
#include "streams/StreamsRect.h"
#include "system/VYXAudioBase.h"
#include "system/VYXTimeBase.h"

class StreamsData : public StreamsBase {
 public:
  static constexpr std::int32_t kTimeStampParam = 0;

  // Every data kind: its name begins with "StreamsData".
  static bool IsKindOf(const StreamsBase& object) { return StreamsKindName::IsDataKind(object.Name()); }

  StreamsData(const StreamsData&) = delete;
  StreamsData& operator=(const StreamsData&) = delete;
  ~StreamsData() override = default;

  // The exchange entry points are copies between objects of the same kind.
  std::int32_t GetData(StreamsBase* target) override;
  std::int32_t SetData(StreamsBase* source) override;

  // Same kind as the other object: CopyData(this, target) / CopyData(source, this); else 3.
  virtual std::int32_t CopyTo(StreamsBase* target);
  virtual std::int32_t CopyFrom(StreamsBase* source);
  virtual std::int32_t ReservedSet1(std::int32_t id, const void* value);
  virtual std::int32_t SetRectParam(std::int32_t id, StreamsRect value);
  virtual std::int32_t SetPathParam(std::int32_t id, const StreamsPath& value);
  virtual std::int32_t SetAudioParam(std::int32_t id, VYXAudioBase value);
  virtual std::int32_t SetTimeBaseParam(std::int32_t id, VYXTimeBase value);
  virtual std::int32_t SetColorParam(std::int32_t id, StreamsColor value);
  virtual std::int32_t ReservedSet2(std::int32_t id, const void* value);
  virtual std::int32_t ReservedSet3(std::int32_t id, const void* value);
  virtual std::int32_t SetIndexedParam(std::int32_t id, std::int64_t value, std::uint32_t index);
  // Id 0 stores the time stamp; every other id answers 3 here.
  virtual std::int32_t SetParam(std::int32_t id, std::int64_t value);
  virtual std::int32_t ReservedGet1(std::int32_t id, void* out);
  virtual std::int32_t ReservedGet2(std::int32_t id, void* out);
  virtual std::int32_t GetAudioParam(std::int32_t id, VYXAudioBase* out);
  virtual std::int32_t GetTimeBaseParam(std::int32_t id, VYXTimeBase* out);
  virtual std::int32_t GetRectParam(std::int32_t id, StreamsRect* out);
  virtual std::int32_t GetPathParam(std::int32_t id, StreamsPath* out);
  virtual std::int32_t ReservedGet3(std::int32_t id, void* out);
  virtual std::int32_t ReservedGet4(std::int32_t id, void* out);
  virtual std::int32_t ReservedGet5(std::int32_t id, void* out);
  virtual std::int32_t GetIndexedParam(std::int32_t id, std::int64_t* out, std::uint32_t index);
  // Id 0 reads the time stamp; every other id answers 3 here.
  virtual std::int32_t GetParam(std::int32_t id, std::int64_t* out);
  virtual std::int32_t ReservedGet6(std::int32_t id, void* out);
  virtual std::int32_t Reserved(void* pointer, std::int64_t a, std::int64_t b);
  // This object's CopyParam (src, this, id).
  virtual std::int32_t CopyParamFrom(StreamsData* src, std::int32_t id);
  // Reads parameter id of src (its status into src's last status) and writes it into dst;
  // the base copies only parameter 0.
  virtual std::int32_t CopyParam(StreamsData* src, StreamsData* dst, std::int32_t id);
  virtual std::int32_t CopyParams(StreamsData* src, StreamsData* dst);
  // Copies the kind's free user value; the base has none and answers 3.
  virtual std::int32_t CopyUserValue(StreamsData* src, StreamsData* dst);
  // The parameter read through GetParam into a value preset to 0, its low 32 bits; the
  // read's status goes into the last-status field, so a failed read gives 0.
  virtual std::int32_t ParamAsInt(std::int32_t id);
  virtual std::uint32_t ParamAsUInt(std::int32_t id);
  // Items of a frame; the other kinds have none.
  virtual std::int32_t AddItem(StreamsData* item, bool borrowed);
  virtual StreamsData* GetItem(std::uint32_t index);
  virtual std::uint32_t GetItemCount();
  virtual std::int64_t GetExtra1();
  virtual std::int64_t ReservedExtra2();
  virtual std::int64_t ReservedExtra3();
  // Time stamp := now, last status := 0; answers 0.
  virtual std::int32_t Reset();
  // Reads the parameter, then writes value + delta (wrapping) under the kind's range rules.
  virtual std::int32_t AddToParam(std::int32_t id, std::int64_t delta);
  // The kind's whole-object copy; the base copies the time stamp only. Answers 3 unless
  // both objects are of this object's kind.
  virtual std::int32_t CopyData(const StreamsData* src, StreamsData* dst);

  // Read helpers; each stores the read's status in the last-status field.
  std::int64_t ParamAsInt64(std::int32_t id);
  // The default time base when the read fails.
  VYXTimeBase ParamAsTimeBase(std::int32_t id);
  // An all-zero rectangle when the read fails.
  StreamsRect ParamAsRect(std::int32_t id);

  std::int64_t TimeStamp() const { return time_stamp_; }
  std::int32_t GetLastStatus() const { return last_status_; }
  // Device nodes store the status of their own reads here.
  void SetLastStatus(std::int32_t status) { last_status_ = status; }

 protected:
  // Kind name "StreamsData", time stamp now, last status 0.
  StreamsData();

  // The shared parameter rules, for the kinds' setters.
  // The low 32 bits of a value, as a signed and as an unsigned number.
  static std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(value); }
  static std::uint32_t LowU32(std::int64_t value) { return static_cast<std::uint32_t>(value); }
  // Stores value when low <= value <= high, tested on all 64 bits before narrowing;
  // otherwise stores 0 and answers OutOfRange.
  template <class Field>
  static std::int32_t StoreInRange(Field& field, std::int64_t value, std::int64_t low, std::int64_t high) {
    const bool inside = value >= low && value <= high;
    field = inside ? static_cast<Field>(value) : Field{};
    return inside ? StreamsStatus::Ok : StreamsStatus::OutOfRange;
  }
  // A size accepted only when 0 <= value <= limit; a refused size answers SizeLimit and the
  // caller changes nothing.
  static bool WithinSizeLimit(std::int64_t value, std::int64_t limit) { return value >= 0 && value <= limit; }

 private:
  std::int64_t time_stamp_ = 0;
  std::int32_t last_status_ = StreamsStatus::Ok;
};
