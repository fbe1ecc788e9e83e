/*
 * Reads a compiled dialog template front to back into a DialogTemplate, in one pass with no
 * seeking. ParseDialogTemplate clears the result and hands the bytes to ParseInto, which reads the
 * header and then calls ParseItem once per counted control. Both draw their fields from one
 * Cursor, whose position carries the state between them, so the reads must stay in the order the
 * format stores them. The first read that fails ends the parse, and the caller then gets an empty
 * template rather than a partial one.
 */
#include "platform/sim/dialog_template.h"

#include <array>
#include <utility>

#include "platform/resource_file.h"

namespace plat::sim {
namespace {

constexpr WORD kOrdinalMark = 0xFFFF;

constexpr std::array<std::pair<WORD, const char*>, 6> kPredefinedClasses = {{
    {0x0080, "BUTTON"},
    {0x0081, "EDIT"},
    {0x0082, "STATIC"},
    {0x0083, "LISTBOX"},
    {0x0084, "SCROLLBAR"},
    {0x0085, "COMBOBOX"},
}};

class Cursor {
 public:
  Cursor(const BYTE* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  bool Word(WORD& out) {
    // Since at_ never passes size_, this unsigned subtraction cannot wrap; writing it as at_ + 2 >
    // size_ could overflow instead.
    if (size_ - at_ < 2) return false;
    out = static_cast<WORD>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Short(short& out) {
    WORD word = 0;
    if (!Word(word)) return false;
    out = static_cast<short>(word);
    return true;
  }
  bool Dword(DWORD& out) {
    WORD low = 0, high = 0;
    if (!Word(low) || !Word(high)) return false;
    out = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
    return true;
  }
  // A NUL-terminated UTF-16 text, converted to ANSI.
  bool Text(std::string& out) {
    std::u16string text;
    for (;;) {
      WORD unit = 0;
      if (!Word(unit)) return false;
      if (unit == 0) break;
      text.push_back(static_cast<char16_t>(unit));
    }
    out = res::AnsiFromUtf16(text);
    return true;
  }
  // Nothing (0x0000), an ordinal (0xFFFF, id) or a text.
  bool TextOrOrdinal(std::string& text, WORD& ordinal) {
    text.clear();
    ordinal = 0;
    if (size_ - at_ < 2) return false;
    // Peeks without advancing, because a word other than the mark is already the first character
    // of the text, or its terminator, and Text must read it again.
    const WORD first = static_cast<WORD>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    if (first == kOrdinalMark) {
      at_ += 2;
      return Word(ordinal);
    }
    return Text(text);
  }
  bool Bytes(std::size_t count, std::vector<BYTE>& out) {
    if (size_ - at_ < count) return false;
    out.assign(bytes_ + at_, bytes_ + at_ + count);
    at_ += count;
    return true;
  }
  bool AlignDword() {
    // Rounds up relative to the template's first byte, not the memory address: 13 becomes 16, and
    // 16 stays 16.
    const std::size_t aligned = (at_ + 3) & ~static_cast<std::size_t>(3);
    if (aligned > size_) return false;
    at_ = aligned;
    return true;
  }

 private:
  const BYTE* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool ParseItem(Cursor& in, DialogItem& item) {
  if (!in.AlignDword() || !in.Dword(item.style) || !in.Dword(item.ex_style) || !in.Short(item.x) ||
      !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy) || !in.Word(item.id)) {
    return false;
  }
  if (!in.TextOrOrdinal(item.class_name, item.class_ordinal)) return false;
  // An ordinal missing from the table leaves the class name empty but does not fail the parse;
  // class_ordinal still holds the number.
  if (item.class_ordinal != 0) item.class_name = ClassNameOfOrdinal(item.class_ordinal);
  if (!in.TextOrOrdinal(item.text, item.text_ordinal)) return false;
  WORD extra = 0;
  return in.Word(extra) && in.Bytes(extra, item.creation_data);
}

}  // namespace

const char* ClassNameOfOrdinal(WORD ordinal) {
  for (const auto& [id, name] : kPredefinedClasses) {
    if (id == ordinal) return name;
  }
  return "";
}

namespace {

bool ParseInto(const void* bytes, std::size_t size, DialogTemplate& dialog) {
  Cursor in(static_cast<const BYTE*>(bytes), size);
  WORD count = 0;
  WORD ordinal = 0;
  if (!in.Dword(dialog.style) || !in.Dword(dialog.ex_style)) return false;
  // An extended template starts with version 1 and signature 0xFFFF where these lie.
  if ((dialog.style & 0xFFFF) == 1 && (dialog.style >> 16) == kOrdinalMark) return false;
  if (!in.Word(count) || !in.Short(dialog.x) || !in.Short(dialog.y) || !in.Short(dialog.cx) ||
      !in.Short(dialog.cy)) {
    return false;
  }
  // The ordinal is read only to move past it, so a menu or class given by number leaves its text
  // empty.
  if (!in.TextOrOrdinal(dialog.menu, ordinal) || !in.TextOrOrdinal(dialog.class_name, ordinal) ||
      !in.Text(dialog.title)) {
    return false;
  }
  // These two fields exist only when the style bit is set; reading them without it would consume
  // bytes of the first item.
  if ((dialog.style & DS_SETFONT) != 0 && (!in.Word(dialog.point_size) || !in.Text(dialog.font))) {
    return false;
  }
  for (WORD i = 0; i < count; ++i) {
    DialogItem item;
    if (!ParseItem(in, item)) return false;
    dialog.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

bool ParseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate& dialog) {
  dialog = DialogTemplate{};
  if (bytes != nullptr && ParseInto(bytes, size, dialog)) return true;
  // Drops the fields and items read before the failure.
  dialog = DialogTemplate{};
  return false;
}

}  // namespace plat::sim
