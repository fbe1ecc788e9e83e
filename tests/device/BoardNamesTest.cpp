#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "device/BoardNames.h"

namespace {

std::string Name(QVB7BoardID id) {
  std::string name;
  return BoardIDToName(id, name);
}

TEST(BoardIDToName, AnswersTheNameOfKnownIDs) {
  const struct {
    QVB7BoardID id;
    const char* name;
  } cases[] = {
      {kQVB7BoardOemHDQVB, "OEM HDQVB "},  // 0 is a board, not "no board"
      {kQVB7BoardOemHDMMR, "OEM HD MM -R "}, {kQVB7BoardMervaXA, "MERVAX "},
      {kQVB7BoardMervaXB, "MERVAX "},  // two models share the name
      {kQVB7BoardMervaX2, "MERVAX2 "},       {kQVB7BoardMervaZpePlus, "MERVA Zpe+ "},
      {kQVB7BoardRDock, "R-Dock "},          {kQVB7BoardMerva3GQuad, "MERVA 3G QUAD "},
      {kQVB7BoardMerva4TRV, "MERVA 4 TRV "}, {kQVB7BoardIDNotFound, "BOARD NOT FOUND "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.id), c.name) << std::hex << c.id;
  }
}

TEST(BoardIDToName, AnswersUnknownForEveryOtherID) {
  for (QVB7BoardID id : {0x00000001u, 0x10266403u, 0x102663FFu, 0x10518451u, 0x0FFFFFFFu,
                         0xFFFFFFFEu, 0x80000000u}) {
    EXPECT_EQ(Name(id), "Unknown ") << std::hex << id;
  }
}

TEST(BoardIDToName, ReplacesTheContentAndReturnsTheSameString) {
  std::string name(100, 'x');
  std::string& answer = BoardIDToName(kQVB7BoardApXT, name);
  EXPECT_EQ(&answer, &name);
  EXPECT_EQ(name, "ApXT ");
  EXPECT_EQ(BoardIDToName(0x12345678, name), "Unknown ");
}

// The look-up searches the table in order; every row must be found by its own ID.
TEST(BoardNameTable, IsSortedUniqueAndEveryRowIsFound) {
  EXPECT_EQ(BoardNameTable.size(), 49u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < BoardNameTable.size(); ++i) {
    const BoardNameRow& row = BoardNameTable[i];
    if (i > 0) {
      EXPECT_LT(BoardNameTable[i - 1].id, row.id);
    }
    EXPECT_EQ(Name(row.id), row.name);
    names.insert(std::string(row.name));
  }
  EXPECT_EQ(names.size(), 48u);  // "MERVAX " twice
}

TEST(BoardNameTable, EveryNameEndsInExactlyOneBlank) {
  for (const BoardNameRow& row : BoardNameTable) {
    ASSERT_GE(row.name.size(), 2u);
    EXPECT_EQ(row.name.back(), ' ') << row.name;
    EXPECT_NE(row.name[row.name.size() - 2], ' ') << row.name;
    EXPECT_EQ(row.name.find('\0'), std::string_view::npos);
  }
  EXPECT_EQ(kBoardNameUnknown.back(), ' ');
}

}  // namespace
