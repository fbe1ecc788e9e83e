// Card components: the vertical interrupt held for the component's life, the channel set-up
// for capture and playout with its frame ranges and refusals of an empty ring, and the
// formats chosen from the settings.
#include <gtest/gtest.h>

#include "device/BoardCapabilities.h"
#include "platform/sim/driver/frame_ring.h"
#include "streams/CQVB7CardComponent.h"
#include "tests/streams/CaptureDeviceFixture.h"

namespace {

namespace D = StreamsDeviceParam;
namespace Fl = StreamsDeviceFlags;

using Component = std::unique_ptr<CQVB7CardComponent>;

constexpr QVB7FrameBufferFormat Fbf(std::int32_t f) { return static_cast<QVB7FrameBufferFormat>(f); }

// The frame-ring commands the board saw, as (command, spec, first, last) with the range
// only for initialisations.
struct RingCall {
  std::uint32_t command;
  std::uint32_t spec;
  std::int32_t first;
  std::int32_t last;
  // Lets whole call lists be compared with one EXPECT_EQ, order included.
  bool operator==(const RingCall&) const = default;
};
// Keeps only the ring commands, in the order they were logged. The range is taken from bytes 32
// and 36 of an initialisation and set to 0 for other commands, so an expected stop is written
// {kRingStop, spec, 0, 0}.
std::vector<RingCall> RingCalls(const std::vector<LoggedRequest>& log) {
  std::vector<RingCall> calls;
  for (const LoggedRequest& r : log) {
    if (!IsRingCommand(r)) continue;
    const bool init = IsRingInit(r);
    calls.push_back({RingCommand(r), RingSpec(r), init ? static_cast<std::int32_t>(Bytes32(r, 32)) : 0,
                     init ? static_cast<std::int32_t>(Bytes32(r, 36)) : 0});
  }
  return calls;
}

class ComponentTest : public CaptureDeviceTest {
 public:
  Component Make() {
    Component c = std::make_unique<CQVB7CardComponent>(0);
    EXPECT_TRUE(c->IsOpen());
    // Drops the requests made while opening, so that Log() shows only what the test does next.
    // Requests of components made earlier are dropped as well.
    machine().ClearLogs();
    return c;
  }
  // The mask must match exactly: a write with a wider mask that happens to include the bit is not
  // counted.
  std::size_t Writes(std::uint32_t reg, std::uint32_t mask) {
    std::size_t n = 0;
    for (const LoggedRequest& r : Log()) n += IsWrite(r, reg) && r.mask == mask ? 1 : 0;
    return n;
  }
};

TEST_F(ComponentTest, HoldsTheVerticalInterruptForItsLife) {
  {
    CQVB7CardComponent component(0);
    EXPECT_TRUE(machine().InterruptEnabled(key_, 0));
    EXPECT_EQ(machine().SubscriptionCount(key_), 1u);
  }
  EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(ComponentTest, CaptureSetUpOnOneAndTwoChannels) {
  // The bits are set beforehand so that a cleared bit can be told from one that was never set, and
  // bit 31 can be seen to survive.
  SetReg(1, 0x400 | 0x80000000u);
  SetReg(5, 0x80);
  Component first = Make();
  // Video format 0 and the End value name no format, so the present ones stay. Of the 99 frames
  // asked for, capture takes 8, which gives the range 0 to 7.
  ASSERT_TRUE(first->SetupFrameRing(Fl::Video, false, static_cast<QVB7VideoFormat>(0), kQVB7FrameBufferFormatEnd, 1, 99));
  EXPECT_EQ(first->channel_spec(), 2u);
  EXPECT_EQ(first->control_register(), 1u);
  EXPECT_EQ(first->channel(), kQVB7Channel1);
  EXPECT_EQ(RingCalls(Log()), (std::vector<RingCall>{{kRingStop, 2, 0, 0}, {kRingInit, 2, 0, 7}}));
  EXPECT_EQ(Reg(1) & 0x400, 0u);
  EXPECT_EQ(Reg(5) & 0x80, 0u);
  EXPECT_NE(Reg(1) & 0x80000000u, 0u);  // no VANC flag: bit 31 untouched

  Component second = Make();
  machine().ClearLogs();
  // With two channels the 8 frames are halved: the first channel gets 0 to 3 and the second 4 to
  // 7. Capture uses spec 2 for the first channel and 3 for the second.
  ASSERT_TRUE(first->SetupFrameRing(Fl::Video | Fl::SecondChannel, false, kQVB7Format1080i5994, Fbf(0), 1, 8));
  ASSERT_TRUE(second->SetupFrameRing(Fl::Video | Fl::SecondChannel, true, kQVB7Format1080i5994, Fbf(0), 1, 8));
  EXPECT_EQ(second->channel_spec(), 3u);
  EXPECT_EQ(second->control_register(), 5u);
  EXPECT_EQ(RingCalls(Log()), (std::vector<RingCall>{
                                  {kRingStop, 2, 0, 0}, {kRingInit, 2, 0, 3}, {kRingStop, 3, 0, 0}, {kRingInit, 3, 4, 7}}));
  EXPECT_EQ(Writes(1, 0x400), 2u);  // register 1 bit 10 by both set-ups
}

TEST_F(ComponentTest, PlayoutFrameRanges) {
  // The default board at 1080i in frame-buffer format 0: its active count gives the bound
  // min((a - 1) / 2 - 1, a - 2) + 1 frames, and never more than 14.
  const std::int64_t a = BoardActiveFrameBufferCount(0x10294700, static_cast<QVB7FrameGeometry>(0), Fbf(0));
  // With fewer than 3 active buffers the bound would be 0 or less and no ring could be set up. At
  // a = 21 it is (20 / 2 - 1) + 1 = 10 frames, and at a = 29 it reaches 14.
  ASSERT_GE(a, 3);
  const std::int64_t bound = std::min<std::int64_t>({(a - 1) / 2 - 1, a - 2}) + 1;
  struct Case {
    std::int64_t flags;
    bool second;
    std::uint32_t frames;
    std::int32_t first, last;
    std::uint32_t spec;
  };
  const std::int32_t n14 = static_cast<std::int32_t>(std::min<std::int64_t>(14, bound));
  // Playout uses specs 0 and 1. A ring for two channels is halved with the remainder dropped: 3
  // frames leave one each, frame 0 and frame 1, and 14 frames give the second channel 7 to 13.
  const Case cases[] = {
      {Fl::Video, false, 20, 0, n14 - 1, 0},
      {Fl::Video, false, 5, 0, 4, 0},
      {Fl::Video, false, 1, 0, 0, 0},
      {Fl::Video | Fl::SecondChannel, false, 3, 0, 0, 0},
      {Fl::Video | Fl::SecondChannel, true, 3, 1, 1, 1},
      {Fl::Video | Fl::SecondChannel, true, 14, 7, 13, 1},
  };
  Component c = Make();
  // One component serves all the cases, so each set-up must fully replace the range and spec left
  // by the one before.
  for (const Case& k : cases) {
    machine().ClearLogs();
    ASSERT_TRUE(c->SetupFrameRing(k.flags, k.second, kQVB7Format1080i5994, Fbf(0), 0, k.frames));
    EXPECT_EQ(c->channel_spec(), k.spec);
    EXPECT_EQ(std::pair(c->start_frame(), c->end_frame()), std::pair(k.first, k.last)) << k.frames;
    EXPECT_EQ(Writes(1, 0x400), 0u);  // capture only
  }
}

TEST_F(ComponentTest, AnEmptyPlayoutRingIsNeverInitialised) {
  struct Case {
    const char* what;
    std::uint32_t board_id;
    std::int64_t flags;
    std::uint32_t frames;
  };
  // Each case ends with no frames by another route: none requested, 1 / 2 rounded down to 0, or a
  // board that offers none. The set-up must return false, and other ring commands may still be
  // sent as long as none is an initialisation.
  const Case cases[] = {
      {"0 frames", 0x10294700, Fl::Video, 0},
      {"1 frame halved", 0x10294700, Fl::Video | Fl::SecondChannel, 1},
      {"a board without frame memory", 0x12345678, Fl::Video, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The board is configured before the component is made, because the component opens it in its
    // constructor.
    ASSERT_TRUE(machine().Configure("boardid=" + std::to_string(c.board_id)));
    Component component = Make();
    EXPECT_FALSE(component->SetupFrameRing(c.flags, false, kQVB7Format1080i5994, Fbf(0), 0, c.frames));
    for (const RingCall& call : RingCalls(Log())) EXPECT_NE(call.command, kRingInit);
  }
}

TEST_F(ComponentTest, ARefusedRingInitialisationFailsTheSetUp) {
  // A driver that refuses the ring's stop and initialisation: capture and playout alike
  // answer false and leave no ring; the same set-up with the driver willing readies it.
  for (std::int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    const auto spec = static_cast<QVB7ChannelSpec>(mode == 1 ? 2 : 0);
    Component c = Make();
    RefuseRingCommands();
    EXPECT_FALSE(c->SetupFrameRing(Fl::Video, false, kQVB7Format1080i5994, Fbf(0), mode, 8));
    machine().ClearFaults();
    EXPECT_EQ(RingState(spec), plat::sim::kRingStopped);
    ASSERT_TRUE(c->SetupFrameRing(Fl::Video, false, kQVB7Format1080i5994, Fbf(0), mode, 8));
    EXPECT_EQ(RingState(spec), plat::sim::kRingReady);
  }
}

TEST_F(ComponentTest, UnreadablePresentFormatsProgramNothing) {
  for (std::uint32_t reg : {0u, 1u}) {
    SCOPED_TRACE(reg);
    Component c = Make();
    // The fault is planted after construction, so it hits the set-up's own read. Register 0 is
    // needed for the present video format and register 1 for the present frame-buffer format; the
    // other case passes a real video format so that only the second read matters.
    ASSERT_TRUE(machine().FailRegisterRead(key_, reg, -1));
    const bool video_unread = reg == 0;
    EXPECT_FALSE(c->SetupFrameRing(Fl::Video, false, video_unread ? static_cast<QVB7VideoFormat>(0) : kQVB7Format1080i5994,
                                   kQVB7FrameBufferFormatEnd, 1, 8));
    // No set request of any kind may go out, so both formats have to be known before the first
    // change to the board.
    EXPECT_EQ(CountIf(Log(), [](const LoggedRequest& r) { return r.IsSet(); }), 0u);
    machine().ClearFaults();
  }
}

TEST_F(ComponentTest, VancOnlyOnThe1080InterlacedStandard) {
  struct Case {
    QVB7VideoFormat format;
    bool vanc;
  };
  // The flag is no error on the other standards: the set-up succeeds and VANC stays off.
  // 1080psf2398 counts with the interlaced format here, while 1080p3000 does not.
  for (const Case& c : {Case{kQVB7Format1080i5994, true}, Case{kQVB7Format720p5994, false},
                        Case{kQVB7Format1080p3000, false}, Case{kQVB7Format1080psf2398, true}}) {
    SCOPED_TRACE(c.format);
    // Clears bit 31 left by the previous case, which would otherwise make a missing write look
    // right.
    SetReg(1, 0);
    Component comp = Make();
    ASSERT_TRUE(comp->SetupFrameRing(Fl::Video | Fl::Vanc, false, c.format, Fbf(0), 1, 8));
    EXPECT_EQ((Reg(1) & 0x80000000u) != 0, c.vanc);
    bool on = false;
    comp->GetEnableVANCData(&on);
    EXPECT_EQ(on, c.vanc);
  }
}

TEST_F(ComponentTest, PresentFormatsAreKeptWhenNoneIsGiven) {
  Component c = Make();
  ASSERT_TRUE(c->SetFrameBufferFormat(kQVB7Channel1, Fbf(2), true));
  ASSERT_TRUE(c->SetVideoFormat(kQVB7Format720p5994));
  // Frame-buffer format 30 also counts as none given, so format 2, set above, must survive
  // together with 720p.
  ASSERT_TRUE(c->SetupFrameRing(Fl::Video, false, static_cast<QVB7VideoFormat>(0), Fbf(30), 1, 8));
  QVB7VideoFormat vf{};
  QVB7FrameBufferFormat fbf{};
  c->GetVideoFormat(&vf);
  c->GetFrameBufferFormat(kQVB7Channel1, &fbf);
  EXPECT_EQ(vf, kQVB7Format720p5994);
  EXPECT_EQ(fbf, 2);
}

TEST_F(ComponentTest, FormatsFromTheSettings) {
  Component c = Make();
  struct FbfCase {
    std::int32_t pixel;
    std::int32_t raster;
    QVB7FrameBufferFormat answer;
    std::int32_t pixel_after;
  };
  // The board's channel 1 is in frame-buffer format 0 (VYX pixel format 1).
  const FbfCase fbf_cases[] = {
      {1, 1, Fbf(9), 1},  {1, 2, Fbf(11), 1},
      {1, 4, Fbf(11), 1}, {0, 0, Fbf(0), 1},
      {3, 0, Fbf(2), 3},  {22, 0, kQVB7FrameBufferFormatEnd, 22},
      {0, 3, Fbf(0), 1},
  };
  for (const FbfCase& k : fbf_cases) {
    // Fresh settings for each case, since the call may write into them.
    StreamsDataDevice s;
    s.SetParam(D::PixelFormat, k.pixel);
    s.SetParam(D::RasterMode, k.raster);
    EXPECT_EQ(c->FrameBufferFormatFromSettings(s), k.answer) << k.pixel << " " << k.raster;
    EXPECT_EQ(s.ParamAsInt(D::PixelFormat), k.pixel_after);
  }

  struct VfCase {
    QVB7VideoFormat board;
    std::int32_t video;
    std::int32_t variant;
    QVB7VideoFormat answer;
    std::int32_t video_after, variant_after;
  };
  // VYX 29 is the first id whose card format is 23 (1080p 50), 30 of 24 (59.94), 17 of 2.
  const VfCase vf_cases[] = {
      {kQVB7Format1080p5000b, 0, 0, kQVB7Format1080p5000b, 29, 2},
      {kQVB7Format1080p5994a, 0, 0, kQVB7Format1080p5994a, 30, 1},
      {kQVB7Format1080i5994, 0, 7, kQVB7Format1080i5994, 17, 0},
      {kQVB7Format1080i5994, 30, 2, kQVB7Format1080p5994b, 30, 2},
      {kQVB7Format1080i5994, 30, 0, kQVB7Format1080p5994a, 30, 0},
  };
  for (const VfCase& k : vf_cases) {
    ASSERT_TRUE(c->SetVideoFormat(k.board));
    StreamsDataDevice s;
    s.SetParam(D::VideoFormat, k.video);
    s.SetParam(D::FormatVariant, k.variant);
    EXPECT_EQ(c->VideoFormatFromSettings(s), k.answer) << k.board << " " << k.video;
    EXPECT_EQ(s.ParamAsInt(D::VideoFormat), k.video_after);
    EXPECT_EQ(s.ParamAsInt(D::FormatVariant), k.variant_after);
  }
}

TEST(ApplyVideoFormatVariantTest, TheTwoFormsOf1080p50To60) {
  struct Case {
    std::int32_t format, variant, answer;
  };
  // Variant 1 moves 18 to 20 up by 5, and variant 2 moves 23 to 25 down by 5. A format already in
  // the requested form stays, as does any format with variant 0, 3 or -1, and so do 2, 21 and 22,
  // which lie outside both groups.
  const Case cases[] = {{18, 1, 23}, {19, 1, 24}, {20, 1, 25}, {23, 1, 23}, {24, 1, 24}, {25, 1, 25},
                        {18, 2, 18}, {19, 2, 19}, {20, 2, 20}, {23, 2, 18}, {24, 2, 19}, {25, 2, 20},
                        {18, 0, 18}, {23, 3, 23}, {23, -1, 23}, {2, 1, 2},   {21, 2, 21}, {22, 1, 22}};
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyVideoFormatVariant(static_cast<QVB7VideoFormat>(c.format), c.variant), c.answer)
        << c.format << " " << c.variant;
  }
}

}  // namespace

namespace {

TEST_F(ComponentTest, TimecodeSetsTheChannelsRp188ModeAndDbbHighByte) {
  // Channel 1: the RP188 mode is register 0 bit 28 (1 for output), the DBB word register 29
  // with the high byte 255.
  for (std::int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(machine().Configure(""));
    // For capture (mode 1) the bit starts out set, the opposite of what is expected, so a set-up
    // that never wrote it would fail.
    SetReg(0, Reg(0) | (mode == 1 ? 1u << 28 : 0u));
    Component c = Make();
    ASSERT_TRUE(c->SetupFrameRing(Fl::Video | Fl::Timecode, false, kQVB7Format1080i5994, Fbf(0), mode, 4));
    EXPECT_EQ((Reg(0) >> 28) & 1u, mode == 0 ? 1u : 0u);
    EXPECT_EQ(Reg(29) >> 24, 255u);
  }
  // Without the flag neither is written.
  ASSERT_TRUE(machine().Configure(""));
  Component c = Make();
  ASSERT_TRUE(c->SetupFrameRing(Fl::Video, false, kQVB7Format1080i5994, Fbf(0), 1, 4));
  // Counted as writes, not read back from the registers, so that even writing an unchanged value
  // would be noticed.
  EXPECT_EQ(Writes(29, 0xFF000000u), 0u);
  EXPECT_EQ(Writes(0, 1u << 28), 0u);
}

}  // namespace
