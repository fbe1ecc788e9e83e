// The device features object: defaults, the indexed lists with their growth and bounds, the
// typed name and audio values, the ids each accessor refuses, and copies between objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "streams/StreamsDataDeviceFeatures.h"
#include "streams/StreamsDataDevice.h"

namespace {

namespace P = StreamsFeaturesParam;

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNo = StreamsStatus::NotSupported;

// Reads the count and then each entry below it, so it also checks that the two agree: a count
// larger than the list fails on the status of the entry read. If the count read fails and leaves n
// at -1, the loop does not run.
std::vector<std::int64_t> ReadList(StreamsDataDeviceFeatures& f, std::int32_t count_id, std::int32_t list_id) {
  std::int64_t n = -1;
  EXPECT_EQ(f.GetParam(count_id, &n), kOk);
  std::vector<std::int64_t> values;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(f.GetIndexedParam(list_id, &v, static_cast<std::uint32_t>(i)), kOk);
    values.push_back(v);
  }
  return values;
}

// Leaves value3 and value4 at whatever a new VYXAudioBase holds; ExpectAudio requires both to read
// back as 0 from the features object.
VYXAudioBase Audio(std::int32_t rate, std::int32_t size, std::int32_t channels, std::int32_t last) {
  VYXAudioBase a;
  a.sample_rate = rate;
  a.bytes_per_sample = size;
  a.channel_count = channels;
  a.value5 = last;
  return a;
}

void ExpectAudio(StreamsDataDeviceFeatures& f, std::int32_t rate, std::int32_t size, std::int32_t channels,
                 std::int32_t last) {
  VYXAudioBase a = Audio(1, 1, 1, 1);
  // The two fields start at 9 so that the zeros expected below must have been written by
  // GetAudioParam.
  a.value3 = a.value4 = 9;
  // A failed ASSERT in a helper leaves just the helper, and the calling test goes on; it is used
  // here because the fields mean nothing if the read was refused.
  ASSERT_EQ(f.GetAudioParam(P::AudioFormat, &a), kOk);
  EXPECT_EQ(a.sample_rate, rate);
  EXPECT_EQ(a.bytes_per_sample, size);
  EXPECT_EQ(a.channel_count, channels);
  EXPECT_EQ(a.value3, 0);
  EXPECT_EQ(a.value4, 0);
  EXPECT_EQ(a.value5, last);
}

TEST(DataDeviceFeaturesTest, ANewObjectIsEmpty) {
  StreamsDataDeviceFeatures f;
  EXPECT_STREQ(f.Name(), "StreamsDataDeviceFeatures");
  for (std::int32_t id : {P::PixelFormatCount, P::VideoFormatCount, P::Capabilities}) {
    // A marker that differs from the expected 0, so a getter that answers Ok without writing is
    // caught. The refusal tests use the same marker to show that the output was left alone.
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(f.GetParam(id, &v), kOk) << id;
    EXPECT_EQ(v, 0) << id;
  }
  StreamsPath name(u"stale");
  EXPECT_EQ(f.GetPathParam(P::DeviceName, &name), kOk);
  EXPECT_TRUE(name.IsEmpty());
  // A new object is empty but its audio format is not all zero: it starts at rate 48000 and 2
  // bytes per sample, with no channels.
  ExpectAudio(f, 48000, 2, 0, 0);
}

TEST(DataDeviceFeaturesTest, IndexedSetGrowsTheListWithZeros) {
  StreamsDataDeviceFeatures f;
  // Writing index 4 of an empty list makes it five entries long, with zeros at 0 to 3. An index
  // past the end is therefore no error when setting, while the same index is refused when reading.
  EXPECT_EQ(f.SetIndexedParam(P::PixelFormats, 7, 4), kOk);
  EXPECT_EQ(ReadList(f, P::PixelFormatCount, P::PixelFormats), (std::vector<std::int64_t>{0, 0, 0, 0, 7}));
  // An index inside the list replaces one entry; the other list is untouched.
  EXPECT_EQ(f.SetIndexedParam(P::PixelFormats, 3, 1), kOk);
  EXPECT_EQ(ReadList(f, P::PixelFormatCount, P::PixelFormats), (std::vector<std::int64_t>{0, 3, 0, 0, 7}));
  EXPECT_EQ(ReadList(f, P::VideoFormatCount, P::VideoFormats), std::vector<std::int64_t>{});
}

TEST(DataDeviceFeaturesTest, EntriesKeepTheLow32BitsSignExtended) {
  struct Case {
    std::int64_t set;
    std::int64_t read;
  };
  // The high half is dropped without an error: 5 * 2^32 + 9 is stored as 9 and 2^32 as 0. The
  // remaining 32 bits are read as signed, so 0xFFFFFFFF comes back as -1.
  const Case cases[] = {
      {0xFFFFFFFF, -1}, {std::int64_t{1} << 32, 0}, {(std::int64_t{5} << 32) | 9, 9}, {-2, -2}, {INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) {
    StreamsDataDeviceFeatures f;
    EXPECT_EQ(f.SetIndexedParam(P::VideoFormats, c.set, 0), kOk);
    std::int64_t v = 0;
    EXPECT_EQ(f.GetIndexedParam(P::VideoFormats, &v, 0), kOk);
    EXPECT_EQ(v, c.read) << c.set;
  }
}

TEST(DataDeviceFeaturesTest, ListsStopAt4096Entries) {
  StreamsDataDeviceFeatures f;
  // 4095 is the last index accepted, and this single call brings the list to its full 4096
  // entries.
  EXPECT_EQ(f.SetIndexedParam(P::VideoFormats, 5, 4095), kOk);
  // The largest index matters because adding 1 to it in 32 bits wraps to 0; a limit check written
  // on that sum would let it through.
  for (std::uint32_t index : {4096u, 4097u, 0xFFFFFFFFu}) {
    EXPECT_EQ(f.SetIndexedParam(P::VideoFormats, 1, index), StreamsStatus::SizeLimit) << index;
    EXPECT_EQ(f.SetIndexedParam(P::PixelFormats, 1, index), StreamsStatus::SizeLimit) << index;
  }
  std::int64_t n = 0;
  f.GetParam(P::VideoFormatCount, &n);
  EXPECT_EQ(n, 4096);
  // The refused calls on the other list must not have grown it, so its count is still 0.
  f.GetParam(P::PixelFormatCount, &n);
  EXPECT_EQ(n, 0);
}

TEST(DataDeviceFeaturesTest, AReadPastTheEndAnswers8AndLeavesTheOutput) {
  StreamsDataDeviceFeatures f;
  // Setting index 2 makes three entries, so 3 is the first index past the end.
  f.SetIndexedParam(P::VideoFormats, 1, 2);
  for (std::uint32_t index : {3u, 9u, 0xFFFFFFFFu}) {
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(f.GetIndexedParam(P::VideoFormats, &v, index), StreamsStatus::OutOfRange) << index;
    EXPECT_EQ(v, 0x5A5A);
  }
  std::int64_t v = 0x5A5A;
  // In an empty list even index 0 is past the end.
  EXPECT_EQ(f.GetIndexedParam(P::PixelFormats, &v, 0), StreamsStatus::OutOfRange);
  EXPECT_EQ(v, 0x5A5A);
}

TEST(DataDeviceFeaturesTest, PlainPairStoresTimeStampAndCapabilitiesOnly) {
  StreamsDataDeviceFeatures f;
  // This value needs both its top and its lowest bits, so it shows that Capabilities keeps all 64
  // bits, unlike the list entries.
  EXPECT_EQ(f.SetParam(P::Capabilities, INT64_MIN + 3), kOk);
  EXPECT_EQ(f.SetParam(P::TimeStamp, -9), kOk);
  std::int64_t v = 0;
  f.GetParam(P::Capabilities, &v);
  EXPECT_EQ(v, INT64_MIN + 3);
  f.GetParam(P::TimeStamp, &v);
  EXPECT_EQ(v, -9);
  // The counts cannot be set; the name, the lists' entries and the audio format have no
  // plain access; unknown ids are refused. None of it changes a value.
  f.SetIndexedParam(P::PixelFormats, 4, 0);
  for (std::int32_t id : {P::DeviceName, P::PixelFormatCount, P::PixelFormats, P::VideoFormatCount, P::VideoFormats,
                          P::AudioFormat, 8, -1}) {
    EXPECT_EQ(f.SetParam(id, 77), kNo) << id;
  }
  // The two counts are missing from this list because they can be read through the plain getter,
  // though not set.
  for (std::int32_t id : {P::DeviceName, P::PixelFormats, P::VideoFormats, P::AudioFormat, 8, -1}) {
    std::int64_t out = 0x5A5A;
    EXPECT_EQ(f.GetParam(id, &out), kNo) << id;
    EXPECT_EQ(out, 0x5A5A);
  }
  // Had the refused count taken the 77, ReadList would ask for entries beyond the single one
  // stored and fail.
  EXPECT_EQ(ReadList(f, P::PixelFormatCount, P::PixelFormats), std::vector<std::int64_t>{4});
  f.GetParam(P::Capabilities, &v);
  EXPECT_EQ(v, INT64_MIN + 3);
}

TEST(DataDeviceFeaturesTest, TypedAccessorsTakeOnlyTheirOwnIds) {
  StreamsDataDeviceFeatures f;
  // Real values are stored first so that the checks at the end of the test can tell whether a
  // refused call changed them. The name is written with SetPath but read with GetPathParam.
  EXPECT_EQ(f.SetPath(P::DeviceName, StreamsPath(u"MERVA 3G - 0")), kOk);
  EXPECT_EQ(f.SetAudioParam(P::AudioFormat, Audio(96000, 4, 8, 1)), kOk);

  for (std::int32_t id : {P::TimeStamp, P::PixelFormatCount, P::PixelFormats, P::AudioFormat, 8}) {
    EXPECT_EQ(f.SetPath(id, StreamsPath(u"other")), kNo) << id;
    StreamsPath out(u"kept");
    EXPECT_EQ(f.GetPathParam(id, &out), kNo) << id;
    EXPECT_EQ(out, StreamsPath(u"kept"));
  }
  // The inherited path setter is not the features' own.
  EXPECT_EQ(f.SetPathParam(P::DeviceName, StreamsPath(u"other")), kNo);
  for (std::int32_t id : {P::TimeStamp, P::DeviceName, P::Capabilities, 8}) {
    EXPECT_EQ(f.SetAudioParam(id, Audio(1, 1, 1, 1)), kNo) << id;
    VYXAudioBase out = Audio(5, 5, 5, 5);
    EXPECT_EQ(f.GetAudioParam(id, &out), kNo) << id;
    EXPECT_EQ(out.sample_rate, 5);
  }
  // The count ids are refused here: an indexed call must name the list itself, and the count
  // follows from the highest index written.
  for (std::int32_t id : {P::TimeStamp, P::PixelFormatCount, P::VideoFormatCount, P::Capabilities, 6, 8}) {
    EXPECT_EQ(f.SetIndexedParam(id, 1, 0), kNo) << id;
    std::int64_t out = 0x5A5A;
    EXPECT_EQ(f.GetIndexedParam(id, &out, 0), kNo) << id;
    EXPECT_EQ(out, 0x5A5A);
  }

  StreamsPath name;
  EXPECT_EQ(f.GetPathParam(P::DeviceName, &name), kOk);
  EXPECT_EQ(name, StreamsPath(u"MERVA 3G - 0"));
  ExpectAudio(f, 96000, 4, 8, 1);
  EXPECT_EQ(ReadList(f, P::PixelFormatCount, P::PixelFormats), std::vector<std::int64_t>{});
}

TEST(DataDeviceFeaturesTest, CopyMakesTheDestinationEqualEvenWhenItsListsWereLonger) {
  StreamsDataDeviceFeatures src;
  src.SetParam(P::TimeStamp, 123);
  src.SetPath(P::DeviceName, StreamsPath(u"KONA - 1"));
  src.SetIndexedParam(P::PixelFormats, 1, 0);
  src.SetIndexedParam(P::PixelFormats, 12, 1);
  src.SetIndexedParam(P::VideoFormats, 30, 0);
  src.SetParam(P::Capabilities, 0x6A);
  src.SetAudioParam(P::AudioFormat, Audio(48000, 4, 16, 1));

  StreamsDataDeviceFeatures dst;
  // The destination gets six entries in each list against two and one in the source, plus a longer
  // name. A copy that overwrote entries without shortening the lists would leave some of the 99s
  // behind.
  for (std::uint32_t i = 0; i < 6; ++i) {
    dst.SetIndexedParam(P::PixelFormats, 99, i);
    dst.SetIndexedParam(P::VideoFormats, 99, i);
  }
  dst.SetPath(P::DeviceName, StreamsPath(u"a longer name than the source's"));
  EXPECT_EQ(dst.SetData(&src), kOk);

  EXPECT_EQ(ReadList(dst, P::PixelFormatCount, P::PixelFormats), (std::vector<std::int64_t>{1, 12}));
  EXPECT_EQ(ReadList(dst, P::VideoFormatCount, P::VideoFormats), std::vector<std::int64_t>{30});
  std::int64_t v = 0;
  dst.GetParam(P::Capabilities, &v);
  EXPECT_EQ(v, 0x6A);
  dst.GetParam(P::TimeStamp, &v);
  EXPECT_EQ(v, 123);
  StreamsPath name;
  dst.GetPathParam(P::DeviceName, &name);
  EXPECT_EQ(name, StreamsPath(u"KONA - 1"));
  ExpectAudio(dst, 48000, 4, 16, 1);

  // The copy is the destination's own: changing the source afterwards leaves it alone.
  src.SetIndexedParam(P::PixelFormats, 5, 0);
  // The source's first entry is now 5; a 5 here would mean that the two objects share one list.
  EXPECT_EQ(ReadList(dst, P::PixelFormatCount, P::PixelFormats), (std::vector<std::int64_t>{1, 12}));

  // GetData copies the other way; another kind is refused either way.
  StreamsDataDeviceFeatures out;
  EXPECT_EQ(src.GetData(&out), kOk);
  // The 5 written to the source after the first copy appears here, so GetData hands out the
  // current state.
  EXPECT_EQ(ReadList(out, P::PixelFormatCount, P::PixelFormats), (std::vector<std::int64_t>{5, 12}));
  StreamsDataDevice settings;
  // Device settings are a data object too, but of another kind, and records are exchanged just
  // between objects of the same kind.
  EXPECT_EQ(src.SetData(&settings), kNo);
  EXPECT_EQ(src.GetData(&settings), kNo);
  EXPECT_EQ(src.CopyData(&src, &settings), kNo);
}

TEST(DataDeviceFeaturesTest, CopyOntoItselfKeepsEverything) {
  StreamsDataDeviceFeatures f;
  f.SetPath(P::DeviceName, StreamsPath(u"self"));
  f.SetIndexedParam(P::VideoFormats, 3, 2);
  // A copy that cleared the destination before reading the source would lose the list and the name
  // here, since both are the same object.
  EXPECT_EQ(f.CopyData(&f, &f), kOk);
  EXPECT_EQ(ReadList(f, P::VideoFormatCount, P::VideoFormats), (std::vector<std::int64_t>{0, 0, 3}));
  StreamsPath name;
  f.GetPathParam(P::DeviceName, &name);
  EXPECT_EQ(name, StreamsPath(u"self"));
}

}  // namespace
