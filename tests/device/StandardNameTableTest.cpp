/*
 * Ties the table's length to kQVB7StandardUnknown at compile time, then gathers the names in a
 * set, where a duplicate would bring the count below six.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/StandardNameTable.h"
#include "system/QVB7Types.h"

namespace {

TEST(StandardNameTable, OneDistinctNameForEachStandardWithARaster) {
  static_assert(StandardNameTable.size() == kQVB7StandardUnknown);
  std::set<std::string> names(StandardNameTable.begin(), StandardNameTable.end());
  EXPECT_EQ(names.size(), 6u);
  EXPECT_STREQ(StandardNameTable[kQVB7Standard1080i], "1080i");
  EXPECT_STREQ(StandardNameTable[kQVB7Standard2K], "2k");
}

}  // namespace
