#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/AboutBox.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using namespace plat::host;
using plat::ui_journal::Step;

class AboutBoxTest : public PluginTest {
 protected:
  // Runs the About selector with the dialog driven by `script`.
  void RunAbout(std::vector<Step> script) {
    plat::ui_journal::SetDialogScript(std::move(script));
    // Through the host, which checks that the module left its About record alone.
    EXPECT_EQ(host.Call(PluginMain, acquireSelectorAbout), noErr);
  }
  static std::vector<plat::ui_journal::Entry> Calls(const std::string& call) {
    std::vector<plat::ui_journal::Entry> found;
    for (const auto& entry : plat::ui_journal::Entries()) {
      if (entry.call == call) found.push_back(entry);
    }
    return found;
  }
};

TEST_F(AboutBoxTest, ShowsStringSixteenThousandInItemThree) {
  RunAbout({});
  const auto dialogs = Calls("DialogBoxParamA");
  ASSERT_EQ(dialogs.size(), 1u);
  const auto texts = Calls("SetDlgItemTextA");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].value, 3);
  EXPECT_EQ(texts[0].text.rfind("VYX Capture\n\nVersion CS6 Release \n", 0), 0u) << texts[0].text;
  EXPECT_NE(texts[0].text.find("A Capture plug-in module for VYX Merva\xAE."), std::string::npos);
  EXPECT_EQ(Calls("SetWindowPos").size(), 1u);  // placed over its parent
  EXPECT_EQ(host.data_word(), 0);
}

TEST_F(AboutBoxTest, EnterEscClickAndTheTwoButtonsClose) {
  const std::vector<Step> closers = {
      {plat::WM_CHAR, 13, 0}, {plat::WM_CHAR, 27, 0}, {plat::WM_LBUTTONDOWN, 0, 0},
      {plat::WM_COMMAND, 1, 0}, {plat::WM_COMMAND, 2, 0},
  };
  for (const Step& closer : closers) {
    plat::ui_journal::Clear();
    // A key that does not close comes first; the closer must end the dialog with 0.
    RunAbout({{plat::WM_CHAR, 'a', 0}, {plat::WM_COMMAND, 3, 0}, closer});
    const auto ends = Calls("EndDialog");
    ASSERT_EQ(ends.size(), 1u) << closer.message << "/" << closer.wparam;
    EXPECT_EQ(ends[0].value, 0);
  }
}

// The host's file-list suite has BrowseUrl as its fourth entry (index 3) and entries at
// every other index that complain when called.
TEST_F(AboutBoxTest, LinkButtonsOpenTheSiteThroughTheFileListSuitesFourthEntry) {
  for (int item : {4, 5}) {
    host.suites().browsed.clear();
    plat::ui_journal::Clear();
    RunAbout({{plat::WM_COMMAND, static_cast<plat::WPARAM>(item), 0}, {plat::WM_COMMAND, 1, 0}});
    const auto items = Calls("GetDlgItemTextA");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, item);
    ASSERT_EQ(host.suites().browsed.size(), 1u) << item;
    EXPECT_EQ(host.suites().browsed[0], "http://" + items[0].text);
    if (item == 4) {
      EXPECT_EQ(items[0].text, "www.vyx.com");  // the button's text
    }
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
}

TEST_F(AboutBoxTest, WithoutAFileListSuiteTheLinkDoesNothing) {
  host.suites().offer_file_list = false;
  RunAbout({{plat::WM_COMMAND, 4, 0}, {plat::WM_COMMAND, 1, 0}});
  EXPECT_TRUE(host.suites().browsed.empty());
  EXPECT_EQ(gGetFileListSuite.error(), errPlugInHostInsufficient);
  EXPECT_EQ(Calls("EndDialog").size(), 1u);  // the dialog went on
}

TEST_F(AboutBoxTest, NoPlatformDataMeansNoOwner) {
  host.about().platformData = nullptr;
  RunAbout({});
  EXPECT_EQ(Calls("DialogBoxParamA").size(), 1u);
  EXPECT_EQ(Calls("SetDlgItemTextA").size(), 1u);
}

}  // namespace
