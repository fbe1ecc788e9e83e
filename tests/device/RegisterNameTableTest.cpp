/*
 * Checks the table of 590 register names by dividing its rows into groups: rows with names of
 * their own, reserved rows, block rows and rows that are just a number. Helpers collect the
 * positions that share a prefix, which are compared with the expected lists, so a row in the wrong
 * group fails as well as a missing one. The last test counts what remains, which ties the groups
 * to the total. A position is not always a register number: in the checked rows from 525 on, the
 * number is 1524 higher.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device/RegisterNameTable.h"

namespace {

// Returns a string so that comparisons look at the text and not at the addresses of two literals.
std::string NameAt(std::size_t position) { return RegisterNameTable.at(position); }

// A text shorter than the prefix simply does not match, as compare() stops at the end of the text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The positions whose names begin with the prefix.
std::vector<std::size_t> PositionsOf(const std::string& prefix) {
  // Filled in ascending order, so expected lists must be ascending too.
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    if (StartsWith(NameAt(p), prefix)) positions.push_back(p);
  }
  return positions;
}

// Both ends are included: Range(84, 87) gives four positions.
std::vector<std::size_t> Range(std::size_t first, std::size_t last) {
  std::vector<std::size_t> positions;
  for (std::size_t p = first; p <= last; ++p) positions.push_back(p);
  return positions;
}

// Keeps the parts in the order given and does not sort, so callers list them by rising position.
std::vector<std::size_t> Join(std::initializer_list<std::vector<std::size_t>> parts) {
  std::vector<std::size_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(RegisterNameTable, HasOneDistinctNamePerRow) {
  EXPECT_EQ(RegisterNameTable.size(), 590u);
  std::set<std::string> names;
  for (const char* name : RegisterNameTable) {
    ASSERT_NE(name, nullptr);
    // Longer than three characters, so a bare "Reg" without a number or name fails.
    EXPECT_GT(std::strlen(name), 3u);
    EXPECT_TRUE(StartsWith(name, "Reg") || StartsWith(name, "kReg") || StartsWith(name, "kJ2Reg") ||
                StartsWith(name, "Xpt"))
        << name;
    names.insert(name);
  }
  // A set drops repeats, so the full size proves that no two rows share a name.
  EXPECT_EQ(names.size(), 590u);
}

// Every register the library uses has its name at its number.
TEST(RegisterNameTable, NamesTheRegistersTheLibraryUsesAtTheirNumbers) {
  const struct {
    std::size_t number;
    const char* name;
  } cases[] = {
      {0, "RegGlobalControl"},
      {1, "RegCh1Control"},
      {5, "RegCh2Control"},
      {9, "RegVidProcControl"},
      {14, "RegOutputTimingControl"},
      {18, "RegLineCount"},
      {21, "RegStatus"},
      {22, "RegInputStatus"},
      {24, "RegAudControl"},
      {29, "RegRP188InOut1DBB"},
      {50, "RegBoardID"},
      {54, "RegReserved54"},
      {55, "RegReserved55"},
      {58, "RegReserved58"},
      {59, "RegReserved59"},
      {61, "RegReserved61"},
      {64, "RegRP188InOut2DBB"},
      {70, "RegRS422Transmit"},
      {71, "RegRS422Receive"},
      {72, "RegRS422Control"},
      {232, "RegSDIInput3GStatus"},
      {240, "kRegAud2Control"},
      {257, "kRegCh3Control"},
      {260, "kRegCh4Control"},
      {267, "kRegGlobalControl2"},
      {268, "kRegRP188InOut3DBB"},
      {273, "kRegRP188InOut4DBB"},
      {278, "kRegAud3Control"},
      {279, "kRegAud4Control"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameAt(c.number), c.name) << c.number;
    // For these rows the position and the register number are the same.
    EXPECT_EQ(RegisterNumberAtPosition(c.number), c.number);
  }
}

TEST(RegisterNameTable, CrosspointAndLastRows) {
  EXPECT_EQ(NameAt(136), "Xpt1 COMP CONV CSC LUT");
  EXPECT_EQ(NameAt(137), "Xpt2 DLO TZ2 TZ1 FB1");
  EXPECT_EQ(NameAt(138), "Xpt3 X OUT2 OUT1 AVID");
  EXPECT_EQ(NameAt(139), "Xpt4 MBK MBV MFK MFV");
  EXPECT_EQ(NameAt(140), "Xpt5 CSC2K CSC2 LUT2 FB2");
  EXPECT_EQ(NameAt(141), "Xpt6 CONV2 HDMI ICT Water");
  // Also proves that no other row begins with the crosspoint prefix.
  EXPECT_EQ(PositionsOf("Xpt"), Range(136, 141));
  EXPECT_EQ(NameAt(588), "RegSerialNumber");
  EXPECT_EQ(NameAt(589), "RegUpdateData");
}

// Reserved rows carry their register number from position 51 on; the two below count on their
// own. The higher block's reserved rows are registers 2055 to 2111, in order, just before the
// last two rows.
TEST(RegisterNameTable, ReservedRows) {
  EXPECT_EQ(NameAt(16), "RegReserved2");
  EXPECT_EQ(NameAt(19), "RegReserved3");
  const std::vector<std::size_t> reserved = PositionsOf("RegReserved");
  // Seven single rows and 57 in the higher block make the 64 reserved rows that the last test
  // subtracts.
  EXPECT_EQ(reserved, Join({{16, 19, 54, 55, 58, 59, 61}, Range(531, 587)}));
  for (std::size_t p : reserved) {
    // Skips positions 16 and 19, whose names end in 2 and 3. For the others the number comes from
    // the position: 531 + 1524 gives 2055.
    if (p < 51) continue;
    EXPECT_EQ(NameAt(p), "RegReserved" + std::to_string(RegisterNumberAtPosition(p)));
  }
  EXPECT_EQ(NameAt(531), "RegReserved2055");
  EXPECT_EQ(NameAt(587), "RegReserved2111");
  EXPECT_EQ(RegisterNumberAtPosition(525), 2049u);
  EXPECT_EQ(RegisterNumberAtPosition(589), 2113u);
}

// Rows of a block: the block's prefix and the register number, at the block's positions.
TEST(RegisterNameTable, BlockRowsArePrefixAndRegisterNumber) {
  const struct {
    const char* prefix;
    std::vector<std::size_t> positions;
  } blocks[] = {
      {"RegTZ1", Join({{81}, Range(84, 87), Range(90, 95), {168}})},
      {"RegJ2", Join({Range(128, 132), {134}, Range(142, 151)})},
      {"kJ2Reg",
       Join({{191, 193, 250, 251, 263, 264}, Range(291, 303), {337}, Range(347, 352), {356, 357}})},
      {"RegRecorder", Range(376, 427)},
      {"RegDNX_", Range(428, 517)},
      {"RegIsoch", Range(518, 524)},
  };
  // Sizes written out separately from the lists, so a slip in a range shows. They add up to 205,
  // the figure used in the last test.
  const std::size_t counts[] = {12, 16, 28, 52, 90, 7};
  for (std::size_t b = 0; b < std::size(blocks); ++b) {
    SCOPED_TRACE(blocks[b].prefix);
    EXPECT_EQ(blocks[b].positions.size(), counts[b]);
    EXPECT_EQ(PositionsOf(blocks[b].prefix), blocks[b].positions);
    for (std::size_t p : blocks[b].positions) {
      // These blocks all end before position 525, so the position serves as the register number.
      // Prefix and number are joined without a separator: "RegTZ1" and 81 give "RegTZ181".
      EXPECT_EQ(NameAt(p), blocks[b].prefix + std::to_string(p));
    }
  }
  EXPECT_EQ(NameAt(81), "RegTZ181");
  EXPECT_EQ(NameAt(428), "RegDNX_428");
}

// A row with no name of its own is "Reg" and its register number.
TEST(RegisterNameTable, OtherRowsAreRegAndTheirNumber) {
  EXPECT_EQ(NameAt(2), "Reg2");
  EXPECT_EQ(NameAt(51), "Reg51");
  EXPECT_EQ(NameAt(135), "Reg135");
  EXPECT_EQ(NameAt(192), "Reg192");
  EXPECT_EQ(NameAt(525), "Reg2049");
  EXPECT_EQ(NameAt(530), "Reg2054");
  std::size_t others = 0;
  for (std::size_t p = 0; p < kRegisterNameCount; ++p) {
    const std::string name = NameAt(p);
    const std::string tail = name.substr(3);
    // The rest of the name must be digits alone, which leaves out block rows such as "RegTZ181"
    // and the reserved rows.
    if (StartsWith(name, "Reg") && !tail.empty() &&
        tail.find_first_not_of("0123456789") == std::string::npos) {
      EXPECT_EQ(tail, std::to_string(RegisterNumberAtPosition(p)));
      ++others;
    }
  }
  // 590 rows less 32 with names of their own, 64 reserved and 205 block rows.
  EXPECT_EQ(others, 590u - 32u - 64u - 205u);
}

}  // namespace
