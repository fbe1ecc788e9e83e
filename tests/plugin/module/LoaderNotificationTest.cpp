// A Linux module's DllMain is told of its loading and unloading, with its own handle, as the
// Windows loader tells a DLL's.

#include <gtest/gtest.h>

#include "platform/module.h"

#if defined(VYX_NOTIFIED_MODULE_PATH)

namespace {

TEST(LoaderNotification, AttachWithTheModulesHandleThenDetachAtUnload) {
  plat::HMODULE module = plat::LoadLibraryA(VYX_NOTIFIED_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  auto notified_module = reinterpret_cast<plat::HINSTANCE (*)()>(plat::GetProcAddress(module, "NotifiedModule"));
  auto attach_count = reinterpret_cast<int (*)()>(plat::GetProcAddress(module, "NotifiedAttachCount"));
  auto count_detach = reinterpret_cast<void (*)(int*)>(plat::GetProcAddress(module, "CountDetachIn"));
  ASSERT_NE(notified_module, nullptr);
  ASSERT_NE(attach_count, nullptr);
  ASSERT_NE(count_detach, nullptr);
  EXPECT_EQ(notified_module(), module);
  EXPECT_EQ(attach_count(), 1);
  int detached = 0;
  count_detach(&detached);
  EXPECT_TRUE(plat::FreeLibrary(module));
  EXPECT_EQ(detached, 1);
}

}  // namespace

#endif
