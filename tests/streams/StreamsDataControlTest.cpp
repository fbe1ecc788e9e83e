// The control message: every parameter id walked from one table, the typed time base and
// path, and copies.
#include <gtest/gtest.h>

#include <memory>

#include "streams/StreamsDataControl.h"
#include "tests/streams/DataParamWalk.h"

namespace {

namespace P = StreamsControlParam;

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNo = StreamsStatus::NotSupported;
// The low 32 bits of this value are all zero, so adding a small number shows whether a field
// narrows: Arg9 turns 2^32 + 9 into 9, while Arg13 keeps 2^32 whole.
constexpr std::int64_t k2p32 = std::int64_t{1} << 32;

// State after construction with (1, 7), where the 7 in Command comes from the constructor's second
// argument. The table also serves as the list of ids for Snapshot, so a new plain parameter must
// be added here to be covered by the copy test.
const std::initializer_list<Default> kDefaults = {
    {P::Command, 7}, {P::Arg2, 0},   {P::Arg3, 0},   {P::Arg4, 100}, {P::Arg6, 0},  {P::Arg8, 0},
    {P::Arg9, 0},    {P::Arg10, -1}, {P::Arg11, 0},  {P::Arg12, 0},  {P::Arg13, -1},
};

// Command starts at 7, so a refused command that reads back as 0 shows that the old value was
// replaced, not kept.
std::unique_ptr<StreamsDataControl> Make() { return std::make_unique<StreamsDataControl>(1, 7); }

TEST(DataControlTest, Defaults) {
  StreamsDataControl control(1, 7);
  EXPECT_STREQ(control.Name(), "StreamsDataControl");
  ExpectDefaults(control, kDefaults);
  // The path starts with text, and the time base below at 1/1, so the defaults seen afterwards
  // must have been written by the getters.
  StreamsPath path(u"not empty");
  EXPECT_EQ(control.GetPathParam(P::Path, &path), kOk);
  EXPECT_TRUE(path.IsEmpty());
  VYXTimeBase time_base(1, 1);
  EXPECT_EQ(control.GetTimeBaseParam(P::TimeBase, &time_base), kOk);
  EXPECT_EQ(time_base.GetFrameTimeScale(), 30000);
  EXPECT_EQ(time_base.GetFrameDuration(), 1001);
}

TEST(DataControlTest, ConstructorDiscardsARefusedCommand) {
  EXPECT_EQ(StreamsDataControl(1, 12).ParamAsInt(P::Command), 12);
  // A constructor cannot return a status, so a command past the top value 43 shows up just as 0,
  // with no other sign to the caller.
  EXPECT_EQ(StreamsDataControl(1, 44).ParamAsInt(P::Command), 0);
  EXPECT_EQ(StreamsDataControl(4, 5).ParamAsInt(P::Arg4), 5);
  // With first argument 4 the second one lands in Arg4. With the unknown 99 it lands in neither
  // field: Command is 0 and Arg4 keeps its default of 100.
  StreamsDataControl unknown(99, 5);
  ExpectDefaults(unknown, {{P::Command, 0}, {P::Arg4, 100}});
}

TEST(DataControlTest, EveryIdStoresReadsBackAndKeepsItsRange) {
  // Command has an upper bound but no lower one, and a value above 43 is stored as 0 with an
  // error. Arg6 is first narrowed to a signed 32-bit value and then clamped to 0..6, still
  // answering Ok: 2^32 + 2 gives 2, 99 gives 6 and -3 gives 0.
  ExpectSetCases(Make, {
      {P::TimeStamp, 99, kOk, 99},
      {P::Command, 43, kOk, 43},
      {P::Command, -5, kOk, -5},
      {P::Command, INT64_MIN, kOk, INT64_MIN},
      {P::Command, 44, StreamsStatus::OutOfRange, 0},
      {P::Command, INT64_MAX, StreamsStatus::OutOfRange, 0},
      {P::Arg2, INT64_MAX, kOk, INT64_MAX},
      {P::Arg3, -3, kOk, -3},
      {P::Arg4, 0, kOk, 0},
      {P::Arg6, 4, kOk, 4},
      {P::Arg6, -3, kOk, 0},
      {P::Arg6, 99, kOk, 6},
      {P::Arg6, k2p32 + 2, kOk, 2},
      {P::Arg6, 0xFFFFFFFF, kOk, 0},  // low 32 bits taken as signed: -1
      {P::Arg8, 8, kOk, 8},
      {P::Arg9, 0xFFFFFFFE, kOk, -2},
      {P::Arg9, k2p32 + 9, kOk, 9},
      {P::Arg10, 10, kOk, 10},
      {P::Arg11, 11, kOk, 11},
      {P::Arg12, -12, kOk, -12},
      {P::Arg13, k2p32, kOk, k2p32},
  });
}

TEST(DataControlTest, UnknownAndTypedOnlyIdsAnswer3OnThePlainPair) {
  StreamsDataControl control(1, 7);
  ExpectUnknownIds(control, {P::TimeBase, P::Path, 14, -1, INT32_MAX, INT32_MIN}, kDefaults);
}

TEST(DataControlTest, TypedTimeBaseAndPath) {
  StreamsDataControl control(1, 7);
  // The right id is refused here because the message takes its time base through SetTimeBase, not
  // SetTimeBaseParam. The path is the other way round and goes through SetPathParam.
  EXPECT_EQ(control.SetTimeBaseParam(P::TimeBase, VYXTimeBase(25, 1)), kNo);
  EXPECT_EQ(control.SetTimeBase(4, VYXTimeBase(25, 1)), kNo);
  EXPECT_EQ(control.SetTimeBase(P::TimeBase, VYXTimeBase(25000, 1000)), kOk);
  VYXTimeBase time_base;
  EXPECT_EQ(control.GetTimeBaseParam(P::TimeBase, &time_base), kOk);
  EXPECT_EQ(time_base.GetFrameTimeScale(), 25000);
  EXPECT_EQ(control.GetTimeBaseParam(9, &time_base), kNo);
  EXPECT_EQ(control.GetTimeBaseParam(P::TimeBase, nullptr), kNo);

  EXPECT_EQ(control.SetPathParam(6, StreamsPath(u"x")), kNo);
  EXPECT_EQ(control.SetPathParam(P::Path, StreamsPath(u"D:\\clips\\take 1")), kOk);
  StreamsPath path;
  EXPECT_EQ(control.GetPathParam(P::Path, &path), kOk);
  EXPECT_EQ(path, StreamsPath(u"D:\\clips\\take 1"));
  EXPECT_EQ(control.GetPathParam(8, &path), kNo);
  // Handing the message its own path back keeps the text.
  EXPECT_EQ(control.SetPathParam(P::Path, control.Record().path), kOk);
  EXPECT_EQ(control.Record().path, StreamsPath(u"D:\\clips\\take 1"));
}

TEST(DataControlTest, GetParamPtrAgreesWithGetParamForEveryId) {
  StreamsDataControl control(1, 9);
  for (std::int32_t id = 0; id <= 13; ++id) {
    // The status is ignored because some of these calls are refused: Command gets a value above 43
    // and ends at 0, and the typed ids have no plain setter.
    control.SetParam(id, 100 + id);
  }
  // The walk runs past both ends of the id range. Both outputs start at -7, so for a refused id
  // the two getters must also agree on what they leave in the output.
  for (std::int32_t id = -2; id <= 16; ++id) {
    std::int64_t a = -7;
    std::int64_t b = -7;
    EXPECT_EQ(control.GetParamPtr(id, &a), control.GetParam(id, &b)) << id;
    EXPECT_EQ(a, b) << id;
  }
}

TEST(DataControlTest, CopiesTakeTheWholeRecord) {
  StreamsDataControl src(1, 12);
  for (const Default& d : kDefaults) {
    // Command keeps the 12 from the constructor, because its range would not allow arbitrary
    // values. The others get values derived from their ids, which helps to expose fields mixed up
    // by the copy.
    if (d.id != P::Command) {
      src.SetParam(d.id, d.id + 1);
    }
  }
  src.SetTimeBase(P::TimeBase, VYXTimeBase(60000, 1001));
  src.SetPathParam(P::Path, StreamsPath(u"p"));
  src.SetParam(0, 31);
  StreamsDataControl dst(1, 7);
  EXPECT_EQ(dst.SetData(&src), kOk);
  EXPECT_EQ(Snapshot(dst, kDefaults), Snapshot(src, kDefaults));
  // The time stamp, path and time base are not in kDefaults, so Snapshot does not compare them and
  // they need checks of their own.
  EXPECT_EQ(dst.TimeStamp(), 31);
  EXPECT_EQ(dst.Record().path, StreamsPath(u"p"));
  EXPECT_EQ(dst.ParamAsTimeBase(P::TimeBase).GetFrameTimeScale(), 60000);

  // Onto itself: unchanged.
  const auto before = Snapshot(src, kDefaults);
  EXPECT_EQ(src.SetData(&src), kOk);
  EXPECT_EQ(Snapshot(src, kDefaults), before);
  EXPECT_EQ(src.Record().path, StreamsPath(u"p"));
}

}  // namespace
