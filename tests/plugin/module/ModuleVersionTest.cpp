// The built module's version block, read from its file through the version API: on Windows
// by the system from the DLL's resource section, on Linux from the module's note.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/version.h"

namespace {

// The test module is checked in every build, the product module only where its path is defined.
std::vector<const char*> ModulePaths() {
#if defined(VYX_PRODUCT_MODULE_PATH)
  return {VYX_PRODUCT_MODULE_PATH, VYX_TEST_MODULE_PATH};
#else
  return {VYX_TEST_MODULE_PATH};
#endif
}

std::string Text(const std::vector<char>& block, const char* name) {
  void* value = nullptr;
  plat::UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  if (!plat::VerQueryValueA(block.data(), path.c_str(), &value, &length) || value == nullptr) return "<none>";
  const auto* text = static_cast<const char*>(value);
  // The text ends at its NUL, or at the reported length if none comes sooner.
  return std::string(text, strnlen(text, length));
}

TEST(ModuleVersion, TheModulesVersionBlock) {
  for (const char* path : ModulePaths()) {
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u) << path;
    std::vector<char> block(size);
    ASSERT_TRUE(plat::GetFileVersionInfoA(path, handle, size, block.data())) << path;

    void* value = nullptr;
    plat::UINT length = 0;
    ASSERT_TRUE(plat::VerQueryValueA(block.data(), "\\", &value, &length)) << path;
    // The fixed part is thirteen 4-byte fields, 52 bytes, which makes the copy below stay within
    // the value.
    ASSERT_EQ(length, 52u);
    plat::VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwFileVersionMS, 0x000A0000u);  // 10.0.0.0
    EXPECT_EQ(info.dwFileVersionLS, 0u);
    EXPECT_EQ(info.dwProductVersionMS, 0x000A0000u);
    EXPECT_EQ(info.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.dwFileFlags, 0u);
    EXPECT_EQ(info.dwFileOS, 0x40004u);
    EXPECT_EQ(info.dwFileType, 2u);  // a DLL
    EXPECT_EQ(info.dwFileSubtype, 0u);

    ASSERT_TRUE(plat::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // Two little-endian words, 0x0409 and 0x04B0, the same pair that names the string table in
    // Text.
    EXPECT_EQ(std::memcmp(value, "\x09\x04\xB0\x04", 4), 0);

    EXPECT_EQ(Text(block, "FileVersion"), "11.0") << path;
    EXPECT_EQ(Text(block, "ProductVersion"), "11.0") << path;
    EXPECT_EQ(Text(block, "InternalName"), "VYXCapture") << path;
    EXPECT_EQ(Text(block, "OriginalFilename"), "VYXCapture.8ba") << path;
    EXPECT_EQ(Text(block, "Comments"), "") << path;
  }
}

}  // namespace
