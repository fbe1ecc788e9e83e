/*
 * Walks all 115 codes and compares the name table with FindQVB7VideoFormatRow: a code with a row
 * must carry that row's name, and one without a row an empty string. Inserting into the set shows
 * the 72 names to be distinct.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "device/VideoFormatNameTable.h"

namespace {

TEST(VideoFormatNameTable, NamesEveryFormatOfTheTableAndNothingElse) {
  static_assert(VideoFormatNameTable.size() == 115);
  std::set<std::string> names;
  for (int code = 0; code < 115; ++code) {
    const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(code);
    ASSERT_NE(VideoFormatNameTable[code], nullptr) << code;
    if (row == nullptr) {
      EXPECT_STREQ(VideoFormatNameTable[code], "") << code;
    } else {
      EXPECT_STREQ(VideoFormatNameTable[code], row->name);
      EXPECT_TRUE(names.insert(row->name).second) << "duplicate name " << row->name;
    }
  }
  EXPECT_EQ(names.size(), 72u);
  EXPECT_STREQ(VideoFormatNameTable[2], "1080i 59.94");
  EXPECT_STREQ(VideoFormatNameTable[114], "2048x1080p 50.00a");
}

}  // namespace
