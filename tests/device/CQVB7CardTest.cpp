// The card object: construction over the board types of a mask, the board identity, the
// frame-buffer bookkeeping and the register accessors as the driver receives them.
#include "device/CQVB7Card.h"

#include <functional>

#include "tests/device/DeviceFixture.h"

namespace {

// Each test puts a board on the simulated machine, opens a card on it and checks one of two
// things: what the card answers, or the exact register request that reached the driver. Registers
// are set and inspected through the machine, past the card, so a wrong accessor cannot hide its
// own mistake. Read and write faults are armed the same way to show what a caller's variable holds
// after a failure. Tests that loop over board IDs remove the previous board first, because the
// card opens a board as soon as it is constructed.
constexpr std::uint32_t kMiB = 1024 * 1024;

class CardTest : public DeviceTest {
 protected:
  // One type-8 board with `board_id`, opened by a card; the construction's requests are
  // left out of the log.
  std::unique_ptr<CQVB7Card> OpenCard(std::uint32_t board_id = 0x10294700u) {
    // The board has to exist before the card does. The mask 0x108 is 0x100 + 0x8, so it allows
    // board types 256 and 8.
    key_ = machine().AddBoard(Spec(8, board_id));
    auto card = std::make_unique<CQVB7Card>(0, false, 0x108, nullptr);
    EXPECT_TRUE(card->IsOpen());
    machine().ClearLogs();
    return card;
  }
  BoardKey key_;
};

// A usable type-8 board is present, so it is the empty mask alone that leaves the card closed.
TEST_F(CardTest, MaskZeroTriesNoBoardType) {
  key_ = machine().AddBoard(Spec(8));
  CQVB7Card card(0, false, 0, nullptr);
  EXPECT_FALSE(card.IsOpen());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  EXPECT_TRUE(Log(key_).empty());
  // With no board the reads fail: no board ID, and no frame memory for it.
  EXPECT_EQ(card.GetBoardID(), 0xFFFFFFFFu);
  EXPECT_EQ(card.GetActiveFrameBufferSize(), 0u);
  EXPECT_EQ(card.GetActiveFrameBufferCount(), 0u);
}

// Type 8 is tried without success and the search goes on to the next type in the mask instead of
// giving up.
TEST_F(CardTest, Mask0x108OpensType256WhenType8HasNoBoard) {
  key_ = machine().AddBoard(Spec(256));
  CQVB7Card card(0, false, 0x108, nullptr);
  ASSERT_TRUE(card.IsOpen());
  EXPECT_EQ(card.GetBoardType(), 256u);
  EXPECT_EQ(card.GetBoardID(), 0x10294700u);
}

// With both types present the lower one wins, and the type-256 board is left without a handle.
TEST_F(CardTest, Mask0x108PrefersType8) {
  const BoardKey type8 = machine().AddBoard(Spec(8));
  const BoardKey type256 = machine().AddBoard(Spec(256));
  CQVB7Card card(0, false, 0x108, nullptr);
  ASSERT_TRUE(card.IsOpen());
  EXPECT_EQ(card.GetBoardType(), 8u);
  EXPECT_FALSE(Log(type8).empty());
  EXPECT_TRUE(machine().Handles(type256).empty());
}

TEST_F(CardTest, DestructorClosesAndOpenByNumberIsRefused) {
  key_ = machine().AddBoard(Spec(8));
  {
    CQVB7Card card(0, false, 8, nullptr);
    ASSERT_TRUE(card.IsOpen());
    EXPECT_EQ(machine().OpenHandleCount(), 1u);
  }
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  CQVB7Card closed;
  // Number 0 is refused too, although a board is still on the machine and could be opened by the
  // other constructor.
  for (const std::uint16_t number : {0, 1, 7}) EXPECT_FALSE(closed.Open(number));
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(CardTest, SizeCodesShareTheFrameMemoryOfABoardThatSetsItsFrameSize) {
  // 0x10378800 has 24 base frames of 8 MiB; codes 0 to 3 give frames of 2, 4, 8 and 16 MiB.
  struct Case {
    std::uint32_t code, count, size;
  };
  // Count times size is 192 MiB in every row, for example 96 x 2 and 12 x 16: the code only
  // changes how the same memory is divided.
  const Case cases[] = {{0, 96, 2 * kMiB}, {1, 48, 4 * kMiB}, {2, 24, 8 * kMiB}, {3, 12, 16 * kMiB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Takes away the previous row's board, so that the card can only find the one added next.
    machine().Configure("boards=0");
    key_ = machine().AddBoard(Spec(8, 0x10378800u));
    // Channel 1 in capture mode with 8-bit UYVY frames, the size set by software.
    const std::uint32_t control = 0x1u | (1u << 1) | (c.code << 20) | 0x20000000u;
    // Set before the card exists, because construction already acts on the size code. For code 1
    // the value is 0x20100003: bits 20 and 21 hold the code and bit 29 marks it as set by
    // software.
    ASSERT_TRUE(machine().SetRegister(key_, 1, control));
    CQVB7Card card(0, false, 8, nullptr);
    ASSERT_TRUE(card.IsOpen());
    EXPECT_EQ(card.GetActiveFrameBufferCount(), c.count);
    EXPECT_EQ(card.GetActiveFrameBufferSize(), c.size);
    EXPECT_EQ(*machine().Register(key_, 1), control);  // the code applied again, unchanged
    std::uint32_t size = 0;
    std::uint32_t count = 0;
    EXPECT_TRUE(card.GetFrameBufferSizeInfo(&size, &count));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(size, c.size);
    // Either result may be left out with a null pointer, and the answer still tells whether
    // software set the size.
    EXPECT_TRUE(card.GetFrameBufferSizeInfo(nullptr, nullptr));
  }
}

TEST_F(CardTest, SetFrameBufferSizeCode) {
  auto card = OpenCard(0x10378800u);
  // Bit 29 is clear here, so the size is not software's; the top bit and the two low bits are
  // there to show that they survive the write.
  ASSERT_TRUE(machine().SetRegister(key_, 1, 0x80000003u));
  EXPECT_FALSE(card->IsFrameBufferSizeSetBySoftware());
  EXPECT_FALSE(card->GetFrameBufferSizeInfo(nullptr, nullptr));
  EXPECT_TRUE(card->SetFrameBufferSizeCode(1));
  // 0x80000003 gains bit 20 for code 1 and bit 29 for the software mark, which makes 0xA0100003.
  EXPECT_EQ(*machine().Register(key_, 1), 0xA0100003u);  // other bits kept
  EXPECT_TRUE(card->IsFrameBufferSizeSetBySoftware());
  // The card's own count and size follow the register write at once: 192 MiB in frames of 4 MiB
  // gives 48.
  EXPECT_EQ(card->GetActiveFrameBufferCount(), 48u);
  EXPECT_EQ(card->GetActiveFrameBufferSize(), 4 * kMiB);
  // The field is two bits wide, so 4 would spill into bit 22; it is refused and register 1 stays
  // as it was.
  EXPECT_FALSE(card->SetFrameBufferSizeCode(4));  // not a size code
  EXPECT_EQ(*machine().Register(key_, 1), 0xA0100003u);

  // A board that cannot set its frame size is refused without a request.
  card.reset();
  machine().Configure("boards=0");
  // OpenCard clears the log after construction, so an empty log below means that the refused call
  // sent nothing.
  auto plain = OpenCard(0x10266400u);
  EXPECT_FALSE(plain->SetFrameBufferSizeCode(0));
  EXPECT_TRUE(Log(key_).empty());
}

// Frame size depends on the geometry and the pixel format, and the count is the board's memory
// divided by that size. The three rows for 0x10294700 all come to 448 MiB: 8 x 56, 32 x 14 and 16
// x 28.
TEST_F(CardTest, ActiveFrameBufferFollowsTheRasterInForce) {
  struct Case {
    std::uint32_t board_id;
    std::uint32_t geometry;
    std::uint32_t format;
    std::uint32_t size;
    std::uint32_t count;
  };
  const Case cases[] = {
      {0x10294700, 0, 0, 8 * kMiB, 56},    // MERVA 3G, 1080 10-bit YCbCr
      {0x10294700, 4, 22, 32 * kMiB, 14},  // tall VANC at 16-bit ARGB
      {0x10294700, 4, 0, 16 * kMiB, 28},
      {0x10266400, 8, 0, 16 * kMiB, 16},   // plain frame size, 1080 with VANC
      {0x10518400, 16, 0, 32 * kMiB, 27},  // four-frame 1920 (register value 0 + quad enable)
      {0x12345678, 0, 0, 0, 0},            // unknown board: no frame memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board_id);
    SCOPED_TRACE(c.geometry);
    machine().Configure("boards=0");
    key_ = machine().AddBoard(Spec(8, c.board_id));
    // Geometry 16 has no register value of its own: the field holds 0 and the enable bit in
    // register 267 tells the two apart. The field starts at bit 3.
    const std::uint32_t register_geometry = c.geometry == 16 ? 0 : c.geometry;
    ASSERT_TRUE(machine().SetRegister(key_, 0, register_geometry << 3));
    if (c.geometry == 16) {
      ASSERT_TRUE(machine().SetRegister(key_, 267, 0x8));
    }
    // The format is split: its low four bits go to bits 1-4 and its fifth to bit 6. Format 22 is
    // 0b10110, so 6 goes to bits 1-4 and 1 to bit 6, giving 0x4C.
    ASSERT_TRUE(machine().SetRegister(key_, 1, ((c.format & 0xF) << 1) | ((c.format >> 4) << 6)));
    CQVB7Card card(0, false, 8, nullptr);
    EXPECT_EQ(card.GetActiveFrameBufferSize(), c.size);
    EXPECT_EQ(card.GetActiveFrameBufferCount(), c.count);
  }
}

TEST_F(CardTest, BoardIdentityAndTheBoardValue) {
  auto card = OpenCard(0x10378800u);
  ASSERT_TRUE(machine().SetRegister(key_, 55, 1));
  ASSERT_TRUE(machine().SetRegister(key_, 54, 2));
  // Register 55 is the high half and register 54 the low half; the different values 1 and 2 would
  // expose a swap.
  EXPECT_EQ(card->GetRegister54And55(), (std::uint64_t{1} << 32) + 2);
  std::string name = "previous";
  // The answer is the caller's own string, with its earlier content replaced and not appended to.
  EXPECT_EQ(&card->GetBoardIDString(name), &name);
  EXPECT_EQ(name, "ApXT ");

  // The ID is read from register 50 at each call and not remembered from construction, otherwise
  // this fault would have no effect. A failed ID read gives all ones, whereas registers 54 and 55
  // give 0.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 50));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 54));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 55));
  EXPECT_EQ(card->GetBoardID(), 0xFFFFFFFFu);
  EXPECT_EQ(card->GetRegister54(), 0u);
  EXPECT_EQ(card->GetRegister55(), 0u);
}

// One accessor call and the single register request it must send.
struct AccessorCase {
  const char* what;
  std::function<bool(CQVB7Card&)> call;
  std::uint32_t flags;  // 1 read, 2 write
  // The value is the one before shifting. SetStandard sends 2 with shift 7 and mask 0x380, which
  // lands in the register as 0x100.
  std::uint32_t reg, mask, shift, value;
};

// Only the request is judged, so one card serves all rows and what a row leaves in the registers
// does not matter to the next.
TEST_F(CardTest, SingleFieldAccessorsSendTheirRequest) {
  std::uint32_t out = 0;
  // Some rows hold more than a plain pass-through. SetBoardInUseFlag keeps only the low byte, so
  // 0x1234 travels as 0x34. SetRP188Mode uses bits 28 and 29 of register 0 for channels 1 and 2,
  // and the same bits of register 267 for 3 and 4. SetAudioChannelCount appears with 16 alone,
  // because that count needs a single write while 8 and 6 need two.
  const AccessorCase cases[] = {
      {"SetControlMode", [](CQVB7Card& c) { return c.SetControlMode(1); }, 2, 10270, 0xFFFFFFFF, 0, 1},
      {"GetControlMode", [&](CQVB7Card& c) { return c.GetControlMode(&out); }, 1, 10270, 0xFFFFFFFF, 0, 0},
      {"SetBoardInUseFlag", [](CQVB7Card& c) { return c.SetBoardInUseFlag(0x1234); }, 2, 10374, 0xFFFFFFFF, 0, 0x34},
      {"SetStandard", [](CQVB7Card& c) { return c.SetStandard(kQVB7Standard525); }, 2, 0, 0x380, 7, 2},
      {"SetSmpte372", [](CQVB7Card& c) { return c.SetSmpte372(1); }, 2, 0, 0x8000, 15, 1},
      {"GetSmpte372", [&](CQVB7Card& c) { return c.GetSmpte372(&out); }, 1, 0, 0x8000, 15, 0},
      {"SetProgressivePicture", [](CQVB7Card& c) { return c.SetProgressivePicture(1); }, 2, 10260, 0xFFFFFFFF, 0, 1},
      {"SetQuadFrameEnable", [](CQVB7Card& c) { return c.SetQuadFrameEnable(1); }, 2, 267, 0x8, 3, 1},
      {"GetMode channel 2", [&](CQVB7Card& c) { return c.GetMode(kQVB7Channel2, &out); }, 1, 5, 0x1, 0, 0},
      {"SetChannelControlBit12 channel 3", [](CQVB7Card& c) { return c.SetChannelControlBit12(kQVB7Channel3, 0); },
       2, 257, 0x1000, 12, 0},
      {"GetFrameBufferSizeCode channel 4", [&](CQVB7Card& c) { return c.GetFrameBufferSizeCode(kQVB7Channel4, &out); },
       1, 260, 0x300000, 20, 0},
      {"SetOutputTiming", [](CQVB7Card& c) { return c.SetOutputTiming(0x08001000); }, 2, 14, 0xFFFFFFFF, 0, 0x08001000},
      {"GetOutputTiming", [&](CQVB7Card& c) { return c.GetOutputTiming(&out); }, 1, 14, 0xFFFFFFFF, 0, 0},
      {"GetLineCount", [&](CQVB7Card& c) { return c.GetLineCount(&out); }, 1, 18, 0xFFFFFFFF, 0, 0},
      {"GetStatusRegister", [&](CQVB7Card& c) { return c.GetStatusRegister(&out); }, 1, 21, 0xFFFFFFFF, 0, 0},
      {"GetInputStatusRegister", [&](CQVB7Card& c) { return c.GetInputStatusRegister(&out); }, 1, 22, 0xFFFFFFFF, 0, 0},
      {"GetSDIInput3GStatusRegister", [&](CQVB7Card& c) { return c.GetSDIInput3GStatusRegister(&out); }, 1, 232,
       0xFFFFFFFF, 0, 0},
      {"SetVidProcVANC", [](CQVB7Card& c) { return c.SetVidProcVANC(1); }, 2, 9, 0x1800, 11, 1},
      {"SetRP188Mode channel 1", [](CQVB7Card& c) { return c.SetRP188Mode(kQVB7Channel1, 1); }, 2, 0, 0x10000000, 28, 1},
      {"SetRP188Mode channel 2", [](CQVB7Card& c) { return c.SetRP188Mode(kQVB7Channel2, 1); }, 2, 0, 0x20000000, 29, 1},
      {"SetRP188Mode channel 3", [](CQVB7Card& c) { return c.SetRP188Mode(kQVB7Channel3, 1); }, 2, 267, 0x10000000, 28, 1},
      {"SetRP188Mode channel 4", [](CQVB7Card& c) { return c.SetRP188Mode(kQVB7Channel4, 0); }, 2, 267, 0x20000000, 29, 0},
      {"SetRP188DBBHighByte channel 1", [](CQVB7Card& c) { return c.SetRP188DBBHighByte(kQVB7Channel1, 255); }, 2, 29,
       0xFF000000, 24, 255},
      {"SetRP188DBBHighByte channel 2", [](CQVB7Card& c) { return c.SetRP188DBBHighByte(kQVB7Channel2, 255); }, 2, 64,
       0xFF000000, 24, 255},
      {"SetRP188DBBHighByte channel 3", [](CQVB7Card& c) { return c.SetRP188DBBHighByte(kQVB7Channel3, 255); }, 2,
       268, 0xFF000000, 24, 255},
      {"SetRP188DBBHighByte channel 4", [](CQVB7Card& c) { return c.SetRP188DBBHighByte(kQVB7Channel4, 255); }, 2,
       273, 0xFF000000, 24, 255},
      {"GetSecondaryVideoFormat", [&](CQVB7Card& c) { return c.GetSecondaryVideoFormat(&out); }, 1, 10021,
       0xFFFFFFFF, 0, 0},
      {"GetInputSelect", [&](CQVB7Card& c) { return c.GetInputSelect(&out); }, 1, 10020, 0xFFFFFFFF, 0, 0},
      {"SetAudioControlBit31 channel 2", [](CQVB7Card& c) { return c.SetAudioControlBit31(1, kQVB7Channel2); }, 2,
       240, 0x80000000, 31, 1},
      {"SetAudioControlBit3 channel 4", [](CQVB7Card& c) { return c.SetAudioControlBit3(1, kQVB7Channel4); }, 2, 279,
       0x8, 3, 1},
      {"SetAudioChannelCount 16 channel 3", [](CQVB7Card& c) { return c.SetAudioChannelCount(16, kQVB7Channel3); }, 2,
       278, 0x100000, 20, 1},
  };
  auto card = OpenCard();
  for (const AccessorCase& c : cases) {
    SCOPED_TRACE(c.what);
    machine().ClearLogs();
    EXPECT_TRUE(c.call(*card));
    const std::vector<LoggedRequest> log = Log(key_);
    // Exactly one request: a masked write must not be preceded by a read from the card. The check
    // stops the test here, since the lines below index the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].flags, c.flags);
    EXPECT_EQ(log[0].reg, c.reg);
    EXPECT_EQ(log[0].mask, c.mask);
    EXPECT_EQ(log[0].shift, c.shift);
    // A read carries no value of its own, so the 0 in those rows is only a filler.
    if (c.flags == 2) {
      EXPECT_EQ(log[0].value, c.value);
    }
  }
}

// Channel selectors are not the indexes 0 to 3: both 0 and 3 name no channel. Code that loops over
// the channels has to use the enumerators.
TEST_F(CardTest, SelectorsThatNameNoChannelAreRefusedWithoutARequest) {
  auto card = OpenCard();
  // A value no accessor would produce here, so that any write to the caller's variable after a
  // refusal shows up.
  std::uint32_t out = 99;
  QVB7FrameBufferFormat format = kQVB7Fbf8BitRGBA;
  for (const std::uint32_t selector : {0u, 3u, 4u, 8u, 11u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(selector);
    const auto channel = static_cast<QVB7Channel>(selector);
    EXPECT_FALSE(card->GetMode(channel, &out));
    EXPECT_FALSE(card->SetChannelControlBit12(channel, 1));
    EXPECT_FALSE(card->GetFrameBufferFormat(channel, &format));
    EXPECT_FALSE(card->GetFrameBufferSizeCode(channel, &out));
    EXPECT_FALSE(card->SetRP188Mode(channel, 1));
    EXPECT_FALSE(card->SetRP188DBBHighByte(channel, 1));
    EXPECT_FALSE(card->SetAudioChannelCount(8, channel));
    EXPECT_FALSE(card->GetAudioChannelCount(&out, channel));
    EXPECT_FALSE(card->SetAudioControlBit31(1, channel));
    EXPECT_FALSE(card->SetAudioControlBit3(1, channel));
    EXPECT_EQ(card->GetAudioControlRegister(channel), 0xFFFFFFFFu);
  }
  EXPECT_EQ(out, 99u);
  EXPECT_EQ(format, kQVB7Fbf8BitRGBA);
  // The log was not cleared inside the loop, so this covers every selector and every accessor
  // above.
  EXPECT_TRUE(Log(key_).empty());
  // The register numbers follow no formula, which is why a new channel cannot be derived from its
  // neighbours.
  EXPECT_EQ(card->GetAudioControlRegister(kQVB7Channel1), 24u);
  EXPECT_EQ(card->GetAudioControlRegister(kQVB7Channel2), 240u);
  EXPECT_EQ(card->GetAudioControlRegister(kQVB7Channel3), 278u);
  EXPECT_EQ(card->GetAudioControlRegister(kQVB7Channel4), 279u);
}

// The rate has four bits: the low three sit in bits 0-2 of register 0 and the fourth in bit 22.
// Both setter and getter therefore take two steps, and the bits between must be kept.
TEST_F(CardTest, FrameRateTravelsInTwoFields) {
  auto card = OpenCard();
  ASSERT_TRUE(machine().SetRegister(key_, 0, 0x00000078u));  // geometry bits set, rate 0
  EXPECT_TRUE(card->SetFrameRate(kQVB7FrameRate1498));       // 14 = 0b1110
  EXPECT_EQ(*machine().Register(key_, 0), 0x0040007Eu);      // bits 0-2 = 6, bit 22 = 1
  QVB7FrameRate rate = kQVB7FrameRateUnknown;
  EXPECT_TRUE(card->GetFrameRate(&rate));
  EXPECT_EQ(rate, kQVB7FrameRate1498);
  EXPECT_TRUE(card->SetFrameRate(kQVB7FrameRate2997));
  // This rate is 4, so bits 0-2 become 4 and bit 22 has to be written as well, to clear what the
  // rate 14 left there. The geometry bits 0x78 stay.
  EXPECT_EQ(*machine().Register(key_, 0), 0x0000007Cu);
  // Either read failing: the caller's rate stays.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 0));
  rate = kQVB7FrameRate2500;
  EXPECT_FALSE(card->GetFrameRate(&rate));
  EXPECT_EQ(rate, kQVB7FrameRate2500);
  // The read fault has been used up by now, so this failure comes from the write.
  ASSERT_TRUE(machine().FailRegisterWrite(key_, 0));
  EXPECT_FALSE(card->SetFrameRate(kQVB7FrameRate6000));
}

TEST_F(CardTest, FrameBufferFormatAndStandardFields) {
  auto card = OpenCard();
  ASSERT_TRUE(machine().SetRegister(key_, 5, (3u << 1) | (1u << 6)));  // bits 1-4 = 3, bit 6 set
  QVB7FrameBufferFormat format = kQVB7Fbf10BitYCbCr;
  EXPECT_TRUE(card->GetFrameBufferFormat(kQVB7Channel2, &format));
  // Bits 1-4 give 3 and bit 6 adds 16, hence 19.
  EXPECT_EQ(format, 19);
  // The standard occupies bits 7-9 of register 0, so 5 is stored as 0x280.
  ASSERT_TRUE(machine().SetRegister(key_, 0, 5u << 7));
  QVB7Standard standard = kQVB7Standard1080i;
  EXPECT_TRUE(card->GetStandard(&standard));
  EXPECT_EQ(standard, kQVB7Standard2K);
  ASSERT_TRUE(machine().FailRegisterRead(key_, 5));
  // Set to a format the register does not hold, so an unchanged value proves that the failed read
  // wrote nothing.
  format = kQVB7Fbf8BitRGB;
  EXPECT_FALSE(card->GetFrameBufferFormat(kQVB7Channel2, &format));
  EXPECT_EQ(format, kQVB7Fbf8BitRGB);
}

// These two getters clear the caller's variable when the read fails, unlike the frame rate, format
// and audio count getters, which leave it alone. A caller that ignores the answer sees 0 here.
TEST_F(CardTest, GettersThatYieldZeroOnAFailedRead) {
  auto card = OpenCard();
  ASSERT_TRUE(machine().SetRegister(key_, 10260, 1));
  ASSERT_TRUE(machine().SetRegister(key_, 267, 0x8));
  std::uint32_t progressive = 7;
  std::uint32_t quad = 7;
  EXPECT_TRUE(card->GetProgressivePicture(&progressive));
  EXPECT_TRUE(card->GetQuadFrameEnable(&quad));
  EXPECT_EQ(progressive, 1u);
  // The register holds 0x8; the getter shifts the bit down, so the caller gets 1.
  EXPECT_EQ(quad, 1u);
  ASSERT_TRUE(machine().FailRegisterRead(key_, 10260));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 267));
  EXPECT_FALSE(card->GetProgressivePicture(&progressive));
  EXPECT_FALSE(card->GetQuadFrameEnable(&quad));
  EXPECT_EQ(progressive, 0u);
  EXPECT_EQ(quad, 0u);
}

TEST_F(CardTest, AudioChannelCount) {
  auto card = OpenCard();
  struct Case {
    std::uint32_t before, count, after;
  };
  // Bit 20 selects 16 channels; with it clear, bit 16 tells 8 from 6. For 16 channels bit 16 has
  // no meaning and is not written, while the other counts write both bits.
  const Case sets[] = {
      {0x00110000u, 8, 0x00010000u},   // bit 20 cleared, bit 16 set
      {0x00110008u, 6, 0x00000008u},   // both cleared, bit 3 kept
      {0x00010000u, 16, 0x00110000u},  // bit 20 set, bit 16 untouched
  };
  for (const Case& c : sets) {
    SCOPED_TRACE(c.count);
    ASSERT_TRUE(machine().SetRegister(key_, 24, c.before));
    EXPECT_TRUE(card->SetAudioChannelCount(c.count, kQVB7Channel1));
    EXPECT_EQ(*machine().Register(key_, 24), c.after);
  }
  machine().ClearLogs();
  // 12 is none of the three counts, and it is refused before anything is sent, so the register
  // cannot end up half changed.
  EXPECT_FALSE(card->SetAudioChannelCount(12, kQVB7Channel1));
  EXPECT_TRUE(Log(key_).empty());

  // Bit 20 outranks bit 16: the first two rows differ only in bit 16 and both mean 16 channels.
  const std::pair<std::uint32_t, std::uint32_t> gets[] = {
      {0x00110000u, 16}, {0x00100000u, 16}, {0x00010000u, 8}, {0x00000000u, 6}};
  for (const auto& [value, count] : gets) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(machine().SetRegister(key_, 24, value));
    std::uint32_t out = 0;
    EXPECT_TRUE(card->GetAudioChannelCount(&out, kQVB7Channel1));
    EXPECT_EQ(out, count);
  }

  // A failed read or write fails the operation; the caller's count stays.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 24));
  std::uint32_t count = 99;
  EXPECT_FALSE(card->GetAudioChannelCount(&count, kQVB7Channel1));
  EXPECT_EQ(count, 99u);
  ASSERT_TRUE(machine().SetRegister(key_, 24, 0));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 24, 1));
  // Removes the read fault just armed, so that the setter below meets the write fault alone.
  machine().ClearFaults();
  ASSERT_TRUE(machine().FailRegisterWrite(key_, 24));
  EXPECT_FALSE(card->SetAudioChannelCount(8, kQVB7Channel1));
}

// A card whose register access fails at one chosen call (counted from 1 since the last
// Arm), so that the second step of a two-step accessor can fail after the first succeeded.
class StepFaultCard : public CQVB7Card {
 public:
  using CQVB7Card::CQVB7Card;
  // The counts must restart before each call under test, as they run on across calls. A 0 arms
  // nothing, because the first call already counts as 1.
  void Arm(int failing_read, int failing_write) {
    reads_ = 0;
    writes_ = 0;
    failing_read_ = failing_read;
    failing_write_ = failing_write;
  }
  // The base class accessors come through here by virtual dispatch. During the base constructor
  // the override is not yet in effect, so opening the board is neither counted nor made to fail.
  bool ReadRegister(std::uint32_t number, std::uint32_t* value, std::uint32_t mask, std::uint32_t shift) override {
    // Fails without passing the call on, so neither the driver nor the caller's value is touched.
    if (++reads_ == failing_read_) return false;
    return CQVB7Card::ReadRegister(number, value, mask, shift);
  }
  bool WriteRegister(std::uint32_t number, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) override {
    if (++writes_ == failing_write_) return false;
    return CQVB7Card::WriteRegister(number, value, mask, shift);
  }

 private:
  int reads_ = 0;
  int writes_ = 0;
  int failing_read_ = 0;
  int failing_write_ = 0;
};

TEST_F(CardTest, TwoStepAccessorsFailWhenEitherStepFails) {
  key_ = machine().AddBoard(Spec(8, 0x10294700u));
  StepFaultCard card(0, false, 0x108, nullptr);
  ASSERT_TRUE(card.IsOpen());
  ASSERT_TRUE(machine().SetRegister(key_, 0, 0x0040007Eu));  // rate 14: bits 0-2 = 6, bit 22 = 1
  // 8 channels makes the getter need both reads: bit 20 is clear, so bit 16 has to be asked for.
  // With 16 channels the first bit would already settle the count.
  ASSERT_TRUE(machine().SetRegister(key_, 24, 0x00010000u));  // 8 channels: bit 20 clear, bit 16 set
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    card.Arm(step, 0);
    QVB7FrameRate rate = kQVB7FrameRate2500;
    EXPECT_FALSE(card.GetFrameRate(&rate));
    EXPECT_EQ(rate, kQVB7FrameRate2500);
    card.Arm(step, 0);
    std::uint32_t count = 99;
    EXPECT_FALSE(card.GetAudioChannelCount(&count, kQVB7Channel1));
    EXPECT_EQ(count, 99u);
    card.Arm(0, step);
    EXPECT_FALSE(card.SetFrameRate(kQVB7FrameRate6000));
    card.Arm(0, step);
    // 6 channels clears two bits and so makes two writes; a count of 16 makes only one and could
    // not fail at step 2.
    EXPECT_FALSE(card.SetAudioChannelCount(6, kQVB7Channel1));
  }
  // Both steps through: the values as the registers hold them (the failed setters above
  // wrote their other step, so the registers are set again first).
  ASSERT_TRUE(machine().SetRegister(key_, 0, 0x0040007Eu));
  ASSERT_TRUE(machine().SetRegister(key_, 24, 0x00010000u));
  // Counts start again with no failure armed, so both steps of the getters below go through.
  card.Arm(0, 0);
  QVB7FrameRate rate = kQVB7FrameRateUnknown;
  EXPECT_TRUE(card.GetFrameRate(&rate));
  EXPECT_EQ(rate, kQVB7FrameRate1498);
  std::uint32_t count = 0;
  EXPECT_TRUE(card.GetAudioChannelCount(&count, kQVB7Channel1));
  EXPECT_EQ(count, 8u);
}

// The geometry comes from the field in register 0 and, on boards with four-frame rasters, from the
// enable bit in register 267.
TEST_F(CardTest, FrameGeometryWithFourFrameRasters) {
  struct Case {
    std::uint32_t board_id;
    std::uint32_t register_value;
    std::uint32_t quad_enable;
    QVB7FrameGeometry geometry;
  };
  // The enable bit changes only the plain rasters: 0 becomes the 1920 and 10 the 2048 four-frame
  // raster, while 8, with VANC, stays as it is. The last row repeats the first on another board,
  // where the bit is ignored.
  const Case cases[] = {
      {0x10322950, 10, 1, kQVB7GeometryQuad2048x1080},
      {0x10322950, 0, 1, kQVB7GeometryQuad1920x1080},
      {0x10322950, 8, 1, kQVB7Geometry1920x1080Vanc},
      {0x10322950, 10, 0, kQVB7Geometry2048x1080},
      {0x10294700, 10, 1, kQVB7Geometry2048x1080},  // no four-frame rasters on this board
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board_id);
    SCOPED_TRACE(c.register_value);
    machine().Configure("boards=0");
    auto card = OpenCard(c.board_id);
    ASSERT_TRUE(machine().SetRegister(key_, 0, c.register_value << 3));
    ASSERT_TRUE(machine().SetRegister(key_, 267, c.quad_enable << 3));
    // None of the rows expects this value, so a getter that wrote nothing would be noticed.
    QVB7FrameGeometry geometry = kQVB7Geometry625TallVanc;
    EXPECT_TRUE(card->GetFrameGeometry(&geometry));
    EXPECT_EQ(geometry, c.geometry);
  }
  machine().Configure("boards=0");
  // This board has four-frame rasters, so register 267 matters: without it the geometry is not
  // known, and the call fails instead of falling back to the plain raster.
  auto card = OpenCard(0x10322950);
  ASSERT_TRUE(machine().FailRegisterRead(key_, 267));
  QVB7FrameGeometry geometry = kQVB7Geometry720x486;
  EXPECT_FALSE(card->GetFrameGeometry(&geometry));
  EXPECT_EQ(geometry, kQVB7Geometry720x486);
}

}  // namespace
