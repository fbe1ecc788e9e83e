// The frame-ring operation of the kernel-driver interface as the simulated driver receives
// it: each command's record decoded from its logged bytes with the layout's literal offsets
// (head: Id 16, flags 20; command 24, channel spec 28, values 32/36/40, option bytes 44;
// Id 18: value4 44, options 72; transfers: the record at 32, blocks at 360 and 880), the
// checks made before any request, and the failure text of a transfer.
#include "device/CQVB7WinDriverInterface.h"

#include "tests/device/FrameRingFixture.h"

namespace {

// The helpers and the bare operation must end in the same kind of record. One request is logged
// for each call, so the index in the log is the index in the table of expected values.
TEST_F(FrameRingTest, EachCommandTravelsAsItsRecord) {
  OpenCard();
  // An uneven pattern, so options that are shifted or reversed on their way into the record show
  // up.
  const bool options[8] = {true, false, true, false, false, false, false, true};
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 2, 7, options, true));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  ASSERT_TRUE(card_->PauseFrameRing(kQVB7ChannelSpecCapture1, true));
  ASSERT_TRUE(card_->FlushFrameRing(kQVB7ChannelSpecCapture1));
  ASSERT_TRUE(card_->AbortFrameRing(kQVB7ChannelSpecCapture1));
  // The init with four values, through the operation itself.
  QVB7FrameRingRequest init{};
  init.channelSpec = kQVB7ChannelSpecCapture2;
  init.value1 = 1;
  init.value2 = 5;
  init.value3 = 0;
  // A fourth value does not fit the 56-byte record, so this init is expected under Id 18 with 88
  // bytes instead of Id 6.
  init.value4 = 2;
  init.options[6] = true;
  ASSERT_TRUE(card_->FrameRing(init));

  const auto log = Requests();
  ASSERT_EQ(log.size(), 6u);
  struct Expected {
    std::uint32_t id, size, command, spec, v1, v2, v3;
  };
  // In the first row the final 1 is the bool passed to InitFrameRing, carried as the third value.
  const Expected kExpected[] = {{6, 56, 0, 2, 2, 7, 1}, {6, 56, 1, 2, 0, 0, 0}, {6, 56, 3, 2, 0, 0, 0},
                                {6, 56, 6, 2, 0, 0, 0}, {6, 56, 9, 2, 0, 0, 0}, {18, 88, 0, 3, 1, 5, 0}};
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& b = log[i].bytes;
    EXPECT_TRUE(log[i].result);
    EXPECT_EQ(log[i].id, kExpected[i].id);
    EXPECT_TRUE(log[i].IsSet());
    ASSERT_EQ(b.size(), kExpected[i].size);
    // The output size equals the input size: one record serves both directions.
    EXPECT_EQ(log[i].out_size, kExpected[i].size);
    EXPECT_EQ(Get32(b, 24), kExpected[i].command);
    EXPECT_EQ(Get32(b, 28), kExpected[i].spec);
    EXPECT_EQ(Get32(b, 32), kExpected[i].v1);
    EXPECT_EQ(Get32(b, 36), kExpected[i].v2);
    EXPECT_EQ(Get32(b, 40), kExpected[i].v3);
  }
  const std::vector<std::uint8_t> init_options(log[0].bytes.begin() + 44, log[0].bytes.begin() + 52);
  EXPECT_EQ(init_options, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(log[2].bytes[44], 1) << "pause flag";
  // Pause uses just the first option byte; the others and the tail of the record must go out as
  // zero.
  EXPECT_TRUE(ZeroFrom(log[2].bytes, 45, 56));
  EXPECT_EQ(Get32(log[5].bytes, 44), 2u) << "value4";
  // In the longer record the options begin at 72, because value4 takes offset 44 where the short
  // record has them. Option 6 is thus byte 78.
  EXPECT_EQ(log[5].bytes[72 + 6], 1);
  EXPECT_TRUE(ZeroFrom(log[5].bytes, 48, 72));
}

TEST_F(FrameRingTest, StatusStampAndBlockRecords) {
  OpenCard();
  // A null option list is accepted here.
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 3, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  // Two frames have been captured by then, which gives the buffer level of 2 and puts the second
  // frame in buffer 1.
  RunToFrame(NextFrame() + 1);
  machine().ClearLogs();

  QVB7FrameRingStatus status{};
  ASSERT_TRUE(card_->GetFrameRingStatus(kQVB7ChannelSpecCapture1, &status));
  EXPECT_EQ(status.channelSpec, 2u);
  EXPECT_EQ(status.state, 3u);
  EXPECT_EQ(status.bufferLevel, 2u);
  EXPECT_EQ(status.lastFrame, 3u);
  QVB7FrameStamp stamp;
  // The fill makes the caller's own bytes recognisable in the logged request.
  std::memset(&stamp, 0x11, sizeof stamp);
  ASSERT_TRUE(card_->GetFrameStamp(kQVB7ChannelSpecCapture1, 1, &stamp));
  EXPECT_EQ(stamp.channelSpec, 2u);
  EXPECT_EQ(stamp.frameNumber, 1u);
  EXPECT_EQ(stamp.value124, 2u) << "frame buffer 1 holds the second frame";

  std::uint8_t block[40];
  // Bytes count from 1 to 40, so checking the first and the last one proves both position and
  // length of the copied block.
  for (int i = 0; i < 40; ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  QVB7FrameRingRequest with_block{};
  with_block.command = kQVB7FrameRingFrameStampBlock;
  with_block.channelSpec = kQVB7ChannelSpecCapture1;
  with_block.pointer1 = &stamp;
  // With a stamp the block goes in pointer2; the block command further down takes it in pointer1.
  with_block.pointer2 = block;
  ASSERT_TRUE(card_->FrameRing(with_block));
  QVB7FrameRingRequest hand{};
  hand.command = kQVB7FrameRingBlock;
  hand.channelSpec = kQVB7ChannelSpecCapture1;
  hand.pointer1 = block;
  ASSERT_TRUE(card_->FrameRing(hand));

  const auto log = Requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].id, 7u);
  EXPECT_TRUE(log[0].IsGet());
  EXPECT_EQ(log[0].bytes.size(), 112u);
  EXPECT_EQ(Get32(log[0].bytes, 24), 4u);
  EXPECT_TRUE(ZeroFrom(log[0].bytes, 32, 112)) << "the status area goes out empty";
  EXPECT_EQ(log[1].id, 8u);
  EXPECT_EQ(log[1].bytes.size(), 168u);
  EXPECT_EQ(Get32(log[1].bytes, 24), 5u);
  // The requested frame number is at 32 and the caller's stamp starts at 40.
  EXPECT_EQ(Get32(log[1].bytes, 32), 1u);
  EXPECT_EQ(Get32(log[1].bytes, 40), 2u) << "the caller's stamp goes with it";
  // The channel at the start of the stamp and the frame number at its offset 16 were set for the
  // request, while offset 20 still shows the 0x11 fill.
  EXPECT_EQ(Get32(log[1].bytes, 40 + 16), 1u);
  EXPECT_EQ(Get32(log[1].bytes, 40 + 20), 0x11111111u);
  EXPECT_EQ(log[2].id, 15u);
  EXPECT_EQ(log[2].bytes.size(), 208u);
  EXPECT_EQ(Get32(log[2].bytes, 24), 13u);
  EXPECT_EQ(log[2].bytes[168], 1);
  // The block follows the stamp at 168, so its 40th byte is at 168 + 39 = 207.
  EXPECT_EQ(log[2].bytes[207], 40);
  EXPECT_EQ(log[3].id, 16u);
  EXPECT_TRUE(log[3].IsSet());
  EXPECT_EQ(Get32(log[3].bytes, 24), 14u);
  EXPECT_EQ(log[3].bytes[168], 1);
  // No stamp was given with this command, so the space before the block stays zero, yet the block
  // keeps its offset of 168.
  EXPECT_TRUE(ZeroFrom(log[3].bytes, 32, 168));
}

// Each call up to the empty-log check must be settled without a request. The null pointers and the
// size limit are refused silently, the audio faults with a message.
TEST_F(FrameRingTest, RequestsRefusedBeforeTheDriver) {
  OpenCard(true);
  EXPECT_FALSE(card_->GetFrameRingStatus(kQVB7ChannelSpecCapture1, nullptr));
  EXPECT_FALSE(card_->GetFrameStamp(kQVB7ChannelSpecCapture1, 0, nullptr));
  QVB7FrameRingTransferStatus done{};
  EXPECT_FALSE(card_->TransferFrameRing(nullptr, &done));
  std::vector<std::uint8_t> image(8192);
  QVB7FrameRingTransfer t = CaptureRecord(image.data(), 4096, false);
  EXPECT_FALSE(card_->TransferFrameRing(&t, nullptr));
  t.videoSizeLimit = 8192;  // above the 4096-byte buffer
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  // Taking the limit back lets the next calls get as far as the audio checks.
  t.videoSizeLimit = 0;
  t.audioBuffer = 0x1001;  // odd, but no audio size: not checked
  // 6 leaves 2 when divided by 4. The address is wrong as well, but the size is checked first, so
  // just the size message appears.
  t.audioBufferSize = 6;
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  t.audioBufferSize = 8;
  // Now the size passes and the address fails: 0x1002 is even but not a multiple of 4.
  t.audioBuffer = 0x1002;
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  // This command and the out-of-range one below answer true although nothing is sent, so true does
  // not prove that the driver received a request.
  EXPECT_TRUE(card_->SendFrameRingCommand15(kQVB7ChannelSpecCapture1, 5));
  QVB7FrameRingRequest negative{};
  negative.command = 0xFFFFFFFFu;
  EXPECT_TRUE(card_->FrameRing(negative));
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(MessageBoxTexts(), (std::vector<std::string>{"TransferFrameRing failed - audio buffer size not mod 4",
                                                         "TransferFrameRing failed - audio buffer address not mod 4"}));

  // With no audio size the odd address is not looked at: the request goes out.
  t.audioBufferSize = 0;
  t.audioBuffer = 0x1001;
  t.byteCount = 4096;
  // This failure comes from the driver, since no ring was initialised; the one logged request
  // proves that the checks let it through.
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done)) << "no ring yet";
  ASSERT_EQ(Requests().size(), 1u);
}

TEST_F(FrameRingTest, FailedTransferShowsTheSystemTextOrTheErrorNumber) {
  OpenCard(true);
  std::vector<std::uint8_t> image(4096);
  QVB7FrameRingTransfer t = CaptureRecord(image.data(), 4096, false);
  t.byteCount = 4096;
  QVB7FrameRingTransferStatus done;
  // The fill and its copy show whether a failed transfer changes the caller's status record.
  std::memset(&done, 0x77, sizeof done);
  const QVB7FrameRingTransferStatus before = done;

  // 0x2000ABCD is 536914893 in decimal, the form in which both the message box and the printed
  // line show it.
  machine().RefuseRequests(9, 1, 0x2000ABCDu);  // a code the system has no text for
  // The failure is also printed to standard output, with a prefix that the message box lacks.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(MessageBoxTexts(), (std::vector<std::string>{"error 536914893"}));
  EXPECT_EQ(printed, "FrameRing transfer failed: error 536914893\n");
  EXPECT_EQ(std::memcmp(&done, &before, sizeof done), 0) << "nothing copied back";

  plat::ui_journal::Reset();
  // Windows has a text for code 87. Its wording can vary with the system, so the test asks just
  // for something other than the numeric fallback.
  machine().RefuseRequests(9, 1, 87);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  // The text is not needed, but fetching it ends the capture.
  testing::internal::GetCapturedStdout();
  const auto texts = MessageBoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0], "error 87");
  EXPECT_FALSE(texts[0].empty());

  // Display errors off: nothing shown.
  card_.reset();
  plat::ui_journal::Reset();
  card_ = std::make_unique<CQVB7Card>(0, false, 0x108, nullptr);
  machine().RefuseRequests(9, 1, 87);
  EXPECT_FALSE(card_->TransferFrameRing(&t, &done));
  EXPECT_TRUE(MessageBoxTexts().empty());
}

TEST_F(FrameRingTest, TransferWithBlocksTravelsAsIds12And14) {
  OpenCard();
  ASSERT_TRUE(card_->InitFrameRing(kQVB7ChannelSpecCapture1, 0, 7, nullptr, false));
  ASSERT_TRUE(card_->StartFrameRing(kQVB7ChannelSpecCapture1));
  // Three frame times let the running ring fill with something to transfer.
  plat::clock::Advance(FrameTime(3));
  std::vector<std::uint8_t> image(kFrameBytes);
  QVB7FrameRingTransfer t = CaptureRecord(image.data(), kFrameBytes, false);
  QVB7FrameRingTransferStatus done{};
  // Different fill bytes tell the two blocks apart in the logged records.
  std::vector<std::uint8_t> block516(516, 0x5C);
  std::vector<std::uint8_t> block40(40, 0x4D);
  machine().ClearLogs();
  QVB7FrameRingRequest request{};
  request.command = kQVB7FrameRingTransferBlock;
  request.channelSpec = kQVB7ChannelSpecCapture2;  // not carried: the transfer record names it
  // The transfer commands take the transfer record, its status, the 516-byte block and the 40-byte
  // block in pointers 1 to 4.
  request.pointer1 = &t;
  request.pointer2 = &done;
  request.pointer3 = block516.data();
  ASSERT_TRUE(card_->FrameRing(request));
  request.command = kQVB7FrameRingTransferBlocks;
  request.pointer3 = nullptr;
  request.pointer4 = block40.data();
  ASSERT_TRUE(card_->FrameRing(request));
  const auto log = Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].id, 12u);
  EXPECT_EQ(log[0].in_size, 880u);
  EXPECT_EQ(log[0].bytes[360], 0x5C);
  // The block ends at 360 + 516 = 876, so 875 is its last byte; the record is 4 bytes longer, at
  // 880.
  EXPECT_EQ(log[0].bytes[875], 0x5C);
  // The channel in the request's head goes out as 0, and the 2 at offset 32 is the one from the
  // transfer record.
  EXPECT_EQ(Get32(log[0].bytes, 28), 0u);
  EXPECT_EQ(Get32(log[0].bytes, 32), 2u);
  EXPECT_EQ(log[1].id, 14u);
  // The 40-byte block starts at 880 and brings the size to 920. The space of the absent 516-byte
  // block is kept, so offsets do not depend on which blocks are given.
  EXPECT_EQ(log[1].in_size, 920u);
  EXPECT_TRUE(ZeroFrom(log[1].bytes, 360, 880)) << "no 516-byte block given";
  EXPECT_EQ(log[1].bytes[880], 0x4D);
  EXPECT_EQ(log[1].bytes[919], 0x4D);
}
}  // namespace
