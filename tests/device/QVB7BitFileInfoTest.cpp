// The bit-file description: the flash boards' bit-file types and the parse of the Xilinx
// configuration header kept in the first 256 bytes of a board's flash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/QVB7BitFileInfo.h"
#include "tests/device/BitFileHeaderBuilder.h"

namespace {

TEST(BitFileInfo, FlashBoardsHaveTheirBitFileTypes) {
  struct Case {
    QVB7BoardID id;
    std::uint32_t type;
  };
  constexpr Case kCases[] = {
      {0x10244800, 22}, {0x10266401, 34}, {0x10294700, 24}, {0x10416000, 35}, {0x10518450, 40},
      {0x10196500, 0},  {0x10182800, 0},  {0x00000000, 0},  {0xFFFFFFFF, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(BoardBitFileTypeInFlash(c.id), c.type) << std::hex << c.id;
}

QVB7BitFileInfo Untouched() {
  QVB7BitFileInfo info;
  std::memset(&info, 0xCC, sizeof info);
  return info;
}

std::string Field(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

TEST(BitFileHeader, FieldsOfAWellFormedHeaderFillTheDescription) {
  std::uint8_t flash[256];
  Header().Fields("6slx45tfgg484").Bitstream(0x0022F3A8, 17).Into(flash);
  QVB7BitFileInfo info = Untouched();
  ASSERT_TRUE(ParseBitFileHeader(flash, &info));
  EXPECT_EQ(Field(info.designName, 20), "qvb7_top.ncd");
  EXPECT_EQ(Field(info.partName, 16), "6slx45tfgg484");
  EXPECT_EQ(Field(info.date, 16), "2025/11/03");
  EXPECT_EQ(Field(info.time, 16), "17:05:59");
  EXPECT_EQ(info.bitstreamLength, 0x0022F3A8u);
  // NUL-padded to the end of each field.
  for (std::size_t i = std::strlen("qvb7_top.ncd"); i < 20; ++i) EXPECT_EQ(info.designName[i], '\0') << i;
  // Fields the header does not carry keep what they held.
  EXPECT_EQ(info.leadingWord0, 0xCCCCCCCCu);
  EXPECT_EQ(info.recordSize, 0xCCCCCCCCu);
  EXPECT_EQ(info.bitFileType, 0xCCCCCCCCu);
  EXPECT_EQ(info.fpgaSelector, 0xCCCCCCCCu);
  EXPECT_EQ(info.reserved92[0], 0xCC);
}

TEST(BitFileHeader, TheSyncPatternLiesWhereThePartsFamilyPutsIt) {
  struct Case {
    const char* part;
    std::size_t sync;  // bytes after the 'e' key
  };
  constexpr Case kCases[] = {
      {"6slx45tfgg484", 17}, {"5vlx50tff1136", 49}, {"6vlx240tff1156", 49}, {"7k325tffg900", 49},
      {"7a100tcsg324", 17},  {"6s", 17},            {"3s500eft256", 5},     {"2vp30ff896", 5},
      {"", 5},               {"5", 49},             {"7", 17},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.part);
    for (std::size_t at : {std::size_t{5}, std::size_t{17}, std::size_t{49}}) {
      std::uint8_t flash[256];
      Header().Fields(c.part).Bitstream(1000, at).Into(flash);
      QVB7BitFileInfo info = Untouched();
      EXPECT_EQ(ParseBitFileHeader(flash, &info), at == c.sync) << "sync at " << at;
    }
  }
}

TEST(BitFileHeader, DamagedHeadersAreRefusedAndWriteNothing) {
  struct Case {
    const char* what;
    Header header;
  };
  const std::string long_name(300, 'x');
  const Case kCases[] = {
      {"erased flash", Header().Byte(0, 0xFF)},
      {"preamble's last byte", Header().Fields("6slx45").Bitstream(1, 17).Byte(12, 0x02)},
      {"fields out of order", Header().Text('b', "6slx45").Text('a', "top").Text('c', "d").Text('d', "t").Bitstream(1, 17)},
      {"a key missing", Header().Text('a', "top").Text('b', "6slx45").Text('d', "t").Bitstream(1, 17)},
      {"no 'e' key", Header().Fields("6slx45").Text('f', "x")},
      {"sync pattern damaged", Header().Fields("6slx45").Bitstream(1, 17).Byte(13 + 16 + 10 + 14 + 12 + 17 + 7, 0x67)},
      {"a field longer than the header", Header().Text('a', long_name)},
      {"a length reaching past the header", Header().Text('a', "top", true, 250)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::uint8_t flash[256];
    c.header.Into(flash);
    QVB7BitFileInfo info = Untouched();
    EXPECT_FALSE(ParseBitFileHeader(flash, &info));
    const QVB7BitFileInfo untouched = Untouched();
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
  }
}

TEST(BitFileHeader, PositionsNearTheEndOfTheHeaderStayInside) {
  // Fields pushed towards the end so that the 'e' key, its length or the sync pattern would
  // lie beyond byte 255: each is refused, and the last one that fits is accepted.
  auto build = [](std::size_t padding, std::size_t sync) {
    std::uint8_t flash[256];
    Header().Text('a', std::string(padding, 'p')).Text('b', "3s500e").Text('c', "d").Text('d', "t")
        .Bitstream(7, sync).Into(flash);
    QVB7BitFileInfo info{};
    return ParseBitFileHeader(flash, &info);
  };
  // Header bytes before the 'e' key: 13 + (3 + padding + 1) + (3 + 7) + (3 + 2) + (3 + 2).
  const std::size_t before_e = 13 + 4 + 10 + 5 + 5;
  // The sync pattern 5 bytes after 'e' ends at before_e + padding + 13.
  const std::size_t fits = 256 - before_e - 13;
  EXPECT_TRUE(build(fits, 5));
  EXPECT_FALSE(build(fits + 1, 5));
  EXPECT_FALSE(build(256 - before_e - 3, 5));  // the 'e' key's length cut off
  EXPECT_FALSE(build(256 - before_e, 5));      // no room for the 'e' key at all
}

TEST(BitFileHeader, TextsFillingTheirFieldsAreCutAndNeedNoNul) {
  std::uint8_t flash[256];
  Header().Text('a', "a_design_name_of_more_than_twenty").Text('b', "6slx45t_without_nul", false)
      .Text('c', "2025/11/03 Mon.x").Text('d', "17:05:59").Bitstream(1, 17).Into(flash);
  QVB7BitFileInfo info = Untouched();
  ASSERT_TRUE(ParseBitFileHeader(flash, &info));
  EXPECT_EQ(std::string(info.designName, 20), "a_design_name_of_mor");
  EXPECT_EQ(std::string(info.partName, 16), "6slx45t_without_");
  EXPECT_EQ(std::string(info.date, 16), "2025/11/03 Mon.x");
}

}  // namespace
