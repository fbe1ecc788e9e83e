/*
 * Checks the alert texts and dialog positions that the plug-in computes. Alerts run inside the
 * plug-in fixture, and their texts and message box flags are read back from the recorded UI
 * journal instead of a screen. Placeholder filling and placement arithmetic are also called
 * directly on plain values, so their edge cases need no window. The last test repeats a placement
 * with real test windows.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/Alerts.h"
#include "plugin/DialogPlacement.h"
#include "plugin/PString.h"
#include "tests/plugin/PluginFixture.h"

namespace {

// The first byte holds the length and the characters follow it, so the copy takes its size from
// s[0] and not from a terminator.
std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Owns the converted string. A temporary such as P("1").s stays alive until the end of the full
// expression, which is long enough for the call it is passed to.
struct P {
  explicit P(const char* text) { CStringToPString(text, s); }
  PString s;
};

using AlertsTest = PluginTest;

TEST_F(AlertsTest, AlertShowsTheStringWithItsPlaceholdersFilled) {
  EXPECT_EQ(ShowAlert(nullptr, 1, kStringRequiresHost, P("2.5").s, nullptr), plat::IDOK);
  // An empty second argument still removes its placeholder, which leaves the "1 and ." in the
  // expected text.
  EXPECT_EQ(ShowAlert(nullptr, 1, kStringIntegerRange, P("1").s, P("").s), plat::IDOK);
  EXPECT_EQ(ShowAlert(nullptr, 1, kStringIntegerRange, P("1").s, P("30000").s), plat::IDOK);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{RequiresText("2.5"), "An integer is required between 1 and .",
                                                 "An integer is required between 1 and 30000."}));
  const auto entries = plat::ui_journal::Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().value, plat::MB_OK | plat::MB_ICONWARNING);
}

TEST_F(AlertsTest, IconKindAndShowFlag) {
  EXPECT_EQ(ShowAlertWithIcon(nullptr, 1, kStringIncompatibleHost, nullptr, nullptr, kAlertIconStop), plat::IDOK);
  // A show flag of 0 returns 0 instead of a button and records nothing, so only two texts are
  // expected below.
  EXPECT_EQ(ShowAlert(nullptr, 0, kStringIncompatibleHost, nullptr, nullptr), 0);
  EXPECT_EQ(ShowAlert(nullptr, 1, 0, nullptr, nullptr), plat::IDOK);  // no string: an empty text
  EXPECT_EQ(Alerts(), (std::vector<std::string>{kIncompatibleText, ""}));
  EXPECT_EQ(plat::ui_journal::Entries().front().value, plat::MB_OK | plat::MB_ICONHAND);
}

// Only ^0, ^1 and ^2 are placeholders. A caret before another digit, before a letter or at the end
// of the text stays as it is.
TEST(SubstitutePlaceholders, EdgeCases) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"^0|^1|^2", "zero|one|two"},
      {"a ^^1 b", "a ^one b"},  // a doubled caret keeps one in front of the text
      {"^3 and ^9", "^3 and ^9"},
      {"^x1 ^", "^x1 ^"},
      {"end ^2", "end two"},
      {"^1^1", "oneone"},
  };
  for (const Case& c : cases) {
    P text(c.text);
    SubstitutePlaceholders(text.s, P("zero").s, P("one").s, P("two").s);
    EXPECT_EQ(Text(text.s), c.expected) << c.text;
  }
}

TEST(SubstitutePlaceholders, NullOrEmptyArgumentsRemoveThePair) {
  P text("[^0][^1][^2]");
  SubstitutePlaceholders(text.s, nullptr, P("").s, nullptr);
  EXPECT_EQ(Text(text.s), "[][][]");
}

// Removing an empty pair moves the next one into its place: "^0^1" becomes "^1" at the same index.
// A scan that stepped on after the removal would miss that caret.
TEST(SubstitutePlaceholders, APlaceholderRightAfterAnEmptyOneIsStillFilled) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"^0^1", "one"},
      {"[^0^2]", "[two]"},
      {"^0^0^1.", "one."},
  };
  for (const Case& c : cases) {
    P text(c.text);
    SubstitutePlaceholders(text.s, P("").s, P("one").s, P("two").s);
    EXPECT_EQ(Text(text.s), c.expected) << c.text;
  }
}

// Filling both pairs would need more than 400 characters. The first argument and " and " take 205,
// which leaves 49 before the limit of 254, and the terminator then sits in byte 255.
TEST(SubstitutePlaceholders, TheResultStaysWithin254Characters) {
  const std::string long_arg(200, 'a');
  P text("^1 and ^2 and more");
  SubstitutePlaceholders(text.s, nullptr, P(long_arg.c_str()).s, P(long_arg.c_str()).s);
  EXPECT_EQ(text.s[0], 254);
  EXPECT_EQ(text.s[255], 0);
  EXPECT_EQ(Text(text.s).substr(0, 205), long_arg + " and ");
}

// Across, (800 - 300) / 2 = 250, less a shift for the caption button: 24 without a system menu, 36
// with one. Down, (600 - 200) / 3 = 133.
TEST(DialogPlacement, CentredAcrossAThirdDown) {
  DialogPlacementInput in{plat::RECT{0, 0, 800, 600}, 300, 200, false, 36, 1920, 1080};
  const plat::POINT at = ComputeDialogPlacement(in);
  EXPECT_EQ(at.y, 133);
  EXPECT_EQ(at.x, 250 - (36 - 36 / 3));  // two thirds of the caption button's width

  in.has_system_menu = true;
  EXPECT_EQ(ComputeDialogPlacement(in).x, 250 - 36);
}

TEST(DialogPlacement, KeptOnTheScreen) {
  // A parent near the right and bottom edges, and a dialog larger than the parent.
  DialogPlacementInput in{plat::RECT{1700, 950, 1900, 1050}, 400, 300, true, 36, 1920, 1080};
  // Unclamped, x would be 1700 - 100 - 36 = 1564 and the right edge 1964, past 1920. The dialog is
  // therefore pulled back until its edges meet the screen's.
  const plat::POINT at = ComputeDialogPlacement(in);
  EXPECT_EQ(at.x, 1920 - 400);
  EXPECT_EQ(at.y, 1080 - 300);
  // Pulling back a dialog wider than the screen would give 1920 - 3000 = -1080. The lower limit of
  // 0 wins, so the top left corner stays visible.
  in.dialog_width = 3000;
  in.dialog_height = 2000;
  EXPECT_EQ(ComputeDialogPlacement(in).x, 0);
  EXPECT_EQ(ComputeDialogPlacement(in).y, 0);
}

}  // namespace

namespace {

TEST_F(AlertsTest, DialogIsPlacedOverItsParentWindow) {
  plat::HWND parent = plat::ui_journal::CreateWindowForTest(plat::RECT{0, 0, 800, 600});
  plat::HWND dialog = plat::ui_journal::CreateWindowForTest(plat::RECT{10, 10, 310, 210}, 0, parent);
  // Only the dialog is passed; the parent comes from the window itself. The dialog moves from (10,
  // 10) but keeps its size of 300 by 200.
  PlaceDialogOverParent(dialog);
  plat::RECT placed{};
  plat::GetWindowRect(dialog, &placed);
  const int button = plat::ui_journal::kCaptionButtonWidth;
  EXPECT_EQ(placed.left, 250 - (button - button / 3));
  EXPECT_EQ(placed.top, 133);
  EXPECT_EQ(placed.right - placed.left, 300);
  EXPECT_EQ(placed.bottom - placed.top, 200);
  plat::ui_journal::DestroyWindowForTest(dialog);
  plat::ui_journal::DestroyWindowForTest(parent);
}

}  // namespace
