// The system's text for an error code through FormatMessageA, freed with LocalFree.
#include "platform/error_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr plat::DWORD kFromSystem =
    plat::FORMAT_MESSAGE_ALLOCATE_BUFFER | plat::FORMAT_MESSAGE_FROM_SYSTEM | plat::FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(ErrorMessages, KnownCodesHaveALineOfText) {
  for (plat::DWORD code : {2u, 5u, 87u, 122u}) {
    SCOPED_TRACE(code);
    char* text = nullptr;
    const plat::DWORD length = plat::FormatMessageA(kFromSystem, nullptr, code, plat::LANG_USER_DEFAULT,
                                                    reinterpret_cast<char*>(&text), 0, nullptr);
    ASSERT_GT(length, 2u);
    ASSERT_NE(text, nullptr);
    const std::string line(text, length);
    EXPECT_EQ(line.size(), std::string(text).size()) << "NUL-terminated at its length";
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(plat::LocalFree(text), nullptr);
  }
}

TEST(ErrorMessages, CodeWithoutTextFails) {
  char* text = nullptr;
  // A code with the customer bit set: the system has no text for it.
  EXPECT_EQ(plat::FormatMessageA(kFromSystem, nullptr, 0x2000ABCDu, plat::LANG_USER_DEFAULT,
                                 reinterpret_cast<char*>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
