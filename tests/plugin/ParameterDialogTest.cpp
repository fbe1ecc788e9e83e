// The parameter dialog of the generated-image road, driven by scripted user actions
// through the recording user interface's message queue, inside the host's Start call and
// between calls while the host moves the globals block.

#include <string>
#include <vector>

#include "PluginFixture.h"
#include "plugin/ParameterDialog.h"
#include "plugin/RampImage.h"

namespace {

using namespace plat::host;
using plat::ui_journal::Click;
using plat::ui_journal::Type;

const std::string kIntegerRangeText = "An integer is required between 1 and 30000.";

class ParameterDialogTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    plat::ui_journal::Reset();
    gDialogState = kDialogRunning;
    gLastEditedField = 0;
    gRefocusField = kParamRows;
    gSavedFocus = nullptr;
    gHostWindow = nullptr;
    host_window = plat::ui_journal::CreateWindowForTest(plat::RECT{0, 0, 1280, 800}, plat::WS_SYSMENU);
    host.record().platformData->hwnd = host_window;
    host.record().canReadBack = 1;
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  }
  void TearDown() override {
    if (plat::ui_journal::ModelessDialog() != nullptr) Call(acquireSelectorFinalize);
    EXPECT_EQ(plat::ui_journal::ModelessDialog(), nullptr);
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    PluginTest::TearDown();
    plat::ui_journal::Reset();
  }

  int16 Start(std::vector<plat::ui_journal::UserAction> script) {
    plat::ui_journal::SetUserScript(std::move(script));
    return Run(OnStartRampImage);
  }

  struct Chosen {
    int16 rows, columns, mode;
    Boolean invert, alpha;
    bool operator==(const Chosen&) const = default;
  };
  Chosen Globals() {
    Chosen chosen{};
    Run([&](PluginGlobals* g) { chosen = Chosen{g->rows, g->columns, g->mode, g->invert, g->alphaIsTransparency}; });
    return chosen;
  }

  // Whether `call` was journaled, with `value` when one is given.
  static bool Journaled(const std::string& call, long long value) {
    for (const auto& entry : plat::ui_journal::Entries()) {
      if (entry.call == call && entry.value == value) return true;
    }
    return false;
  }
  // The position of the first entry of `call` (entries.size() when none).
  static std::size_t FirstAt(const std::string& call, const std::string& text = {}) {
    const auto entries = plat::ui_journal::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].call == call && (text.empty() || entries[i].text == text)) return i;
    }
    return entries.size();
  }

  plat::HWND host_window = nullptr;
};

TEST_F(ParameterDialogTest, RowsOfZeroThenImportAlertsWithTheRangeAndKeepsTheDialogOpen) {
  EXPECT_EQ(Start({Type(kParamRows, "0"), Click(kParamImport)}), userCanceledErr);  // then the script ends
  EXPECT_EQ(Alerts(), std::vector<std::string>{kIntegerRangeText});
  EXPECT_TRUE(Journaled("MessageBeep", 48));
  // The field was set to the nearer bound, and the dialog ran on until the script ended.
  const std::size_t alert = FirstAt("MessageBoxA");
  EXPECT_LT(FirstAt("SetDlgItemTextA", "1"), alert);
  EXPECT_LT(alert, FirstAt("UserAction", "end"));
  EXPECT_LT(FirstAt("UserAction", "end"), FirstAt("DestroyWindow"));
  // The end of the message loop is handed on to the host's own loop.
  EXPECT_TRUE(Journaled("PostQuitMessage", 0));
  EXPECT_EQ(Globals(), (Chosen{256, 256, plugInModeRGBColor, 0, 0}));
}

TEST_F(ParameterDialogTest, ImportSetsTheGlobalsInsideThePumpOnly) {
  ASSERT_EQ(Start({Type(kParamRows, "20"), Type(kParamColumns, "30"), Click(7), Click(kParamInvert),
                   Click(kParamImport)}),
            noErr);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Globals(), (Chosen{20, 30, plugInModeIndexedColor, 1, 0}));
  EXPECT_EQ(host.record().imageSize.v, 20);
  EXPECT_EQ(host.record().imageSize.h, 30);
  Run([](PluginGlobals* g) { EXPECT_EQ(g->importAgain, 1); });
  // The host can finalize: the dialog stays open between calls.
  plat::HWND dialog = plat::ui_journal::ModelessDialog();
  ASSERT_NE(dialog, nullptr);

  // Between calls the host's own loop runs the dialog while the globals block is unlocked
  // (and moved: its old block is freed, so a write there is a sanitizer report); the user
  // leaves the columns field last and then works in the host's window.
  plat::ui_journal::SetUserScript({Type(kParamRows, "40"), Type(kParamColumns, "31"), Click(8), Click(kParamImport),
                                   plat::ui_journal::ClickWindow(host_window)});
  plat::MSG message{};
  while (plat::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!plat::IsDialogMessageA(dialog, &message)) {
      plat::TranslateMessage(&message);
      plat::DispatchMessageA(&message);
    }
  }
  EXPECT_EQ(Globals(), (Chosen{20, 30, plugInModeIndexedColor, 1, 0}));
  EXPECT_FALSE(plat::ui_journal::ViewWindow(dialog).active);

  // The next Start brings the same dialog back to the front with the field last left
  // selected, so that Enter imports; that Import hands the values over.
  EXPECT_EQ(Start({plat::ui_journal::PressKey(plat::VK_RETURN)}), noErr);
  EXPECT_EQ(plat::ui_journal::ModelessDialog(), dialog);
  EXPECT_TRUE(plat::ui_journal::ViewWindow(dialog).active);
  const plat::ui_journal::WindowView columns = plat::ui_journal::ViewItem(dialog, kParamColumns);
  EXPECT_TRUE(columns.focused);
  EXPECT_EQ(columns.selection_start, 0);
  EXPECT_EQ(columns.selection_end, 2);
  EXPECT_EQ(Globals(), (Chosen{40, 31, plugInModeRGBColor, 1, 0}));
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  EXPECT_EQ(plat::ui_journal::ModelessDialog(), nullptr);
}

TEST_F(ParameterDialogTest, DoneEscapeTheEndOfTheScriptAndQueueFailuresCancel) {
  struct Case {
    const char* what;
    std::vector<plat::ui_journal::UserAction> script;
    long long quit_handed_on;  // -1: none
  } cases[] = {
      {"Done", {Click(kParamDone)}, -1},
      {"Escape", {plat::ui_journal::PressKey(plat::VK_ESCAPE)}, -1},
      {"end of the script", {}, 0},
      {"a quit posted to the thread", {plat::ui_journal::Post(nullptr, plat::WM_QUIT, 4, 0)}, 4},
      {"the queue fails", {plat::ui_journal::QueueError(), Click(kParamImport)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ui_journal::Clear();
    EXPECT_EQ(Start(c.script), userCanceledErr);
    EXPECT_EQ(plat::ui_journal::ModelessDialog(), nullptr);  // destroyed
    Run([](PluginGlobals* g) {
      EXPECT_EQ(g->showDialog, 0);
      EXPECT_EQ(g->dialog, nullptr);
      g->showDialog = 1;
    });
    EXPECT_EQ(FirstAt("PostQuitMessage") < plat::ui_journal::Entries().size(), c.quit_handed_on >= 0);
    if (c.quit_handed_on >= 0) {
      EXPECT_TRUE(Journaled("PostQuitMessage", c.quit_handed_on));
    }
    // The host's own loop takes the quit handed on to it.
    plat::ui_journal::SetUserScript({});
    plat::MSG quit{};
    EXPECT_EQ(plat::GetMessageA(&quit, nullptr, 0, 0), 0);
    if (c.quit_handed_on >= 0) {
      EXPECT_EQ(static_cast<long long>(quit.wParam), c.quit_handed_on);
    }
  }
  // After a failure the pump stopped at once: the click behind it was never taken.
  EXPECT_EQ(FirstAt("UserAction", "click 1"), plat::ui_journal::Entries().size());
}

TEST_F(ParameterDialogTest, ClickingTheHostWindowIsRefusedWhileTheDialogRuns) {
  ASSERT_EQ(Start({plat::ui_journal::ClickWindow(host_window), Click(kParamImport)}), noErr);
  EXPECT_TRUE(Journaled("MessageBeep", 0));
  // The dialog posted its way back to the front, to the host window and to itself.
  plat::HWND dialog = plat::ui_journal::ModelessDialog();
  EXPECT_LT(FirstAt("PostMessageA"), FirstAt("UserAction", "click 1"));
  // The focus went back to the rows field before the click.
  EXPECT_EQ(gSavedFocus, nullptr);
  EXPECT_EQ(plat::ui_journal::ViewWindow(plat::GetDlgItem(dialog, kParamImport)).style & plat::BS_TYPEMASK,
            plat::BS_DEFPUSHBUTTON);
  EXPECT_EQ(Globals(), (Chosen{256, 256, plugInModeRGBColor, 0, 0}));
}

TEST_F(ParameterDialogTest, WithoutPlatformDataTheDialogHasNoOwner) {
  host.record().platformData = nullptr;
  plat::HWND other = plat::ui_journal::CreateWindowForTest(plat::RECT{0, 0, 100, 100});
  ASSERT_EQ(Start({plat::ui_journal::ClickWindow(other), Click(kParamImport)}), noErr);
  plat::HWND dialog = plat::ui_journal::ModelessDialog();
  EXPECT_EQ(plat::GetParent(dialog), nullptr);
  EXPECT_FALSE(Journaled("MessageBeep", 0));  // no host window to keep the user from
}

TEST_F(ParameterDialogTest, InvertIsOfferedOnlyWhenTheHostCanReadBack) {
  host.record().canReadBack = 0;
  Run([](PluginGlobals* g) { g->invert = 1; });
  ASSERT_EQ(Start({Click(kParamInvert), Click(kParamImport)}), noErr);
  const plat::ui_journal::WindowView invert = plat::ui_journal::ViewItem(plat::ui_journal::ModelessDialog(), kParamInvert);
  EXPECT_FALSE(invert.enabled);
  EXPECT_EQ(invert.check, plat::BST_UNCHECKED);
  EXPECT_EQ(Globals().invert, 0);
}

// UIProc on its own, over a dialog the test creates, for what a user cannot do.
// The alpha item is offered only when the option is available and checked only when it is
// also on; Import takes the option only when it is available, whatever the item shows.
TEST_F(ParameterDialogTest, AlphaItemOnlyWhenTheOptionIsAvailable) {
  const struct Case {
    Boolean available, on;
  } cases[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "available " << int{c.available} << ", on " << int{c.on});
    PluginGlobals* g = Lock();
    g->alphaOptionAvailable = c.available;
    g->alphaIsTransparency = c.on;
    plat::HWND dialog = plat::CreateDialogParamA(GetModuleInstance(nullptr), kParameterDialogName, nullptr, UIProc,
                                                 reinterpret_cast<plat::LPARAM>(g));
    Unlock();
    ASSERT_NE(dialog, nullptr);
    const plat::ui_journal::WindowView alpha = plat::ui_journal::ViewItem(dialog, kParamAlpha);
    EXPECT_EQ(alpha.enabled, c.available != 0);
    EXPECT_EQ(alpha.check, c.available && c.on ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    plat::CheckDlgButton(dialog, kParamAlpha, plat::BST_CHECKED);
    plat::SendMessageA(dialog, plat::WM_COMMAND, plat::MAKEWPARAM(kParamImport, plat::BN_CLICKED), 0);
    EXPECT_EQ(gDialogState, kDialogImport);
    EXPECT_EQ(gDialogValues.alphaIsTransparency, c.available);
    plat::DestroyWindow(dialog);
    gDialogState = kDialogRunning;
  }
}

TEST_F(ParameterDialogTest, ImportWithNoModeCheckedKeepsRgb) {
  PluginGlobals* g = Lock();
  plat::HWND dialog = plat::CreateDialogParamA(GetModuleInstance(nullptr), kParameterDialogName, nullptr, UIProc,
                                               reinterpret_cast<plat::LPARAM>(g));
  Unlock();
  ASSERT_NE(dialog, nullptr);
  plat::CheckRadioButton(dialog, kParamFirstMode, kParamLastMode, 0);
  plat::SendMessageA(dialog, plat::WM_COMMAND, plat::MAKEWPARAM(kParamImport, plat::BN_CLICKED), 0);
  EXPECT_EQ(gDialogState, kDialogImport);
  EXPECT_EQ(gDialogValues.mode, plugInModeRGBColor);
  plat::CheckRadioButton(dialog, kParamFirstMode, kParamLastMode, 6);
  plat::SendMessageA(dialog, plat::WM_COMMAND, plat::MAKEWPARAM(kParamImport, plat::BN_CLICKED), 0);
  EXPECT_EQ(gDialogValues.mode, plugInModeGrayScale);
  plat::DestroyWindow(dialog);
}

}  // namespace
