// The platform layer's reader of an environment variable's whole value: absent, empty, and
// values around and well beyond the first buffer it tries.
#include <string>

#include <gtest/gtest.h>

#include "platform/detail/environment.h"
#include "platform/sync.h"

namespace {

// All tests share this one variable of the process, so they must not run in parallel within it.
constexpr const char* kName = "VYX_ENVIRONMENT_TEST";

class EnvironmentValueTest : public ::testing::Test {
 protected:
  // A null value deletes the variable. TearDown runs even after a failed ASSERT, so no value leaks
  // into the next test.
  void TearDown() override { plat::SetEnvironmentVariableA(kName, nullptr); }
};

TEST_F(EnvironmentValueTest, AnAbsentVariableIsNotSetAndAnEmptyOneIsSet) {
  ASSERT_TRUE(plat::SetEnvironmentVariableA(kName, nullptr));
  // The preset text shows that the reader clears its output even when it returns false.
  std::string value = "left over";
  EXPECT_FALSE(plat::detail::EnvironmentValue(kName, &value));
  EXPECT_EQ(value, "");

  ASSERT_TRUE(plat::SetEnvironmentVariableA(kName, ""));
  value = "left over";
  EXPECT_TRUE(plat::detail::EnvironmentValue(kName, &value));
  EXPECT_EQ(value, "");
}

TEST_F(EnvironmentValueTest, ValuesOfAnyLengthComeBackWhole) {
  // With its NUL, a value of 63 characters takes 64 bytes, so 62 to 65 straddle that boundary.
  for (const std::size_t length : {1u, 62u, 63u, 64u, 65u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    std::string expected;
    for (std::size_t i = 0; i < length; ++i) expected.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(plat::SetEnvironmentVariableA(kName, expected.c_str()));
    std::string value;
    EXPECT_TRUE(plat::detail::EnvironmentValue(kName, &value));
    EXPECT_EQ(value, expected);
  }
}

}  // namespace
