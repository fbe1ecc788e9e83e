// The data-object base: the time stamp, the read helpers, the fixed default answers and
// copies between kinds.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "streams/StreamsData.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataDevice.h"
#include "system/VYXSystemTime.h"

namespace {

// A kind with nothing of its own: only the base's answers.
class BareData : public StreamsData {
 public:
  // Matches by kind name, not by C++ type: a BareData reports the base's own name, as the first
  // test checks, so a bare object passes.
  static bool IsKindOf(const StreamsBase& o) { return o.IsName(StreamsKindName::Data); }
};

TEST(DataBaseTest, TimeStampIsTakenAtConstructionAndByReset) {
  // Readings before and after construction bracket the stamp, so the check holds whatever the
  // counter's absolute value is.
  const std::int64_t before = GetSystemCounter();
  BareData data;
  EXPECT_STREQ(data.Name(), "StreamsData");
  EXPECT_GE(data.TimeStamp(), before);
  EXPECT_LE(data.TimeStamp(), GetSystemCounter());
  EXPECT_EQ(data.GetLastStatus(), StreamsStatus::Ok);

  // Parameter 0 is the time stamp. Overwriting it and setting a failing status gives Reset two
  // values to replace.
  EXPECT_EQ(data.SetParam(0, 1234), StreamsStatus::Ok);
  EXPECT_EQ(data.ParamAsInt64(0), 1234);
  data.SetLastStatus(StreamsStatus::DeviceFailed);
  // Moving the clock on separates the two moments: a stamp left from construction would fall below
  // now, and so would the 1234 written above once the counter has passed it.
  plat::clock::AdvanceMilliseconds(5);
  const std::int64_t now = GetSystemCounter();
  EXPECT_EQ(data.Reset(), StreamsStatus::Ok);
  EXPECT_GE(data.TimeStamp(), now);
  EXPECT_EQ(data.GetLastStatus(), StreamsStatus::Ok);
}

TEST(DataBaseTest, ReadHelpersKeepTheReadStatus) {
  StreamsDataDevice device;
  // An id the device does not have reads as 0, the same as a real zero, so callers must look at
  // the last status to tell them apart. The next successful read puts that status back to Ok.
  EXPECT_EQ(device.ParamAsInt(99), 0);
  EXPECT_EQ(device.GetLastStatus(), StreamsStatus::NotSupported);
  EXPECT_EQ(device.ParamAsInt(StreamsDeviceParam::BufferFrames), 8);
  EXPECT_EQ(device.GetLastStatus(), StreamsStatus::Ok);

  // A 64-bit value: ParamAsInt gives its low 32 bits, ParamAsInt64 all of them.
  const std::int64_t mask = 0x1234'5678'8765'4321;
  device.SetParam(StreamsDeviceParam::CardMask, mask);
  // Bit 31 of 0x87654321 is set, so the signed helper gives -2023406815 and the unsigned one
  // 2271560481 from the same 32 bits.
  EXPECT_EQ(device.ParamAsInt(StreamsDeviceParam::CardMask), static_cast<std::int32_t>(0x87654321u));
  EXPECT_EQ(device.ParamAsUInt(StreamsDeviceParam::CardMask), 0x87654321u);
  EXPECT_EQ(device.ParamAsInt64(StreamsDeviceParam::CardMask), mask);

  // The typed helpers start from their defaults and keep them when the read fails.
  EXPECT_EQ(device.ParamAsRect(3), StreamsRect());
  EXPECT_EQ(device.GetLastStatus(), StreamsStatus::NotSupported);
  // The fallback time base is 30000/1001, about 29.97 frames per second.
  const VYXTimeBase time_base = device.ParamAsTimeBase(5);
  EXPECT_EQ(device.GetLastStatus(), StreamsStatus::NotSupported);
  EXPECT_EQ(time_base.GetFrameTimeScale(), 30000);
  EXPECT_EQ(time_base.GetFrameDuration(), 1001);

  // The constructor takes a parameter id and its value, here command 7. Id 5 is a time base on a
  // control object although the device refused it just above, which shows that ids belong to the
  // kind.
  StreamsDataControl control(1, 7);
  control.SetTimeBase(5, VYXTimeBase(25, 1));
  EXPECT_EQ(control.ParamAsTimeBase(5).GetFrameTimeScale(), 25);
  EXPECT_EQ(control.GetLastStatus(), StreamsStatus::Ok);
}

TEST(DataBaseTest, OperationsAKindDoesNotProvideAnswerTheirFixedValues) {
  BareData data;
  // Kept to prove at the end of the test that none of the refused calls disturbed the one value
  // the base stores.
  const std::int64_t stamp = data.TimeStamp();
  EXPECT_EQ(data.ReservedSet1(1, &stamp), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetRectParam(3, StreamsRect(1, 2, 3, 4)), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetPathParam(7, StreamsPath(u"x")), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetAudioParam(1, VYXAudioBase()), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetTimeBaseParam(9, VYXTimeBase(1, 1)), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetColorParam(1, StreamsColor(1, 2, 3, 4, 0)), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedSet2(0, nullptr), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedSet3(0, nullptr), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetIndexedParam(1, 2, 3), StreamsStatus::NotSupported);
  // Id 0 is the base's single writable parameter, so its neighbours on both sides are tried.
  EXPECT_EQ(data.SetParam(1, 5), StreamsStatus::NotSupported);
  EXPECT_EQ(data.SetParam(-1, 5), StreamsStatus::NotSupported);

  // The same variable goes to each reserved getter and must still be 0 after them, so a refused
  // call that writes through its pointer is caught.
  std::int64_t scratch = 0;
  EXPECT_EQ(data.ReservedGet1(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedGet2(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedGet3(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedGet4(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedGet5(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.ReservedGet6(0, &scratch), StreamsStatus::NotSupported);
  EXPECT_EQ(data.Reserved(&scratch, 1, 2), StreamsStatus::NotSupported);
  EXPECT_EQ(scratch, 0);

  // Typed getters leave the caller's object untouched.
  VYXAudioBase audio;
  audio.sample_rate = 44100;
  EXPECT_EQ(data.GetAudioParam(1, &audio), StreamsStatus::NotSupported);
  EXPECT_EQ(audio.sample_rate, 44100);
  VYXTimeBase time_base(24, 1);
  EXPECT_EQ(data.GetTimeBaseParam(9, &time_base), StreamsStatus::NotSupported);
  EXPECT_EQ(time_base.GetFrameTimeScale(), 24);
  StreamsRect rect(1, 2, 3, 4);
  EXPECT_EQ(data.GetRectParam(3, &rect), StreamsStatus::NotSupported);
  EXPECT_EQ(rect, StreamsRect(1, 2, 3, 4));
  StreamsPath path(u"keep");
  EXPECT_EQ(data.GetPathParam(7, &path), StreamsStatus::NotSupported);
  EXPECT_EQ(path, StreamsPath(u"keep"));
  std::int64_t indexed = 9;
  EXPECT_EQ(data.GetIndexedParam(1, &indexed, 0), StreamsStatus::NotSupported);
  EXPECT_EQ(indexed, 9);
  // Id 0 exists, so what is refused here is the null destination: the call answers instead of
  // writing through it.
  EXPECT_EQ(data.GetParam(0, nullptr), StreamsStatus::NotSupported);

  // Adding the object to itself would be an awkward item to hold; the refusal leaves the item list
  // empty, with a null item and a count of 0.
  EXPECT_EQ(data.AddItem(&data, true), StreamsStatus::NotSupported);
  EXPECT_EQ(data.GetItem(0), nullptr);
  EXPECT_EQ(data.GetItemCount(), 0u);
  EXPECT_EQ(data.GetExtra1(), 0);
  EXPECT_EQ(data.ReservedExtra2(), 0);
  EXPECT_EQ(data.ReservedExtra3(), 0);
  BareData other;
  EXPECT_EQ(data.CopyUserValue(&data, &other), StreamsStatus::NotSupported);
  EXPECT_EQ(data.TimeStamp(), stamp);
}

TEST(DataBaseTest, ParameterCopyInTheBaseCopiesOnlyTheTimeStamp) {
  BareData src;
  BareData dst;
  src.SetParam(0, 77);
  // Id 1 is unknown to the base and is refused, while id 0 below copies. The source is changed
  // from 77 to 78 between the two successful copies so that the second cannot pass on the first
  // one's result.
  EXPECT_EQ(dst.CopyParam(&src, &dst, 1), StreamsStatus::NotSupported);
  EXPECT_EQ(dst.CopyParamFrom(&src, 0), StreamsStatus::Ok);
  EXPECT_EQ(dst.TimeStamp(), 77);
  src.SetParam(0, 78);
  EXPECT_EQ(dst.CopyParams(&src, &dst), StreamsStatus::Ok);
  EXPECT_EQ(dst.TimeStamp(), 78);
  EXPECT_EQ(dst.CopyParam(nullptr, &dst, 0), StreamsStatus::NotSupported);

  // Across kinds the parameter copy goes through each side's own accessors.
  StreamsDataDevice device;
  device.SetParam(0, 500);
  EXPECT_EQ(dst.CopyParamFrom(&device, 0), StreamsStatus::Ok);
  EXPECT_EQ(dst.TimeStamp(), 500);
}

TEST(DataBaseTest, AddToParamObeysTheKindsRules) {
  StreamsDataDevice device;
  // The default of 8 buffer frames plus 2 gives 10.
  EXPECT_EQ(device.AddToParam(StreamsDeviceParam::BufferFrames, 2), StreamsStatus::Ok);
  EXPECT_EQ(device.ParamAsInt(StreamsDeviceParam::BufferFrames), 10);
  // 77 is accepted, but 77 + 1 = 78 is out of range. After the refusal the parameter reads 0, not
  // the earlier 77, so a failed add can still change the value.
  device.SetParam(StreamsDeviceParam::VideoFormat, 77);
  EXPECT_EQ(device.AddToParam(StreamsDeviceParam::VideoFormat, 1), StreamsStatus::OutOfRange);
  EXPECT_EQ(device.ParamAsInt(StreamsDeviceParam::VideoFormat), 0);
  // The sum wraps instead of overflowing.
  device.SetParam(StreamsDeviceParam::CardMask, INT64_MAX);
  // INT64_MAX + 1 comes out as INT64_MIN, and the answer is still Ok: the caller gets no sign of
  // the wrap.
  EXPECT_EQ(device.AddToParam(StreamsDeviceParam::CardMask, 1), StreamsStatus::Ok);
  EXPECT_EQ(device.ParamAsInt64(StreamsDeviceParam::CardMask), INT64_MIN);
}

TEST(DataBaseTest, CopiesBetweenDifferentKindsAnswer3AndChangeNeither) {
  StreamsDataDevice device;
  StreamsDataControl control(1, 7);
  // Different stamps, 11 and 22, and values held by one side each make a partial copy in either
  // direction visible. Each copy entry point is tried, with either object as the caller, because
  // they take source and destination in different ways.
  device.SetParam(StreamsDeviceParam::BoardIndex, 2);
  device.SetParam(0, 11);
  control.SetParam(0, 22);
  EXPECT_EQ(device.CopyTo(&control), StreamsStatus::NotSupported);
  EXPECT_EQ(device.GetData(&control), StreamsStatus::NotSupported);
  EXPECT_EQ(control.SetData(&device), StreamsStatus::NotSupported);
  EXPECT_EQ(control.CopyFrom(&device), StreamsStatus::NotSupported);
  EXPECT_EQ(device.CopyData(&control, &device), StreamsStatus::NotSupported);
  EXPECT_EQ(device.CopyTo(nullptr), StreamsStatus::NotSupported);
  EXPECT_EQ(device.TimeStamp(), 11);
  EXPECT_EQ(control.TimeStamp(), 22);
  EXPECT_EQ(device.ParamAsInt(StreamsDeviceParam::BoardIndex), 2);
  EXPECT_EQ(control.ParamAsInt(StreamsControlParam::Command), 7);
}

}  // namespace
