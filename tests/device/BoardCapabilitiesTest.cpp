/*
 * Checks the answers of the board capability functions against a hand-written list of current
 * boards and tables of expected values. The first tests compare the capability tables with that
 * list; later ones call the query functions for current, older and unknown IDs. Helpers build the
 * ID lists, count per-index answers and gather the one-argument answers into one vector. The last
 * parts bring in formats, frame-buffer sizes and register states, and check that the size chosen
 * for a board holds the frames of its formats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "device/BoardCapabilities.h"
#include "device/BoardCapabilityTables.h"
#include "device/BoardNames.h"
#include "device/QVB7FormatDescriptor.h"
#include "device/QVB7VideoFormatTable.h"
#include "system/VYXVideoFormat.h"

namespace {

// Frame-buffer sizes below are written as multiples of this: 8 * kMiB is 8388608 bytes.
constexpr std::uint32_t kMiB = 0x100000;

// The current boards, written out apart from the tables.
const std::vector<QVB7BoardID> kCurrentBoards = {
    0x10196500, 0x10244800, 0x10266400, 0x10266401, 0x10266402, 0x10280300,
    0x10293000, 0x10294700, 0x10294900, 0x10322950, 0x10352300, 0x10378800,
    0x10402100, 0x10416000, 0x10478300, 0x10478350, 0x10518400, 0x10518450};

// IDs that are no current board: older boards, no board, unknown ones.
std::vector<QVB7BoardID> NonCurrentBoards() {
  // 0x10266403 and 0x10518451 lie one above current boards, so a lookup that matched by range or
  // by nearest ID would be caught. The name table then adds the boards it lists that are not
  // current.
  std::vector<QVB7BoardID> ids = {0x00000001, 0x10266403, 0x10518451, 0x7FFFFFFF, 0xFFFFFFFE};
  const std::set<QVB7BoardID> current(kCurrentBoards.begin(), kCurrentBoards.end());
  for (const BoardNameRow& row : BoardNameTable) {
    if (current.count(row.id) == 0) ids.push_back(row.id);
  }
  return ids;
}

std::vector<QVB7BoardID> AllBoards() {
  std::vector<QVB7BoardID> ids = kCurrentBoards;
  for (QVB7BoardID id : NonCurrentBoards()) ids.push_back(id);
  return ids;
}

// ---- Tables ----------------------------------------------------------------------------------

template <class Table>
std::vector<QVB7BoardID> FirstIDs(const Table& table, std::size_t n) {
  // The caller gives n because the row count is not taken from the table; rows past n are not
  // looked at.
  std::vector<QVB7BoardID> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back(table[i].id);
  return ids;
}

TEST(BoardCapabilityTables, ListTheCurrentBoardsInOrderAndGroupThemOnce) {
  // Compares order as well as content, so a row that is moved in one of these tables fails here
  // too.
  EXPECT_EQ(FirstIDs(BoardCountsTable, 18), kCurrentBoards);
  EXPECT_EQ(FirstIDs(BoardFlagsTable, 18), kCurrentBoards);
  EXPECT_EQ(FirstIDs(BoardFlags2Table, 18), kCurrentBoards);
  EXPECT_EQ(FirstIDs(BoardAudioTable, 18), kCurrentBoards);
  EXPECT_EQ(FirstIDs(BoardMemoryTable, 18), kCurrentBoards);

  // 11 and 7 make 18, the number of current boards. As each board must be in exactly one of the
  // two lists, the sizes leave no room for a repeat or for a board that is not current.
  EXPECT_EQ(kBoardsWithPlainFrameSize.size(), 11u);
  EXPECT_EQ(kBoardsWithFormatDependentFrameSize.size(), 7u);
  for (QVB7BoardID id : kCurrentBoards) {
    EXPECT_NE(kBoardsWithPlainFrameSize.Contains(id),
              kBoardsWithFormatDependentFrameSize.Contains(id))
        << std::hex << id;
    std::string name;
    // Only the status is checked; the text of the name is not compared.
    EXPECT_NE(BoardIDToName(id, name), kBoardNameUnknown) << std::hex << id;
  }
}

// The boards a table lists, each as often as it is listed.
template <class Rows>
std::multiset<QVB7BoardID> ListedBoards(const Rows& rows) {
  // A multiset keeps repeats, so comparing it with one copy of each current board fails for a
  // missing board, a repeated one and a foreign one alike.
  std::multiset<QVB7BoardID> listed;
  for (const auto& row : rows) listed.insert(row.boards.begin(), row.boards.end());
  return listed;
}

// A board is in one row of a per-index table at most, and only current boards are listed, so
// the first match is the only one.
TEST(BoardCapabilityTables, PerIndexTablesListCurrentBoardsOnce) {
  const std::multiset<QVB7BoardID> current(kCurrentBoards.begin(), kCurrentBoards.end());
  EXPECT_EQ(ListedBoards(Board3GInputCounts.rows), current);
  EXPECT_EQ(ListedBoards(BoardFlag18Counts.rows), current);
  EXPECT_EQ(ListedBoards(BoardFlag19Counts.rows), current);
  // This table is held to less than the three above: a current board may be absent from it, but a
  // listed one must be current and listed once.
  const std::multiset<QVB7BoardID> bit6 = ListedBoards(BoardFeatureBit6Counts.rows);
  for (QVB7BoardID id : bit6) {
    EXPECT_EQ(bit6.count(id), 1u) << std::hex << id;
    EXPECT_EQ(current.count(id), 1u) << std::hex << id;
  }
}

// Each current board is in exactly one row of each format table.
TEST(BoardCapabilityTables, FormatTablesListEachCurrentBoardOnce) {
  const std::multiset<QVB7BoardID> current(kCurrentBoards.begin(), kCurrentBoards.end());
  EXPECT_EQ(ListedBoards(BoardVideoFormatTable), current);
  EXPECT_EQ(ListedBoards(BoardFrameBufferFormatTable), current);
}

// The count of a per-index question: the first index that does not hold. No index holds
// above it: checked up to 64 past it and at the largest indices.
std::uint32_t IndexCount(const std::function<bool(std::uint16_t)>& holds) {
  // With five inputs the loop accepts 0 to 4 and stops at n = 5. n is wider than the index, so an
  // answer that holds everywhere ends at 65536 instead of wrapping to 0 and looping on.
  std::uint32_t n = 0;
  while (n <= 0xFFFF && holds(static_cast<std::uint16_t>(n))) ++n;
  // 0x7FFF and 0x8000 lie on either side of the 16-bit sign bit, and 0xFFFF is the largest index.
  std::vector<std::uint32_t> above = {0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
  for (std::uint32_t i = n + 1; i <= n + 64; ++i) above.push_back(i);
  for (std::uint32_t i : above) {
    // Drops sampled indices that the loop has already counted and those past 16 bits, which the
    // cast would fold back to small indices that may well hold. A failure here is recorded without
    // stopping, and n is still returned.
    if (i > n && i <= 0xFFFF && holds(static_cast<std::uint16_t>(i))) {
      ADD_FAILURE() << "index " << i << " holds above the count " << n;
    }
  }
  return n;
}

// The flags of the one-argument tables and the counts of the per-index tables come from two
// tables each; they must agree for every board.
TEST(BoardCapabilities, PerIndexAnswersAgreeWithTheirFlags) {
  // Runs over unknown and older boards too, because the default answers for such IDs must agree
  // with each other as well.
  for (QVB7BoardID id : AllBoards()) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    const std::uint32_t inputs3G =
        IndexCount([&](std::uint16_t i) { return BoardHas3GInput(id, i); });
    EXPECT_EQ(BoardHas3GInput0(id), inputs3G > 0);
    EXPECT_EQ(BoardHas3GInput0(id), BoardHas3GInput(id, 0));

    const std::uint32_t n18 =
        IndexCount([&](std::uint16_t i) { return BoardCapabilityFlag18ForIndex(id, i); });
    EXPECT_EQ(BoardCapabilityFlag18(id), n18 > 0);
    const std::uint32_t n19 =
        IndexCount([&](std::uint16_t i) { return BoardCapabilityFlag19ForIndex(id, i); });
    EXPECT_EQ(BoardCapabilityFlag19(id), n19 > 0);
    const std::uint32_t n6 =
        IndexCount([&](std::uint16_t i) { return BoardFeatureBit6ForIndex(id, i); });
    EXPECT_EQ(BoardFeatureBit6(id), n6 > 0);

    const std::uint32_t systems =
        IndexCount([&](std::uint16_t i) { return BoardHasAudioSystem(id, i); });
    // The per-index answer is compared with the separate count, and index 0 must hold for each ID,
    // so even an unknown board has to report at least one audio system.
    EXPECT_EQ(systems, BoardAudioSystemCount(id));
    EXPECT_TRUE(BoardHasAudioSystem0(id));
    EXPECT_TRUE(systems == 1 || systems == 2 || systems == 4) << systems;
  }
}

// The four counts are independent of each other: 0x10378800 has two 3G inputs but a count of one
// in the other columns.
TEST(BoardCapabilities, PerIndexCountsOfRepresentativeBoards) {
  const struct {
    QVB7BoardID id;
    std::uint32_t inputs3G, flag18, flag19, bit6;
  } cases[] = {
      {0x10196500, 0, 0, 0, 1}, {0x10244800, 0, 1, 0, 1}, {0x10266400, 1, 1, 1, 1},
      {0x10294900, 1, 1, 0, 1}, {0x10293000, 2, 2, 2, 2}, {0x10378800, 2, 1, 1, 1},
      {0x10416000, 0, 0, 0, 0}, {0x10478300, 5, 1, 1, 1}, {0x10518450, 4, 2, 2, 2},
      {0xFFFFFFFF, 0, 0, 0, 1}, {0x10224000, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    EXPECT_EQ(IndexCount([&](std::uint16_t i) { return BoardHas3GInput(c.id, i); }), c.inputs3G);
    EXPECT_EQ(IndexCount([&](std::uint16_t i) { return BoardCapabilityFlag18ForIndex(c.id, i); }),
              c.flag18);
    EXPECT_EQ(IndexCount([&](std::uint16_t i) { return BoardCapabilityFlag19ForIndex(c.id, i); }),
              c.flag19);
    EXPECT_EQ(IndexCount([&](std::uint16_t i) { return BoardFeatureBit6ForIndex(c.id, i); }),
              c.bit6);
  }
  // Both sides of the edge for a board with five inputs: index 4 is the last that holds and 5 the
  // first that does not. 65535 is the largest index a caller can pass.
  EXPECT_TRUE(BoardHas3GInput(0x10478300, 4));
  EXPECT_FALSE(BoardHas3GInput(0x10478300, 5));
  EXPECT_FALSE(BoardHas3GInput(0x10266400, 65535));
}

// ---- One-argument questions ------------------------------------------------------------------

// Every one-argument answer of a board, to compare boards whole.
using Answers = std::vector<std::uint32_t>;

// clang-format off
Answers AllAnswers(QVB7BoardID id) {
  // UnknownIDsAnswerAsTheOthers spells out these 54 values by position, so the order here and
  // there must stay the same. Flags become 0 or 1 beside the counts. A question left out of this
  // list goes unchecked by the tests that compare boards whole.
  return {
      BoardCapabilityCount1(id), BoardCapabilityCount2(id), BoardCapabilityCount3(id),
      BoardCapabilityCount4(id), BoardCapabilityCount5(id), BoardCapabilityCount6(id),
      BoardCapabilityCount7(id), BoardCapabilityCount8(id), BoardCapabilityCount9(id),
      BoardCapabilityCount11(id), BoardCapabilityCount12(id), BoardCapabilityCount13(id),
      BoardCapabilityFlag1(id), BoardCapabilityFlag3(id), BoardCapabilityFlag5(id),
      BoardCapabilityFlag6(id), BoardCapabilityFlag7(id), BoardCapabilityFlag8(id),
      BoardCapabilityFlag9(id), BoardCapabilityFlag10(id), BoardCapabilityFlag11(id),
      BoardCapabilityFlag12(id), BoardCapabilityFlag14(id),
      BoardSupportsQuadFrame(id), BoardHas3GInput0(id), BoardCapabilityFlag18(id),
      BoardCapabilityFlag19(id), BoardCapabilityFlag20(id), BoardCapabilityFlag21(id),
      BoardFeatureBit0(id), BoardFeatureBit6(id),
      BoardHasAnalogAudioInput(id), BoardSupportsAudio96k(id), BoardSupportsSixChannelAudio(id),
      BoardSupportsEightChannelAudio(id), BoardMaxAudioChannels(id), BoardAudioSystemCount(id),
      BoardAudioCount1(id), BoardAudioCount2(id), BoardAudioCount3(id), BoardAudioCount4(id),
      BoardAudioCount5(id), BoardAudioCount6(id), BoardAudioCount7(id), BoardAudioCount8(id),
      BoardHasAudioSystem0(id),
      BoardFrameBufferOffset(id), BoardFrameBufferSize(id), BoardFrameBufferCount(id),
      BoardRegisterCount(id), BoardCapabilitySize(id), BoardTimingOffsetsAdd(id),
      BoardCanSetFrameBufferSize(id), BoardHasBitFileInfoInFlash(id)};
}
// clang-format on

TEST(BoardCapabilities, UnknownIDsAnswerAsTheOthers) {
  // The others: C1 1, C2 1, C12 3, C13 1, F7, CH6, AS 1, S0, S6, SIZE 0x80000, all else 0.
  const Answers others = AllAnswers(0xFFFFFFFF);
  // clang-format off
  EXPECT_EQ(others, (Answers{
      1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1,           // C1 to C13
      0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,              // F1 to F14
      0, 0, 0, 0, 0, 0, 1, 1,                       // F15 to S6
      0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1,  // ANA to A8, audio system 0
      0, 0, 0, 0, 0x80000, 0, 0, 0}));              // FBOFF to FLASH
  // clang-format on
  for (QVB7BoardID id : {0x00000001u, 0x10266403u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
    // Comparing the whole vector covers the questions in AllAnswers at once; 0x10266403 must not
    // pick up the answers of its neighbor 0x10266402.
    EXPECT_EQ(AllAnswers(id), others) << std::hex << id;
  }
}

// Older boards answer as unknown ones but for four values.
TEST(BoardCapabilities, OlderBoardsAnswerAsTheOthersButForFourValues) {
  const Answers others = AllAnswers(0xFFFFFFFF);
  const std::set<QVB7BoardID> exceptions = {0x10207701, 0x10224000, 0x10184500,
                                            0x10174700, 0x10212300, 0x10212304};
  for (QVB7BoardID id : NonCurrentBoards()) {
    // Boards outside the exceptions must match in full, so a new special value for an older board
    // fails here until its ID joins the set, and the checks below then expect it to differ in one
    // place.
    if (exceptions.count(id) == 0) {
      EXPECT_EQ(AllAnswers(id), others) << std::hex << id;
    }
  }
  EXPECT_EQ(BoardAudioCount7(0x10207701), 8u);
  EXPECT_EQ(BoardRegisterCount(0x10224000), 2624u);
  EXPECT_EQ(BoardCapabilitySize(0x10184500), 0x10000u);
  for (QVB7BoardID id : {0x10174700u, 0x10212300u, 0x10212304u}) {
    EXPECT_TRUE(BoardTimingOffsetsAdd(id)) << std::hex << id;
  }
  // Each of them differs from the others in that one value only.
  for (QVB7BoardID id : exceptions) {
    const Answers a = AllAnswers(id);
    std::size_t differing = 0;
    // Each unequal position adds 1. Together with the named checks above, a total of exactly 1
    // shows that the named value is the whole difference: 0x10184500 has 0x10000 where the others
    // have 0x80000, and nothing else.
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != others[i];
    EXPECT_EQ(differing, 1u) << std::hex << id;
  }
}

// Exactly the current boards have frame memory, a maximum audio channel count and
// eight-channel audio.
TEST(BoardCapabilities, OnlyCurrentBoardsHaveFrameMemoryAndAudioChannels) {
  for (QVB7BoardID id : kCurrentBoards) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    // The size is the same 8 MiB for each current board. Boards differ in how many such frames
    // they have, which is why the count only has to be above 0.
    EXPECT_EQ(BoardFrameBufferSize(id), 8 * kMiB);
    EXPECT_GT(BoardFrameBufferCount(id), 0u);
    EXPECT_TRUE(BoardMaxAudioChannels(id) == 8 || BoardMaxAudioChannels(id) == 16);
    EXPECT_TRUE(BoardSupportsEightChannelAudio(id));
  }
  for (QVB7BoardID id : NonCurrentBoards()) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    EXPECT_EQ(BoardFrameBufferSize(id), 0u);
    EXPECT_EQ(BoardFrameBufferCount(id), 0u);
    EXPECT_EQ(BoardMaxAudioChannels(id), 0u);
    EXPECT_FALSE(BoardSupportsEightChannelAudio(id));
  }
}

// Gives functions that return flags and functions that return counts one common signature. The
// function is a template argument, so each use makes a plain function whose address fits the ask
// column of the table below.
template <auto Question>
std::uint32_t Ask(QVB7BoardID id) {
  return Question(id);
}

TEST(BoardCapabilities, RepresentativeOneArgumentAnswers) {
  using Question = std::uint32_t (*)(QVB7BoardID);
  // The label in the first column serves only to name the question in a failure message. Flags are
  // expected as 0 or 1. Where a question appears twice, the two boards answer differently, as F15
  // does for 0x10478300 and 0x10478350.
  const struct {
    const char* question;
    Question ask;
    QVB7BoardID id;
    std::uint32_t expected;
  } cases[] = {
      {"C1", Ask<BoardCapabilityCount1>, 0x10416000, 0},
      {"C2", Ask<BoardCapabilityCount2>, 0x10478300, 5},
      {"C3", Ask<BoardCapabilityCount3>, 0x10352300, 1},
      {"C4", Ask<BoardCapabilityCount4>, 0x10518400, 1},
      {"C5", Ask<BoardCapabilityCount5>, 0x10280300, 1},
      {"C6", Ask<BoardCapabilityCount6>, 0x10196500, 0},
      {"C7", Ask<BoardCapabilityCount7>, 0x10266401, 0},
      {"C8", Ask<BoardCapabilityCount8>, 0x10518400, 1},
      {"C9", Ask<BoardCapabilityCount9>, 0x10352300, 0},
      {"C11", Ask<BoardCapabilityCount11>, 0x10352300, 1},
      {"C12", Ask<BoardCapabilityCount12>, 0x10196500, 4},
      {"C13", Ask<BoardCapabilityCount13>, 0x10402100, 2},
      {"C13", Ask<BoardCapabilityCount13>, 0x10416000, 0},
      {"F1", Ask<BoardCapabilityFlag1>, 0x10266401, 0},
      {"F3", Ask<BoardCapabilityFlag3>, 0x10293000, 0},
      {"F5", Ask<BoardCapabilityFlag5>, 0x10416000, 1},
      {"F6", Ask<BoardCapabilityFlag6>, 0x10294900, 1},
      {"F7", Ask<BoardCapabilityFlag7>, 0x10280300, 0},
      {"F8", Ask<BoardCapabilityFlag8>, 0x10378800, 1},
      {"F9", Ask<BoardCapabilityFlag9>, 0x10294900, 0},
      {"F10", Ask<BoardCapabilityFlag10>, 0x10293000, 1},
      {"F11", Ask<BoardCapabilityFlag11>, 0x10266400, 0},
      {"F12", Ask<BoardCapabilityFlag12>, 0x10518450, 1},
      {"F14", Ask<BoardCapabilityFlag14>, 0x10322950, 1},
      {"F15", Ask<BoardSupportsQuadFrame>, 0x10478300, 1},
      {"F15", Ask<BoardSupportsQuadFrame>, 0x10478350, 0},
      {"F17", Ask<BoardHas3GInput0>, 0x10280300, 0},
      {"F18", Ask<BoardCapabilityFlag18>, 0x10244800, 1},
      {"F19", Ask<BoardCapabilityFlag19>, 0x10294900, 0},
      {"F20", Ask<BoardCapabilityFlag20>, 0x10244800, 1},
      {"F21", Ask<BoardCapabilityFlag21>, 0x10196500, 1},
      {"S0", Ask<BoardFeatureBit0>, 0x10416000, 0},
      {"S6", Ask<BoardFeatureBit6>, 0x10416000, 0},
      {"ANA", Ask<BoardHasAnalogAudioInput>, 0x10352300, 1},
      {"96K", Ask<BoardSupportsAudio96k>, 0x10352300, 0},
      {"CH6", Ask<BoardSupportsSixChannelAudio>, 0x10378800, 1},
      {"CH6", Ask<BoardSupportsSixChannelAudio>, 0x10266400, 0},
      {"MAXCH", Ask<BoardMaxAudioChannels>, 0x10280300, 8},
      {"AS", Ask<BoardAudioSystemCount>, 0x10402100, 4},
      {"A1", Ask<BoardAudioCount1>, 0x10352300, 2},
      {"A2", Ask<BoardAudioCount2>, 0x10294700, 16},
      {"A3", Ask<BoardAudioCount3>, 0x10416000, 0},
      {"A4", Ask<BoardAudioCount4>, 0x10378800, 8},
      {"A5", Ask<BoardAudioCount5>, 0x10196500, 8},
      {"A6", Ask<BoardAudioCount6>, 0x10478350, 16},
      {"A7", Ask<BoardAudioCount7>, 0x10416000, 8},
      {"A8", Ask<BoardAudioCount8>, 0x10352300, 0},
      {"FBOFF", Ask<BoardFrameBufferOffset>, 0x10196500, 32 * kMiB},
      {"FBOFF", Ask<BoardFrameBufferOffset>, 0x10244800, 0},
      {"FBCOUNT", Ask<BoardFrameBufferCount>, 0x10294700, 56},
      {"FBCOUNT", Ask<BoardFrameBufferCount>, 0x10478350, 111},
      {"REGS", Ask<BoardRegisterCount>, 0x10244800, 151},
      {"REGS", Ask<BoardRegisterCount>, 0x10402100, 313},
      {"SIZE", Ask<BoardCapabilitySize>, 0x10294900, 0x80000},
      {"SIZE", Ask<BoardCapabilitySize>, 0x10294700, 0x10000},
      {"FBSET", Ask<BoardCanSetFrameBufferSize>, 0x10378800, 1},
      {"FBSET", Ask<BoardCanSetFrameBufferSize>, 0x10322950, 0},
      {"FLASH", Ask<BoardHasBitFileInfoInFlash>, 0x10196500, 0},
      {"FLASH", Ask<BoardHasBitFileInfoInFlash>, 0x10416000, 1},
      {"TADD", Ask<BoardTimingOffsetsAdd>, 0x10518450, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ask(c.id), c.expected) << c.question << " of " << std::hex << c.id;
  }
}

// ---- Formats ---------------------------------------------------------------------------------

TEST(BoardSupportsVideoFormat, RepresentativeAnswers) {
  // Besides real formats, one board is asked about 0, -1, 115, 127, 128 and the ends of the 32-bit
  // range, so a lookup has to bound the format before using it as an index or a shift.
  const struct {
    QVB7BoardID id;
    std::int32_t format;
    bool expected;
  } cases[] = {
      {0x10196500, 17, true},         {0x10196500, 18, false},  {0x10196500, 21, true},
      {0x10196500, 35, true},         {0x10196500, 36, false},  {0x10244800, 12, true},
      {0x10244800, 13, false},        {0x10280300, 17, true},   {0x10280300, 28, true},
      {0x10266400, 30, true},         {0x10266400, 31, false},  {0x10294700, 64, true},
      {0x10294700, 68, true},         {0x10294700, 69, false},  {0x10294700, 113, true},
      {0x10322950, 80, true},         {0x10322950, 94, false},  {0x10322950, 97, true},
      {0x10402100, 34, false},        {0x10352300, 18, false},  {0x10416000, 26, true},
      {0x10478300, 100, true},        {0x10478300, 114, true},  {0x10478350, 100, false},
      {0x10478350, 110, true},        {0x10518400, 105, true},  {0x10518450, 35, true},
      {0x10518400, 0, false},         {0x10518400, -1, false},  {0x10518400, 115, false},
      {0x10518400, 127, false},       {0x10518400, 128, false}, {0x10518400, INT32_MIN, false},
      {0x10518400, INT32_MAX, false}, {0xFFFFFFFF, 1, false},   {0x10224000, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoardSupportsVideoFormat(c.id, static_cast<QVB7VideoFormat>(c.format)), c.expected)
        << std::hex << c.id << std::dec << " format " << c.format;
  }
}

TEST(BoardSupportsFrameBufferFormat, RepresentativeAnswers) {
  const struct {
    QVB7BoardID id;
    std::int32_t format;
    bool expected;
  } cases[] = {
      {0x10196500, 0, true},   {0x10196500, 8, false},  {0x10196500, 9, true},
      {0x10196500, 16, true},  {0x10518450, 14, false}, {0x10244800, 1, true},
      {0x10244800, 2, false},  {0x10244800, 5, true},   {0x10280300, 11, true},
      {0x10416000, 12, false}, {0x10293000, 9, false},  {0x10294900, 15, true},
      {0x10294900, 16, false}, {0x10402100, 16, true},  {0x10402100, 9, false},
      {0x10378800, 17, false}, {0x10378800, 22, false}, {0x10378800, -1, false},
      {0xFFFFFFFF, 0, false},  {0x00000000, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoardSupportsFrameBufferFormat(c.id, static_cast<QVB7FrameBufferFormat>(c.format)),
              c.expected)
        << std::hex << c.id << std::dec << " format " << c.format;
  }
  // The cases above pick samples; this one format must be refused for each ID in the list, current
  // or not.
  for (QVB7BoardID id : AllBoards()) {
    EXPECT_FALSE(BoardSupportsFrameBufferFormat(id, kQVB7Fbf8BitTloxYCbCr)) << std::hex << id;
  }
}

// Every video format a board supports is a defined card format with a raster of its own.
TEST(BoardSupportsVideoFormat, EverySupportedFormatHasAKnownRaster) {
  for (QVB7BoardID id : AllBoards()) {
    // The range starts below 0 and goes beyond 114, the highest format accepted in the cases
    // above, so a board that accepts an undefined code meets the checks below.
    for (std::int32_t f = -2; f <= 130; ++f) {
      if (!BoardSupportsVideoFormat(id, static_cast<QVB7VideoFormat>(f))) continue;
      SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " format " << f);
      ASSERT_NE(FindQVB7VideoFormatRow(f), nullptr);
      EXPECT_GT(GetVideoFrameSize(static_cast<QVB7VideoFormat>(f), kQVB7Fbf10BitYCbCr), 0u);
      const std::int32_t index = VYXVideoFormatQvb7::FromQvb7(static_cast<QVB7VideoFormat>(f));
      // FromQvb7 answers 0 for a card format without a pair, and row 0 is 1 pixel wide, so both
      // checks reject the empty format. The first is an ASSERT because the table lookup after it
      // would otherwise be about row 0.
      ASSERT_NE(index, 0);
      EXPECT_GT(VYXVideoFormatTable[static_cast<std::size_t>(index)].width, 1);
    }
  }
}

// ---- Active frame-buffer size and count ------------------------------------------------------

TEST(BoardActiveFrameBuffer, RepresentativeAnswers) {
  // The size grows by whole multiples of the 8 MiB base frame, and the count shrinks by the same
  // factor with the remainder dropped. 0x10478300 has 111 base frames, so the factors 2, 4 and 8
  // leave 55, 27 and 13. Geometries that match nothing, such as -1 and 100, fall back to the base
  // size.
  const struct {
    QVB7BoardID id;
    std::int32_t geometry, format;
    std::uint32_t size, count;
  } cases[] = {
      // Plain frame size: geometry decides.
      {0x10266400, 0, 0, 8 * kMiB, 32},
      {0x10266400, 8, 0, 16 * kMiB, 16},
      {0x10266400, 13, 22, 16 * kMiB, 16},
      {0x10266400, 16, 0, 8 * kMiB, 32},
      {0x10266400, 18, 0, 8 * kMiB, 32},
      {0x10266400, -1, 0, 8 * kMiB, 32},
      {0x10378800, 10, 1, 16 * kMiB, 12},
      {0x10280300, 12, 0, 16 * kMiB, 8},
      // ... except where the frame is larger than its buffer.
      {0x10266400, 0, 16, 16 * kMiB, 16},
      {0x10266400, 4, 16, 16 * kMiB, 16},
      {0x10266400, 5, 2, 16 * kMiB, 16},
      {0x10266400, 4, 15, 16 * kMiB, 16},
      {0x10266400, 4, 0, 8 * kMiB, 32},
      {0x10266400, 4, 5, 8 * kMiB, 32},
      {0x10266400, 1, 16, 8 * kMiB, 32},
      {0x10352300, 5, 7, 16 * kMiB, 8},
      // Format-dependent frame size.
      {0x10294700, 4, 22, 32 * kMiB, 14},
      {0x10294700, 4, 0, 16 * kMiB, 28},
      {0x10294700, 0, 16, 16 * kMiB, 28},
      {0x10294700, 0, 21, 16 * kMiB, 28},
      {0x10294700, 0, 15, 8 * kMiB, 56},
      {0x10294700, 0, -1, 8 * kMiB, 56},
      {0x10294700, 9, 16, 8 * kMiB, 56},
      {0x10294700, 11, 0, 16 * kMiB, 28},
      {0x10294700, 11, 16, 32 * kMiB, 14},  // 2048 x 1556 at 48-bit RGB needs more
      {0x10294700, 12, 16, 32 * kMiB, 14},
      {0x10322950, 11, 16, 16 * kMiB, 32},  // no 2048 x 1556 formats on this board
      {0x10478300, 0, 0, 8 * kMiB, 111},
      {0x10478300, 8, 0, 16 * kMiB, 55},
      {0x10478300, 16, 0, 32 * kMiB, 27},
      {0x10478300, 17, 3, 64 * kMiB, 13},
      {0x10518400, 16, 0, 32 * kMiB, 27},
      {0x10518400, 16, 16, 64 * kMiB, 13},
      {0x10518400, 17, 3, 64 * kMiB, 13},
      {0x10518400, 17, 0, 32 * kMiB, 27},
      {0x10518400, 3, 22, 8 * kMiB, 111},
      {0x10518400, 100, 16, 8 * kMiB, 111},
      // No frame memory.
      {0xFFFFFFFF, 8, 0, 0, 0},
      {0x10224000, 16, 16, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " geometry " << c.geometry
                                    << " format " << c.format);
    const auto g = static_cast<QVB7FrameGeometry>(c.geometry);
    const auto f = static_cast<QVB7FrameBufferFormat>(c.format);
    EXPECT_EQ(BoardActiveFrameBufferSize(c.id, g, f), c.size);
    EXPECT_EQ(BoardActiveFrameBufferCount(c.id, g, f), c.count);
    // For a board without frame memory both sides wrap alike: 0 - 2u is 0xFFFFFFFE.
    EXPECT_EQ(BoardActiveFrameBufferCountMinusTwo(c.id, g, f), c.count - 2u);
  }
  EXPECT_EQ(BoardActiveFrameBufferCountMinusTwo(0x10266400, kQVB7Geometry1920x1080Vanc,
                                                kQVB7Fbf10BitYCbCr),
            14u);
  // The wrap stays: callers bound it.
  EXPECT_EQ(
      BoardActiveFrameBufferCountMinusTwo(0x12345678, kQVB7Geometry1920x1080, kQVB7Fbf10BitYCbCr),
      0xFFFFFFFEu);
}

// Size and count divide the same memory: count x size never exceeds the base frames, and
// equals them when the divisor divides the base count.
TEST(BoardActiveFrameBuffer, NeverDividesMoreMemoryThanTheBoardHas) {
  for (QVB7BoardID id : AllBoards()) {
    // The products here and below are taken in 64 bits so that the comparison itself cannot wrap.
    const std::uint64_t memory =
        std::uint64_t{BoardFrameBufferCount(id)} * BoardFrameBufferSize(id);
    for (std::int32_t g = -2; g <= 20; ++g) {
      for (std::int32_t f = -2; f <= 24; ++f) {
        const auto geometry = static_cast<QVB7FrameGeometry>(g);
        const auto format = static_cast<QVB7FrameBufferFormat>(f);
        const std::uint64_t size = BoardActiveFrameBufferSize(id, geometry, format);
        const std::uint64_t count = BoardActiveFrameBufferCount(id, geometry, format);
        ASSERT_LE(size * count, memory) << std::hex << id << std::dec << " " << g << " " << f;
        // A board without memory only has to meet the bound above. It must leave here, since the
        // next line divides by its base frame size, which may be 0.
        if (memory == 0) continue;
        // m is the number of base frames that make up one active frame. With 111 frames and m = 2
        // the count is 55, and 55 * 16 MiB = 880 MiB stays under the board's 888 MiB.
        const std::uint64_t m = size / BoardFrameBufferSize(id);
        ASSERT_TRUE(m == 1 || m == 2 || m == 4 || m == 8) << m;
        ASSERT_EQ(size, m * BoardFrameBufferSize(id));
        ASSERT_EQ(count, BoardFrameBufferCount(id) / m);
      }
    }
  }
}

// The geometry a card runs a format in, with or without (tall) VANC lines; -1 where the
// format has no such raster.
std::int32_t GeometryWith(std::int32_t geometry, bool vanc, bool tall) {
  // tall counts only together with vanc. Geometry 0 becomes 8, or 4 with tall lines, while 1 and
  // 11 have one VANC raster for both. A geometry such as 16 is returned unchanged without VANC and
  // gives -1 with it.
  if (!vanc) return geometry;
  switch (geometry) {
    case 0:
      return tall ? 4 : 8;
    case 1:
      return 9;
    case 2:
      return tall ? 14 : 6;
    case 3:
      return tall ? 15 : 7;
    case 10:
      return tall ? 5 : 13;
    case 11:
      return 12;
    default:
      return -1;
  }
}

// For every board, supported video format and frame-buffer format, with and without (tall)
// VANC: the active frame holds the frame.
TEST(BoardActiveFrameBuffer, HoldsEveryFrameOfTheBoardsFormats) {
  // Counts the comparisons made. The loops skip unsupported combinations, so without this the test
  // would pass having compared nothing if each one were skipped.
  std::size_t checked = 0;
  for (QVB7BoardID id : kCurrentBoards) {
    for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
      if (!BoardSupportsVideoFormat(id, row.format)) continue;
      for (std::int32_t f = 0; f < kQVB7FrameBufferFormatEnd; ++f) {
        const auto fbf = static_cast<QVB7FrameBufferFormat>(f);
        if (!BoardSupportsFrameBufferFormat(id, fbf)) continue;
        // Three pairs and not four: tall lines without VANC would be the plain raster again.
        for (const auto& [vanc, tall] : {std::pair{false, false}, {true, false}, {true, true}}) {
          const std::int32_t g = GeometryWith(row.geometry, vanc, tall);
          // Without this, -1 would be asked as a geometry and its fallback size compared for a
          // raster the format does not have.
          if (g < 0) continue;
          const std::uint32_t needed = GetVideoFrameSize(row.format, fbf, vanc, tall);
          const std::uint32_t active =
              BoardActiveFrameBufferSize(id, static_cast<QVB7FrameGeometry>(g), fbf);
          // At least, not equal, because active frames come in whole base frames. A frame of
          // 12441600 bytes (1920 * 1080 * 6) does not fit in 8388608 and takes 16777216.
          EXPECT_GE(active, needed) << std::hex << id << std::dec << " format " << row.format
                                    << " frame-buffer format " << f << " geometry " << g;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0u);
  // 48-bit RGB at 1920 x 1080 takes more than one 8 MiB base frame.
  EXPECT_EQ(GetVideoFrameSize(kQVB7Format1080i5000, kQVB7Fbf48BitRGB), 12441600u);
}

// ---- Video format of a register state --------------------------------------------------------

// The register state the card's video-format table writes for a format gives it back.
TEST(VideoFormatFromState, GivesBackEveryFormatFromItsOwnState) {
  for (const QVB7VideoFormatRow& s : QVB7VideoFormatTable) {
    // Preset to the end marker, so a call that reports success without writing the format fails
    // the comparison below.
    QVB7VideoFormat format = kQVB7FormatEnd;
    EXPECT_TRUE(
        VideoFormatFromState(format, s.rate, s.geometry, s.standard, s.smpte372, s.progressive));
    // Passing for each row also means that no two formats share the same five values, as one state
    // can give back only one format.
    EXPECT_EQ(format, s.format) << "standard " << s.standard << " geometry " << s.geometry
                                << " rate " << s.rate;
  }
}

TEST(VideoFormatFromState, RepresentativeStates) {
  // The columns run standard, rate, geometry, while the call takes rate, geometry, standard.
  // Several cases show which input decides: standard 0 at rate 5 gives 18 with smpte372 set, even
  // at geometry 16, and 27 without it at geometry 5 or 13.
  const struct {
    std::int32_t standard, rate, geometry;
    std::uint32_t smpte372, progressive;
    std::int32_t expected;
  } cases[] = {
      {3, 0, 0, 0, 0, 33},  // 625 answers every rate
      {3, 99, 7, 1, 0, 33},
      {3, 5, 0, 0, 2, 37},  // flags count when non-zero
      {0, 8, 0, 0, 0, 0},   // no entry for the rate
      {0, 0, 0, 0, 0, 0},
      {6, 5, 0, 0, 0, 0},
      {-1, 5, 0, 0, 0, 0},
      {0, 5, 16, 1, 1, 18},  // SMPTE 372 before the geometry
      {0, 6, 16, 1, 0, 81},  // rate 6 has no SMPTE 372 entry
      {0, 5, 5, 0, 1, 27},   // 2K-wide before progressive, VANC geometries included
      {0, 5, 13, 0, 0, 27},
      {0, 6, 4, 0, 1, 7},  // 1920 with tall VANC is ordinary; rate 6 has no progressive
      {0, 3, 8, 0, 0x80000000, 30},
      {1, 8, 17, 1, 0, 17},  // 720 ignores geometry and flags
      {1, 3, 1, 0, 1, 0},
      {2, 4, 0, 1, 1, 36},  // 525 ignores SMPTE 372
      {2, 6, 0, 0, 1, 35},
      {2, 5, 0, 0, 0, 0},
      {4, 3, 13, 1, 1, 113},  // 1080p ignores SMPTE 372 and progressive
      {4, 5, 12, 0, 0, 10},   // 2048 x 1556 with VANC is ordinary
      {4, 13, 0, 0, 0, 0},
      {5, 14, 0, 1, 1, 64},
      {5, 1, 11, 0, 1, 0},
  };
  for (const auto& c : cases) {
    QVB7VideoFormat format = kQVB7FormatEnd;
    const bool found = VideoFormatFromState(
        format, static_cast<QVB7FrameRate>(c.rate), static_cast<QVB7FrameGeometry>(c.geometry),
        static_cast<QVB7Standard>(c.standard), c.smpte372, c.progressive);
    EXPECT_EQ(format, c.expected) << "standard " << c.standard << " rate " << c.rate << " geometry "
                                  << c.geometry;
    // A failed lookup must both return false and write 0; since format starts at kQVB7FormatEnd,
    // leaving it untouched is not enough.
    EXPECT_EQ(found, c.expected != 0);
  }
}

}  // namespace
