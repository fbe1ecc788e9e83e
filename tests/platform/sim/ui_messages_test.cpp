// The recording user interface's modeless dialogs: the user's scripted actions through the
// thread's message queue, the dialog manager's keys, the controls' notifications and state,
// and the queue's own answers.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace plat {
namespace {

using ui_journal::Click;
using ui_journal::Entry;
using ui_journal::Type;
using ui_journal::WindowView;

// The UIPARAM template's items: 1 Import (default push button), 2 Done, 3 and 4 edit fields,
// 5 to 8 radio buttons, 9 and 14 check boxes; every button but the group box 13 notifies.
constexpr int kImport = 1;
constexpr int kDone = 2;
constexpr int kRows = 3;
constexpr int kColumns = 4;
constexpr int kBitmap = 5;
constexpr int kRgb = 8;
constexpr int kInvert = 9;

struct Received {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Received&) const = default;
};

std::vector<Received> received;
std::function<void(HWND, UINT, WPARAM, LPARAM)> hook;
INT_PTR init_answer = 0;

INT_PTR RecordingProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  received.push_back({message, wparam, lparam});
  if (hook) hook(dialog, message, wparam, lparam);
  return message == WM_INITDIALOG ? init_answer : 0;
}

// The WM_COMMAND notifications received, as (item, code).
std::vector<std::pair<int, int>> Commands() {
  std::vector<std::pair<int, int>> commands;
  for (const Received& r : received) {
    if (r.message == WM_COMMAND) commands.emplace_back(LOWORD(r.wparam), HIWORD(r.wparam));
  }
  return commands;
}

class ModelessUi : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_journal::Reset();
    received.clear();
    hook = nullptr;
    init_answer = 0;
  }
  void TearDown() override {
    hook = nullptr;
    ui_journal::Reset();
  }

  HWND Open(HWND owner = nullptr) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "UIPARAM", owner, RecordingProcedure, 77);
    if (dialog != nullptr) ShowWindow(dialog, SW_SHOWNORMAL);
    received.clear();
    return dialog;
  }

  // The pump of a modeless dialog; answers GetMessageA's last answer.
  static BOOL Pump(HWND dialog) {
    MSG message{};
    BOOL answer = 0;
    while ((answer = GetMessageA(&message, nullptr, 0, 0)) > 0) {
      if (!IsDialogMessageA(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    return answer;
  }

  static std::vector<std::string> Actions() {
    std::vector<std::string> actions;
    for (const Entry& entry : ui_journal::Entries()) {
      if (entry.call == "UserAction") actions.push_back(entry.text);
    }
    return actions;
  }
};

TEST_F(ModelessUi, DialogIsCreatedHiddenShownActiveAndDestroyed) {
  init_answer = 1;  // the window system then gives the focus to the first tab stop
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "UIPARAM", nullptr, RecordingProcedure, 77);
  ASSERT_NE(dialog, nullptr);
  ASSERT_GE(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_INITDIALOG);
  EXPECT_EQ(received[0].lparam, 77);
  EXPECT_EQ(reinterpret_cast<HWND>(received[0].wparam), GetDlgItem(dialog, kImport));
  EXPECT_TRUE(ui_journal::ViewItem(dialog, kImport).focused);
  EXPECT_FALSE(ui_journal::ViewWindow(dialog).visible);
  EXPECT_EQ(ui_journal::ModelessDialog(), dialog);

  received.clear();
  EXPECT_EQ(ShowWindow(dialog, SW_SHOWNORMAL), FALSE);  // it was hidden
  EXPECT_TRUE(ui_journal::ViewWindow(dialog).visible);
  EXPECT_TRUE(ui_journal::ViewWindow(dialog).active);
  EXPECT_EQ(received, (std::vector<Received>{{WM_ACTIVATE, WA_ACTIVE, 0}}));
  EXPECT_EQ(ShowWindow(dialog, SW_SHOWNORMAL), TRUE);
  EXPECT_EQ(UpdateWindow(dialog), TRUE);

  received.clear();
  EXPECT_EQ(DestroyWindow(dialog), TRUE);
  EXPECT_EQ(received, (std::vector<Received>{{WM_DESTROY, 0, 0}}));
  EXPECT_FALSE(ui_journal::ViewWindow(dialog).exists);
  EXPECT_EQ(GetDlgItem(dialog, kImport), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(DestroyWindow(dialog), FALSE);
  EXPECT_EQ(ui_journal::ModelessDialog(), nullptr);

  EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr, RecordingProcedure, 0), nullptr);
  EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "UIPARAM", nullptr, nullptr, 0), nullptr);
  const std::vector<Entry> entries = ui_journal::Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().call, "DialogWindow");
  EXPECT_EQ(entries.back().value, 0);
}

TEST_F(ModelessUi, QueueGivesPostedMessagesThenTheQuitAndAnswersErrors) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ui_journal::SetUserScript({ui_journal::QueueError(), Click(kDone)});
  EXPECT_EQ(PostMessageA(dialog, WM_USER, 1, 2), TRUE);
  EXPECT_EQ(PostMessageA(nullptr, WM_USER + 1, 3, 4), TRUE);  // a message of the thread
  PostQuitMessage(9);
  static int not_a_window = 0;
  EXPECT_EQ(PostMessageA(&not_a_window, WM_USER, 0, 0), FALSE);

  MSG message{};
  // Posted messages come first, in order, then the quit, before any input of the user.
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.hwnd, dialog);
  EXPECT_EQ(message.message, WM_USER);
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(message.lParam, 2);
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.message, WM_USER + 1u);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 9u);
  // The queue error of the script, once; then the click's input.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.hwnd, GetDlgItem(dialog, kDone));
  EXPECT_EQ(message.message, WM_LBUTTONDOWN);
  EXPECT_EQ(GetMessageA(&message, &not_a_window, 0, 0), -1);
  ASSERT_EQ(GetMessageA(&message, dialog, 0, 0), TRUE);  // the dialog's filter takes its items'
  EXPECT_EQ(message.message, WM_LBUTTONUP);
  // The script ran out: an answer of 0, as for WM_QUIT, every time it is asked again.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"queue error", "click 2", "end", "end"}));
}

TEST_F(ModelessUi, MessageRangeTakesItsMessagesFirstAndLeavesTheRest) {
  HWND dialog = Open();
  PostMessageA(dialog, WM_USER, 1, 0);
  PostMessageA(dialog, WM_USER + 5, 2, 0);
  PostMessageA(nullptr, WM_USER + 6, 3, 0);
  MSG message{};
  ASSERT_EQ(GetMessageA(&message, nullptr, WM_USER + 5, WM_USER + 9), TRUE);
  EXPECT_EQ(message.wParam, 2u);
  ASSERT_EQ(GetMessageA(&message, nullptr, WM_USER + 5, WM_USER + 9), TRUE);
  EXPECT_EQ(message.wParam, 3u);
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.wParam, 1u);
  // Destroying a window takes the messages posted to it off the queue.
  PostMessageA(dialog, WM_USER, 4, 0);
  DestroyWindow(dialog);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);  // only the end of the script is left
}

TEST_F(ModelessUi, ClickMovesTheFocusWithNotificationsThenClicks) {
  HWND dialog = Open();
  SetFocus(GetDlgItem(dialog, kRows));
  received.clear();
  ui_journal::SetUserScript({Click(kImport)});
  EXPECT_EQ(Pump(dialog), 0);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{
                            {kRows, EN_KILLFOCUS}, {kImport, BN_SETFOCUS}, {kImport, BN_CLICKED}}));
  // The notification carries the control's window.
  EXPECT_EQ(reinterpret_cast<HWND>(received.back().lparam), GetDlgItem(dialog, kImport));
  EXPECT_TRUE(ui_journal::ViewItem(dialog, kImport).focused);
}

TEST_F(ModelessUi, ClickIsAbandonedWhenTheFocusIsTakenAwayMeanwhile) {
  HWND dialog = Open();
  // The procedure moves the focus back to the edit field as the button gains it, as an
  // alert during the press would.
  hook = [](HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && wparam == MAKEWPARAM(kImport, BN_SETFOCUS)) SetFocus(GetDlgItem(dialog, kRows));
  };
  ui_journal::SetUserScript({Click(kImport)});
  EXPECT_EQ(Pump(dialog), 0);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{
                            {kImport, BN_SETFOCUS}, {kImport, BN_KILLFOCUS}, {kRows, EN_SETFOCUS}}));
  EXPECT_TRUE(ui_journal::ViewItem(dialog, kRows).focused);
}

TEST_F(ModelessUi, ClickOnADisabledOrHiddenItemGoesToTheDialog) {
  HWND dialog = Open();
  EXPECT_EQ(EnableWindow(GetDlgItem(dialog, kInvert), FALSE), FALSE);  // it was enabled
  EXPECT_EQ(EnableWindow(GetDlgItem(dialog, kInvert), FALSE), TRUE);
  EXPECT_EQ(ShowWindow(GetDlgItem(dialog, kBitmap), SW_HIDE), TRUE);
  EXPECT_FALSE(ui_journal::ViewItem(dialog, kBitmap).visible);
  received.clear();
  ui_journal::SetUserScript({Click(kInvert), Click(kBitmap), Click(99)});
  EXPECT_EQ(Pump(dialog), 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(received, (std::vector<Received>{{WM_LBUTTONDOWN, 0, 0}, {WM_LBUTTONUP, 0, 0},
                                             {WM_LBUTTONDOWN, 0, 0}, {WM_LBUTTONUP, 0, 0}}));
  EXPECT_EQ(Actions(), (std::vector<std::string>{"click 9", "click 5", "click 99", "end"}));
}

TEST_F(ModelessUi, TypingReplacesTheFieldsTextAndNotifiesEachChange) {
  HWND dialog = Open();
  EXPECT_EQ(SetDlgItemTextA(dialog, kRows, "256"), TRUE);
  ui_journal::SetUserScript({Type(kRows, "12"), Type(kColumns, ""), Type(kColumns, "x")});
  EXPECT_EQ(Pump(dialog), 0);
  char text[16] = {};
  GetDlgItemTextA(dialog, kRows, text, sizeof text);
  EXPECT_STREQ(text, "12");
  GetDlgItemTextA(dialog, kColumns, text, sizeof text);
  EXPECT_STREQ(text, "x");
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{
                            {kRows, EN_CHANGE},                            // the text set
                            {kRows, EN_SETFOCUS},                          // the first click
                            {kRows, EN_CHANGE}, {kRows, EN_CHANGE}, {kRows, EN_CHANGE},  // "", "1", "12"
                            {kRows, EN_KILLFOCUS}, {kColumns, EN_SETFOCUS},
                            // "" on an empty field: the click only; nothing to delete
                            {kColumns, EN_CHANGE}}));                      // "x"
  const WindowView columns = ui_journal::ViewItem(dialog, kColumns);
  EXPECT_EQ(columns.selection_start, 1);
  EXPECT_EQ(columns.selection_end, 1);
}

TEST_F(ModelessUi, SelectionFollowsEmSetSel) {
  HWND dialog = Open();
  SetDlgItemTextA(dialog, kRows, "12345");
  HWND rows = GetDlgItem(dialog, kRows);
  struct Case {
    WPARAM start;
    LPARAM end;
    int want_start;
    int want_end;
  };
  const Case cases[] = {
      {0, -1, 0, 5},                                  // the whole text
      {1, 3, 1, 3},
      {4, 2, 2, 4},                                   // reversed
      {2, 99, 2, 5},                                  // past the end
      {static_cast<WPARAM>(-1), 0, 5, 5},             // -1 drops the selection
  };
  for (const Case& c : cases) {
    SendMessageA(rows, EM_SETSEL, c.start, c.end);
    const WindowView view = ui_journal::ViewWindow(rows);
    EXPECT_EQ(view.selection_start, c.want_start) << c.start << "," << c.end;
    EXPECT_EQ(view.selection_end, c.want_end) << c.start << "," << c.end;
  }
}

TEST_F(ModelessUi, DialogManagerKeys) {
  HWND dialog = Open();
  SetFocus(GetDlgItem(dialog, kRows));
  EnableWindow(GetDlgItem(dialog, kColumns), FALSE);
  received.clear();
  // Tab skips the disabled field; Enter on a field clicks the default button, on a push
  // button that button; Escape is IDCANCEL.
  ui_journal::SetUserScript({ui_journal::PressKey(VK_TAB), ui_journal::PressKey(VK_RETURN),
                             ui_journal::PressKey(VK_ESCAPE)});
  EXPECT_EQ(Pump(dialog), 0);
  EXPECT_TRUE(ui_journal::ViewItem(dialog, kBitmap).focused);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{kRows, EN_KILLFOCUS},
                                                          {kBitmap, BN_SETFOCUS},
                                                          {kImport, BN_CLICKED},
                                                          {IDCANCEL, BN_CLICKED}}));
  SetFocus(GetDlgItem(dialog, kDone));
  received.clear();
  ui_journal::SetUserScript({ui_journal::PressKey(VK_RETURN)});
  EXPECT_EQ(Pump(dialog), 0);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{kDone, BN_CLICKED}}));
}

TEST_F(ModelessUi, ButtonStateAndStyle) {
  HWND dialog = Open();
  EXPECT_EQ(CheckRadioButton(dialog, kBitmap, kRgb, 7), TRUE);
  for (int id = kBitmap; id <= kRgb; ++id) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == 7 ? BST_CHECKED : BST_UNCHECKED) << id;
  }
  EXPECT_EQ(CheckDlgButton(dialog, kInvert, BST_CHECKED), TRUE);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kInvert), BST_CHECKED);
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kInvert), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(CheckDlgButton(dialog, kRows, BST_CHECKED), FALSE);  // not a button
  EXPECT_EQ(IsDlgButtonChecked(dialog, 99), BST_UNCHECKED);
  EXPECT_EQ(CheckRadioButton(nullptr, kBitmap, kRgb, 7), FALSE);

  // BM_SETSTYLE replaces the button type and keeps the other style bits.
  HWND done = GetDlgItem(dialog, kDone);
  SendMessageA(done, BM_SETSTYLE, static_cast<WPARAM>(BS_DEFPUSHBUTTON), 1);
  EXPECT_EQ(static_cast<DWORD>(ui_journal::ViewWindow(done).style), 0x50014001u);
  EXPECT_EQ(MessageBeep(48), TRUE);
  const std::vector<Entry> entries = ui_journal::Entries();
  EXPECT_EQ(entries.back().call, "MessageBeep");
  EXPECT_EQ(entries.back().value, 48);
}

TEST_F(ModelessUi, ClickOnAnotherWindowDeactivatesTheDialog) {
  HWND host = ui_journal::CreateWindowForTest(RECT{0, 0, 800, 600});
  HWND dialog = Open(host);
  ASSERT_TRUE(ui_journal::ViewWindow(dialog).active);
  // The procedure answers deactivation by posting to the host window, which its pump then
  // dispatches (it is not the dialog's).
  hook = [host](HWND, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) PostMessageA(host, WM_USER, 5, 6);
  };
  ui_journal::SetUserScript({ui_journal::ClickWindow(host)});
  EXPECT_EQ(Pump(dialog), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_ACTIVATE);
  EXPECT_EQ(received[0].wparam, WA_INACTIVE);
  EXPECT_EQ(reinterpret_cast<HWND>(received[0].lparam), host);
  EXPECT_TRUE(ui_journal::ViewWindow(host).active);
  bool dispatched = false;
  for (const Entry& entry : ui_journal::Entries()) {
    if (entry.call == "DispatchMessageA" && entry.value == static_cast<long long>(WM_USER)) dispatched = true;
  }
  EXPECT_TRUE(dispatched);
  // SetActiveWindow brings the dialog back, answering the window that was active.
  EXPECT_EQ(SetActiveWindow(dialog), host);
  EXPECT_TRUE(ui_journal::ViewWindow(dialog).active);
}

}  // namespace
}  // namespace plat
