// Both dialogs of the module, as compiled: styles, items, ids, classes and rectangles.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/sim/dialog_template.h"
#include "ResBytes.h"

namespace {

// One expected control. The rectangle is in dialog units relative to the dialog, as the template
// stores it, not in pixels.
struct Item {
  int id;
  const char* class_name;
  const char* text;
  plat::DWORD style;
  short x, y, cx, cy;
};

// One expected dialog. A name such as "#16000" stands for the integer id 16000, while "UIPARAM" is
// a real string name.
struct Dialog {
  const char* name;
  // In 0x80C000C0 the high bits make a popup with a caption, 0x80 is the modal frame and 0x40 says
  // that the template carries a font.
  plat::DWORD style;
  short x, y, cx, cy;
  const char* title;
  const char* font;
  std::vector<Item> items;
};

// Items stand in template order, which is also the tab order, and are compared by position. Moving
// a row here fails the test even if no value changes.
const std::vector<Dialog>& Dialogs() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Dialog> dialogs = {
      {"UIPARAM", 0x80C000C0, 68, 28, 152, 135, "Import", "Helv",
       {
           {1, "BUTTON", "&Import", 0x50014001, 96, 5, 46, 14},
           {2, "BUTTON", "&Done", 0x50014000, 96, 23, 46, 14},
           {10, "STATIC", "Ro&ws:", 0x50020002, 6, 7, 30, 10},
           {3, "EDIT", "", 0x50830000, 40, 5, 28, 12},
           {11, "STATIC", "&Columns:", 0x50020002, 6, 25, 30, 10},
           {4, "EDIT", "", 0x50830000, 40, 23, 28, 12},
           {13, "BUTTON", "Mode", 0x50020007, 10, 41, 78, 64},
           {5, "BUTTON", "&Bitmap", 0x50034004, 20, 57, 64, 10},
           {6, "BUTTON", "&Gray Scale", 0x50034004, 20, 67, 64, 10},
           {7, "BUTTON", "&Indexed Color", 0x50034004, 20, 77, 64, 10},
           {8, "BUTTON", "&RGB Color", 0x50034004, 20, 87, 64, 10},
           {9, "BUTTON", "In&vert", 0x50014002, 20, 111, 59, 10},
           {14, "BUTTON", "Con&vert alpha to transparency", 0x50014002, 20, 122, 121, 10},
       }},
      {"#16000", 0x80C000C0, 0, 0, 189, 120, "", "MS Sans Serif",
       {
           {1, "BUTTON", "OK", 0x48010001, 171, 7, 11, 14},
           {2, "BUTTON", "Cancel", 0x48010000, 172, 24, 10, 14},
           {3, "STATIC", "Static", 0x50020000, 16, 7, 148, 83},
           {4, "BUTTON", "www.vyx.com", 0x50010000, 13, 100, 67, 13},
       }},
  };
  return dialogs;
}

TEST(Dialogs, CompiledAsTheirTables) {
  for (const Dialog& expected : Dialogs()) {
    SCOPED_TRACE(expected.name);
    const plat::res::ResourceEntry* entry = CompiledEntry(expected.name, plat::RT_DIALOG);
    ASSERT_NE(entry, nullptr);
    // 1033 is 0x0409, US English.
    EXPECT_EQ(entry->language, 1033);
    plat::sim::DialogTemplate dialog;
    ASSERT_TRUE(plat::sim::ParseDialogTemplate(entry->data, entry->size, dialog));
    EXPECT_EQ(dialog.style, expected.style);
    EXPECT_EQ(dialog.ex_style, 0u);
    EXPECT_EQ(dialog.x, expected.x);
    EXPECT_EQ(dialog.y, expected.y);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    EXPECT_EQ(dialog.menu, "");
    EXPECT_EQ(dialog.class_name, "");
    EXPECT_EQ(dialog.title, expected.title);
    // The point size and font name are present because of the 0x40 style bit, DS_SETFONT.
    EXPECT_EQ(dialog.point_size, 8);
    EXPECT_EQ(dialog.font, expected.font);
    // The counts must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(dialog.items.size(), expected.items.size());
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
      const Item& want = expected.items[i];
      const plat::sim::DialogItem& item = dialog.items[i];
      // Adds the control's id to any failure below, since the same checks run for each item.
      SCOPED_TRACE(want.id);
      EXPECT_EQ(item.id, want.id);
      EXPECT_EQ(item.class_name, want.class_name);
      EXPECT_NE(item.class_ordinal, 0);  // predefined classes as ordinals
      EXPECT_EQ(item.text, want.text);
      EXPECT_EQ(item.style, want.style);
      EXPECT_EQ(item.ex_style, 0u);
      EXPECT_EQ(item.x, want.x);
      EXPECT_EQ(item.y, want.y);
      EXPECT_EQ(item.cx, want.cx);
      EXPECT_EQ(item.cy, want.cy);
      EXPECT_TRUE(item.creation_data.empty());
    }
  }
}

// The about box keeps both buttons in its template but neither shows nor enables them. Their style
// begins 0x48, child and disabled, where a visible control such as the static text begins 0x50.
TEST(Dialogs, AboutBoxOkAndCancelAreHiddenAndDisabled) {
  constexpr plat::DWORD kVisible = 0x10000000;
  constexpr plat::DWORD kDisabled = 0x08000000;
  // The id given as an integer resource finds the same entry as "#16000" in the table above.
  const plat::res::ResourceEntry* entry = CompiledEntry(plat::MAKEINTRESOURCEA(16000), plat::RT_DIALOG);
  ASSERT_NE(entry, nullptr);
  plat::sim::DialogTemplate dialog;
  ASSERT_TRUE(plat::sim::ParseDialogTemplate(entry->data, entry->size, dialog));
  // Guards the two fixed indexes below; a shorter list stops the test here.
  ASSERT_GE(dialog.items.size(), 2u);
  for (const plat::sim::DialogItem& item : {dialog.items[0], dialog.items[1]}) {
    EXPECT_EQ(item.style & kVisible, 0u) << item.text;
    // Comparing with the mask itself gives a clear expected value, where the visible bit above
    // must be 0.
    EXPECT_EQ(item.style & kDisabled, kDisabled) << item.text;
  }
}

}  // namespace
