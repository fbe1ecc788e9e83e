// The recording user interface: message boxes, scripted dialogs from the module's
// templates, the window calls over the fake desktop, and the journal's file mirror.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/ui.h"

namespace {

using namespace plat;
using ui_journal::Entry;
using ui_journal::Step;

// Tests reach the journal through free functions, so its state outlives a single test. Resetting
// on both sides keeps a script or answer set here away from the next test, even after a failed
// assertion.
class RecordingUi : public ::testing::Test {
 protected:
  void SetUp() override { ui_journal::Reset(); }
  void TearDown() override { ui_journal::Reset(); }

  static std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const Entry& entry : ui_journal::Entries()) calls.push_back(entry.call);
    return calls;
  }
  // The copy lives in a function static so that the returned pointer outlives the call. The next
  // call assigns the vector anew, so finish with one result before asking for another.
  static const Entry* Last(const std::string& call) {
    static std::vector<Entry> entries;
    entries = ui_journal::Entries();
    // Searching from the back gives the newest entry when the same call was journaled more than
    // once.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->call == call) return &*it;
    }
    return nullptr;
  }
};

TEST_F(RecordingUi, MessageBoxIsJournaledAndAnsweredFromTheScript) {
  // Before a test sets an answer, the box answers IDOK.
  EXPECT_EQ(MessageBoxA(nullptr, "Text of the alert.", nullptr, MB_ICONWARNING), IDOK);
  ui_journal::SetMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Second", "Caption", MB_ICONHAND), IDCANCEL);
  const std::vector<Entry> entries = ui_journal::Entries();
  // Two calls make three entries: a caption is journaled as an entry of its own after the text,
  // and the null caption of the first call adds none.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].call, "MessageBoxA");
  EXPECT_EQ(entries[0].text, "Text of the alert.");
  EXPECT_EQ(entries[0].value, 0x30);
  EXPECT_EQ(entries[1].text, "Second");
  EXPECT_EQ(entries[1].value, 0x10);
  EXPECT_EQ(entries[2].call, "MessageBoxCaption");
  EXPECT_EQ(entries[2].text, "Caption");
  ui_journal::Clear();
  EXPECT_TRUE(ui_journal::Entries().empty());
}

// What the About box's procedure does, reduced: fill item 3, read item 4, end on a command.
struct Seen {
  // Kept after the dialog has ended, so that the test can also try the dead handle.
  HWND dialog = nullptr;
  LPARAM init = 0;
  std::string link;
  LONG style = 0;
  LONG ok_style = 0;
  std::vector<UINT> messages;
};
// A dialog procedure is a plain function, so it leaves its findings in this global. Tests that
// check the messages assign a fresh Seen first, or those of an earlier dialog would still be
// listed.
Seen seen;

INT_PTR TestProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recorded before any decision, so messages the procedure does not handle are listed too.
  seen.messages.push_back(message);
  if (message == WM_INITDIALOG) {
    seen.dialog = dialog;
    seen.init = lparam;
    SetDlgItemTextA(dialog, 3, "Filled in");
    // Zeroed so that the string built from it is empty if no text is written.
    char link[64] = {};
    GetDlgItemTextA(dialog, 4, link, sizeof link);
    seen.link = link;
    seen.style = GetWindowLongA(dialog, GWL_STYLE);
    seen.ok_style = GetWindowLongA(GetDlgItem(dialog, 1), GWL_STYLE);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == 2) {
    EndDialog(dialog, 7);
    return TRUE;
  }
  return FALSE;
}

TEST_F(RecordingUi, ScriptedDialogRunsUntilTheProcedureEndsIt) {
  seen = Seen{};
  // The character is answered FALSE and the run goes on, command 2 ends the dialog with 7, and
  // command 1 is there only to be left over.
  ui_journal::SetDialogScript({{WM_CHAR, 'a', 0}, {WM_COMMAND, 2, 0}, {WM_COMMAND, 1, 0}});
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(16000), nullptr,
                                         TestProcedure, 1234);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(seen.init, 1234);
  EXPECT_EQ(seen.link, "www.vyx.com");
  // LONG is signed and the top bit is set here, so the style is compared as an unsigned DWORD.
  EXPECT_EQ(static_cast<DWORD>(seen.style), 0x80C000C0u);
  EXPECT_EQ(static_cast<DWORD>(seen.ok_style), 0x48010001u);
  // The step after EndDialog is not delivered.
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_INITDIALOG, WM_CHAR, WM_COMMAND}));

  const std::vector<Entry> entries = ui_journal::Entries();
  ASSERT_FALSE(entries.empty());
  // The journal keeps the order of the calls: the opening call comes first, what the procedure did
  // lies between, and the result closes it. A numeric template name is written as # and the
  // number.
  EXPECT_EQ(entries.front().call, "DialogBoxParamA");
  EXPECT_EQ(entries.front().text, "#16000");
  EXPECT_EQ(entries.front().value, 1234);
  const Entry* set = Last("SetDlgItemTextA");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->value, 3);
  EXPECT_EQ(set->text, "Filled in");
  const Entry* end = Last("EndDialog");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->value, 7);
  EXPECT_EQ(entries.back().call, "DialogResult");
  EXPECT_EQ(entries.back().value, 7);

  // The dialog is gone once DialogBoxParamA returns; its handle is answered, not used.
  EXPECT_EQ(GetDlgItem(seen.dialog, 3), nullptr);
  EXPECT_EQ(EndDialog(seen.dialog, 0), FALSE);
  RECT rect{};
  EXPECT_EQ(GetWindowRect(seen.dialog, &rect), FALSE);
}

TEST_F(RecordingUi, ScriptRunningOutEndsWithCancelAndIsUsedOnce) {
  seen = Seen{};
  ui_journal::SetDialogScript({{WM_CHAR, 'a', 0}});
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "uiparam", nullptr, TestProcedure, 0), IDCANCEL);
  // IDCANCEL comes from the dialog loop itself; the procedure is not sent a WM_COMMAND for it.
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_INITDIALOG, WM_CHAR}));
  seen = Seen{};
  // No new script is set, so WM_INITDIALOG alone shows that the first one was used up. The other
  // spelling of the name shows that case does not matter.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "UIPARAM", nullptr, TestProcedure, 0), IDCANCEL);
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_INITDIALOG}));
  EXPECT_EQ(seen.link, "");  // UIPARAM's item 4 is an empty edit field
}

TEST_F(RecordingUi, MissingTemplateOrProcedureFails) {
  // Had this step survived the failure, the next dialog would end with 7 from TestProcedure
  // instead of IDCANCEL.
  ui_journal::SetDialogScript({{WM_COMMAND, 2, 0}});
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr, TestProcedure, 0), -1);
  // The failed dialog's script is not left for the next one.
  seen = Seen{};
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "UIPARAM", nullptr, TestProcedure, 0), IDCANCEL);
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_INITDIALOG}));
  // Each of these two calls lacks one thing: first the procedure, with a template that exists,
  // then the template name.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(16000), nullptr, nullptr, 0), -1);
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), nullptr, nullptr, TestProcedure, 0), -1);
  const Entry* result = Last("DialogResult");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value, -1);
}

// The dialog procedure's view of its placement: owner, desktop, rectangles and metrics.
struct Placement {
  HWND parent = nullptr;
  RECT dialog{};
  RECT parent_client{};
  POINT parent_origin{};
  RECT item{};
  RECT moved{};
  RECT moved_item{};
};
Placement placement;

// Does all its work in WM_INITDIALOG and ends the dialog there, so its test needs no script and
// gets 0 rather than IDCANCEL.
INT_PTR PlacingProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  placement.parent = GetParent(dialog);
  GetWindowRect(dialog, &placement.dialog);
  GetClientRect(placement.parent, &placement.parent_client);
  // Converts the point in place. It starts at 0, 0, so the result is the screen position of the
  // owner's client origin; this relies on a fresh Placement.
  ClientToScreen(placement.parent, &placement.parent_origin);
  GetWindowRect(GetDlgItem(dialog, 3), &placement.item);
  SetWindowPos(dialog, nullptr, 500, 400, 300, 200, SWP_NOZORDER);
  GetWindowRect(dialog, &placement.moved);
  // Measured again after the move, to show that items travel with their dialog.
  GetWindowRect(GetDlgItem(dialog, 3), &placement.moved_item);
  EndDialog(dialog, 0);
  return TRUE;
}

TEST_F(RecordingUi, DialogsSitOnAFakeDesktopOverTheirOwner) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), ui_journal::kCaptionButtonWidth);
  EXPECT_EQ(GetSystemMetrics(12345), 0);

  HWND desktop = GetDesktopWindow();
  RECT rect{};
  ASSERT_TRUE(GetClientRect(desktop, &rect));
  EXPECT_EQ(rect.right, 1920);
  EXPECT_EQ(rect.bottom, 1080);
  EXPECT_EQ(GetParent(desktop), nullptr);

  HWND owner = ui_journal::CreateWindowForTest(RECT{100, 50, 900, 650}, WS_SYSMENU);
  EXPECT_EQ(GetWindowLongA(owner, GWL_STYLE), WS_SYSMENU);
  placement = Placement{};
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(16000), owner, PlacingProcedure, 0), 0);
  EXPECT_EQ(placement.parent, owner);
  // The fake window has no border: its client area is the whole rectangle, 900 - 100 by 650 - 50.
  EXPECT_EQ(placement.parent_client.right, 800);
  EXPECT_EQ(placement.parent_client.bottom, 600);
  EXPECT_EQ(placement.parent_origin.x, 100);
  EXPECT_EQ(placement.parent_origin.y, 50);
  // Template 0, 0, 189 x 120 dialog units over the owner's client origin: 284 x 195 pixels.
  EXPECT_EQ(placement.dialog.left, 100);
  EXPECT_EQ(placement.dialog.top, 50);
  // The sizes fit 6/4 pixels per unit across and 13/8 down, rounded to the nearest: 189 * 6 / 4 =
  // 283.5 gives 284, and 120 * 13 / 8 = 195.
  EXPECT_EQ(placement.dialog.right - placement.dialog.left, 284);
  EXPECT_EQ(placement.dialog.bottom - placement.dialog.top, 195);
  // Item 3 at 16, 7 (148 x 83): 24, 11 pixels into the dialog, 222 x 135.
  EXPECT_EQ(placement.item.left, 124);
  EXPECT_EQ(placement.item.top, 61);
  EXPECT_EQ(placement.item.right - placement.item.left, 222);
  EXPECT_EQ(placement.item.bottom - placement.item.top, 135);
  EXPECT_EQ(placement.moved.left, 500);
  EXPECT_EQ(placement.moved.top, 400);
  // SetWindowPos takes a width and a height, so the right edge is 500 + 300 and the bottom 400 +
  // 200. The item keeps its offset of 24, 11 and lands at 524, 411.
  EXPECT_EQ(placement.moved.right, 800);
  EXPECT_EQ(placement.moved.bottom, 600);
  EXPECT_EQ(placement.moved_item.left, 524);
  EXPECT_EQ(placement.moved_item.top, 411);

  const Entry* moved = Last("SetWindowPos");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text, "500,400,300,200,4");
}

TEST_F(RecordingUi, UnknownWindowsAreAnsweredWithoutUse) {
  static int not_a_window = 0;
  // A non-null address that no window call handed out. The rectangle and point hold marked values,
  // to show that a failed call leaves them alone.
  HWND bogus = &not_a_window;
  RECT rect{1, 2, 3, 4};
  POINT point{5, 6};
  char text[4] = "abc";
  EXPECT_EQ(GetClientRect(bogus, &rect), FALSE);
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(ClientToScreen(bogus, &point), FALSE);
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(GetParent(bogus), nullptr);
  EXPECT_EQ(GetWindowLongA(bogus, GWL_STYLE), 0);
  EXPECT_EQ(SetWindowPos(bogus, nullptr, 0, 0, 1, 1, 0), FALSE);
  EXPECT_EQ(GetDlgItem(bogus, 1), nullptr);
  EXPECT_EQ(SetDlgItemTextA(bogus, 1, "x"), FALSE);
  EXPECT_EQ(GetDlgItemTextA(bogus, 1, text, sizeof text), 0u);
  // Unlike the rectangle and point, the text buffer is written on failure: it becomes an empty
  // string, so callers can read it either way.
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(GetClientRect(GetDesktopWindow(), nullptr), FALSE);
}

// An empty path removes the variable.
void SetJournalFile(const char* path) {
  ASSERT_TRUE(SetEnvironmentVariableA(ui_journal::kJournalFileVariable, *path != '\0' ? path : nullptr));
}

// A destroyed window's handle stays dead: no later window, even after a reset of the
// desktop, answers to it (a freed window's memory is soon given to the next one).
TEST_F(RecordingUi, DestroyedWindowsHandleIsNeverReused) {
  const RECT place{10, 20, 110, 220};
  const HWND first = ui_journal::CreateWindowForTest(place);
  ui_journal::DestroyWindowForTest(first);
  // Starts with the first handle, so giving that one out again fails the insertion as well.
  std::set<HWND> seen{first};
  for (int round = 0; round < 200; ++round) {
    const HWND window = ui_journal::CreateWindowForTest(place);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(seen.insert(window).second) << "handle given twice in round " << round;
    ui_journal::DestroyWindowForTest(window);
    // Runs after rounds 49, 99, 149 and 199, between destroying one window and creating the next,
    // so handles must stay distinct across a reset.
    if (round % 50 == 49) ui_journal::Reset();
    // Created before the dead handles are queried: if it had taken over one of them, that query
    // would succeed.
    const HWND live = ui_journal::CreateWindowForTest(place);
    RECT rect{};
    EXPECT_EQ(GetWindowRect(first, &rect), FALSE) << round;
    EXPECT_EQ(GetWindowRect(window, &rect), FALSE) << round;
    EXPECT_EQ(GetWindowRect(live, &rect), TRUE);
    EXPECT_TRUE(seen.insert(live).second) << "handle given twice in round " << round;
    ui_journal::DestroyWindowForTest(live);
  }
}

TEST_F(RecordingUi, JournalIsMirroredToTheNamedFileOneEscapedLinePerEntry) {
  const std::string path = "ui_journal_mirror_test.txt";
  // The contents are compared exactly, so a file left by an earlier run must go first.
  std::remove(path.c_str());
  SetJournalFile(path.c_str());
  MessageBoxA(nullptr, "Line one\nTab\there, back\\slash", nullptr, MB_ICONWARNING);
  GetSystemMetrics(SM_CXSCREEN);
  // The variable takes effect between calls: the box that follows is journaled but adds no line to
  // the file.
  SetJournalFile("");
  MessageBoxA(nullptr, "not mirrored", nullptr, MB_OK);

  // Binary mode keeps line ends untranslated, so the comparison sees the bytes as written.
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  // Fields are call, value and text, parted by tabs; 48 is 0x30, the icon flag. Newline, tab and
  // backslash inside the text become two characters each, which keeps an entry on one line.
  EXPECT_EQ(contents.str(),
            "MessageBoxA\t48\tLine one\\nTab\\there, back\\\\slash\n"
            "GetSystemMetrics\t0\t1920\n");
  // Closed first because some systems, Windows among them, refuse to remove a file that is still
  // open.
  file.close();
  std::remove(path.c_str());
}

}  // namespace
