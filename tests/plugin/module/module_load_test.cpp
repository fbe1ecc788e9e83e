// The built module loaded as a host loads it: its entry point by name (and by ordinal on
// Windows), nothing else of it exported, and (on Windows) the resource section holding the
// very bytes of the compiled .res file.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/resource_file.h"
#include "platform/resources.h"
#include "plugin/resources/compiled_resources.h"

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
  plat::FARPROC entry = plat::GetProcAddress(module_, "PluginMain");
  EXPECT_NE(entry, nullptr);
#if defined(_WIN32)
  EXPECT_EQ(plat::GetProcAddress(module_, plat::MAKEINTRESOURCEA(1)), entry);
#endif
  for (const char* hidden : {"DllMain", "_ZN4plat11LoadStringAEPvjPci", "vyx_loader_notification"}) {
    EXPECT_EQ(plat::GetProcAddress(module_, hidden), nullptr) << hidden;
  }
}

#if defined(_WIN32)
TEST_F(LoadedModule, ResourceSectionHoldsTheCompiledResources) {
  ASSERT_NE(module_, nullptr);
  std::vector<plat::res::ResourceEntry> entries;
  ASSERT_TRUE(plat::res::ParseResFile(vyx::resources::kCompiledResources,
                                      vyx::resources::kCompiledResourcesSize, entries));
  for (const plat::res::ResourceEntry& entry : entries) {
    const std::string name = plat::res::QueryTextOf(entry.name);
    const std::string type = plat::res::QueryTextOf(entry.type);
    SCOPED_TRACE(type);
    SCOPED_TRACE(name);
    plat::HRSRC found = plat::FindResourceA(module_, name.c_str(), type.c_str());
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(plat::SizeofResource(module_, found), entry.size);
    EXPECT_EQ(std::memcmp(plat::LoadResourceBytes(module_, found), entry.data, entry.size), 0);
  }
  char text[256];
  ASSERT_GT(plat::LoadStringA(module_, 16000, text, sizeof text), 0);
  EXPECT_EQ(std::strncmp(text, "VYX Capture\n", 12), 0);
}
#endif

}  // namespace
