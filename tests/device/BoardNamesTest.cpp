/*
 * Checks the look-up from a board ID to its display name and the table behind it. The expected
 * names are spelled out twice, for a few enumerators and then for each raw ID, and a size
 * comparison ties the second list to the table. The later tests check the table against itself:
 * strictly ascending IDs, each row reachable through the look-up, and one trailing blank per name.
 * IDs outside the table must answer with a fixed name of their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "device/BoardNames.h"

namespace {

std::string Name(QVB7BoardID id) {
  // The look-up hands back a reference to this local, so the helper returns by value to copy it
  // before the local goes away.
  std::string name;
  return BoardIDToName(id, name);
}

// The named IDs are the boards they are named after.
TEST(BoardIDToName, NamedIDsAreTheirBoards) {
  const struct {
    QVB7BoardID id;
    const char* name;
  } cases[] = {
      {kQVB7BoardOemHDQVB, "OEM HDQVB "},  // 0 is a board, not "no board"
      {kQVB7BoardOemHDMMR, "OEM HD MM -R "},
      {kQVB7BoardMervaXA, "MERVAX "},
      {kQVB7BoardMervaXB, "MERVAX "},  // two models share the name
      {kQVB7BoardMervaX2, "MERVAX2 "},
      {kQVB7BoardTZ1, "TZ1 "},
      {kQVB7BoardMervaZpePlus, "MERVA Zpe+ "},
      {kQVB7BoardPelkin3G, "Pelkin 3G "},
      {kQVB7BoardRDock, "R-Dock "},
      {kQVB7BoardMerva3GQuad, "MERVA 3G QUAD "},
      {kQVB7BoardMerva4TRV, "MERVA 4 TRV "},
      {kQVB7BoardIDNotFound, "BOARD NOT FOUND "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.id), c.name) << std::hex << c.id;
  }
}

// Every known board and "no board", as the board-ID list names them.
TEST(BoardIDToName, NamesEveryKnownBoard) {
  const struct {
    QVB7BoardID id;
    const char* name;
  } rows[] = {
      {0x00000000, "OEM HDQVB "},
      {0x10111900, "MervaSD "},
      {0x10113800, "OEM HD MM "},
      {0x10113801, "OEM HD MM -R "},
      {0x10114400, "OEM SD MM "},
      {0x10120900, "MervaHD "},
      {0x10120901, "MervaHD2 "},
      {0x10128600, "OEM SD47 MM "},
      {0x10133700, "OEM SD "},
      {0x10133900, "OEM HD "},
      {0x10133901, "OEM HD -R "},
      {0x10148300, "OEM HD47 "},
      {0x10152100, "OEM SD47 "},
      {0x10156100, "OEM HDQVB7 "},
      {0x10160100, "OEM HD47 MM "},
      {0x10160200, "OEM HDQVB7 MM "},
      {0x10174700, "MERVA2 "},
      {0x10182800, "MERVA Zs "},
      {0x10182801, "MERVA Zs2 "},
      {0x10183400, "MERVA Zr "},
      {0x10184500, "MERVA Zp "},
      {0x10196500, "MERVA 3 "},
      {0x10203000, "MERVAX "},
      {0x10207701, "TZ1 "},
      {0x10212300, "MERVAX "},
      {0x10212304, "MERVAX2 "},
      {0x10224000, "ApHD "},
      {0x10244100, "RENDO "},
      {0x10244800, "Pelkin1 "},
      {0x10266400, "MERVA Zpi "},
      {0x10266401, "MERVA Zpi DVI "},
      {0x10266402, "MERVA Zpi T "},
      {0x10280300, "MERVA ApExpress "},
      {0x10293000, "Pelkin22 "},
      {0x10294700, "MERVA 3G "},
      {0x10294900, "Pelkin 3G "},
      {0x10301200, "TZ2 "},
      {0x10322950, "MERVA 3G QUAD "},
      {0x10327200, "RENDO Mini "},
      {0x10352300, "MERVA Zpe+ "},
      {0x10355900, "RENDO Rack "},
      {0x10378800, "ApXT "},
      {0x10402100, "Pelkin 24 "},
      {0x10416000, "R-Dock "},
      {0x10478300, "Ap4K "},
      {0x10478350, "Ap4K TRV "},
      {0x10518400, "MERVA 4 "},
      {0x10518450, "MERVA 4 TRV "},
      {0xFFFFFFFF, "BOARD NOT FOUND "},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Name(row.id), row.name) << std::hex << row.id;
  }
  // Equal sizes close the gap the loop leaves: a row added to the table but not listed above fails
  // here.
  EXPECT_EQ(std::size(rows), BoardNameTable.size());
}

TEST(BoardIDToName, AnswersUnknownForEveryOtherID) {
  // Most of these are direct neighbours of known IDs, such as 0x10266403 just above 0x10266402 and
  // 0xFFFFFFFE just below "not found", so a search that settles for the nearest row fails.
  for (QVB7BoardID id : {0x00000001u, 0x10266403u, 0x102663FFu, 0x10518451u, 0x0FFFFFFFu,
                         0xFFFFFFFEu, 0x80000000u}) {
    EXPECT_EQ(Name(id), "Unknown ") << std::hex << id;
  }
}

TEST(BoardIDToName, ReplacesTheContentAndReturnsTheSameString) {
  // Longer than the names, so an append or a leftover tail would show.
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
    // The first row has no predecessor. The strict comparison below rules out duplicate IDs as
    // well as wrong order.
    if (i > 0) {
      EXPECT_LT(BoardNameTable[i - 1].id, row.id);
    }
    EXPECT_EQ(Name(row.id), row.name);
    names.insert(std::string(row.name));
  }
  // 49 rows with one name shared by two of them leave 48 distinct names.
  EXPECT_EQ(names.size(), 48u);  // "MERVAX " twice
}

TEST(BoardNameTable, EveryNameEndsInExactlyOneBlank) {
  for (const BoardNameRow& row : BoardNameTable) {
    // Must stop the test when it fails: size() - 2 would wrap around for a shorter name and index
    // out of range.
    ASSERT_GE(row.name.size(), 2u);
    EXPECT_EQ(row.name.back(), ' ') << row.name;
    EXPECT_NE(row.name[row.name.size() - 2], ' ') << row.name;
    // A view that took in its literal's terminator would carry a zero byte.
    EXPECT_EQ(row.name.find('\0'), std::string_view::npos);
  }
  EXPECT_EQ(kBoardNameUnknown.back(), ' ');
}

}  // namespace
