// Dialog templates read from resource bytes: every field, and malformed templates refused.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/dialog_template.h"

namespace {

using namespace plat;
using namespace plat::sim;

// Builds template bytes by hand, low byte first on any host. Each method returns the builder, so a
// chain of calls reads in the order of the fields.
class TemplateBuilder {
 public:
  TemplateBuilder& Word(WORD value) {
    bytes.push_back(static_cast<BYTE>(value));
    bytes.push_back(static_cast<BYTE>(value >> 8));
    return *this;
  }
  TemplateBuilder& Dword(DWORD value) { return Word(static_cast<WORD>(value)).Word(static_cast<WORD>(value >> 16)); }
  TemplateBuilder& Text(const std::u16string& text) {
    for (const char16_t unit : text) Word(unit);
    return Word(0);
  }
  // 0xFFFF in place of the first character says that a number follows instead of text.
  TemplateBuilder& Ordinal(WORD ordinal) { return Word(0xFFFF).Word(ordinal); }
  // Items start at multiples of 4 from the start of the template, so this comes before each one.
  TemplateBuilder& Align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  std::vector<BYTE> bytes;
};

// A dialog with a font, a named class item with creation data, and an ordinal-class item
// whose text is an ordinal.
std::vector<BYTE> SampleTemplate() {
  TemplateBuilder t;
  // Style, extended style, item count, then x, y, width and height. Bit 0x40 of the style
  // announces a font, which is why a point size and a face name follow the title.
  t.Dword(0x80C000C0).Dword(0x100).Word(2).Word(1).Word(2).Word(300).Word(200);
  t.Word(0).Word(0).Text(u"Caf\u00E9").Word(9).Text(u"Helv");
  t.Align().Dword(0x50010000).Dword(0).Word(5).Word(6).Word(7).Word(8).Word(42);
  // The 2 counts the bytes of creation data. The word 0xCDAB is stored low byte first and reads
  // back as 0xAB, 0xCD.
  t.Text(u"MyClass").Text(u"\u20AC uro").Word(2).Word(0xCDAB);
  t.Align().Dword(0x50000003).Dword(0).Word(static_cast<WORD>(-1)).Word(0).Word(32).Word(32).Word(0xFFFF);
  t.Ordinal(0x82).Ordinal(107).Word(0);
  return t.bytes;
}

TEST(DialogTemplate, EveryFieldOfHeaderAndItems) {
  const std::vector<BYTE> bytes = SampleTemplate();
  DialogTemplate dialog;
  ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), dialog));
  EXPECT_EQ(dialog.style, 0x80C000C0u);
  EXPECT_EQ(dialog.ex_style, 0x100u);
  EXPECT_EQ(dialog.x, 1);
  EXPECT_EQ(dialog.y, 2);
  EXPECT_EQ(dialog.cx, 300);
  EXPECT_EQ(dialog.cy, 200);
  EXPECT_EQ(dialog.title, "Caf\xE9");
  EXPECT_EQ(dialog.point_size, 9);
  EXPECT_EQ(dialog.font, "Helv");
  ASSERT_EQ(dialog.items.size(), 2u);

  const DialogItem& named = dialog.items[0];
  EXPECT_EQ(named.style, 0x50010000u);
  EXPECT_EQ(named.x, 5);
  EXPECT_EQ(named.cy, 8);
  EXPECT_EQ(named.id, 42);
  EXPECT_EQ(named.class_ordinal, 0);
  EXPECT_EQ(named.class_name, "MyClass");
  EXPECT_EQ(named.text, "\x80 uro");
  EXPECT_EQ(named.creation_data, (std::vector<BYTE>{0xAB, 0xCD}));

  const DialogItem& icon = dialog.items[1];
  // Position and id both hold the bits 0xFFFF, but x is signed and reads as -1 while the id stays
  // 65535.
  EXPECT_EQ(icon.x, -1);
  EXPECT_EQ(icon.id, 0xFFFF);
  EXPECT_EQ(icon.class_ordinal, 0x82);
  EXPECT_EQ(icon.class_name, "STATIC");
  EXPECT_EQ(icon.text, "");
  EXPECT_EQ(icon.text_ordinal, 107);
}

TEST(DialogTemplate, EveryTruncationIsRefused) {
  const std::vector<BYTE> whole = SampleTemplate();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::vector<BYTE> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    DialogTemplate dialog;
    EXPECT_FALSE(ParseDialogTemplate(part.data(), part.size(), dialog)) << length;
    // The first item may have been read whole before the cut; a refusal must still leave none
    // behind.
    EXPECT_TRUE(dialog.items.empty());
  }
}

TEST(DialogTemplate, ExtendedTemplatesAndMissingItemsAreRefused) {
  TemplateBuilder extended;
  // The words 1 and 0xFFFF, where a plain template has its style, mark the extended format.
  extended.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0x80C000C0).Word(0);
  extended.Word(0).Word(0).Word(10).Word(10).Word(0).Word(0).Word(0);
  DialogTemplate dialog;
  EXPECT_FALSE(ParseDialogTemplate(extended.bytes.data(), extended.bytes.size(), dialog));

  std::vector<BYTE> bytes = SampleTemplate();
  // The item count follows two 4-byte styles, so its low byte is at 8. The parser then looks for a
  // third item where the bytes end.
  bytes[8] = 3;  // one more item than the template holds
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), dialog));
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 100, dialog));
}

}  // namespace
