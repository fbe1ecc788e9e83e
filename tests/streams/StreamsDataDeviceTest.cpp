// Device settings: every parameter id walked from one table.
#include <gtest/gtest.h>

#include <memory>

#include "streams/StreamsDataDevice.h"
#include "system/VYXVideoFormat.h"
#include "tests/streams/DataParamWalk.h"

namespace {

namespace P = StreamsDeviceParam;

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kRange = StreamsStatus::OutOfRange;
constexpr std::int64_t k2p32 = std::int64_t{1} << 32;

// The defaults that are not zero are BoardIndex at -1 and BufferFrames at 8. The table also gives
// Snapshot its ids, so a field left out here would escape the copy test as well.
const std::initializer_list<Default> kDefaults = {
    {P::BoardIndex, -1},      {P::CardMask, 0},         {P::AppSignature, 0},     {P::Direction, 0},
    {P::Flags, 0},            {P::PixelFormat, 0},      {P::VideoFormat, 0},      {P::FramesProcessed, 0},
    {P::FramesDropped, 0},    {P::BufferLevel, 0},      {P::FrameCount, 0},       {P::VReg10367Clear, 0},
    {P::DefaultPixelKind, 0}, {P::InputVideoFormat, 0}, {P::VReg10169, 0},        {P::FormatVariant, 0},
    {P::VReg10121Set, 0},     {P::RasterMode, 0},       {P::BufferFrames, 8},
};

std::unique_ptr<StreamsDataDevice> Make() { return std::make_unique<StreamsDataDevice>(); }

TEST(DataDeviceTest, Defaults) {
  StreamsDataDevice device;
  EXPECT_STREQ(device.Name(), "StreamsDataDevice");
  ExpectDefaults(device, kDefaults);
  // The reserved field is not in the table of ids, so it is read from the record directly.
  EXPECT_EQ(device.Record().reserved, 0);
}

TEST(DataDeviceTest, EveryIdStoresReadsBackAndKeepsItsRange) {
  // Some cases tell similar fields apart. 0x80000000 in the low half reads as INT32_MIN from
  // VReg10367Clear but as 2147483648 from AppSignature. VReg10121Set turns 2^32 into 1, so it is
  // tested on all 64 bits before being reduced to a flag. PixelFormat refuses 2^32 + 1, which
  // would pass as 1 if it were narrowed first.
  ExpectSetCases(Make, {
      {P::TimeStamp, -77, kOk, -77},
      // 32-bit signed fields: the low 32 bits, read sign-extended.
      {P::BoardIndex, 3, kOk, 3},
      {P::BoardIndex, k2p32 + 1, kOk, 1},
      {P::BoardIndex, 0xFFFFFFFF, kOk, -1},
      {P::Direction, -2, kOk, -2},
      {P::VReg10367Clear, 0x1'8000'0000, kOk, INT32_MIN},
      {P::DefaultPixelKind, 5, kOk, 5},
      {P::InputVideoFormat, 44, kOk, 44},
      {P::VReg10169, -9, kOk, -9},
      {P::FormatVariant, 2, kOk, 2},
      {P::RasterMode, 1, kOk, 1},
      // 32-bit unsigned fields: read zero-extended.
      {P::AppSignature, 0x80000000, kOk, 2147483648},
      {P::AppSignature, 0x3842494D, kOk, 0x3842494D},
      {P::FramesProcessed, -1, kOk, 0xFFFFFFFF},
      {P::FramesDropped, 7, kOk, 7},
      {P::BufferLevel, k2p32 + 3, kOk, 3},
      {P::FrameCount, 9, kOk, 9},
      {P::BufferFrames, 4, kOk, 4},
      // 64-bit fields.
      {P::CardMask, 62, kOk, 62},
      {P::CardMask, INT64_MIN, kOk, INT64_MIN},
      {P::Flags, 0x7FFF'0000'0000'0001, kOk, 0x7FFF'0000'0000'0001},
      // The flag.
      {P::VReg10121Set, 5, kOk, 1},
      {P::VReg10121Set, k2p32, kOk, 1},
      {P::VReg10121Set, 0, kOk, 0},
      // Ranged fields, tested on all 64 bits before narrowing.
      {P::PixelFormat, 0, kOk, 0},
      {P::PixelFormat, 30, kOk, 30},
      {P::PixelFormat, 31, kRange, 0},
      {P::PixelFormat, -1, kRange, 0},
      {P::PixelFormat, k2p32 + 1, kRange, 0},
      {P::VideoFormat, 77, kOk, 77},
      {P::VideoFormat, 78, kRange, 0},
      {P::VideoFormat, -1, kRange, 0},
      {P::VideoFormat, k2p32 + 5, kRange, 0},
  });
}

TEST(DataDeviceTest, AnOutOfRangeValueReplacesAStoredOne) {
  StreamsDataDevice device;
  // A new object already holds 0, so a valid value must be stored first to show that a refused one
  // resets the field. A caller that ignores the status ends up with format 0, not with the earlier
  // 12.
  device.SetParam(P::PixelFormat, 12);
  EXPECT_EQ(device.SetParam(P::PixelFormat, 31), kRange);
  EXPECT_EQ(device.ParamAsInt(P::PixelFormat), 0);
}

TEST(DataDeviceTest, UnknownIdsAnswer3AndChangeNothing) {
  StreamsDataDevice device;
  ExpectUnknownIds(device, {20, -1, 21, 1000, INT32_MIN, INT32_MAX}, kDefaults);
}

TEST(DataDeviceTest, CopyTakesEveryFieldAndTheTimeStamp) {
  StreamsDataDevice src;
  std::int64_t value = 1;
  for (const Default& d : kDefaults) {
    // The two format fields have ranges that end at 30 and 77, so multiples of 1001 would be
    // refused and stored as 0; 9 fits both. The other fields take 1001, 2002 and so on, because
    // the counter advances just for them; the flag VReg10121Set reduces its value to 1.
    src.SetParam(d.id, d.id == P::PixelFormat || d.id == P::VideoFormat ? 9 : value++ * 1001);
  }
  // Id 0 is the time stamp. It is not in kDefaults, so the copy is checked through TimeStamp() and
  // not by Snapshot.
  src.SetParam(0, 4242);
  StreamsDataDevice dst;
  EXPECT_EQ(dst.SetData(&src), kOk);
  EXPECT_EQ(Snapshot(dst, kDefaults), Snapshot(src, kDefaults));
  EXPECT_EQ(dst.TimeStamp(), 4242);
  EXPECT_EQ(dst.Record().reserved, src.Record().reserved);

  StreamsDataDevice other;
  EXPECT_EQ(src.GetData(&other), kOk);
  EXPECT_EQ(Snapshot(other, kDefaults), Snapshot(src, kDefaults));
  EXPECT_EQ(src.SetData(&src), kOk);  // onto itself
  // The second object was filled before the copy onto itself, so it serves as the picture of the
  // earlier state.
  EXPECT_EQ(Snapshot(src, kDefaults), Snapshot(other, kDefaults));
}

TEST(DataDeviceTest, InitRestoresTheDefaults) {
  StreamsDataDevice device;
  // These two fields have defaults other than zero, so an Init that merely cleared the record
  // would fail: they must return to -1 and 8.
  device.SetParam(P::BoardIndex, 4);
  device.SetParam(P::BufferFrames, 2);
  device.Init();
  ExpectDefaults(device, kDefaults);
}

TEST(DataDeviceTest, FrameRateOfTheVideoFormat) {
  StreamsDataDevice device;
  const VYXTimeBase none = device.GetFrameRate();  // format 0, the empty format
  VYXTimeBase expect;
  // The expected rate comes from VYXVideoFormat itself, so the test pins the agreement between the
  // two classes and not particular numbers. Format 0 must agree as well, although it is the empty
  // one.
  VYXVideoFormat(0).GetTimeBase(&expect);
  EXPECT_EQ(none.GetFrameTimeScale(), expect.GetFrameTimeScale());
  EXPECT_EQ(none.GetFrameDuration(), expect.GetFrameDuration());
  // Takes the first index after the empty format, one from the middle and 77, the highest index
  // that the VideoFormat parameter accepts.
  for (std::int32_t index : {1, 40, 77}) {
    device.SetParam(P::VideoFormat, index);
    VYXVideoFormat(index).GetTimeBase(&expect);
    const VYXTimeBase rate = device.GetFrameRate();
    EXPECT_EQ(rate.GetFrameTimeScale(), expect.GetFrameTimeScale()) << index;
    EXPECT_EQ(rate.GetFrameDuration(), expect.GetFrameDuration()) << index;
  }
}

}  // namespace
