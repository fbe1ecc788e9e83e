/*
 * Reads, writes and restyles dialog controls by item id, with text passing through length-prefixed
 * PStrings. The numeric readers parse an item and return a verdict along with the value. For an
 * out-of-range verdict the matching Report function takes that value, replaces it with a bound,
 * rewrites the item and alerts the user. Both kinds of report end in AlertRange, which leaves the
 * item selected for retyping.
 */
#include "plugin/DialogItems.h"

#include "platform/ui.h"
#include "plugin/Alerts.h"
#include "plugin/NumberText.h"
#include "plugin/PString.h"

namespace {

plat::HWND Item(plat::HWND dialog, int item_id) { return plat::GetDlgItem(dialog, item_id); }

// The clear is needed because GetItemPString appends to what the string already holds.
void ItemPString(plat::HWND dialog, int item_id, unsigned char* s) {
  PStringClear(s);
  GetItemPString(dialog, item_id, s);
}

// The range alert: beep, the text with the two bounds, then the item selected.
void AlertRange(plat::HWND dialog, int item_id, std::int16_t string_id, const unsigned char* min_text,
                const unsigned char* max_text, std::int16_t show) {
  // The beep sounds even when show is 0, which suppresses just the message box.
  plat::MessageBeep(plat::MB_ICONWARNING);
  ShowAlert(dialog, show, string_id, min_text, max_text);
  // Comes after the modal box has closed, since the box takes the focus while it is open.
  SelectItemText(dialog, item_id);
}

}  // namespace

int GetCheckedRadio(plat::HWND dialog, int first_id, int last_id) {
  for (int id = first_id; id <= last_id; ++id) {
    if (plat::IsDlgButtonChecked(dialog, id) != plat::BST_UNCHECKED) return id;
  }
  // 0 stands for no checked button, so the range should not include an item with id 0.
  return 0;
}

void SetDefaultButton(plat::HWND dialog, int item_id) {
  plat::HWND item = Item(dialog, item_id);
  plat::SendMessageA(item, plat::BM_SETSTYLE, static_cast<plat::WPARAM>(plat::BS_DEFPUSHBUTTON), plat::TRUE);
  plat::SetFocus(item);
}

void SelectItemText(plat::HWND dialog, int item_id) {
  plat::HWND item = Item(dialog, item_id);
  // The range 0 to -1 selects the whole text of an edit control.
  plat::SendMessageA(item, plat::EM_SETSEL, 0, -1);
  plat::SetFocus(item);
}

void SetItemVisible(plat::HWND dialog, int item_id, bool visible) {
  plat::ShowWindow(Item(dialog, item_id), visible ? plat::SW_SHOW : plat::SW_HIDE);
}
void ShowItem(plat::HWND dialog, int item_id) { SetItemVisible(dialog, item_id, true); }
void HideItem(plat::HWND dialog, int item_id) { SetItemVisible(dialog, item_id, false); }

void SetItemEnabled(plat::HWND dialog, int item_id, bool enabled) {
  plat::EnableWindow(Item(dialog, item_id), enabled ? plat::TRUE : plat::FALSE);
}
void EnableItem(plat::HWND dialog, int item_id) { SetItemEnabled(dialog, item_id, true); }
void DisableItem(plat::HWND dialog, int item_id) { SetItemEnabled(dialog, item_id, false); }

bool ToggleCheckBox(plat::HWND dialog, int item_id) {
  // This is the new state, not the current one: an unchecked box becomes checked, and any other
  // state, the indeterminate one included, becomes unchecked.
  const bool checked = plat::IsDlgButtonChecked(dialog, item_id) == plat::BST_UNCHECKED;
  plat::CheckDlgButton(dialog, item_id, checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  return checked;
}

// Appends to s, which must already be a valid PString.
void GetItemPString(plat::HWND dialog, int item_id, unsigned char* s) {
  char text[256] = {};
  const plat::UINT length = plat::GetDlgItemTextA(dialog, item_id, text, sizeof text);
  PStringAppend(s, text, 0, static_cast<int>(length < sizeof text ? length : sizeof text - 1));
}

void SetItemPString(plat::HWND dialog, int item_id, unsigned char* s) {
  // A length of 255 would put the closing zero at index 256, past a 256-byte string. Cutting to
  // 254 puts it at index 255; the caller's string is changed by this.
  if (s[0] == 255) s[0] = 254;
  s[s[0] + 1] = 0;
  plat::SetDlgItemTextA(dialog, item_id, reinterpret_cast<const char*>(s + 1));
}

int ReadIntegerItem(plat::HWND dialog, int item_id, std::int32_t min, std::int32_t max, std::int32_t* value) {
  PString text;
  ItemPString(dialog, item_id, text);
  std::int32_t number = 0;
  if (PStringToInt(text, &number) == kNotANumber) {
    *value = 0;
    return kItemValueNotANumber;
  }
  *value = number;
  // An out-of-range number is still stored, because ReportIntegerRange needs it to tell which
  // bound was crossed.
  return number < min || number > max ? kItemValueOutOfRange : kItemValueValid;
}

// Expects a value outside the range: with bounds 1 and 100, 0 becomes 1 and 250 becomes 100. A
// value already inside would become max.
void ReportIntegerRange(plat::HWND dialog, int item_id, std::int32_t min, std::int32_t max, std::int32_t* value,
                        std::int16_t show) {
  *value = *value < min ? min : max;
  PString text;
  IntToPString(*value, text);
  SetItemPString(dialog, item_id, text);
  PString min_text, max_text;
  IntToPString(min, min_text);
  IntToPString(max, max_text);
  AlertRange(dialog, item_id, kStringIntegerRange, min_text, max_text, show);
}

void WriteDecimalItem(plat::HWND dialog, int item_id, double value, std::int16_t decimals) {
  PString text;
  RealToPString(text, value, decimals);
  SetItemPString(dialog, item_id, text);
}

int ReadDecimalItem(plat::HWND dialog, int item_id, double min, double max, double* value) {
  PString text;
  ItemPString(dialog, item_id, text);
  double number = 0;
  if (PStringToReal(text, &number) == kNotANumber) {
    *value = 0;
    return kItemValueNotANumber;
  }
  *value = number;
  return number < min || number > max ? kItemValueOutOfRange : kItemValueValid;
}

void ReportDecimalRange(plat::HWND dialog, int item_id, double min, double max, double* value, std::int16_t show) {
  PString number, fraction;
  // The typed text is read before WriteDecimalItem overwrites it, because the length of its
  // fraction sets how many decimals the corrected value and both bounds are shown with.
  ItemPString(dialog, item_id, number);
  PStringClear(fraction);
  SplitAtDecimalSeparator(number, fraction);
  const auto decimals = static_cast<std::int16_t>(fraction[0]);
  *value = min > *value ? min : max;
  WriteDecimalItem(dialog, item_id, *value, decimals);
  PString min_text, max_text;
  RealToPString(min_text, min, decimals);
  RealToPString(max_text, max, decimals);
  AlertRange(dialog, item_id, kStringDecimalRange, min_text, max_text, show);
}
