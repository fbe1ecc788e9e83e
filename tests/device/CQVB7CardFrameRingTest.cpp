// The card's frame-ring, interrupt and DMA wrappers on the simulated card: the requests they
// send (decoded from the logged bytes at the layout's literal offsets: command 24, spec 28,
// value2 36; transfers: the record at 32), the stop and field waits on the virtual clock,
// and a capture ring's frames landing in the caller's buffer.
#include "device/CQVB7Card.h"

#include "tests/device/FrameRingFixture.h"

namespace {

TEST_F(FrameRingTest, InitLastFrame) {
  OpenCard();
  struct Case {
    std::int32_t first, last;
    bool sent;
    std::uint32_t value2;
  };
  const Case kCases[] = {{0, -1, true, 10}, {0, 7, true, 7}, {3, 3, true, 3}, {5, 3, false, 0}, {1, 0, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.last);
    machine().ClearLogs();
    EXPECT_EQ(card_->InitFrameRing(kQVB7ChannelSpecCapture1, c.first, c.last, nullptr, false), c.sent);
    const auto log = Requests();
    ASSERT_EQ(log.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(Get32(log[0].bytes, 36), c.value2);
      EXPECT_EQ(log[0].bytes.size(), 56u) << "value4 is 1: the plain init";
    }
  }
}

TEST_F(FrameRingTest, StopWaitsTwoFieldsThenAbortsARingThatHasNotStopped) {
  OpenCard();
  ASSERT_TRUE(card_->EnableVerticalInterrupt());
  ASSERT_TRUE(card_->SubscribeVerticalInterrupt());
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 3, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  auto commands = [&] {
    std::vector<std::uint32_t> seen;
    for (const auto& r : Requests()) {
      if (r.id == 6 || r.id == 7) seen.push_back(r.id * 100 + Get32(r.bytes, 24));
    }
    return seen;
  };

  machine().ClearLogs();
  ASSERT_TRUE(card_->StopFrameRing(kQVB7ChannelSpecCapture1));
  EXPECT_EQ(commands(), (std::vector<std::uint32_t>{602, 704})) << "stopped: no abort";

  // A stop that never lands is aborted.
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 3, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().SetStopNeverLands(true); });
  machine().ClearLogs();
  EXPECT_TRUE(card_->StopFrameRing(kQVB7ChannelSpecCapture1));
  EXPECT_EQ(commands(), (std::vector<std::uint32_t>{602, 704, 609}));
  machine().EditBoard(key_, [](plat::sim::Board& b) { b.frame_rings().SetStopNeverLands(false); });

  // A status that cannot be read is not taken for a stopped ring; a failed abort answers.
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 3, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  machine().RefuseRequests(7);
  machine().ClearLogs();
  EXPECT_TRUE(card_->StopFrameRing(kQVB7ChannelSpecCapture1));
  EXPECT_EQ(commands(), (std::vector<std::uint32_t>{602, 704, 609}));
  machine().RefuseRequests(6);
  EXPECT_FALSE(card_->StopFrameRing(kQVB7ChannelSpecCapture1)) << "the stop itself fails";
}

TEST_F(FrameRingTest, WaitForFieldIdWaitsOnceWhenTheFieldIsRight) {
  OpenCard();
  ASSERT_TRUE(card_->EnableVerticalInterrupt());
  ASSERT_TRUE(card_->SubscribeVerticalInterrupt());
  // Fields of 1080i 59.94 start at ceil(j x 1001000 / 6) ticks; the second field of a frame
  // is an odd j.
  auto field_time = [](std::int64_t j) { return (j * 1001000 + 5) / 6; };
  std::int64_t j = 1;
  while (field_time(j) <= plat::clock::NowTicks()) ++j;
  const std::int64_t second = j % 2 == 1 ? j : j + 1;  // the next start of a second field
  plat::clock::Advance(field_time(second - 1) - plat::clock::NowTicks());
  plat::ResetEvent(card_->GetInterruptEventHandle(0));
  ASSERT_TRUE(card_->WaitForFieldID(1));
  EXPECT_EQ(plat::clock::NowTicks(), field_time(second)) << "one wait";
  ASSERT_TRUE(card_->WaitForFieldID(1));
  EXPECT_EQ(plat::clock::NowTicks(), field_time(second + 2)) << "a first field, then one more wait";

  // A failed register-21 read counts as field 0.
  machine().FailRegisterRead(key_, 21);
  ASSERT_TRUE(card_->WaitForFieldID(0));
  EXPECT_EQ(plat::clock::NowTicks(), field_time(second + 3));
}

TEST_F(FrameRingTest, CaptureRingReachesLevelTwoAndTransfersColourBarsBottomUp) {
  OpenCard();
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 7, nullptr, false));
  const std::int64_t start = plat::clock::NowTicks();
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  plat::clock::Advance(FrameTime(2) - FrameTime(0));  // two frame periods
  QVB7FrameRingStatus status{};
  ASSERT_TRUE(card_->GetFrameRingStatus(kQVB7ChannelSpecCapture1, &status));
  EXPECT_EQ(status.bufferLevel, 2u);
  EXPECT_LE(plat::clock::NowTicks() - start, FrameTime(2));

  std::vector<std::uint8_t> image(kFrameBytes, 0);
  QVB7FrameRingTransfer t = CaptureRecord(image.data(), kFrameBytes, true);
  QVB7FrameRingTransferStatus done{};
  ASSERT_TRUE(card_->TransferFrameRing(&t, &done));
  EXPECT_EQ(done.frameNumber, 0u);
  EXPECT_GT(done.frameTime, start);
  // The frame's first line (its sequence number, then white) is the image's last line.
  EXPECT_EQ(Get32(image, (1080 - 1) * kRowBytes), 1u);
  EXPECT_EQ(Get32(image, (1080 - 1) * kRowBytes + 16), 512u | 940u << 10 | 512u << 20) << "pixel 6: Cb Y Cr";
  // Every other line: the eight bars from left to right (240 pixels each; group of pixel x
  // at x / 6 x 16 bytes), first word Cb Y Cr.
  constexpr std::uint32_t kBars[8][3] = {{940, 512, 512}, {840, 64, 585}, {678, 663, 64}, {578, 215, 137},
                                         {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}};
  for (int bar = 0; bar < 8; ++bar) {
    const std::size_t at = 500 * kRowBytes + (bar * 240) / 6 * 16;
    EXPECT_EQ(Get32(image, at), kBars[bar][1] | kBars[bar][0] << 10 | kBars[bar][2] << 20) << bar;
  }
  // The transfer went as Id 9 with the channel spec in the transfer record, not at 28.
  const auto log = Requests();
  const LoggedRequest& transfer = log.back();
  EXPECT_EQ(transfer.id, 9u);
  EXPECT_EQ(transfer.in_size, 360u);
  EXPECT_EQ(transfer.out_size, 160u);
  EXPECT_EQ(Get32(transfer.bytes, 24), 8u);
  EXPECT_EQ(Get32(transfer.bytes, 28), 0u);
  EXPECT_EQ(Get32(transfer.bytes, 32), 2u);
  EXPECT_EQ(Get64(transfer.bytes, 32 + 8), reinterpret_cast<std::uintptr_t>(image.data()));
  EXPECT_EQ(Get32(transfer.bytes, 32 + 80), 1u);
  EXPECT_EQ(Get32(transfer.bytes, 32 + 156), kFrameBytes);
}

// A flip the driver does not do in the transfer: the transfer moves the frame's first line
// into the image's last line, then one DMA per line reads the rest of that frame buffer
// bottom-up.
TEST_F(FrameRingTest, WideFlipReadsTheRingFrameLineByLine) {
  OpenCard();
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 3, 6, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  plat::clock::Advance(FrameTime(2));
  std::vector<std::uint8_t> image(kFrameBytes, 0xCC);
  QVB7FrameRingTransfer t = CaptureRecord(image.data() + (1080 - 1) * kRowBytes, kRowBytes, false);
  t.byteCount = kRowBytes;
  QVB7FrameRingTransferStatus done{};
  ASSERT_TRUE(card_->TransferFrameRing(&t, &done));
  ASSERT_EQ(done.frameNumber, 3u);
  for (std::uint32_t k = 1; k < 1080; ++k) {
    ASSERT_TRUE(card_->DmaRead(7, done.frameNumber, image.data() + (1080 - 1 - k) * kRowBytes, kRowBytes * k,
                               kRowBytes, true));
  }
  EXPECT_EQ(Get32(image, (1080 - 1) * kRowBytes), 1u) << "the first line, last";
  for (std::uint32_t row : {0u, 540u, 1078u}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Get32(image, row * kRowBytes), 512u | 940u << 10 | 512u << 20) << "white";
    EXPECT_EQ(Get32(image, row * kRowBytes + 1914 / 6 * 16), 512u | 64u << 10 | 512u << 20) << "black";
  }
  EXPECT_EQ(machine().ResidentFrames(key_), 0u) << "the picture is made as it is read";
  // A frame buffer that a DMA wrote keeps what was written.
  std::vector<std::uint8_t> ones(16, 1);
  ASSERT_TRUE(card_->DmaWrite(0, 3, ones.data(), 0, 16, true));
  std::vector<std::uint8_t> back(32, 0xCC);
  ASSERT_TRUE(card_->DmaRead(0, 3, back.data(), 0, 32, true));
  EXPECT_EQ(Get32(back, 0), 0x01010101u);
  EXPECT_EQ(Get32(back, 16), 0u);
}

// 100 frames of 1080i 59.94 captured and moved, one transfer whenever the ring holds a
// frame at a vertical interrupt: 100 frame periods of virtual time, two status requests and
// one transfer per frame.
TEST_F(FrameRingTest, HundredFramesOf1080i5994) {
  OpenCard();
  ASSERT_TRUE(card_->EnableVerticalInterrupt());
  ASSERT_TRUE(card_->SubscribeVerticalInterrupt());
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 7, nullptr, false));
  const std::int64_t k0 = NextFrame();
  RunToFrame(k0);
  plat::ResetEvent(card_->GetInterruptEventHandle(0));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  machine().ClearLogs();

  std::vector<std::uint8_t> image(kFrameBytes);
  std::uint32_t moved = 0;
  std::uint32_t waits = 0;
  while (moved < 100 && waits < 1000) {
    ASSERT_TRUE(card_->WaitForVerticalInterrupt());
    ++waits;
    QVB7FrameRingStatus status{};
    ASSERT_TRUE(card_->GetFrameRingStatus(kQVB7ChannelSpecCapture1, &status));
    if (status.bufferLevel == 0) continue;
    QVB7FrameRingTransfer t = CaptureRecord(image.data(), kFrameBytes, false);
    QVB7FrameRingTransferStatus done{};
    ASSERT_TRUE(card_->TransferFrameRing(&t, &done));
    ++moved;
    ASSERT_EQ(Get32(image, 0), moved) << "sequence number";
    ASSERT_EQ(done.frameNumber, (moved - 1) % 8);
    ASSERT_EQ(done.frameTime, FrameTime(k0 + moved));
  }
  EXPECT_EQ(moved, 100u);
  EXPECT_EQ(waits, 200u);
  EXPECT_EQ(plat::clock::NowTicks() - FrameTime(k0), FrameTime(k0 + 100) - FrameTime(k0));
  EXPECT_NEAR(static_cast<double>(plat::clock::NowTicks() - FrameTime(k0)) / plat::clock::kVirtualFrequency, 3.3367,
              0.0001);
  EXPECT_EQ(Requests().size(), 300u);
  EXPECT_LE(machine().ResidentFrames(key_), 8u);
}

TEST_F(FrameRingTest, DmaWrappersMoveBothWays) {
  OpenCard();
  std::vector<std::uint8_t> out(4096);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> in(4096, 0);
  ASSERT_TRUE(card_->DmaWrite(1, 3, out.data(), 128, 4096, true));
  ASSERT_TRUE(card_->DmaRead(2, 3, in.data(), 128, 4096, true));
  EXPECT_EQ(in, out);
  const auto log = Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].IsSet());
  EXPECT_TRUE(log[1].IsGet());
  EXPECT_EQ(Get32(log[0].bytes, 24), 1u);
  EXPECT_EQ(Get32(log[1].bytes, 40), 3u);
  EXPECT_EQ(Get32(log[1].bytes, 48), 128u);
  EXPECT_EQ(log[1].bytes[72], 1);
}

}  // namespace
