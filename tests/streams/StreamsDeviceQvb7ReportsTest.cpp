// The capture device's reports: the settings with the board's state read from the node's own
// ring in the order the report takes them, the driver's reported registers and the ring's frame
// count, the stamp report, and the features of known boards with no entries left from an
// earlier fill.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "device/CQVB7DeviceScanner.h"
#include "platform/clock.h"
#include "streams/StreamsDataControl.h"
#include "tests/streams/CaptureDeviceFixture.h"
#include "tests/streams/TestDataKinds.h"

namespace {

namespace D = StreamsDeviceParam;
namespace F = StreamsFeaturesParam;

class ReportTest : public CaptureDeviceTest {};

// The ring is started and left running before the query, so the buffer level and the processed
// count come from live ring state and not from the settings the node was opened with.
TEST_F(ReportTest, SettingsReportTheBoardsFormatsAndTheCaptureRing) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  StreamsDataControl start(StreamsControlParam::Command, StreamsControlCommand::Start);
  ASSERT_EQ(node.Write(&start), 0);
  plat::Sleep(200);
  // Clearing the logs here leaves only the requests GetData makes, so the loop at the end checks
  // which ring the report asked about and not what the start did.
  machine().ClearLogs();
  StreamsDataDevice report;
  ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
  // 1080i 59.94 is VYX 17 (the first id of card format 2); frame-buffer format 0 is VYX 1.
  EXPECT_EQ(report.ParamAsInt(D::VideoFormat), 17);
  EXPECT_EQ(report.ParamAsInt(D::PixelFormat), 1);
  EXPECT_EQ(report.ParamAsInt(D::CardMask), 62);  // the node's own settings come first
  EXPECT_EQ(report.ParamAsInt(D::FrameCount), 8);
  EXPECT_GE(report.ParamAsInt(D::BufferLevel), 2);
  // A frame waiting in the ring has already been captured, so the processed count can equal the
  // level but never fall below it.
  EXPECT_GE(report.ParamAsInt(D::FramesProcessed), report.ParamAsInt(D::BufferLevel));
  for (const LoggedRequest& r : Log()) {
    if (r.id == kIdRingStatus) {
      EXPECT_EQ(RingSpec(r), 2u);
    }
  }
}

// The ring's frame count is last - first + 1 over the card's whole answer: a last frame below
// the first is no count at all, and a span past what the field holds stops at its top.
TEST_F(ReportTest, FrameCountOfTheCardsRange) {
  struct Case {
    const char* what;
    std::uint32_t first, last;
    std::int64_t count;
  };
  const Case cases[] = {
      {"the open's ring", 0, 7, 8},
      {"one frame", 3, 3, 1},
      {"last below first", 5, 2, 0},
      {"last one past the top", 0xFFFFFFFFu, 0, 0},
      {"the widest span", 0, 0xFFFFFFFFu, 0xFFFFFFFF},
  };
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine().EditBoard(key_, [&c](plat::sim::Board& b) {
      b.frame_rings().ForceStatus(2, 3, 2);
      b.frame_rings().ForceRange(2, c.first, c.last);
    });
    StreamsDataDevice report;
    ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
    EXPECT_EQ(report.ParamAsInt64(D::FrameCount), c.count);
  }
}

// A settings object that notes each value written, after the driver requests that came
// before it: the reported virtual registers read (r<number>) and the ring status (ring).
class OrderedSettings : public StreamsDataDevice {
 public:
  explicit OrderedSettings(BoardKey key) : key_(key) {}
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override {
    TakeRequests();
    events += " w" + std::to_string(id);
    return StreamsDataDevice::SetParam(id, value);
  }
  void TakeRequests() {
    const std::vector<LoggedRequest> log = plat::sim::Machine::Get().BoardLog(key_);
    for (; seen_ < log.size(); ++seen_) {
      const LoggedRequest& r = log[seen_];
      if (r.id == kIdRegister && r.IsGet() && kReported.count(r.reg) != 0) events += " r" + std::to_string(r.reg);
      if (r.id == kIdRingStatus) events += " ring";
    }
  }
  std::string events;

 private:
  static inline const std::set<std::uint32_t> kReported = {10121, 10169, 10269, 10273, 10367};
  BoardKey key_;
  std::size_t seen_ = 0;
};

TEST_F(ReportTest, SettingsAreReadAndWrittenInTheReportsOrder) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_EQ(open_status_, StreamsStatus::Ok);
  machine().ClearLogs();
  OrderedSettings report(key_);
  ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
  report.TakeRequests();
  // Video and pixel format; 10367 clear; 10269's kind; 10121 set; 10273 as the input format,
  // then its variant; 10169; the ring's processed, dropped, level and count.
  EXPECT_EQ(report.events,
            " w7 w6 r10367 w12 r10269 w13 r10121 w17 r10273 w14 w16 r10169 w15 ring w8 w9 w10 w11");
}

// Each row puts one value into a board register and names the report parameter that must follow
// from it. Some registers feed two parameters, such as 10273, which gives both the video format
// and its variant and so appears twice for the same value.
TEST_F(ReportTest, TheDriversRegistersAsReported) {
  struct Case {
    std::uint32_t reg, value;
    std::int32_t id;
    std::int64_t reported;
  };
  // 10273 19 (1080p 59.94, second form) folds to 24, VYX 30, variant 2; 24 is VYX 30 too.
  const Case cases[] = {
      {10269, 1, D::DefaultPixelKind, 3}, {10269, 2, D::DefaultPixelKind, 1}, {10269, 3, D::DefaultPixelKind, 2},
      {10269, 7, D::DefaultPixelKind, 0}, {10269, 0, D::DefaultPixelKind, 0}, {10367, 0, D::VReg10367Clear, 1},
      {10367, 5, D::VReg10367Clear, 0},   {10121, 0, D::VReg10121Set, 0},     {10121, 9, D::VReg10121Set, 1},
      {10273, 19, D::InputVideoFormat, 30}, {10273, 19, D::FormatVariant, 2}, {10273, 24, D::InputVideoFormat, 30},
      {10273, 24, D::FormatVariant, 1},   {10273, 2, D::FormatVariant, 0},    {10273, 2, D::InputVideoFormat, 17},
      {10169, 0xABCD, D::VReg10169, 0xABCD},
  };
  StreamsDeviceQvb7& node = Open();
  for (const Case& c : cases) {
    // The register changes behind the open node's back, so a row passes only if GetData reads the
    // board again on each call. The new report object keeps an earlier row's answer from
    // satisfying a later one.
    SetReg(c.reg, c.value);
    StreamsDataDevice report;
    ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
    EXPECT_EQ(report.ParamAsInt64(c.id), c.reported) << c.reg << " = " << c.value;
  }
  // A register that cannot be read: its preset (10367: 1, so "clear" reads 0).
  SetReg(10367, 0);
  // With 0 in the register a successful read would report 1, as the row {10367, 0} in the table
  // shows. The 0 expected below can therefore only come from the preset, and the failed read
  // doesn't fail the whole report.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 10367, 1));
  StreamsDataDevice report;
  ASSERT_EQ(node.GetData(&report), StreamsStatus::Ok);
  EXPECT_EQ(report.ParamAsInt(D::VReg10367Clear), 0);
}

TEST_F(ReportTest, AnUnreadableVideoFormatOrNoStatusCardAnswers7AndLeavesTheObject) {
  StreamsDeviceQvb7& node = Open();
  ASSERT_TRUE(machine().FailRegisterRead(key_, 0, -1));
  StreamsDataDevice report;
  // The 5 is a marker: a successful report would overwrite it with the node's own card mask, so
  // finding it afterwards shows that the refusal came before anything was written.
  report.SetParam(D::CardMask, 5);
  EXPECT_EQ(node.GetData(&report), StreamsStatus::DeviceFailed);
  EXPECT_EQ(report.ParamAsInt(D::CardMask), 5);
  machine().ClearFaults();
  node.Close();
  // Mask 16 asks for the capture card alone. Bit 8, which brings the status card, is missing, so
  // neither the settings report nor the stamp report has a card to read from.
  StreamsDeviceQvb7& no_status = Open([](StreamsDataDevice& s) { s.SetParam(D::CardMask, 16); });
  EXPECT_EQ(no_status.GetData(&report), StreamsStatus::DeviceFailed);
  StreamsDataStamp stamp;
  EXPECT_EQ(no_status.GetData(&stamp), StreamsStatus::DeviceFailed);
  EXPECT_EQ(report.ParamAsInt(D::CardMask), 5);
  EXPECT_EQ(stamp.writes, 0);
}

TEST_F(ReportTest, StampReportsTheStateOfTheNodesOwnRing) {
  StreamsDeviceQvb7& node = Open();
  StreamsDataControl start(StreamsControlParam::Command, StreamsControlCommand::Start);
  ASSERT_EQ(node.Write(&start), 0);
  plat::Sleep(200);
  struct Case {
    std::uint32_t state;
    std::int64_t reported;
  };
  // Only states 3, 4 and 5 have a reported value of their own (2, 3 and 1); the other states
  // tried, 6 among them, are reported as 0.
  for (const Case& c : {Case{3, 2}, Case{4, 3}, Case{5, 1}, Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{6, 0}}) {
    // The state is forced on spec 2, the node's capture ring, and the logs are cleared afterwards,
    // so the inner loop sees just this round's status and stamp requests.
    machine().EditBoard(key_, [&](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, c.state, 2); });
    machine().ClearLogs();
    StreamsDataStamp stamp;
    EXPECT_EQ(node.GetData(&stamp), StreamsStatus::Ok);
    EXPECT_EQ(stamp.Value(StreamsStampParam::State), c.reported) << c.state;
    for (const LoggedRequest& r : Log()) {
      if (r.id == kIdRingStatus || r.id == kIdFrameStamp) {
        EXPECT_EQ(RingSpec(r), 2u);
      }
    }
  }
  // The stamp of the ring's current frame: the simulator's sequence number of that frame.
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });
  // The forced state has been lifted by now, so the frame stamp comes from the ring as it really
  // runs.
  StreamsDataStamp stamp;
  ASSERT_EQ(node.GetData(&stamp), StreamsStatus::Ok);
  EXPECT_GT(stamp.Value(StreamsStampParam::FrameStamp), 0);
}

// What two boards can do, written out from the boards' capability tables: the video formats
// each board runs, in the card's order, as VYX ids (the card's first format of an id gives
// it), its frame-buffer formats as pixel ids (format + 1), and its capability bits.
struct KnownBoard {
  const char* machine;
  std::vector<std::int64_t> video;
  std::vector<std::int64_t> pixel;
  std::int64_t capabilities;
  std::int32_t channels;
};

const KnownBoard kKnownBoards[] = {
    // 0x10294700: card formats 1-30, 32-35, 64-68, 112-113; frame buffers 0-7, 9, 11-13,
    // 15-16; feature bit 0, the constant, flag 21 twice, feature bit 6; 16 channels.
    {"",
     {16, 17, 18, 14, 15, 19, 20, 27, 28, 26, 24, 25, 37, 38, 32, 33, 13, 29, 30, 31, 8,
      10, 29, 30, 31, 39, 34, 21, 22, 23, 2,  7,  1,  4,  45, 46, 47, 48, 49, 40, 41},
     {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 16, 17},
     0x01 | 0x02 | 0x08 | 0x10 | 0x40,
     16},
    // 0x10416000: card formats 1-17, 26-30, 32-33; frame buffers 0-1, 5, 9, 11; no capability
    // but the constant; 8 channels.
    {"boardid=0x10416000",
     {16, 17, 18, 14, 15, 19, 20, 27, 28, 26, 24, 25, 37, 38, 32, 33, 13, 39, 34, 21, 22, 23, 2, 7},
     {1, 2, 6, 10, 12},
     0x02,
     8},
};

std::vector<std::int64_t> List(StreamsDataDeviceFeatures& f, std::int32_t count_id, std::int32_t id) {
  std::vector<std::int64_t> list(static_cast<std::size_t>(f.ParamAsInt(count_id)), -1);
  for (std::uint32_t i = 0; i < list.size(); ++i) f.GetIndexedParam(id, &list[i], i);
  return list;
}

TEST_F(ReportTest, FeaturesOfKnownBoardsWithNoStaleEntries) {
  for (const KnownBoard& b : kKnownBoards) {
    SCOPED_TRACE(b.machine);
    ASSERT_TRUE(machine().Configure(b.machine));
    StreamsDeviceQvb7 node;
    StreamsDataDevice settings;
    settings.SetParam(D::BoardIndex, 0);
    node.SetData(&settings);
    // A features object of another board: longer lists than this one's.
    StreamsDataDeviceFeatures stale;
    for (std::uint32_t i = 0; i < 300; ++i) {
      stale.SetIndexedParam(F::VideoFormats, 99, i);
      stale.SetIndexedParam(F::PixelFormats, 99, i);
    }
    node.SetData(&stale);
    ASSERT_EQ(node.GetFeatures(nullptr), StreamsStatus::Ok);
    StreamsDataDeviceFeatures f;
    node.GetData(&f);
    EXPECT_EQ(List(f, F::VideoFormatCount, F::VideoFormats), b.video);
    EXPECT_EQ(List(f, F::PixelFormatCount, F::PixelFormats), b.pixel);
    EXPECT_EQ(f.ParamAsInt64(F::Capabilities), b.capabilities);
    VYXAudioBase audio;
    f.GetAudioParam(F::AudioFormat, &audio);
    EXPECT_EQ(audio.sample_rate, 48000);
    EXPECT_EQ(audio.bytes_per_sample, 4);
    EXPECT_EQ(audio.channel_count, b.channels);
    EXPECT_EQ(audio.value5, 1);
  }
}

TEST_F(ReportTest, FeaturesNameTheBoardAndKeepThemselvesWithoutARecord) {
  StreamsDeviceQvb7 node;
  StreamsDataDevice settings;
  settings.SetParam(D::BoardIndex, 0);
  node.SetData(&settings);
  ASSERT_EQ(node.GetFeatures(nullptr), StreamsStatus::Ok);
  StreamsDataDeviceFeatures f;
  node.GetData(&f);
  // The name: the scanner's identifier, one wide character per byte.
  CQVB7DeviceScanner scanner(true, CQVB7DeviceScanner::kDefaultBoardTypeMask);
  QVB7DeviceInfo info;
  ASSERT_TRUE(scanner.GetDeviceInfoByIndex(0, info, false));
  std::u16string expected;
  for (const char* c = info.deviceIdentifier; *c != '\0'; ++c) expected.push_back(static_cast<unsigned char>(*c));
  StreamsPath name;
  f.GetPathParam(F::DeviceName, &name);
  EXPECT_EQ(std::u16string(name.Text()), expected);
  EXPECT_FALSE(expected.empty());

  // No record for the index: 3, and the features keep what they held.
  settings.SetParam(D::BoardIndex, 1);
  node.SetData(&settings);
  EXPECT_EQ(node.GetFeatures(nullptr), StreamsStatus::NotSupported);
  StreamsDataDeviceFeatures kept;
  node.GetData(&kept);
  EXPECT_EQ(List(kept, F::VideoFormatCount, F::VideoFormats), kKnownBoards[0].video);
}

}  // namespace
