// The simulated frame ring, spoken to in raw records built here with the record layout's
// literal offsets: control 56 bytes (command 24, spec 28, values 32/36/40, options 44), init
// with four values 88 bytes (value4 44, options 72), status 112 bytes (status at 32), stamp
// 168 bytes (value1 32, stamp at 40), transfer 360 bytes (transfer record at 32) with a
// separate 160-byte answer.
#include "tests/platform/sim/driver/fixture.h"

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/driver/test_pattern.h"

namespace {

// Flags at 20 of the head: 2 on the control requests, 1 on those that bring an answer back. A
// transfer uses 1 even when it feeds a playout ring.
constexpr std::uint32_t kSet = 2;
constexpr std::uint32_t kGet = 1;
constexpr std::uint32_t kRowBytes1080 = 5120;  // 1920 pixels in v210: 40 blocks of 128 bytes
constexpr std::uint32_t kFrameBytes1080 = kRowBytes1080 * 1080;

// Frame k of 29.97 frames a second starts at ceil(k x 1001 x 10^7 / 30000) ticks.
std::int64_t FrameTime(std::int64_t k) { return (k * 1001000 + 2) / 3; }

// Picked out of the status at 32: spec to current are its first five words, while processed,
// dropped and level lie at +56, +60 and +64. The states seen in these tests are 0 no ring, 6
// initialised, 3 running, 5 paused and 4 stopping.
struct RingStatus {
  std::uint32_t spec, state, first, last, current, processed, dropped, level;
};

// The audio address is a plain integer so that a test can send a misaligned one. Zero in limit,
// row_bytes and bytes leaves the choice to the ring: the pattern test does so and gets exactly one
// frame.
struct TransferArgs {
  std::uint32_t spec = 2;
  void* video = nullptr;
  std::uint32_t video_size = 0;
  std::uint32_t limit = 0;
  std::uint64_t audio = 0;
  std::uint32_t audio_size = 0;
  std::uint32_t flip = 0;
  std::uint32_t row_bytes = 0;
  std::uint32_t bytes = 0;
};

// Time here is the virtual clock: a test sends a control, advances to a chosen frame tick and
// reads the status, so counts can be compared exactly.
class FrameRingTest : public SimBoardTest {
 protected:
  // The values are signed so that a test can send -1, which goes out as 0xFFFFFFFF. Byte 44
  // depends on the command: Init sets it to 1, and for pause it is the on or off flag.
  plat::BOOL Control(std::uint32_t command, std::uint32_t spec, std::int32_t v1 = 0, std::int32_t v2 = 0,
                     std::int32_t v3 = 0, std::uint8_t option0 = 0) {
    Record r = Head(56, kType8Guid, 6, kSet);
    Put32(r, 24, command);
    Put32(r, 28, spec);
    Put32(r, 32, static_cast<std::uint32_t>(v1));
    Put32(r, 36, static_cast<std::uint32_t>(v2));
    Put32(r, 40, static_cast<std::uint32_t>(v3));
    r[44] = option0;
    return Send(h_, kKsCode, r);
  }
  plat::BOOL Init(std::uint32_t spec, std::int32_t first, std::int32_t last) {
    return Control(0, spec, first, last, 0, 1);
  }
  RingStatus Status(std::uint32_t spec) {
    Record r = Head(112, kType8Guid, 7, kGet);
    Put32(r, 24, 4);
    Put32(r, 28, spec);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(Send(h_, kKsCode, r));
    return {Get32(r, 32), Get32(r, 36), Get32(r, 40), Get32(r, 44), Get32(r, 48), Get32(r, 88), Get32(r, 92),
            Get32(r, 96)};
  }
  plat::BOOL Transfer(const TransferArgs& a, Record* done, std::uint32_t command = 8) {
    Record r = Head(360, kType8Guid, 9, kGet);
    Put32(r, 24, command);
    Put32(r, 32 + 0, a.spec);
    Put64(r, 32 + 8, reinterpret_cast<std::uintptr_t>(a.video));
    Put32(r, 32 + 16, a.video_size);
    Put32(r, 32 + 20, a.limit);
    Put64(r, 32 + 24, a.audio);
    Put32(r, 32 + 32, a.audio_size);
    Put32(r, 32 + 80, a.flip);
    Put32(r, 32 + 152, a.row_bytes);
    Put32(r, 32 + 156, a.bytes);
    // Filled with 0xEE first, so that an answer left unwritten by a refusal can be told from one
    // of zeros.
    done->assign(160, 0xEE);
    return plat::DeviceIoControl(h_, kKsCode, r.data(), 360, done->data(), 160, nullptr);
  }
  // Runs the clock to just after frame tick `k`.
  static void RunToFrame(std::int64_t k) { plat::clock::Advance(FrameTime(k) - plat::clock::NowTicks()); }
  // Gives the first frame that starts strictly after now. At tick 333667, where frame 1 starts,
  // the answer is 2, so running to the result moves the clock forward.
  static std::int64_t NextFrame() {
    std::int64_t k = 0;
    while (FrameTime(k) <= plat::clock::NowTicks()) ++k;
    return k;
  }

};

TEST_F(FrameRingTest, StatesThroughInitStartPauseStopAndAbort) {
  EXPECT_EQ(Status(2).state, 0u) << "no ring yet";
  ASSERT_TRUE(Init(2, 4, 11));
  RingStatus s = Status(2);
  EXPECT_EQ(s.spec, 2u);
  EXPECT_EQ(s.state, 6u) << "initialised, not started";
  EXPECT_EQ(s.first, 4u);
  EXPECT_EQ(s.last, 11u);
  EXPECT_EQ(s.level, 0u);

  ASSERT_TRUE(Control(1, 2));
  EXPECT_EQ(Status(2).state, 3u);
  // Command 3 both pauses and resumes: option 1 takes the ring from 3 to 5, option 0 back to 3.
  ASSERT_TRUE(Control(3, 2, 0, 0, 0, 1));
  EXPECT_EQ(Status(2).state, 5u);
  ASSERT_TRUE(Control(3, 2, 0, 0, 0, 0));
  EXPECT_EQ(Status(2).state, 3u);

  // A stop lands at the next frame tick.
  const std::int64_t next = NextFrame();
  ASSERT_TRUE(Control(2, 2));
  EXPECT_EQ(Status(2).state, 4u);
  // One tick short of the frame start the ring is still stopping; the single tick after it
  // completes the stop, which pins the landing to the exact frame time.
  plat::clock::Advance(FrameTime(next) - 1 - plat::clock::NowTicks());
  EXPECT_EQ(Status(2).state, 4u);
  plat::clock::Advance(1);
  EXPECT_EQ(Status(2).state, 0u);

  // Abort stops at once; a stop that never lands leaves a ring for abort to end.
  ASSERT_TRUE(Init(3, 0, 1));
  ASSERT_TRUE(Control(1, 3));
  // With this switch the ring stays in state 4 across the six frame ticks that follow, so the 0
  // read at the end can only come from the abort.
  machine().EditBoard({8, 0}, [](plat::sim::Board& b) { b.frame_rings().SetStopNeverLands(true); });
  ASSERT_TRUE(Control(2, 3));
  RunToFrame(NextFrame() + 5);
  EXPECT_EQ(Status(3).state, 4u);
  ASSERT_TRUE(Control(9, 3));
  EXPECT_EQ(Status(3).state, 0u);
}

TEST_F(FrameRingTest, RefusesRingsBeyondFrameMemoryAndStrayBytes) {
  struct Case {
    const char* what;
    std::uint32_t spec;
    std::int32_t first, last;
  };
  // The last buffer is inclusive: with 56 frames, 0 to 55 is accepted below and 0 to 56 is
  // refused.
  const Case kCases[] = {{"last below first", 2, 5, 4},
                         {"last at the frame count (56)", 2, 0, 56},
                         {"first below 0", 2, -1, 3},
                         {"channel spec 4", 4, 0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Init(c.spec, c.first, c.last));
    EXPECT_EQ(plat::GetLastError(), 87u);
  }
  EXPECT_TRUE(Init(2, 0, 55));
  EXPECT_FALSE(Control(1, 0)) << "start without init";

  // A start that carries a value, a pause flag of 2 and an unknown command are refused.
  EXPECT_FALSE(Control(1, 2, 7));
  EXPECT_FALSE(Control(3, 2, 0, 0, 0, 2));
  EXPECT_FALSE(Control(5, 2));
  // Init with four values: value4 at 44, options at 72.
  Record r = Head(88, kType8Guid, 18, kSet);
  // Command at 24 stays 0, which is init. The ring is spec 3 over buffers 2 to 9, with value3 at
  // 40 left 0.
  Put32(r, 28, 3);
  Put32(r, 32, 2);
  Put32(r, 36, 9);
  Put32(r, 44, 2);
  r[72] = 1;
  ASSERT_TRUE(Send(h_, kKsCode, r));
  EXPECT_EQ(Status(3).state, 6u);
  EXPECT_EQ(Status(3).last, 9u);
  // Byte 60 lies between value4, which ends at 47, and the options at 72.
  r[60] = 1;
  EXPECT_FALSE(Send(h_, kKsCode, r)) << "a byte no field names";
}

TEST_F(FrameRingTest, CaptureRingFillsOnFrameTicksAndCountsDrops) {
  ASSERT_TRUE(Init(2, 0, 2));
  // Taken before the start, so that k is the first tick the running ring sees and the counts below
  // follow from it.
  const std::int64_t k = NextFrame();
  ASSERT_TRUE(Control(1, 2));
  RunToFrame(k);
  EXPECT_EQ(Status(2).level, 1u);
  RunToFrame(k + 1);
  RingStatus s = Status(2);
  EXPECT_EQ(s.level, 2u) << "two frames within two frame periods";
  // The buffer filled last: frame k went to buffer 0 and frame k + 1 to buffer 1.
  EXPECT_EQ(s.current, 1u);
  RunToFrame(k + 6);
  s = Status(2);
  // Ticks k to k + 6 are seven frames. The ring has three buffers and nobody empties it, so three
  // are held and four dropped; a dropped frame still counts as processed.
  EXPECT_EQ(s.processed, 7u);
  EXPECT_EQ(s.level, 3u);
  EXPECT_EQ(s.dropped, 4u);
  // Thousands of frames later the counts go on.
  RunToFrame(k + 10006);
  s = Status(2);
  EXPECT_EQ(s.processed, 10007u);
  EXPECT_EQ(s.dropped, 10004u);
  ASSERT_TRUE(Control(6, 2));
  EXPECT_EQ(Status(2).level, 0u) << "flush";
}

TEST_F(FrameRingTest, NoFramesWhileTheInputDoesNotShowTheRaster) {
  ASSERT_TRUE(Init(2, 0, 3));
  ASSERT_TRUE(Control(1, 2));
  ASSERT_TRUE(Init(3, 4, 7));
  ASSERT_TRUE(Control(1, 3));  // input 2 has no signal
  // Register 0 now asks for a rate that the input does not carry. The ring stays started but takes
  // no frames.
  machine().SetRegister({8, 0}, 0, 0x00000003u);  // 1080i 30: input 1 shows 29.97
  RunToFrame(NextFrame() + 3);
  EXPECT_EQ(Status(2).processed, 0u);
  EXPECT_EQ(Status(3).processed, 0u);
  machine().SetRegister({8, 0}, 0, 0x00000004u);
  RunToFrame(NextFrame() + 2);
  // Three ticks have passed since the register matched the signal. The four before that are not
  // made up for.
  EXPECT_EQ(Status(2).processed, 3u);
  EXPECT_EQ(Status(3).processed, 0u);
}

TEST_F(FrameRingTest, TransferLandsColourBarsWithSequenceAndStatus) {
  ASSERT_TRUE(Init(2, 5, 8));
  const std::int64_t k = NextFrame();
  ASSERT_TRUE(Control(1, 2));
  RunToFrame(k + 1);

  // The 16 extra bytes are a guard: they must still read 0xAA after the transfer.
  std::vector<std::uint8_t> image(kFrameBytes1080 + 16, 0xAA);
  TransferArgs a;
  a.video = image.data();
  a.video_size = kFrameBytes1080;
  a.row_bytes = kRowBytes1080;
  a.bytes = kFrameBytes1080;
  Record done;
  ASSERT_TRUE(Transfer(a, &done));
  EXPECT_EQ(Get32(done, 8), 5u) << "the ring's first frame buffer";
  // The answer carries two times: at 32 when the frame was captured, at 88 when it was
  // transferred.
  EXPECT_EQ(static_cast<std::int64_t>(Get64(done, 32)), FrameTime(k));
  EXPECT_EQ(static_cast<std::int64_t>(Get64(done, 88)), plat::clock::NowTicks());
  // Non-drop timecode of frame k at 30: frames, seconds, minutes in BCD.
  const std::uint32_t f = static_cast<std::uint32_t>(k % 30), sec = static_cast<std::uint32_t>(k / 30 % 60),
                      min = static_cast<std::uint32_t>(k / 1800 % 60);
  // Each decimal digit has its own byte. For k = 1257 the timecode is 41 seconds and 27 frames,
  // giving 0x04010207.
  EXPECT_EQ(Get32(done, 104), (f % 10) | (f / 10) << 8 | (sec % 10) << 16 | (sec / 10) << 24);
  EXPECT_EQ(Get32(done, 108), (min % 10) | (min / 10) << 8);
  EXPECT_EQ(Get32(done, 100), 1u << 17) << "the DBB word: received timecode";
  // No audio buffer was given, so no audio bytes are reported.
  EXPECT_EQ(Get32(done, 152), 0u);
  EXPECT_EQ(Status(2).level, 1u);

  Record pixels(image.begin(), image.end());
  // The number replaces the first word of row 0, which is why white is checked in row 1.
  EXPECT_EQ(Get32(pixels, 0), 1u) << "sequence number";
  // Row 1, pixel 0 (white) and the group at pixel 240 (yellow from 240): Cb Y Cr.
  EXPECT_EQ(Get32(pixels, kRowBytes1080), 512u | 940u << 10 | 512u << 20);
  // v210 packs six pixels into 16 bytes, so pixel 240 starts at byte 640 of the row. The first
  // word of a group holds Cb, Y and Cr in 10 bits each, from bit 0 up.
  EXPECT_EQ(Get32(pixels, kRowBytes1080 + 240 / 6 * 16), 64u | 840u << 10 | 585u << 20);
  EXPECT_EQ(Get32(pixels, 1079 * kRowBytes1080 + 1914 / 6 * 16), 512u | 64u << 10 | 512u << 20) << "black";
  EXPECT_EQ(image[kFrameBytes1080], 0xAA) << "nothing past the byte count";

  // The next frame, flipped: its first row lands in the buffer's last row.
  a.flip = 1;
  ASSERT_TRUE(Transfer(a, &done));
  EXPECT_EQ(Get32(done, 8), 6u);
  Record flipped(image.begin(), image.end());
  EXPECT_EQ(Get32(flipped, 1079 * kRowBytes1080), 2u);
  // The buffer's first row is now the picture's last, which has no sequence number and so starts
  // with plain white.
  EXPECT_EQ(Get32(flipped, 0), 512u | 940u << 10 | 512u << 20);
  EXPECT_EQ(Status(2).level, 0u);
}

TEST_F(FrameRingTest, TransferRefusals) {
  std::vector<std::uint8_t> image(4096, 0x5A);
  TransferArgs a;
  a.video = image.data();
  a.video_size = 4096;
  a.bytes = 4096;
  Record done;
  EXPECT_FALSE(Transfer(a, &done));
  EXPECT_EQ(plat::GetLastError(), 21u) << "spec not initialised";
  ASSERT_TRUE(Init(2, 0, 3));
  EXPECT_FALSE(Transfer(a, &done));
  EXPECT_EQ(plat::GetLastError(), 259u) << "empty ring";
  ASSERT_TRUE(Control(1, 2));
  // Two frames are waiting from here on, so a refusal below comes from the changed field and not
  // from an empty ring.
  RunToFrame(NextFrame() + 1);

  struct Case {
    const char* what;
    void (*change)(TransferArgs&);
    std::uint32_t error;
  };
  const Case kCases[] = {
      {"byte count above the buffer", [](TransferArgs& t) { t.bytes = 4097; }, 122},
      {"size limit above the buffer", [](TransferArgs& t) { t.limit = 8192; }, 87},
      {"null video buffer", [](TransferArgs& t) { t.video = nullptr; }, 487},
      {"audio size 6", [](TransferArgs& t) { t.audio = 0x1000; t.audio_size = 6; }, 87},
      {"audio address 2 mod 4", [](TransferArgs& t) { t.audio = 0x1002; t.audio_size = 8; }, 87},
      {"playout spec not initialised", [](TransferArgs& t) { t.spec = 0; }, 21},
      {"spec 4", [](TransferArgs& t) { t.spec = 4; }, 87},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case changes a fresh copy, so one bad field does not carry over to the next case.
    TransferArgs t = a;
    c.change(t);
    EXPECT_FALSE(Transfer(t, &done));
    EXPECT_EQ(plat::GetLastError(), c.error);
    EXPECT_EQ(done, Record(160, 0xEE)) << "a refusal writes no answer";
  }
  EXPECT_EQ(image, std::vector<std::uint8_t>(4096, 0x5A));
  EXPECT_FALSE(Transfer(a, &done, 11)) << "command of another Id";

  // A buffer smaller than the frame takes what it holds.
  ASSERT_TRUE(Transfer(a, &done));
  Record head(image.begin(), image.end());
  // Sequence 1 also shows that none of the refused transfers used up a frame.
  EXPECT_EQ(Get32(head, 0), 1u);
  EXPECT_EQ(Get32(head, 240 / 6 * 16), 64u | 840u << 10 | 585u << 20) << "row 0's yellow";
}

TEST_F(FrameRingTest, PlayoutRingTakesFramesIntoFrameMemoryAndSendsOnePerTick) {
  ASSERT_TRUE(Init(0, 10, 11));
  std::vector<std::uint8_t> image(4096);
  TransferArgs a;
  a.spec = 0;
  a.video = image.data();
  a.video_size = 4096;
  Record done;
  for (std::uint32_t frame : {10u, 11u}) {
    // Each frame is filled with its own buffer number, so the DMA below can tell which picture
    // lies in buffer 11.
    std::fill(image.begin(), image.end(), static_cast<std::uint8_t>(frame));
    ASSERT_TRUE(Transfer(a, &done));
    EXPECT_EQ(Get32(done, 8), frame);
    EXPECT_EQ(static_cast<std::int64_t>(Get64(done, 32)), plat::clock::NowTicks());
  }
  // The ring is not started yet, so nothing has left it and its two buffers are both taken.
  EXPECT_FALSE(Transfer(a, &done));
  EXPECT_EQ(plat::GetLastError(), 170u) << "a full ring";
  EXPECT_EQ(Status(0).level, 2u);

  // Frame buffer 11 holds what was sent, as a DMA from the card shows.
  Record dma = Head(80, kType8Guid, 5, kGet);
  std::vector<std::uint8_t> back(16, 0);
  Put64(dma, 32, reinterpret_cast<std::uintptr_t>(back.data()));
  Put32(dma, 40, 11);
  Put32(dma, 44, 16);
  // With the sync byte set, the host buffer is not left locked after the DMA.
  dma[72] = 1;
  ASSERT_TRUE(Send(h_, kKsCode, dma));
  EXPECT_EQ(back, std::vector<std::uint8_t>(16, 11));

  const std::int64_t k = NextFrame();
  ASSERT_TRUE(Control(1, 0));
  RunToFrame(k);
  RingStatus s = Status(0);
  EXPECT_EQ(s.processed, 1u);
  EXPECT_EQ(s.current, 10u);
  EXPECT_EQ(s.level, 1u);
  RunToFrame(k + 4);
  s = Status(0);
  EXPECT_EQ(s.processed, 2u);
  EXPECT_EQ(s.current, 11u);
  // Buffers 10 and 11 go out at k and k + 1. The ticks k + 2 to k + 4 find nothing new, so each
  // counts as a drop while current stays at 11.
  EXPECT_EQ(s.dropped, 3u) << "an empty ring repeats its frame";
  RunToFrame(k + 1004);
  EXPECT_EQ(Status(0).dropped, 1003u);
}

TEST_F(FrameRingTest, FrameStampGivesTheLastWriteOfAFrameBuffer) {
  Record r = Head(168, kType8Guid, 8, kGet);
  Put32(r, 24, 5);
  Put32(r, 28, 2);
  Put32(r, 32, 1);
  // The stamp at 40 repeats the spec, and at +16 the buffer number that value1 also carries.
  Put32(r, 40, 2);
  Put32(r, 40 + 16, 1);
  // A copy is sent because the answer overwrites it; r stays a clean request for the second try.
  Record stamp = r;
  EXPECT_FALSE(Send(h_, kKsCode, stamp));
  EXPECT_EQ(plat::GetLastError(), 21u);
  ASSERT_TRUE(Init(2, 0, 3));
  const std::int64_t k = NextFrame();
  ASSERT_TRUE(Control(1, 2));
  RunToFrame(k + 2);
  stamp = r;
  ASSERT_TRUE(Send(h_, kKsCode, stamp));
  EXPECT_EQ(Get32(stamp, 40), 2u);
  EXPECT_EQ(Get32(stamp, 40 + 16), 1u);
  EXPECT_EQ(Get32(stamp, 40 + 4), 3u) << "running";
  // Ticks k, k + 1 and k + 2 fill buffers 0, 1 and 2, so buffer 1 was last written at the start of
  // frame k + 1.
  EXPECT_EQ(static_cast<std::int64_t>(Get64(stamp, 40 + 8)), FrameTime(k + 1));
  EXPECT_EQ(Get32(stamp, 40 + 124), 2u) << "the second frame went to buffer 1";
}

// The picture of each raster and frame-buffer format: row bytes, rows, and the bars at
// their columns (bar b from column b x width / 8), decoded here from v210 words or UYVY
// bytes.
TEST_F(FrameRingTest, PatternPerRasterAndFormat) {
  struct Case {
    const char* signal;
    // For example 0x08A is rate 2, geometry 1 and standard 1.
    std::uint32_t global;   // register 0: rate 0-2, geometry 3-6, standard 7-9
    std::uint32_t control;  // register 1: frame-buffer format at bits 1-4
    std::uint32_t width, height, row_bytes;
    bool v210;
  };
  const Case kCases[] = {
      {"1080i59.94", 0x004, 0x0, 1920, 1080, 5120, true},
      {"1080i59.94", 0x004, 0x2, 1920, 1080, 3840, false},  // 8-bit UYVY
      {"720p59.94", 0x08A, 0x0, 1280, 720, 3456, true},     // 27 blocks of 48 pixels
      {"625i50", 0x19D, 0x0, 720, 576, 1920, true},
  };
  constexpr std::uint32_t kY10[8] = {940, 840, 678, 578, 426, 326, 164, 64};
  constexpr std::uint32_t kY8[8] = {235, 210, 170, 145, 106, 81, 41, 16};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.signal);
    SCOPED_TRACE(c.control);
    machine().EditBoard({8, 0}, [&](plat::sim::Board& b) { b.SetInputSignal(0, *plat::sim::SignalByName(c.signal)); });
    machine().SetRegister({8, 0}, 0, c.global);
    machine().SetRegister({8, 0}, 1, c.control);
    ASSERT_TRUE(Init(2, 0, 3));
    ASSERT_TRUE(Control(1, 2));
    plat::clock::Advance(plat::clock::kVirtualFrequency / 10);  // 100 ms: a few frames
    ASSERT_GT(Status(2).level, 0u);
    const std::uint32_t frame_bytes = c.row_bytes * c.height;
    std::vector<std::uint8_t> image(frame_bytes + 64, 0xAB);
    TransferArgs a;
    a.video = image.data();
    // The buffer is 64 bytes larger than the frame and no byte count is sent, so the transfer has
    // to stop at the frame's own end.
    a.video_size = static_cast<std::uint32_t>(image.size());
    Record done;
    ASSERT_TRUE(Transfer(a, &done));
    EXPECT_EQ(image[frame_bytes], 0xAB) << "the whole frame and no more";
    EXPECT_NE(image[frame_bytes - 1], 0xAB);
    Record pixels(image.begin(), image.end());
    for (std::uint32_t bar = 0; bar < 8; ++bar) {
      // The first pixel of the bar whose group or pair starts there.
      std::uint32_t x = (bar * c.width + 7) / 8;
      std::uint32_t y = 0;
      // A middle row, away from the sequence number in row 0.
      const std::size_t row = std::size_t{c.height / 2} * c.row_bytes;
      if (c.v210) {
        // At width 1280, bar 1 starts at 160 and the next group at 162, whose first word is at
        // byte 432 of the row. 162 x 8 / 1280 is 1, so Y 840 is expected.
        x = (x + 5) / 6 * 6;  // a six-pixel group inside the bar
        y = (Get32(pixels, row + x / 6 * 16) >> 10) & 0x3FF;
        EXPECT_EQ(y, kY10[x * 8 / c.width]) << bar;
      } else {
        // UYVY shares its chroma over two pixels, so x is rounded up to an even column; the luma
        // of pixel x is byte 2x + 1.
        x = (x + 1) / 2 * 2;
        y = image[row + x * 2 + 1];
        EXPECT_EQ(y, kY8[x * 8 / c.width]) << bar;
      }
    }
    // Ends the ring so that the next case can change signal and registers and initialise spec 2
    // afresh.
    ASSERT_TRUE(Control(9, 2));
  }
}

TEST(TestPattern, BarsAreTheBt601ValuesOfFullIntensityPrimaries) {
  // R, G, B of the eight bars, left to right.
  constexpr int kRgb[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  for (int b = 0; b < 8; ++b) {
    const double y = 0.299 * kRgb[b][0] + 0.587 * kRgb[b][1] + 0.114 * kRgb[b][2];
    // The divisors are 2 x (1 - 0.114) and, for Cr, 2 x (1 - 0.299); they bring both differences
    // into -0.5 to 0.5.
    const double cb = (kRgb[b][2] - y) / 1.772;
    const double cr = (kRgb[b][0] - y) / 1.402;
    // Adding a half and truncating rounds to nearest, which holds because the codes are all
    // positive.
    auto code = [](double v) { return static_cast<int>(v + 0.5); };
    // Yellow, bar 1: y is 0.886, so 64 + 876 x 0.886 = 840.1 gives 840. Cb is -0.5, giving 64, and
    // Cr is about 0.081, giving 585: the values the transfer test reads from the picture.
    EXPECT_EQ(plat::sim::kBars10[b].y, code(64 + 876 * y)) << b;
    EXPECT_EQ(plat::sim::kBars10[b].cb, code(512 + 896 * cb)) << b;
    EXPECT_EQ(plat::sim::kBars10[b].cr, code(512 + 896 * cr)) << b;
    // The 8-bit codes are worked out from the same fractions and not by dropping two bits of the
    // 10-bit ones; yellow is 16 + 219 x 0.886, or 210.
    EXPECT_EQ(plat::sim::kBars8[b].y, code(16 + 219 * y)) << b;
    EXPECT_EQ(plat::sim::kBars8[b].cb, code(128 + 224 * cb)) << b;
    EXPECT_EQ(plat::sim::kBars8[b].cr, code(128 + 224 * cr)) << b;
  }
}

}  // namespace
