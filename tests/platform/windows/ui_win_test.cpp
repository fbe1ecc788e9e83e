// The product's user interface forwards to the window system; without a display only the
// calls that open nothing can run here.

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/ui.h"

namespace {

using namespace plat;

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

// The thread's message queue needs no window: a posted thread message and the quit come
// back through the forwarding MSG, and the window calls answer a missing window as failures.
TEST(WindowSystemUi, ThreadQueueForwardsMessagesAndTheQuit) {
  ASSERT_EQ(PostMessageA(nullptr, WM_USER + 7, 0x1234, -5), TRUE);
  MSG message{};
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.message, WM_USER + 7);
  EXPECT_EQ(message.wParam, 0x1234u);
  EXPECT_EQ(message.lParam, -5);
  EXPECT_EQ(IsDialogMessageA(nullptr, &message), FALSE);
  EXPECT_EQ(TranslateMessage(&message), FALSE);
  EXPECT_EQ(DispatchMessageA(&message), 0);
  PostQuitMessage(3);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);

  EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr,
                               [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0),
            nullptr);
  EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(DestroyWindow(nullptr), FALSE);
  EXPECT_EQ(IsDlgButtonChecked(nullptr, 1), 0u);
  EXPECT_EQ(ui_journal::ModelessDialog(), nullptr);
}

}  // namespace
