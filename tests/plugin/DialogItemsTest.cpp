// Dialog item routines over an edit field of the parameter dialog's template: integers and
// decimals read from the text, and the range reports that set the field and alert.

#include <string>
#include <vector>

#include "PluginFixture.h"
#include "plugin/DialogItems.h"
#include "plugin/PString.h"

namespace {

// The edit field that the reading and range tests write to and read back.
constexpr int kField = 3;

// Returning 0 marks each message as not handled, which leaves the dialog to its default behavior.
plat::INT_PTR QuietProcedure(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) { return 0; }

// Gives each test a fresh dialog built from the plug-in's own template, so control states and
// texts do not carry over from one test to the next.
class DialogItemsTest : public PluginTest {
 protected:
  // The journal is cleared before the dialog is created, so it starts without entries from earlier
  // tests.
  void SetUp() override {
    PluginTest::SetUp();
    plat::ui_journal::Reset();
    dialog = plat::CreateDialogParamA(GetModuleInstance(nullptr), "UIPARAM", nullptr, QuietProcedure, 0);
    ASSERT_NE(dialog, nullptr);
  }
  // Runs in the reverse order of SetUp: the dialog goes first, while the base fixture is still in
  // place.
  void TearDown() override {
    plat::DestroyWindow(dialog);
    plat::ui_journal::Reset();
    PluginTest::TearDown();
  }
  // Returns at most 63 characters, because the terminator takes the last byte of the buffer.
  std::string Text() {
    char text[64] = {};
    plat::GetDlgItemTextA(dialog, kField, text, sizeof text);
    return text;
  }
  plat::HWND dialog = nullptr;
};

// The integer range is 1 to 30 and the decimal range -5 to 30, so "0" fails only as an integer. An
// out of range value is still delivered, while text that is no number delivers 0. A comma works as
// a decimal separator, and an integer field rejects "-2.5" as a whole.
TEST_F(DialogItemsTest, ReadIntegerAndDecimalItems) {
  struct Case {
    const char* text;
    int integer_answer;
    std::int32_t integer;
    int decimal_answer;
    double decimal;
  } cases[] = {
      {"12", kItemValueValid, 12, kItemValueValid, 12},
      {" 7 ", kItemValueValid, 7, kItemValueValid, 7},
      {"0", kItemValueOutOfRange, 0, kItemValueValid, 0},
      {"31", kItemValueOutOfRange, 31, kItemValueOutOfRange, 31},
      {"-2.5", kItemValueNotANumber, 0, kItemValueValid, -2.5},
      {"3,25", kItemValueNotANumber, 0, kItemValueValid, 3.25},
      {"abc", kItemValueNotANumber, 0, kItemValueNotANumber, 0},
      {"", kItemValueNotANumber, 0, kItemValueNotANumber, 0},
  };
  for (const Case& c : cases) {
    plat::SetDlgItemTextA(dialog, kField, c.text);
    // Starts at a value no case expects, so an output left unwritten would show.
    std::int32_t integer = -1;
    EXPECT_EQ(ReadIntegerItem(dialog, kField, 1, 30, &integer), c.integer_answer) << c.text;
    EXPECT_EQ(integer, c.integer) << c.text;
    double decimal = -1;
    EXPECT_EQ(ReadDecimalItem(dialog, kField, -5.0, 30.0, &decimal), c.decimal_answer) << c.text;
    EXPECT_EQ(decimal, c.decimal) << c.text;
  }
}

// A value below the range becomes the minimum and one above it the maximum, in both the variable
// and the field: 0 gives 1, 40000 gives 30000, and 9.5 gives 5.0.
TEST_F(DialogItemsTest, RangeReportsSetTheNearerBoundAlertAndSelectTheField) {
  std::int32_t value = 0;
  ReportIntegerRange(dialog, kField, 1, 30000, &value, 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Text(), "1");
  value = 40000;
  ReportIntegerRange(dialog, kField, 1, 30000, &value, 0);  // no alert asked for
  EXPECT_EQ(Text(), "30000");

  plat::SetDlgItemTextA(dialog, kField, "9.50");
  double decimal = 9.5;
  ReportDecimalRange(dialog, kField, 0.0, 5.0, &decimal, 1);
  EXPECT_EQ(decimal, 5.0);
  EXPECT_EQ(Text(), "5.0");  // two decimals asked; a trailing zero decimal is dropped
  // The 40000 report passed 0 as its last argument, so the integer text appears once.
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"An integer is required between 1 and 30000.",
                                                "A decimal number is required between 0.0 and 5.0."}));
  const plat::ui_journal::WindowView field = plat::ui_journal::ViewItem(dialog, kField);
  EXPECT_TRUE(field.focused);
  EXPECT_EQ(field.selection_start, 0);
  // The selection spans the three characters of the new text "5.0", so typing replaces it.
  EXPECT_EQ(field.selection_end, 3);
}

TEST_F(DialogItemsTest, ButtonsVisibilityAndEnabling) {
  // No button is checked yet, which reads as 0. Afterwards the answer is the control's ID, 7, and
  // not its position in the group.
  EXPECT_EQ(GetCheckedRadio(dialog, 5, 8), 0);
  plat::CheckRadioButton(dialog, 5, 8, 7);
  EXPECT_EQ(GetCheckedRadio(dialog, 5, 8), 7);
  // The answer is the state after the toggle: the box starts clear, so the first call gives true.
  EXPECT_TRUE(ToggleCheckBox(dialog, 9));
  EXPECT_FALSE(ToggleCheckBox(dialog, 9));
  HideItem(dialog, 14);
  EXPECT_FALSE(plat::ui_journal::ViewItem(dialog, 14).visible);
  ShowItem(dialog, 14);
  EXPECT_TRUE(plat::ui_journal::ViewItem(dialog, 14).visible);
  DisableItem(dialog, 2);
  EXPECT_FALSE(plat::ui_journal::ViewItem(dialog, 2).enabled);
  EnableItem(dialog, 2);
  EXPECT_TRUE(plat::ui_journal::ViewItem(dialog, 2).enabled);
  SetDefaultButton(dialog, 2);
  const plat::ui_journal::WindowView done = plat::ui_journal::ViewItem(dialog, 2);
  // The button type shares the style word with other flags, so it is masked out before the
  // comparison.
  EXPECT_EQ(done.style & plat::BS_TYPEMASK, plat::BS_DEFPUSHBUTTON);
  EXPECT_TRUE(done.focused);
  // A text of 255 characters goes out as 254.
  PString text;
  PStringClear(text);
  for (int i = 0; i < 255; ++i) text[1 + i] = 'x';
  text[0] = 255;
  SetItemPString(dialog, kField, text);
  EXPECT_EQ(Text().size(), 63u);  // the read buffer's size
  PString back;
  PStringClear(back);
  // Reading into a PString is not cut at 63 characters, so its length byte shows how much text the
  // field really holds.
  GetItemPString(dialog, kField, back);
  EXPECT_EQ(back[0], 254);
}

}  // namespace
