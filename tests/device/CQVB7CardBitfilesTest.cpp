// The bit-file choice: which bit file a board needs for a format, per board rule, and the
// switch it leads to from a format, frame-buffer format or mode change.
#include <gtest/gtest.h>

#include "platform/sim/driver/input.h"
#include "tests/device/CardFixture.h"

namespace {

// Register states of some formats: 525 59.94 (32), 1080i 59.94 (2), 720p 59.94 (4), 1080i 50 (1).
struct State {
  // Goes to register 0, and the next field to register 10260. Together they make up the format in
  // force.
  std::uint32_t global_control;
  std::uint32_t progressive;
};
constexpr State k525 = {GlobalControl(2, 2, 4), 0};
constexpr State k1080i5994 = {GlobalControl(0, 0, 4), 0};
constexpr State k720p5994 = {GlobalControl(1, 1, 2), 1};
constexpr State kNoFormat = {GlobalControl(6, 0, 4), 0};

class BitfileTest : public CardOpsTest {
 protected:
  // Sets the format in force straight in the registers. SetVideoFormat could load a bit file on
  // the way and so disturb the case. Both registers are written, so no progressive value stays
  // behind from an earlier state.
  void Run(const State& state) {
    SetReg(0, state.global_control);
    SetReg(10260, state.progressive);
  }
  // Changes what the simulated board reports as loaded without a load through register 10050, so
  // Writes(10050) still counts only the card's own loads.
  void Loaded(std::uint32_t type) {
    machine().EditBoard(key_, [type](plat::sim::Board& board) { board.bit_files().set_loaded_type(type); });
  }
  // Takes a plain int so that codes outside the list, such as -1 and 115, can be passed too.
  QVB7VideoFormat F(int code) { return static_cast<QVB7VideoFormat>(code); }
};

TEST_F(BitfileTest, BoardsThatFollowTheDefinitionLoadTheSDOrHDBitFile) {
  struct Case {
    const char* what;
    QVB7BoardID id;
    State current;
    int format;
    std::uint32_t loaded;
    std::uint32_t needed;
  };
  // Only a change of definition gives a candidate, and the candidate is dropped when it is already
  // loaded. SD to HD on the first model gives 2: with 1 loaded the answer stays 2, with 2 loaded
  // it is 0. HD to HD answers 0 whatever is loaded. The second model uses 16 and 15 where the
  // first uses 2 and 1.
  const Case kCases[] = {
      {"SD to HD", 0x10182800, k525, 9, 0, 2},
      {"SD to HD with bit file 2 loaded", 0x10182800, k525, 9, 2, 0},
      {"SD to HD with another loaded", 0x10182800, k525, 9, 1, 2},
      {"HD to SD", 0x10182800, k1080i5994, 33, 2, 1},
      {"HD to HD", 0x10182800, k1080i5994, 4, 1, 0},
      {"SD to SD", 0x10182800, k525, 33, 2, 0},
      {"to format 0", 0x10182800, k525, 0, 0, 0},
      {"from no format", 0x10182800, kNoFormat, 9, 0, 0},
      {"the second model, SD to HD", 0x10182801, k525, 112, 0, 16},
      {"the second model, HD to SD", 0x10182801, k720p5994, 36, 0, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, c.id);
    Run(c.current);
    Loaded(c.loaded);
    EXPECT_EQ(card.BitfileNeededForFormat(c.id, F(c.format), false), c.needed);
    // The flag makes no difference to this rule, unlike for the line-count boards.
    EXPECT_EQ(card.BitfileNeededForFormat(c.id, F(c.format), true), c.needed);
  }
}

TEST_F(BitfileTest, TheLoadedBitFileIsAskedForOnlyOnceACandidateIsKnown) {
  CQVB7Card& card = OpenCard(8, 0x10182800);
  Run(k1080i5994);
  EXPECT_EQ(card.BitfileNeededForFormat(0x10182800, F(4), false), 0u);  // HD to HD: no candidate
  EXPECT_EQ(CountId(17), 0u);
  Run(k525);
  // Drops the requests made so far, so that the single request 17 counted below belongs to the
  // next call alone.
  machine().ClearLogs();
  EXPECT_EQ(card.BitfileNeededForFormat(0x10182800, F(9), false), 2u);
  const std::vector<LoggedRequest> log = Requests();
  // back() on an empty log would be undefined, hence the ASSERT that follows.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().id, 17u) << "the description is the last thing asked for";
  EXPECT_EQ(CountId(17), 1u);
}

TEST_F(BitfileTest, NoChoiceBit30OfVirtualRegister10100MakesEveryAnswer0) {
  for (QVB7BoardID id : {0x10182800u, 0x10184500u, 0x10174700u, 0x10196500u}) {
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, id);
    Run(k525);
    SetReg(10021, 2);
    SetReg(10100, 0x40000000);
    EXPECT_EQ(card.BitfileNeededForFormat(id, F(9), true), 0u) << std::hex << id;
    // The bit ends the choice early: the loaded bit file is not even asked for.
    EXPECT_EQ(CountId(17), 0u);
  }
}

TEST_F(BitfileTest, TheRecorderBoardChoosesByDefinitionAndByItsChannelFormat) {
  struct Case {
    const char* what;
    State current;
    int format;
    std::uint32_t channel1_format;
    bool flag;
    std::uint32_t needed;
  };
  // Channel format 10 turns the HD answer from 6 into 13 but leaves the SD answer at 5. Format 0
  // stands for the format in force: with HD running it asks for the HD bit file, unless the flag
  // is set, and with SD running it asks for none.
  const Case kCases[] = {
      {"SD to HD", k525, 9, 0, false, 6},
      {"SD to HD with Tlox frames", k525, 9, 10, false, 13},
      {"HD to SD", k1080i5994, 32, 10, false, 5},
      {"HD to HD", k1080i5994, 4, 0, false, 0},
      {"format 0 while HD runs", k1080i5994, 0, 0, false, 6},
      {"format 0 while HD runs, Tlox", k720p5994, 0, 10, false, 13},
      {"format 0 while HD runs, flag set", k1080i5994, 0, 0, true, 0},
      {"format 0 while SD runs", k525, 0, 0, false, 0},
      {"no format in force", kNoFormat, 9, 0, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, 0x10184500);
    Run(c.current);
    // The format field starts at bit 1, so 10 is written as 20. Bit 0, the capture bit, stays 0.
    SetReg(1, c.channel1_format << 1);
    EXPECT_EQ(card.BitfileNeededForFormat(0x10184500, F(c.format), c.flag), c.needed);
  }
}

TEST_F(BitfileTest, TheLineCountBoardsCompareWithTheSecondaryFormat) {
  struct Case {
    const char* what;
    QVB7BoardID id;
    int format;
    std::uint32_t secondary;
    std::uint32_t needed;
  };
  // The first board answers 3 for more lines than the secondary format and 4 for fewer: 2 against
  // 32 is 1080 over 525, so 3. The newer board splits this further, 11 and 12 when both are HD, 9
  // and 10 otherwise. A format without a line count compares as 0 lines, so 22 against 4 is 0
  // under 720 and gives 12. Identical formats give 0 in HD but 3 or 9 in SD.
  const Case kCases[] = {
      {"more lines than the secondary", 0x10174700, 2, 32, 3},
      {"fewer lines", 0x10174700, 32, 2, 4},
      {"the same SD format", 0x10174700, 32, 32, 3},
      {"the same HD format", 0x10174700, 2, 2, 0},
      {"equal lines, other formats", 0x10174700, 32, 34, 0},
      {"no secondary format", 0x10174700, 4, 0, 3},
      {"both HD, more lines", 0x10196500, 2, 4, 11},
      {"both HD, fewer lines", 0x10196500, 4, 2, 12},
      {"both HD, the same", 0x10196500, 2, 2, 0},
      {"HD over SD", 0x10196500, 2, 32, 9},
      {"SD under HD", 0x10196500, 32, 2, 10},
      {"the same SD format, newer board", 0x10196500, 33, 33, 9},
      {"both HD, a format without a line count under one with", 0x10196500, 22, 4, 12},
      {"no line count over SD, under it", 0x10196500, 80, 32, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Needed in each round: register 10270 is left at 1 by the previous case and would spoil the
    // check for 0 without the flag.
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, c.id);
    SetReg(10021, c.secondary);
    EXPECT_EQ(card.BitfileNeededForFormat(c.id, F(c.format), true), c.needed);
    // Without the flag or control mode 1 these boards choose nothing.
    EXPECT_EQ(card.BitfileNeededForFormat(c.id, F(c.format), false), 0u);
    // Control mode 1 has the same effect as the flag, so the answer without the flag now matches
    // the one with it.
    SetReg(10270, 1);
    EXPECT_EQ(card.BitfileNeededForFormat(c.id, F(c.format), false), c.needed);
  }
}

TEST_F(BitfileTest, InCaptureTheSelectedInputsFormatTurnsTheComparison) {
  CQVB7Card& card = OpenCard(8, 0x10174700);
  SetReg(1, 1);       // channel 1 captures
  SetReg(10021, 2);   // secondary 1080i 59.94
  // Input 1 shows the secondary format: the comparison runs from it to the format.
  EXPECT_EQ(card.BitfileNeededForFormat(0x10174700, F(32), true), 3u);
  // Input 2 selected, showing nothing: format against secondary again.
  SetReg(10020, 1);
  // 525 lines against the secondary's 1080 is fewer, hence 4.
  EXPECT_EQ(card.BitfileNeededForFormat(0x10174700, F(32), true), 4u);
  // Inputs are counted from 0 here, so 1 is input 2. Its signal now equals the secondary format,
  // which turns the comparison round: 1080 over 525 gives 3.
  machine().EditBoard(key_, [](plat::sim::Board& board) { board.SetInputSignal(1, plat::sim::kSignal1080i5994); });
  EXPECT_EQ(card.BitfileNeededForFormat(0x10174700, F(32), true), 3u);
  // Playout: the inputs do not count.
  SetReg(1, 0);
  EXPECT_EQ(card.BitfileNeededForFormat(0x10174700, F(32), true), 4u);
}

TEST_F(BitfileTest, FormatZeroTakesTheFormatInForce) {
  CQVB7Card& card = OpenCard(8, 0x10174700);
  Run(k525);
  SetReg(10021, 2);
  // Format 0 is replaced by the 525 format set above, and 525 lines against 1080 gives 4.
  EXPECT_EQ(card.BitfileNeededForFormat(0x10174700, F(0), true), 4u);
}

TEST_F(BitfileTest, OtherBoardsNeedNoBitFileAndAskNothing) {
  CQVB7Card& card = OpenCard(8, 0x10294700);
  for (int format : {0, 2, 9, 32}) EXPECT_EQ(card.BitfileNeededForFormat(0x10294700, F(format), true), 0u);
  // The board ID settles the answer, so not one request may be logged for the four formats.
  EXPECT_TRUE(Requests().empty());
}

TEST_F(BitfileTest, LineCounts) {
  // Left unopened on purpose: line counts depend on the format code alone.
  CQVB7Card card;
  struct Case {
    int format;
    std::uint32_t lines;
  };
  // Codes with no line count, including -1 and 115 outside the range, answer 0 instead of failing.
  constexpr Case kCases[] = {{1, 1080}, {13, 1080}, {25, 1080}, {113, 1080}, {4, 720}, {21, 720}, {32, 525},
                             {36, 525}, {33, 625}, {37, 625},   {64, 1556},  {22, 0},  {114, 0}, {80, 0},
                             {0, 0},    {31, 0},   {-1, 0},    {115, 0}};
  for (const Case& c : kCases) EXPECT_EQ(card.GetFormatLines(F(c.format)), c.lines) << c.format;
  EXPECT_EQ(card.CompareFormatLines(F(32), F(33)), -1);
  EXPECT_EQ(card.CompareFormatLines(F(2), F(4)), 1);
  // Neither format has a line count, so 0 against 0 compares as equal.
  EXPECT_EQ(card.CompareFormatLines(F(22), F(114)), 0);
  EXPECT_EQ(card.CompareFormatLines(F(1), F(113)), 0);
}

// --- Switches ------------------------------------------------------------------------------------

TEST_F(BitfileTest, AFormatChangeLoadsTheBitFileItNeeds) {
  CQVB7Card& card = OpenCard(8, 0x10182800);
  Run(k525);
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080p3000));
  // A load shows up as a write to register 10050 whose value is the bit file's type.
  const std::vector<LoggedRequest> loads = Writes(10050);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].value, 2u);
  // Once loaded, the next change between HD formats loads nothing.
  machine().ClearLogs();
  ASSERT_TRUE(card.SetVideoFormat(kQVB7Format1080i5994));
  EXPECT_TRUE(Writes(10050).empty());
  // The result tells whether a switch took place: false from HD to HD, true from HD to SD, which
  // loads 1 as in the table of the first test.
  EXPECT_FALSE(card.SwitchBitfileForFormat(kQVB7Format720p5994));
  EXPECT_TRUE(card.SwitchBitfileForFormat(kQVB7Format525_5994));
  EXPECT_EQ(Writes(10050).back().value, 1u);
}

TEST_F(BitfileTest, ModeAndFrameBufferChangesSwitchUnlessKeptOrInControlMode1) {
  // The recorder board running HD with nothing loaded needs bit file 6 for "the format in force".
  struct Case {
    const char* what;
    bool keep;
    std::uint32_t control_mode;
    std::size_t loads;
  };
  // Keeping the bit file and control mode 1 each suppress the load, but the mode or frame-buffer
  // change itself must still succeed.
  const Case kCases[] = {{"switches", false, 0, 1}, {"kept", true, 0, 0}, {"control mode 1", false, 1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    machine().Configure("boards=0");
    CQVB7Card& card = OpenCard(8, 0x10184500);
    Run(k1080i5994);
    SetReg(10270, c.control_mode);
    EXPECT_TRUE(card.SetMode(kQVB7Channel1, 1, c.keep));
    EXPECT_EQ(Reg(1) & 1, 1u);
    EXPECT_EQ(Writes(10050).size(), c.loads);
    // The SetMode above may have loaded bit file 6, which would then no longer be needed. Going
    // back to 0 gives the frame-buffer change the same starting point.
    Loaded(0);
    machine().ClearLogs();
    EXPECT_TRUE(card.SetFrameBufferFormat(kQVB7Channel1, kQVB7Fbf8BitRGBA, c.keep));
    EXPECT_EQ(Writes(10050).size(), c.loads);
  }
}

TEST_F(BitfileTest, SetModeOnEachChannelAndNone) {
  CQVB7Card& card = OpenCard();
  const std::pair<QVB7Channel, std::uint32_t> kChannels[] = {
      {kQVB7Channel1, 1}, {kQVB7Channel2, 5}, {kQVB7Channel3, 257}, {kQVB7Channel4, 260}};
  for (const auto& [channel, reg] : kChannels) {
    // All bits but bit 0 are set, so reading back 0xFFFFFFFF shows that SetMode sets its own bit
    // and keeps the other 31.
    SetReg(reg, 0xFFFFFFFE);
    EXPECT_TRUE(card.SetMode(channel, 1));
    EXPECT_EQ(Reg(reg), 0xFFFFFFFFu);
  }
  machine().ClearLogs();
  // The value 3 is no channel: the call must fail before it sends a request.
  EXPECT_FALSE(card.SetMode(static_cast<QVB7Channel>(3), 1));
  EXPECT_TRUE(Requests().empty());
  // A failed write to channel 1's register must come back as false from SetMode.
  machine().FailRegisterWrite(key_, 1, 1);
  EXPECT_FALSE(card.SetMode(kQVB7Channel1, 0));
}

}  // namespace
