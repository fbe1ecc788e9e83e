/*
 * Requires exactly 23 frame-buffer format names, each non-null, non-empty and used once, and ties
 * two of them to their enum index so that a reordered table cannot pass.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/FrameBufferFormatNameTable.h"

namespace {

TEST(FrameBufferFormatNameTable, OneDistinctNameForEachFormat) {
  static_assert(FrameBufferFormatNameTable.size() == 23);
  std::set<std::string> names;
  for (const char* name : FrameBufferFormatNameTable) {
    ASSERT_NE(name, nullptr);
    EXPECT_NE(std::string(name), "");
    EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
  }
  EXPECT_STREQ(FrameBufferFormatNameTable[kQVB7Fbf10BitYCbCr], "10 Bit YCbCr");
  EXPECT_STREQ(FrameBufferFormatNameTable[kQVB7Fbf16BitARGB], "16 Bit ARGB");
}

}  // namespace
