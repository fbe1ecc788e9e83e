// A control message: one command to a node (the device reads the command code and acts)
// with arguments that travel with it, among them a time base and a path.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/StreamsData.h"

namespace StreamsControlParam {
inline constexpr std::int32_t TimeStamp = 0;
inline constexpr std::int32_t Command = 1;  // below kCommandLimit, negative values included
inline constexpr std::int32_t Arg2 = 2;
inline constexpr std::int32_t Arg3 = 3;
inline constexpr std::int32_t Arg4 = 4;
inline constexpr std::int32_t TimeBase = 5;  // typed access only
inline constexpr std::int32_t Arg6 = 6;      // clamped to 0 to 6
inline constexpr std::int32_t Path = 7;      // typed access only
inline constexpr std::int32_t Arg8 = 8;
inline constexpr std::int32_t Arg9 = 9;
inline constexpr std::int32_t Arg10 = 10;
inline constexpr std::int32_t Arg11 = 11;
inline constexpr std::int32_t Arg12 = 12;
inline constexpr std::int32_t Arg13 = 13;

inline constexpr std::int64_t kCommandLimit = 44;
inline constexpr std::int32_t kArg6Max = 6;
}  // namespace StreamsControlParam

// The commands of a control message that the device nodes act on.
namespace StreamsControlCommand {
inline constexpr std::int32_t Start = 7;
inline constexpr std::int32_t Pause = 11;
inline constexpr std::int32_t Stop = 12;
inline constexpr std::int32_t WaitFrameCard1 = 21;
inline constexpr std::int32_t PauseFlagged = 28;
inline constexpr std::int32_t PauseAlternate = 29;
inline constexpr std::int32_t Flush = 30;
inline constexpr std::int32_t WaitFrameCard2 = 31;
inline constexpr std::int32_t Configure = 34;           // the single-card node only
inline constexpr std::int32_t ActiveFrameCommand = 35;  // the single-card node only
inline constexpr std::int32_t SetupPlayout2 = 39;
inline constexpr std::int32_t SetupPlayout3 = 40;
inline constexpr std::int32_t SetupPlayoutN = 41;
inline constexpr std::int32_t WaitFrameCard3 = 43;
}  // namespace StreamsControlCommand

struct StreamsDataControlRecord {
  std::int64_t command = 0;
  std::int64_t arg2 = 0;
  std::int64_t arg3 = 0;
  std::int64_t arg4 = 100;
  VYXTimeBase time_base;
  std::int32_t arg6 = 0;
  StreamsPath path;
  std::int32_t arg9 = 0;
  std::int64_t arg10 = -1;
  std::int64_t arg11 = 0;
  std::int64_t arg12 = 0;
  std::int64_t arg8 = 0;
  std::int64_t arg13 = -1;
};

class StreamsDataControl : public StreamsData {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataControl); }

  // Defaults, then SetParam (id, value) with its status discarded: a command of 44 or more
  // leaves command 0.
  StreamsDataControl(std::int32_t id, std::int64_t value);
  ~StreamsDataControl() override = default;

  // Id 7: the path takes a copy of the argument's text.
  std::int32_t SetPathParam(std::int32_t id, const StreamsPath& value) override;
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override;
  std::int32_t GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) override;
  std::int32_t GetPathParam(std::int32_t id, StreamsPath* out) override;
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override;
  // Time stamp, then the whole record.
  std::int32_t CopyData(const StreamsData* src, StreamsData* dst) override;

  // The only writer of the time base (id 5); the inherited typed setter answers 3.
  virtual std::int32_t SetTimeBase(std::int32_t id, const VYXTimeBase& value);
  // Ids 1, 3 and 8 straight from the record; every other id as this class's GetParam.
  virtual std::int32_t GetParamPtr(std::int32_t id, std::int64_t* out);

  // Kind name and a fresh record with the defaults.
  void Init();

  const StreamsDataControlRecord& Record() const { return *record_; }

 private:
  std::unique_ptr<StreamsDataControlRecord> record_;
};
