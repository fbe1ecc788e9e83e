// The product's user interface forwards to the window system; without a display only the
// calls that open nothing can run here.

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/ui.h"

namespace plat {
namespace {

TEST(WindowSystemUi, ForwardsWithoutRecording) {
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  // A missing template fails at once, as the window system answers it.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr,
                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0),
            -1);
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetDlgItemTextA(nullptr, 1, nullptr, 0), 0u);
  EXPECT_EQ(GetClientRect(nullptr, nullptr), FALSE);
  EXPECT_TRUE(ui_journal::Entries().empty());
  EXPECT_EQ(ui_journal::CreateWindowForTest(RECT{0, 0, 10, 10}), nullptr);
}

}  // namespace
}  // namespace plat
