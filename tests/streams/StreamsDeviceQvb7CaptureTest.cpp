// The capture device's frame path on the simulated board: the prepare table of formats, the
// ring's readiness, transfers that land the simulator's colour bars, refused transfers, the
// wide flip, timecode codes, the audio cadence, the serial receive, and the pixel aspect of
// picture sizes (the table's display sizes, widescreen rows left out, 1:1 for other sizes).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "device/QVB7RP188.h"
#include "platform/clock.h"
#include "platform/sim/driver/test_pattern.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "tests/streams/CaptureDeviceFixture.h"
#include "tests/streams/TestDataKinds.h"

namespace {

namespace D = StreamsDeviceParam;
namespace I = StreamsVideoImageParam;
namespace B = StreamsBlipParam;

// Four-character codes packed with the first character in the highest byte: 0x76 is 'v', 0x32 is
// '2', 0x31 is '1', 0x30 is '0'.
constexpr std::uint32_t kV210 = 0x76323130;
constexpr std::uint32_t k2vuy = 0x32767579;
constexpr std::int64_t kMs = plat::clock::kTicksPerMillisecond;

// Reads any image parameter as a 64-bit integer, so sizes, flags, codes and pointers can all be
// compared the same way.
std::int64_t Get(StreamsData& d, std::int32_t id) { return d.ParamAsInt64(id); }

// Shared setup for the frame tests: a started node with frames in its ring and an empty request
// log, so each test counts only the requests it causes itself.
class CaptureTest : public CaptureDeviceTest {
 public:
  // Opened with the plug-in's settings (and `edit`), started, and left to run `frames` frames.
  StreamsDeviceQvb7& Running(const std::function<void(StreamsDataDevice&)>& edit = {}, int ms = 150) {
    // Each call opens the node again, so a test that loops over cases closes the node before it
    // comes back here.
    StreamsDeviceQvb7& node = Open(edit);
    EXPECT_EQ(open_status_, StreamsStatus::Ok);
    StreamsDataControl start(StreamsControlParam::Command, StreamsControlCommand::Start);
    EXPECT_EQ(node.Write(&start), StreamsStatus::Ok);
    // The wait is in milliseconds, not frames. At 30000/1001 a frame lasts about 33.4 ms, so the
    // default 150 ms covers about four frames, and tests that take many frames pass 400.
    plat::Sleep(static_cast<plat::DWORD>(ms));
    // Drops the requests made by the open and the start. Without this, Transfers() and the log
    // checks would mix them with those of the call under test.
    machine().ClearLogs();
    return node;
  }
  // Counts the transfer requests since the last ClearLogs. Refused requests count as well, so the
  // result says how often a transfer was tried, not how often it succeeded.
  std::size_t Transfers() { return CountIf(Log(), [](const LoggedRequest& r) { return r.id == kIdTransfer; }); }
  // The assertion returns from this helper only. The calling test is marked as failed but runs on.
  void SetBoardFormat(StreamsDeviceQvb7& node, QVB7VideoFormat format) {
    ASSERT_TRUE(node.Table().capture1->SetVideoFormat(format));
  }
};

// Each row opens a fresh node, puts one video format on the board and checks everything the
// prepare step writes into an image. No frame is transferred.
TEST_F(CaptureTest, PrepareDescribesTheImageFromTheBoardsFormats) {
  // One board setup followed by the expected image. Flag value 33 is 32 + 1, where 32 asks for
  // VANC lines. Only the 1080i row gains them, 1080 + 32 = 1112 lines; the 720p and 1080p rows
  // keep their height and report 0.
  struct Case {
    const char* what;
    QVB7VideoFormat format;
    std::int64_t flags;
    std::int32_t raster_mode;
    std::uint32_t code;
    std::int64_t width, height, row_bytes, data_size, scan;
    std::int32_t aspect_x, aspect_y;
    std::int64_t scale, duration;
    std::int64_t vanc;
  };
  // v210 rows: (width + 47) / 48 x 128 bytes; sizes: lines x pitch x 4 rounded up to 4096.
  // Raster mode 1 sets the 1280-wide 8-bit 4:2:2 frame-buffer format 9 (pitch 640 words).
  const Case cases[] = {
      {"1080i 59.94", kQVB7Format1080i5994, 1, 0, kV210, 1920, 1080, 5120, 5529600, 2, 1, 1, 30000, 1001, 0},
      {"720p 59.94", kQVB7Format720p5994, 1, 0, kV210, 1280, 720, 3456, 2490368, 0, 1, 1, 60000, 1001, 0},
      {"525", kQVB7Format525_5994, 1, 0, kV210, 720, 486, 1920, 933888, 1, 10, 11, 30000, 1001, 0},
      {"625", kQVB7Format625_5000, 1, 0, kV210, 720, 576, 1920, 1105920, 2, 16, 15, 25000, 1000, 0},
      {"raster mode 1 on 1080p 30", kQVB7Format1080p3000, 1, 1, k2vuy, 1280, 1080, 2560, 2764800, 0, 3, 2, 30000, 1000, 0},
      {"VANC on 1080i", kQVB7Format1080i5994, 33, 0, kV210, 1920, 1112, 5120, 5693440, 2, 1, 1, 30000, 1001, 32},
      {"VANC flag on 720p", kQVB7Format720p5994, 33, 0, kV210, 1280, 720, 3456, 2490368, 0, 1, 1, 60000, 1001, 0},
      {"VANC flag on 1080p 30", kQVB7Format1080p3000, 33, 0, kV210, 1920, 1080, 5120, 5529600, 0, 1, 1, 30000, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts every row from the default machine, so a format set by the row before can't leak into
    // this one.
    ASSERT_TRUE(machine().Configure(""));
    StreamsDeviceQvb7& node = Open([&](StreamsDataDevice& s) {
      s.SetParam(D::Flags, c.flags);
      s.SetParam(D::RasterMode, c.raster_mode);
    });
    ASSERT_EQ(open_status_, StreamsStatus::Ok);
    // The format changes after the open, so the prepare step must take it from the board when it
    // is called and can't rely on what it saw at open.
    SetBoardFormat(node, c.format);
    StreamsDataVideoImage image;
    // Two preset values with opposite fates: the user value must come through the prepare step
    // unchanged, while the flip must be reset to 0. A caller that wants a flip therefore has to
    // set it after preparing.
    image.SetParam(I::UserValue, INT64_MIN + 5);
    image.SetParam(I::Flip, 1);
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    EXPECT_EQ(Get(image, I::Width), c.width);
    EXPECT_EQ(Get(image, I::Height), c.height);
    EXPECT_EQ(Get(image, I::Fourcc), c.code);
    EXPECT_EQ(Get(image, I::RowBytes), c.row_bytes);
    // The rounding shows in the 720p row: 3456 x 720 is 2,488,320 bytes, or 607.5 blocks of 4096,
    // so the size becomes 608 x 4096 = 2,490,368. The 1080-line v210 rows come to exactly 1350
    // blocks and gain nothing.
    EXPECT_EQ(Get(image, I::DataSize), c.data_size);
    EXPECT_GE(Get(image, I::Capacity), c.data_size);
    EXPECT_EQ(Get(image, I::ScanType), c.scan);
    EXPECT_EQ(Get(image, I::VancLines), c.vanc);
    EXPECT_EQ(Get(image, I::UserValue), INT64_MIN + 5);
    EXPECT_EQ(Get(image, I::Flip), 0);
    // The pixel aspect travels in a rectangle: right holds the horizontal part and bottom the
    // vertical part.
    StreamsRect aspect;
    image.GetRectParam(I::AspectRect, &aspect);
    EXPECT_EQ(std::pair(aspect.right, aspect.bottom), std::pair(c.aspect_x, c.aspect_y));
    VYXTimeBase tb;
    image.GetTimeBaseParam(I::TimeBase, &tb);
    // Scale and duration are compared as they stand, not as a reduced ratio: 25 frames a second
    // must read 25000/1000, not 25/1.
    EXPECT_EQ(std::pair(tb.GetFrameTimeScale(), tb.GetFrameDuration()), std::pair(c.scale, c.duration));
    node.Close();
  }
}

// A raster mode stores fewer pixels per line than the picture has, and the aspect makes up for it:
// 1920 / 1440 and 1280 / 960 are both 4:3.
TEST_F(CaptureTest, RasterModesGiveTheirPixelAspect) {
  struct Case {
    std::int32_t mode;
    QVB7VideoFormat format;
    std::int64_t width;
    std::int32_t x, y;
  };
  const Case cases[] = {{4, kQVB7Format1080p3000, 1440, 4, 3}, {2, kQVB7Format720p5994, 960, 4, 3}};
  for (const Case& c : cases) {
    StreamsDeviceQvb7& node = Open([&](StreamsDataDevice& s) { s.SetParam(D::RasterMode, c.mode); });
    SetBoardFormat(node, c.format);
    StreamsDataVideoImage image;
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    EXPECT_EQ(Get(image, I::Width), c.width);
    StreamsRect aspect;
    image.GetRectParam(I::AspectRect, &aspect);
    EXPECT_EQ(std::pair(aspect.right, aspect.bottom), std::pair(c.x, c.y)) << c.mode;
    node.Close();
  }
}

// With register 0 unreadable the video format can't be determined, so the read must stop in its
// prepare step: the image still has size 0 and no transfer request goes out.
TEST_F(CaptureTest, AnUnreadableFormatAnswers7WithoutATransfer) {
  StreamsDeviceQvb7& node = Running();
  ASSERT_TRUE(machine().FailRegisterRead(key_, 0, -1));
  StreamsDataVideoImage image;
  EXPECT_EQ(node.Read(&image), StreamsStatus::DeviceFailed);
  EXPECT_EQ(Get(image, I::DataSize), 0);
  EXPECT_EQ(Transfers(), 0u);
}

// A read transfers only when the ring is in state 1, 2, 3 or 5 and holds at least two frames.
// States 0, 4 and 6 and a refused status request answer 7, a device failure. A good state with a
// level of 0 or 1 answers 13, not ready yet.
TEST_F(CaptureTest, ReadinessByRingStateAndLevel) {
  struct Case {
    const char* what;
    bool fail_status;
    std::uint32_t state, level;
    std::int32_t answer;
  };
  // State 0 comes with level 4, which shows that a bad state fails however many frames are
  // waiting.
  const Case cases[] = {
      {"state 0", false, 0, 4, 7},  {"state 1", false, 1, 2, 0},  {"state 2", false, 2, 2, 0},
      {"state 3", false, 3, 2, 0},  {"state 4", false, 4, 2, 7},  {"state 5", false, 5, 2, 0},
      {"state 6", false, 6, 2, 7},  {"level 0", false, 3, 0, 13}, {"level 1", false, 3, 1, 13},
      {"status refused", true, 3, 2, 7},
  };
  StreamsDeviceQvb7& node = Running({}, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Overrides what the ring of spec 2, the first channel, reports, so each state and level can
    // be tested without bringing the ring into it.
    machine().EditBoard(key_, [&](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, c.state, c.level); });
    if (c.fail_status) machine().RefuseRequests(kIdRingStatus, 1);
    // Cleared for every row, because the transfer count below is per row and would otherwise add
    // up over the loop.
    machine().ClearLogs();
    StreamsDataVideoImage image;
    EXPECT_EQ(node.Read(&image), c.answer);
    EXPECT_EQ(Transfers(), c.answer == 0 ? 1u : 0u);
    // Not ready: the image keeps what the prepare step set.
    EXPECT_EQ(Get(image, I::DataSize), c.answer == 0 ? 5120 * 1080 : 5529600);
  }
}

// The full path of a good read: one call prepares the items, transfers the frame, then fills in
// size, time and timecode. The pixels are checked against rows the simulator's pattern code
// generates again.
TEST_F(CaptureTest, ATransferLandsTheColourBarsWithTimeAndSize) {
  StreamsDeviceQvb7& node = Running();
  StreamsDataVideoImage image;
  StreamsDataAncillary ancillary;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  frame.AddItem(&ancillary, true);
  ASSERT_EQ(node.Read(&frame), StreamsStatus::Ok);
  ASSERT_EQ(Transfers(), 1u);
  EXPECT_EQ(Get(image, I::DataSize), 5120 * 1080);
  EXPECT_EQ(Get(image, I::DataOffset), 0);
  // The simulator's bars, row by row; row 0 carries the frame's sequence number in its first
  // four bytes.
  const plat::sim::PatternLayout layout = plat::sim::LayoutOf({1920, 1080}, plat::sim::kPatternFormatV210);
  std::vector<std::uint8_t> row(layout.row_bytes);
  // The image hands out its buffer address as an integer parameter, so it has to be turned back
  // into a pointer.
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(Get(image, I::DataPointer)));
  std::uint32_t sequence = 0;
  // The sequence number is taken from the picture itself, since the test can't know which frame
  // the ring delivers. The pattern code needs it to rebuild row 0.
  std::memcpy(&sequence, pixels, 4);
  EXPECT_GE(sequence, 1u);
  // Samples the first two rows, the last row of the upper half and the very last row, so a wrong
  // row pitch or a transfer that stops early shows up.
  for (std::uint32_t r : {0u, 1u, 539u, 1079u}) {
    plat::sim::PatternRow(layout, r, sequence, row);
    EXPECT_EQ(std::memcmp(pixels + std::size_t{r} * 5120, row.data(), row.size()), 0) << r;
  }
  // The capture time is the frame's time in 100 ns ticks divided by 10: a tick of the
  // virtual clock in the past.
  const std::int64_t time = Get(image, I::CaptureTime);
  EXPECT_GT(time, 0);
  // Dividing 100 ns ticks by 10 gives microseconds, so the clock has to be scaled the same way
  // before the two are compared.
  EXPECT_LE(time, plat::clock::NowTicks() / 10);
  // The default input carries timecode (register 29 bit 17): the frame's words decoded at
  // the image's rate go to the image and to the ancillary item alike.
  EXPECT_GT(Get(image, I::Timecode), 0);
  EXPECT_EQ(ancillary.Value(StreamsAncillaryParam::Timecode), Get(image, I::Timecode));
  EXPECT_EQ(ancillary.Value(StreamsAncillaryParam::DropFrame), Get(image, I::DropFrame));
  // One write for the timecode and one for the drop-frame flag.
  EXPECT_EQ(ancillary.writes, 2);

  // Bit 17 clear: timecode 0 and no drop frame are written.
  SetReg(29, 0);
  // Non-zero values put in beforehand, so the zeros checked below prove that the read wrote them
  // and didn't merely leave the fields alone.
  image.SetParam(I::Timecode, 5);
  image.SetParam(I::DropFrame, 1);
  ASSERT_EQ(node.Read(&frame), StreamsStatus::Ok);
  EXPECT_EQ(Get(image, I::Timecode), 0);
  EXPECT_EQ(Get(image, I::DropFrame), 0);
  EXPECT_EQ(ancillary.Value(StreamsAncillaryParam::Timecode), 0);
}

// Negative times tell the kinds of rounding apart: -15 must give -1, where rounding down would
// give -2, and -9 must give 0, not -1. The smallest 64-bit value checks that the division doesn't
// overflow on the way.
TEST_F(CaptureTest, TheCaptureTimeIsTheFramesTimeDividedBy10TowardZero) {
  // The simulator answers the frame's capture tick at status offset 32 and the time of the
  // transfer itself (now) at 88; the frame's tick is set here, far from now.
  struct Case {
    std::int64_t frame_time, capture_time;
  };
  const Case cases[] = {
      {-15, -1},
      {-9, 0},
      {15, 1},
      {123456789, 12345678},
      {-123456789, -12345678},
      {std::numeric_limits<std::int64_t>::min(), -922337203685477580},
  };
  StreamsDeviceQvb7& node = Running({}, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame_time);
    // 40 ms is longer than one frame time of about 33.4 ms, so at least one new frame arrives to
    // replace the one the previous row took.
    plat::Sleep(40);  // a frame more in the ring
    machine().EditBoard(key_, [&](plat::sim::Board& b) {
      plat::sim::Ring* ring = b.frame_rings().Find(2);
      // This assertion leaves only the lambda, but it does so before front() is called, which
      // would be undefined on an empty list.
      ASSERT_FALSE(ring->waiting.empty());
      // The front entry is the frame the next read delivers, so the time set here is the one that
      // has to reach the image.
      ring->waiting.front().time = c.frame_time;
    });
    StreamsDataVideoImage image;
    ASSERT_EQ(node.Read(&image), StreamsStatus::Ok);
    EXPECT_EQ(Get(image, I::CaptureTime), c.capture_time);
  }
}

// Two channels and one audio item share a frame, and one channel's transfer is refused. The other
// channel must still be tried and delivered, the refused image must keep its values, and the call
// as a whole must answer 7.
TEST_F(CaptureTest, ARefusedTransferOnEitherChannelLeavesTheItemsAndAnswers7) {
  ASSERT_TRUE(machine().Configure("signal2=1080i59.94"));
  for (std::uint32_t refused_spec : {2u, 3u}) {
    SCOPED_TRACE(refused_spec);
    // Flag bits 1 and 2 select the two channels, and bit 4 adds the audio.
    StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 3 | 4); });
    machine().EditBoard(key_, [&](plat::sim::Board& b) { b.frame_rings().RefuseTransfers(refused_spec, 1); });
    StreamsDataVideoImage first;
    StreamsDataVideoImage second;
    StreamsDataBlip blip;
    StreamsDataFrame frame;
    frame.AddItem(&first, true);
    frame.AddItem(&second, true);
    frame.AddItem(&blip, true);
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    // The prepare step says how many audio bytes it wants. Only then can the buffer be allocated
    // and attached, so this has to sit between PrepareFrame and TransferFrame.
    std::vector<std::uint8_t> audio(static_cast<std::size_t>(blip.Value(B::ByteCount)));
    blip.SetParam(B::Buffer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(audio.data())));
    StreamsDataVideoImage& refused = refused_spec == 2 ? first : second;
    // Marker values that a successful transfer would overwrite. Finding 77 and 99 afterwards shows
    // that the refused channel wrote nothing to its image.
    refused.SetParam(I::Timecode, 77);
    refused.SetParam(I::CaptureTime, 99);
    const std::int64_t prepared_bytes = blip.Value(B::ByteCount);
    EXPECT_EQ(node.TransferFrame(&frame, false), StreamsStatus::DeviceFailed);
    // Both channels sent a request, so a refusal on the first doesn't keep the second from
    // running.
    EXPECT_EQ(Transfers(), 2u);
    EXPECT_EQ(Get(refused, I::Timecode), 77);
    EXPECT_EQ(Get(refused, I::CaptureTime), 99);
    EXPECT_EQ(Get(refused, I::DataSize), 5529600);
    StreamsDataVideoImage& other = refused_spec == 2 ? second : first;
    EXPECT_GT(Get(other, I::CaptureTime), 0);
    // The blip is the frame's: the channel that moved wrote its audio count, at most what
    // was passed.
    EXPECT_GT(blip.Value(B::ByteCount), 0);
    EXPECT_LE(blip.Value(B::ByteCount), prepared_bytes);
    node.Close();
  }
}

// With one channel nothing moves when its transfer is refused, so the audio count must stay as it
// was passed, unlike the two-channel case, where the working channel updates it.
TEST_F(CaptureTest, ARefusedSingleChannelLeavesTheBlipsCount) {
  StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 5); });
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().RefuseTransfers(2, 1); });
  StreamsDataVideoImage image;
  StreamsDataBlip blip;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  frame.AddItem(&blip, true);
  ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
  std::vector<std::uint8_t> audio(static_cast<std::size_t>(blip.Value(B::ByteCount)));
  blip.SetParam(B::Buffer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(audio.data())));
  const std::int64_t count = blip.Value(B::ByteCount);
  // The number of writes is compared as well as the value, which would catch a write that happened
  // to store the same count again.
  const int writes = blip.writes;
  EXPECT_EQ(node.TransferFrame(&frame, false), StreamsStatus::DeviceFailed);
  EXPECT_EQ(blip.Value(B::ByteCount), count);
  EXPECT_EQ(blip.writes, writes);
  EXPECT_EQ(Get(image, I::CaptureTime), 0);
}

TEST_F(CaptureTest, AVancFrameOf1080iLandsWithItsExtraLines) {
  StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 33); });
  StreamsDataVideoImage image;
  ASSERT_EQ(node.Read(&image), StreamsStatus::Ok);
  EXPECT_EQ(Get(image, I::Height), 1112);
  EXPECT_EQ(Get(image, I::DataSize), 5120 * 1112);
  const plat::sim::PatternLayout layout = plat::sim::LayoutOf({1920, 1112}, plat::sim::kPatternFormatV210);
  std::vector<std::uint8_t> row(layout.row_bytes);
  // Row 1111 is the last of the 1112. Sequence 0 will do here because only row 0 carries the
  // sequence number.
  plat::sim::PatternRow(layout, 1111, 0, row);
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(Get(image, I::DataPointer)));
  EXPECT_EQ(std::memcmp(pixels + std::size_t{1111} * 5120, row.data(), row.size()), 0);
}

TEST_F(CaptureTest, TheRecordNamesTheFrameBufferFormatOfTheImagesCode) {
  struct Case {
    std::uint32_t code;
    std::uint32_t format;
  };
  // v210 is frame-buffer format 0, 2vuy 1; a code outside the catalogue has none (23).
  StreamsDeviceQvb7& node = Running({}, 400);
  for (const Case& c : {Case{kV210, 0}, Case{k2vuy, 1}, Case{0x7A7A7A7A, 23}}) {
    machine().ClearLogs();
    StreamsDataVideoImage image;
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    // The code and the flip are set after the prepare step, which writes both fields itself. The
    // transfer must then follow the image's code rather than the board's format.
    image.SetParam(I::Fourcc, c.code);
    image.SetParam(I::Flip, 1);
    node.TransferFrame(&frame, false);
    // Counts the requests examined, so the test can't pass with an empty loop when no transfer was
    // sent.
    std::size_t seen = 0;
    for (const LoggedRequest& r : Log()) {
      if (r.id != kIdTransfer) continue;
      ++seen;
      // The transfer record starts at byte 32 of the request, so 32 + 76 means offset 76 within
      // the record. The other offsets are written the same way.
      EXPECT_EQ(Bytes32(r, 32 + 76), c.format) << c.code;
      EXPECT_EQ(Bytes32(r, 32 + 80), 1u);  // 1920 wide: the driver flips
      EXPECT_EQ(Bytes32(r, 32 + 64), 0u);  // the frame's extra value 1
      EXPECT_EQ(Bytes32(r, 32 + 60), 0xFFFFFFFFu);
    }
    EXPECT_EQ(seen, 1u);
  }
}

// The transfer checks the image before it asks the driver for anything: a height of 0, or a size
// one byte short of 5120 x 1080, must answer 7 without sending a request.
TEST_F(CaptureTest, ATooSmallImageIsNeverTransferredInto) {
  StreamsDeviceQvb7& node = Running();
  StreamsDataVideoImage image;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
  for (auto edit : {std::pair<std::int32_t, std::int64_t>{I::Height, 0}, {I::DataSize, 5120 * 1080 - 1}}) {
    // Preparing again undoes the edit of the previous round, so each fault is tested alone.
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    image.SetParam(edit.first, edit.second);
    EXPECT_EQ(node.TransferFrame(&frame, false), StreamsStatus::DeviceFailed);
  }
  EXPECT_EQ(Transfers(), 0u);
}

// Up to 2048 pixels the driver flips the picture in one transfer. Above that the node does it: the
// first line goes with the transfer into the last row of the buffer, and each further line gets
// its own DMA one row higher. Widths 2049 and 2048 test the two sides of the limit.
TEST_F(CaptureTest, AWideFlippedImageGoesLineByLineFromTheBottomUp) {
  constexpr std::int64_t kWidth = 2049;
  constexpr std::int64_t kRowBytes = (kWidth + 47) / 48 * 128;  // 5632
  constexpr std::int64_t kHeight = 6;
  // 0 means that no line fails; 3 makes the third line's DMA fail.
  for (int failing_line : {0, 3}) {
    SCOPED_TRACE(failing_line);
    StreamsDeviceQvb7& node = Running();
    StreamsDataVideoImage image;
    // The image is described by hand and never prepared, because the prepare step would replace
    // this size with that of the board's format.
    image.SetParam(I::Width, kWidth);
    image.SetParam(I::Height, kHeight);
    image.SetParam(I::RowBytes, kRowBytes);
    image.SetParam(I::Fourcc, kV210);
    image.SetParam(I::Flip, 1);
    image.SetParam(I::DataSize, kRowBytes * kHeight);
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    if (failing_line != 0) {
      ASSERT_TRUE(machine().FailDmaAfter(key_, static_cast<std::uint32_t>(failing_line - 1), 1));
    }
    const std::int32_t answer = node.TransferFrame(&frame, false);
    const std::uint64_t base = static_cast<std::uint64_t>(Get(image, I::DataPointer));
    std::vector<LoggedRequest> transfers;
    std::vector<LoggedRequest> lines;
    for (const LoggedRequest& r : Log()) {
      if (r.id == kIdTransfer) transfers.push_back(r);
      if (r.id == kIdDma) lines.push_back(r);
    }
    ASSERT_EQ(transfers.size(), 1u);
    // The record (at byte 32 of the request): the last line's address, the bytes from there
    // to the end, no flip, one row.
    const LoggedRequest& t = transfers[0];
    // The 64-bit host address is stored as two 32-bit words, the low one first.
    const std::uint64_t address = Bytes32(t, 32 + 8) | (std::uint64_t{Bytes32(t, 32 + 12)} << 32);
    EXPECT_EQ(address, base + kRowBytes * (kHeight - 1));
    EXPECT_EQ(Bytes32(t, 32 + 16), static_cast<std::uint32_t>(kRowBytes));
    EXPECT_EQ(Bytes32(t, 32 + 80), 0u);
    EXPECT_EQ(Bytes32(t, 32 + 156), static_cast<std::uint32_t>(kRowBytes));
    // Then one DMA per line k (host address 32, offset 48, bytes 44, engine 24).
    const std::size_t expected_lines = failing_line == 0 ? kHeight - 1 : static_cast<std::size_t>(failing_line);
    ASSERT_EQ(lines.size(), expected_lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::int64_t k = static_cast<std::int64_t>(i) + 1;
      const std::uint64_t host = Bytes32(lines[i], 32) | (std::uint64_t{Bytes32(lines[i], 36)} << 32);
      // Host and board run in opposite directions. For k = 1 the target is row 4 and the board
      // offset one row; for k = 5 the target is row 0 and the offset five rows.
      EXPECT_EQ(host, base + kRowBytes * (kHeight - 1 - k));
      EXPECT_EQ(Bytes32(lines[i], 48), static_cast<std::uint32_t>(kRowBytes * k));
      EXPECT_EQ(Bytes32(lines[i], 44), static_cast<std::uint32_t>(kRowBytes));
      EXPECT_EQ(Bytes32(lines[i], 24), 7u);
    }
    EXPECT_EQ(answer, failing_line == 0 ? StreamsStatus::Ok : StreamsStatus::DeviceFailed);
    // Removes any fault still set before the next round opens the node again.
    machine().ClearFaults();
    node.Close();
  }
  // 2048 wide: one transfer with the driver's flip.
  StreamsDeviceQvb7& node = Running();
  StreamsDataVideoImage image;
  image.SetParam(I::Width, 2048);
  image.SetParam(I::Height, kHeight);
  image.SetParam(I::RowBytes, 5504);
  image.SetParam(I::Fourcc, kV210);
  image.SetParam(I::Flip, 1);
  image.SetParam(I::DataSize, 5504 * kHeight);
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  EXPECT_EQ(node.TransferFrame(&frame, false), StreamsStatus::Ok);
  for (const LoggedRequest& r : Log()) {
    EXPECT_NE(r.id, kIdDma);
    if (r.id == kIdTransfer) {
      EXPECT_EQ(Bytes32(r, 32 + 80), 1u);
    }
  }
}

// The code depends on the frame rate of the image. Drop frame matters only near 30 and 60, where
// it moves 3 to 4 and 6 to 7; at 24 the flag is ignored and the code stays 1. A rate of 48 gives
// 0.
TEST_F(CaptureTest, TimecodeFormatCodesFollowTheImagesRate) {
  struct Case {
    std::int64_t scale, duration;
    bool drop;
    std::uint32_t code;
  };
  const Case cases[] = {{30000, 1001, true, 4}, {30000, 1001, false, 3}, {25, 1, false, 2},
                        {24000, 1001, false, 1}, {48, 1, false, 0},      {60000, 1001, true, 7},
                        {50, 1, false, 5},       {60, 1, false, 6},      {24, 1, true, 1}};
  StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 9); }, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // State 3 with two frames is one of the ready combinations, so each round starts with a ring
    // that reports ready.
    machine().EditBoard(key_, [&](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, 3, 2); });
    machine().ClearLogs();
    StreamsDataVideoImage image;
    StreamsDataFrame frame;
    frame.AddItem(&image, true);
    ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    // Set after the prepare step, which would otherwise put the board's own rate back.
    image.SetTimeBaseParam(I::TimeBase, VYXTimeBase(c.scale, c.duration));
    image.SetParam(I::Timecode, 12345);
    image.SetParam(I::DropFrame, c.drop ? 1 : 0);
    node.TransferFrame(&frame, false);
    QVB7RP188 words{};
    // The expected words come from the same frame number and the code in the table, so a wrong
    // code or a lost drop flag shows up as a difference in the words.
    CRP188(12345, c.code).GetRP188Words(&words);
    for (const LoggedRequest& r : Log()) {
      if (r.id != kIdTransfer) continue;
      EXPECT_EQ(Bytes32(r, 32 + 48), words.DBB);
      EXPECT_EQ(Bytes32(r, 32 + 52), words.Low);
      EXPECT_EQ(Bytes32(r, 32 + 56), words.High);
    }
  }
}

// A frame at 30000/1001 lasts 1601.6 samples at 48 kHz, which isn't a whole number. Counting whole
// samples up to each frame's end gives 1601, 3203, 4804, 6406 and 8008, and the differences
// between them are the cadence tested here.
TEST_F(CaptureTest, AudioBlocksFollowTheCadence) {
  StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 5); });
  ASSERT_TRUE(node.Table().capture1->SetAudioChannelCount(8, kQVB7Channel1));
  // At 30000/1001: 1601, 1602, 1601, 1602, 1602 samples for frames 0 to 4; 8 channels of
  // 4-byte samples, twice.
  const std::int64_t samples[] = {1601, 1602, 1601, 1602, 1602};
  for (std::int64_t k = 0; k < 5; ++k) {
    StreamsDataBlip blip;
    // The frame number is an input: it selects the place in the five-frame cadence, and the
    // prepare step must leave it unchanged.
    blip.SetParam(B::FrameNumber, k);
    StreamsDataFrame frame;
    frame.AddItem(&blip, true);
    EXPECT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
    EXPECT_EQ(blip.Value(B::ByteCount), samples[k] * 8 * 4 * 2) << k;
    EXPECT_EQ(blip.Value(B::FrameNumber), k);
    EXPECT_EQ(blip.audio_format.sample_rate, 48000);
    EXPECT_EQ(blip.audio_format.bytes_per_sample, 4);
    EXPECT_EQ(blip.audio_format.channel_count, 8);
    EXPECT_EQ(blip.audio_format.value5, 1);
    EXPECT_EQ(blip.time_base.GetFrameTimeScale(), 30000);
  }
  // A capture with a blip: the record asks for the buffer's capacity and the count written
  // back is what the driver moved, never more than was passed.
  std::vector<std::uint8_t> audio(4096, 0);
  StreamsDataVideoImage image;
  StreamsDataBlip blip;
  StreamsDataFrame frame;
  frame.AddItem(&image, true);
  frame.AddItem(&blip, true);
  ASSERT_EQ(node.PrepareFrame(&frame), StreamsStatus::Ok);
  blip.SetParam(B::Buffer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(audio.data())));
  // Replaces the prepared count, which is far larger than this buffer. The transfer would
  // otherwise ask for more bytes than the vector holds.
  blip.SetParam(B::ByteCount, 4096);
  machine().ClearLogs();
  ASSERT_EQ(node.TransferFrame(&frame, false), StreamsStatus::Ok);
  for (const LoggedRequest& r : Log()) {
    if (r.id == kIdTransfer) {
      EXPECT_EQ(Bytes32(r, 32 + 32), 4096u);
    }
  }
  EXPECT_EQ(blip.Value(B::ByteCount), 4096);
  // The buffer started out as zeros, so a non-zero last byte shows that the audio was written
  // right up to the end.
  EXPECT_NE(audio[4095], 0);
}

// The size asked for is the smallest of the buffer's capacity, the count handed in and the
// prepared size. A negative count or a missing buffer asks for 0.
TEST_F(CaptureTest, AReadAsksForNoMoreAudioThanTheBlipsBufferHolds) {
  // 8 channels at 30000/1001: the prepare step gives 1601 x 8 x 4 x 2 = 102,464 bytes for
  // frame 0; a frame brings 1601 or 1602 samples of 8 channels of 4 bytes.
  constexpr std::int64_t kPrepared = 102464;
  const std::set<std::int64_t> frame_bytes = {1601 * 32, 1602 * 32};
  struct Case {
    const char* what;
    std::size_t buffer;
    std::int64_t handed_in;
    std::uint32_t asked;  // the record's audio size (offset 32)
  };
  const Case cases[] = {
      {"a 4096-byte buffer", 4096, 4096, 4096},
      {"a count below the buffer", 4096, 1024, 1024},
      {"a buffer above the prepared size", 200000, 200000, kPrepared},
      {"a negative count", 4096, -8, 0},
      {"no buffer", 0, 4096, 0},
  };
  StreamsDeviceQvb7& node = Running([](StreamsDataDevice& s) { s.SetParam(D::Flags, 5); }, 400);
  ASSERT_TRUE(node.Table().capture1->SetAudioChannelCount(8, kQVB7Channel1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Sleep(40);  // a frame more in the ring
    OwningBlip blip(c.buffer);
    blip.SetParam(B::ByteCount, c.handed_in);
    StreamsDataVideoImage image;
    // Comparing with a list of one element also checks that the read made exactly one transfer.
    EXPECT_EQ(ReadAudioAsked(node, image, blip), std::vector<std::uint32_t>{c.asked});
    // The count written back is what the driver moved: all it was asked for, or the whole
    // frame's audio when that is less.
    const std::int64_t count = blip.Value(B::ByteCount);
    // Below 51,232 bytes, the smaller of the two frame sizes, the frame has enough audio to fill
    // the request. Only the 200,000-byte case asks for more, 102,464, and gets one frame's worth
    // of 51,232 or 51,264.
    if (c.asked < 1601 * 32) {
      EXPECT_EQ(count, c.asked);
    } else {
      EXPECT_EQ(frame_bytes.count(count), 1u) << count;
    }
    // The video frame is delivered all the same: the bars' row 0 carries its sequence number.
    EXPECT_EQ(Get(image, I::DataSize), 5120 * 1080);
    std::uint32_t sequence = 0;
    std::memcpy(&sequence, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(Get(image, I::DataPointer))), 4);
    EXPECT_GE(sequence, 1u);
  }
}

// Adds the serial port to the capture setup. These tests don't start the node, as the receive
// needs no frames.
class SerialTest : public CaptureTest {
 public:
  // Card mask 1 is what gives the node its serial port; the same read on a node opened without it
  // answers 7.
  StreamsDeviceQvb7& OpenPort() {
    StreamsDeviceQvb7& node = Open([](StreamsDataDevice& s) { s.SetParam(D::CardMask, 1); });
    EXPECT_EQ(open_status_, StreamsStatus::Ok);
    return node;
  }
};

// A receive ends when the length is reached, when a wait brings no byte, or when a register can't
// be read. The first two answer 0, even with nothing received, so the caller learns from the done
// count how much arrived. A failed register read answers 7 with a count of 0.
TEST_F(SerialTest, ReceiveStopsAtTheLengthAtASilentWaitOrAFailedRead) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> waiting;
    std::vector<std::uint8_t> later;  // 3 ms into the receive
    bool empty_interrupt;             // an interrupt 3 ms in that brings nothing
    std::int64_t length;
    std::uint32_t failing_register;  // 0: none
    std::vector<std::uint8_t> stored;
    std::int32_t answer;
  };
  const Case cases[] = {
      {"six waiting, length 4", {1, 2, 3, 4, 5, 6}, {}, false, 4, 0, {1, 2, 3, 4}, 0},
      {"nothing arrives", {}, {}, false, 4, 0, {}, 0},
      {"two now, two more later", {1, 2}, {3, 4}, false, 8, 0, {1, 2, 3, 4}, 0},
      {"an interrupt without a byte", {}, {}, true, 8, 0, {}, 0},
      {"length 0", {1, 2}, {}, false, 0, 0, {}, 0},
      {"length -1", {1, 2}, {}, false, -1, 0, {}, 0},
      {"the receive register fails", {1, 2, 3}, {}, false, 8, 71, {}, 7},
      {"the control register fails", {1, 2, 3}, {}, false, 8, 72, {}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(machine().Configure(""));
    StreamsDeviceQvb7& node = OpenPort();
    if (!c.waiting.empty()) machine().Rs422Arrive(key_, c.waiting);
    // Schedules bytes for 3 ms into the receive. With an empty list this raises the interrupt
    // alone, which must end the receive just as silence does.
    if (!c.later.empty() || c.empty_interrupt) machine().Rs422Arrive(key_, c.later, 3 * kMs);
    if (c.failing_register != 0) {
      ASSERT_TRUE(machine().FailRegisterRead(key_, c.failing_register, -1));
    }
    // Filled with 0xEE, a value no case sends, so a byte written past the done count is noticed.
    // At most four bytes are stored, so checking the next one stays inside the eight.
    std::vector<std::uint8_t> bytes(8, 0xEE);
    StreamsDataBuffer buffer;
    buffer.Describe(bytes.data(), c.length);
    // The time allowed from here is 8 ms: 3 ms until the late arrival plus one silent wait of at
    // most 5 ms.
    const std::int64_t start = plat::clock::NowTicks();
    EXPECT_EQ(node.Read(&buffer), c.answer);
    EXPECT_EQ(buffer.Record().done_count, static_cast<std::int64_t>(c.stored.size()));
    EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.end(), bytes.begin()));
    EXPECT_EQ(bytes[c.stored.size()], 0xEE);  // nothing past the count
    // A receive waits at most 5 ms past the last event.
    EXPECT_LE(plat::clock::NowTicks() - start, 8 * kMs);
    machine().ClearFaults();
    node.Close();
  }
}

TEST_F(SerialTest, ReceiveWithoutThePortOrWithoutData) {
  StreamsDeviceQvb7& node = Open();
  std::uint8_t byte = 0;
  StreamsDataBuffer buffer;
  buffer.Describe(&byte, 1);
  EXPECT_EQ(node.Read(&buffer), StreamsStatus::DeviceFailed);
  node.Close();
  StreamsDeviceQvb7& port = OpenPort();
  // This buffer never gets an address or a length, and that answers NoData rather than a device
  // failure, even though the port is open.
  StreamsDataBuffer empty;
  EXPECT_EQ(port.Read(&empty), StreamsStatus::NoData);
}

}  // namespace

namespace {

// Fixes the order of requests in one read: prepare, ask the ring for its status, transfer, then
// look up the timecode bit.
TEST_F(CaptureTest, TheRequestsOfOneRead) {
  StreamsDeviceQvb7& node = Running();
  StreamsDataVideoImage image;
  ASSERT_EQ(node.Read(&image), StreamsStatus::Ok);
  const std::vector<LoggedRequest> log = Log();
  // Register reads only, then one status request of spec 2, one transfer, and the read of
  // register 29's timecode bit; nothing is written.
  std::vector<std::uint32_t> ids;
  for (const LoggedRequest& r : log) {
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.id == kIdRegister && r.IsSet()) << r.reg;
    // Runs of the same request are folded into one entry, so the check fixes the order without
    // depending on how many registers the prepare step reads.
    if (ids.empty() || ids.back() != r.id) ids.push_back(r.id);
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kIdRegister, kIdRingStatus, kIdTransfer, kIdRegister}));
  // Stops the test here if the log is too short, since back() on an empty vector would be
  // undefined.
  ASSERT_GE(log.size(), 4u);
  const LoggedRequest& last = log.back();
  // Mask 0x20000 is bit 17, and the shift of 17 brings it down to bit 0.
  EXPECT_EQ(std::tuple(last.reg, last.mask, last.shift), std::tuple(29u, 0x20000u, 17u));
  // The prepare step reads the channel's frame-buffer format (register 1), the video format
  // (register 0 among others) and the audio channel count (register 24).
  std::set<std::uint32_t> read;
  for (const LoggedRequest& r : log) {
    // The last request is left out by its address, because it belongs to the timecode check and
    // not to the prepare step.
    if (r.id == kIdRegister && &r != &last) read.insert(r.reg);
  }
  EXPECT_TRUE(read.count(0) && read.count(1) && read.count(24));
  // Counted separately, because the folding above would hide a second status request directly
  // after the first.
  EXPECT_EQ(CountIf(log, [](const LoggedRequest& r) { return r.id == kIdRingStatus; }), 1u);
}

// The lookup goes by picture size alone. 1440 x 1080 and 960 x 720 give 1:1 here, while the
// capture node reports 4:3 for its raster modes of those widths, so that aspect can't come from
// the size. A size of 0 x 0 also falls back to 1:1.
TEST(StreamsPixelAspectTest, PictureSizesAndTheSquareDefault) {
  struct Case {
    std::int32_t w, h, x, y;
  };
  const Case cases[] = {{720, 486, 10, 11},  {720, 480, 10, 11}, {720, 576, 16, 15}, {1920, 1080, 1, 1},
                        {1280, 720, 1, 1},   {3840, 2160, 1, 1}, {4096, 2160, 1, 1}, {1440, 1080, 1, 1},
                        {960, 720, 1, 1},    {2048, 1556, 1, 1}, {2048, 1080, 1, 1}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    // Both start at 0, so a 1:1 answer must have been written by the call even for sizes the table
    // doesn't hold.
    std::int32_t x = 0, y = 0;
    StreamsPixelAspect(c.w, c.h, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y)) << c.w << "x" << c.h;
  }
}

TEST(StreamsPixelAspectTest, EveryDisplaySizeIsAPictureSizeOfTheTable) {
  std::set<std::pair<std::int32_t, std::int32_t>> pictures;
  // All sizes are collected before any row is checked, because a row's display size may belong to
  // a row further down the table.
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) pictures.insert({row.width, row.height});
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    EXPECT_TRUE(pictures.count({row.display_width, row.display_height})) << row.width << "x" << row.height;
    EXPECT_GT(row.numerator, 0);
    EXPECT_GT(row.denominator, 0);
  }
}

}  // namespace
