// The built module loaded as a host loads it: its entry point by name (and by ordinal on
// Windows), nothing else of it exported, and its resources, read from outside the module,
// the very bytes of the compiled .res file.

#include <cstring>

#include <gtest/gtest.h>

#include "DefFile.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "tests/plugin/resources/ImageResources.h"

namespace {

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override { module_ = plat::LoadLibraryA(VYX_TEST_MODULE_PATH); }
  void TearDown() override {
    if (module_ != nullptr) plat::FreeLibrary(module_);
  }
  plat::HMODULE module_ = nullptr;
};

TEST_F(LoadedModule, ExportsThePluginEntryOnly) {
  ASSERT_NE(module_, nullptr) << VYX_TEST_MODULE_PATH;
  for (const auto& [name, ordinal] : DefFileExports(VYX_MODULE_DEF_PATH)) {
    plat::FARPROC entry = plat::GetProcAddress(module_, name.c_str());
    EXPECT_NE(entry, nullptr) << name;
#if defined(_WIN32)
    EXPECT_EQ(plat::GetProcAddress(module_, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(ordinal))), entry)
        << name;
#else
    (void)ordinal;  // a Linux module has names only
#endif
  }
  EXPECT_NE(plat::GetProcAddress(module_, "PluginMain"), nullptr);
  for (const char* hidden : {"DllMain", "_ZN4plat11LoadStringAEPvjPci", "vyx_loader_notification"}) {
    EXPECT_EQ(plat::GetProcAddress(module_, hidden), nullptr) << hidden;
  }
}

TEST_F(LoadedModule, ResourcesAreTheCompiledResources) {
  ASSERT_NE(module_, nullptr);
  ExpectImageHoldsCompiledResources(module_);
  char text[256];
  ASSERT_GT(plat::LoadStringA(module_, 16000, text, sizeof text), 0);
  EXPECT_EQ(std::strncmp(text, "VYX Capture\n", 12), 0);
}

}  // namespace
