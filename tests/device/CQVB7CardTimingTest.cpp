// Output timing: register 14's halves as offsets from the board's default for the format in
// force, within its range.
#include <gtest/gtest.h>

#include <climits>

#include "device/BoardCapabilities.h"
#include "platform/clock.h"
#include "tests/device/CardFixture.h"

namespace {

// 1080p 30 (format 9): standard 4, geometry 0, rate 3, progressive. Table B's defaults for it
// are 1904 (0 to 2192) and 1123 (1 to 1124).
constexpr std::uint32_t k1080p30 = GlobalControl(4, 0, 3);

// Fixture for the tests of register 14, whose low half holds the horizontal position and whose
// high half holds the vertical one. A test opens a card, puts a starting value into the register
// with SetReg, calls the card's setter or getter, and then checks either the logged writes or the
// register's final value. On table B boards an offset is the default minus the position, so a
// positive offset lowers the register.
class TimingTest : public CardOpsTest {
 protected:
  // A type-4 board (table B, offsets subtracted) running 1080p 30.
  CQVB7Card& TableBCard(QVB7BoardID id = 0x10182800) {
    CQVB7Card& card = OpenCard(4, id);
    // Guards the numbers used by the callers: with a board that adds offsets, 100 would give 2004
    // instead of 1804.
    EXPECT_FALSE(BoardTimingOffsetsAdd(id));
    SetReg(0, k1080p30);
    SetReg(10260, 1);
    return card;
  }
  // Values keep the order of the log, so a test can tell an intermediate position from the final
  // one.
  std::vector<std::uint32_t> TimingWrites() const {
    std::vector<std::uint32_t> values;
    for (const LoggedRequest& w : Writes(14)) values.push_back(w.value);
    return values;
  }
};

TEST_F(TimingTest, TheRangeOfTheBoardAndFormatInForce) {
  CQVB7Card& card = TableBCard();
  std::int32_t v[6] = {};
  ASSERT_TRUE(card.GetOutputTimingRange(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 6), (std::vector<std::int32_t>{1904, 0, 2192, 1123, 1, 1124}));
  std::int32_t maximum = 0;
  // Each output pointer may be null by itself; here only the horizontal maximum, third in the
  // order default, minimum, maximum, is asked for.
  ASSERT_TRUE(card.GetOutputTimingRange(nullptr, nullptr, &maximum, nullptr, nullptr, nullptr));
  EXPECT_EQ(maximum, 2192);
}

TEST_F(TimingTest, HorizontalOffsetsAreClampedToTheRangeAndSubtractedOnTheseBoards) {
  struct Case {
    std::int32_t offset;
    std::uint32_t target;
  };
  // The position is 1904 - offset, then clamped to 0 to 2192. An offset of -288 lands exactly on
  // 2192, -289 would be 2193 and is held there, and 1905 would be -1 and becomes 0. For INT_MIN
  // and INT_MIN + 1 the difference does not fit in 32 signed bits, so a wrapped result would be
  // clamped to the wrong end.
  constexpr Case kCases[] = {
      {0, 1904},      {100, 1804},   {-200, 2104},  {-288, 2192},     {-289, 2192},  {-1000, 2192},
      {1904, 0},      {1905, 0},     {INT_MAX, 0},  {INT_MIN, 2192},  {INT_MIN + 1, 2192},
  };
  CQVB7Card& card = TableBCard();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset);
    SetReg(14, 0xABCD0000u | 1000);  // far from every target: written at once
    // Drops the previous case's write, because the check below expects exactly one value.
    machine().ClearLogs();
    ASSERT_TRUE(card.SetHorizontalTimingOffset(c.offset));
    EXPECT_EQ(TimingWrites(), std::vector<std::uint32_t>{0xABCD0000u | c.target});
  }
}

TEST_F(TimingTest, OffsetsAreAddedOnBoardsThatAddThem) {
  CQVB7Card& card = OpenCard(8, 0x10294700);  // the common range {4096, 2048, 6144, 2048, 1024, 3072}
  ASSERT_TRUE(BoardTimingOffsetsAdd(0x10294700));
  struct Case {
    std::int32_t offset;
    std::uint32_t horizontal, vertical;
  };
  // Here the position is default + offset: 4096 + 3000 = 7096 is held at 6144, and 2048 + 3000 =
  // 5048 at 3072. INT_MAX plus a default overflows 32 signed bits and must still reach the
  // maximum.
  constexpr Case kCases[] = {{0, 4096, 2048},      {7, 4103, 2055},       {-7, 4089, 2041},
                             {3000, 6144, 3072},   {INT_MAX, 6144, 3072}, {INT_MIN, 2048, 1024}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset);
    SetReg(14, 0);
    ASSERT_TRUE(card.SetHorizontalTimingOffset(c.offset));
    ASSERT_TRUE(card.SetVerticalTimingOffset(c.offset));
    EXPECT_EQ(Reg(14), (c.vertical << 16) | c.horizontal);
    std::int32_t h = 0;
    std::int32_t v = 0;
    ASSERT_TRUE(card.GetHorizontalTimingOffset(&h));
    ASSERT_TRUE(card.GetVerticalTimingOffset(&v));
    // The getter reports the position in force, not the request: after 3000 the horizontal answer
    // is 6144 - 4096 = 2048.
    EXPECT_EQ(h, static_cast<std::int32_t>(c.horizontal) - 4096);
    EXPECT_EQ(v, static_cast<std::int32_t>(c.vertical) - 2048);
  }
}

TEST_F(TimingTest, VerticalOffsetGoesIntoTheHighHalfAndKeepsTheLowOne) {
  CQVB7Card& card = OpenCard(8, 0x12345678);  // unknown board: common range, offsets subtracted
  ASSERT_FALSE(BoardTimingOffsetsAdd(0x12345678));
  SetReg(14, 0x7777ABCD);
  ASSERT_TRUE(card.SetVerticalTimingOffset(5));
  EXPECT_EQ(Reg(14), (2043u << 16) | 0xABCD);
  std::int32_t v = 0;
  ASSERT_TRUE(card.GetVerticalTimingOffset(&v));
  EXPECT_EQ(v, 5);
  std::int32_t h = 0;
  ASSERT_TRUE(card.GetHorizontalTimingOffset(&h));
  // Reading does not clamp. 0xABCD is 43981, beyond the maximum of 6144, and the answer is still
  // the plain difference, -39885.
  EXPECT_EQ(h, 4096 - 0xABCD);
}

TEST_F(TimingTest, ATargetAlreadyInForceWritesNothing) {
  CQVB7Card& card = TableBCard();
  SetReg(14, 0x12340000u | 1904);
  ASSERT_TRUE(card.SetHorizontalTimingOffset(0));
  EXPECT_TRUE(Writes(14).empty());
}

TEST_F(TimingTest, AOneStepMoveGoesTwoFurtherForAFrameFirst) {
  struct Case {
    const char* what;
    QVB7BoardID id;
    std::uint32_t current;
    std::int32_t offset;  // subtracted from 1904
    std::vector<std::uint32_t> writes;
    std::size_t line_reads;
  };
  // The detour is target + 2 when moving up and target - 2 when moving down, and applies only when
  // the register is exactly one step away. Offset 1902 gives target 2, so from 3 the detour is 0;
  // offset 1903 gives target 1, whose detour would be -1, so the target is written directly.
  const Case kCases[] = {
      {"up one: 1906 for a frame, then 1904", 0x10182800, 1903, 0, {1906, 1904}, 2},
      {"down one: 1902 for a frame, then 1904", 0x10182800, 1905, 0, {1902, 1904}, 2},
      {"down one to 2: 0 first", 0x10182800, 3, 1902, {0, 2}, 2},
      {"down one to 1: no position below 0, written at once", 0x10182800, 2, 1903, {1}, 0},
      {"down one to 0: written at once", 0x10182800, 1, 1904, {0}, 0},
      {"up two: written at once", 0x10182800, 1902, 0, {1904}, 0},
      {"the board that moves at once", 0x10224000, 1903, 0, {1904}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's board, so each case runs on a board of its own.
    machine().Configure("boards=0");
    CQVB7Card& card = TableBCard(c.id);
    SetReg(14, 0x00420000u | c.current);
    machine().ClearLogs();
    const std::int64_t before = plat::clock::NowTicks();
    ASSERT_TRUE(card.SetHorizontalTimingOffset(c.offset));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t w : c.writes) expected.push_back(0x00420000u | w);
    EXPECT_EQ(TimingWrites(), expected);
    // The line counter's reading comes round again at the next read: register reads do not
    // move the virtual clock, and the wait does not sleep.
    EXPECT_EQ(Reads(18).size(), c.line_reads);
    EXPECT_EQ(plat::clock::NowTicks(), before);
    if (c.line_reads != 0) {
      const std::vector<LoggedRequest> log = Requests();
      // The wait lies between the two writes.
      std::vector<std::uint32_t> order;
      for (const LoggedRequest& r : log) {
        if (r.reg == 14 && r.IsSet()) order.push_back(14);
        if (r.reg == 18) order.push_back(18);
      }
      EXPECT_EQ(order, (std::vector<std::uint32_t>{14, 18, 18, 14}));
    }
  }
}

TEST_F(TimingTest, ALineCounterThatNeverRepeatsEndsTheWaitWithFalse) {
  CQVB7Card& card = TableBCard();
  SetReg(14, 1903);
  // With the counter running, no reading comes round again, so the wait has to give up by itself.
  // False then reports the failed wait, not a missing final write.
  machine().EditBoard(key_, [](plat::sim::Board& board) { board.line_counter().SetRuns(true); });
  machine().SetLogging(false);
  EXPECT_FALSE(card.SetHorizontalTimingOffset(0));
  machine().SetLogging(true);
  // The final position is still written: the output does not stay two lines off.
  EXPECT_EQ(Reg(14), 1904u);
}

TEST_F(TimingTest, BoardsWithoutARangeAndFormatsWithoutOneWriteNothing) {
  for (QVB7BoardID id : {0x10244100u, 0x10327200u, 0x10355900u}) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, id);
    // The value 99 shows whether a failing getter touches its output.
    std::int32_t value = 99;
    EXPECT_FALSE(card.GetOutputTimingRange(&value, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(card.SetHorizontalTimingOffset(1));
    EXPECT_FALSE(card.SetVerticalTimingOffset(1));
    EXPECT_FALSE(card.GetHorizontalTimingOffset(&value));
    EXPECT_FALSE(card.GetVerticalTimingOffset(&value));
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(AllWrites().empty());
  }
  // Table B has no row for 720p 25; and a register state that is no format has no range.
  machine().Configure("boards=0");
  CQVB7Card& card = TableBCard();
  // Register 0 changes while the card is open, so the range has to follow the format at the time
  // of each call.
  SetReg(0, GlobalControl(1, 1, 5));
  EXPECT_FALSE(card.SetHorizontalTimingOffset(0));
  SetReg(0, GlobalControl(6, 0, 3));
  EXPECT_FALSE(card.SetVerticalTimingOffset(0));
  EXPECT_TRUE(AllWrites().empty());
}

TEST_F(TimingTest, AnUnreadableTimingRegisterIsNeitherAnsweredNorWritten) {
  CQVB7Card& card = TableBCard();
  SetReg(14, 1000);
  std::int32_t value = 99;
  // The failure covers one read, so it is armed again before each call.
  machine().FailRegisterRead(key_, 14, 1);
  EXPECT_FALSE(card.GetHorizontalTimingOffset(&value));
  machine().FailRegisterRead(key_, 14, 1);
  EXPECT_FALSE(card.GetVerticalTimingOffset(&value));
  EXPECT_EQ(value, 99);
  machine().FailRegisterRead(key_, 14, 1);
  // A setter replaces one half and must keep the other, which it knows only from this read.
  // Writing after a failed read would destroy the other position.
  EXPECT_FALSE(card.SetHorizontalTimingOffset(0));
  machine().FailRegisterRead(key_, 14, 1);
  EXPECT_FALSE(card.SetVerticalTimingOffset(0));
  EXPECT_TRUE(Writes(14).empty());
}

}  // namespace
