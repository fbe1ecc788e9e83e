// Routines over the items of the module's dialogs: buttons, check boxes and radio groups,
// visibility and enabling, and edit fields read and written as text, integers and decimals,
// with the range alerts for values the user typed wrong.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Answers of ReadIntegerItem and ReadDecimalItem.
inline constexpr int kItemValueValid = 0;
inline constexpr int kItemValueOutOfRange = 1;
inline constexpr int kItemValueNotANumber = 2;

// The id of the first checked button from first_id to last_id, 0 when none is checked.
int GetCheckedRadio(plat::HWND dialog, int first_id, int last_id);
// Makes the push button the default one and gives it the focus.
void SetDefaultButton(plat::HWND dialog, int item_id);
// Selects the item's whole text and gives it the focus.
void SelectItemText(plat::HWND dialog, int item_id);

void ShowItem(plat::HWND dialog, int item_id);
void HideItem(plat::HWND dialog, int item_id);
void SetItemVisible(plat::HWND dialog, int item_id, bool visible);
void EnableItem(plat::HWND dialog, int item_id);
void DisableItem(plat::HWND dialog, int item_id);
void SetItemEnabled(plat::HWND dialog, int item_id, bool enabled);
// Inverts the check box's state and answers the new one.
bool ToggleCheckBox(plat::HWND dialog, int item_id);

// Appends the item's text (at most 255 bytes of it) to the PString.
void GetItemPString(plat::HWND dialog, int item_id, unsigned char* s);
// Sets the item's text from the PString (a length of 255 is trimmed to 254 first).
void SetItemPString(plat::HWND dialog, int item_id, unsigned char* s);

// The item's text as an integer: kItemValueValid inside min to max, kItemValueOutOfRange
// outside it (value holds the number), kItemValueNotANumber (value 0).
int ReadIntegerItem(plat::HWND dialog, int item_id, std::int32_t min, std::int32_t max, std::int32_t* value);
// For a value that ReadIntegerItem refused: the nearer bound (min below it, else max) is
// written to the item and to *value, the user is told the range (alert 16990 when `show`
// is non-zero) and the item's text is selected.
void ReportIntegerRange(plat::HWND dialog, int item_id, std::int32_t min, std::int32_t max, std::int32_t* value,
                        std::int16_t show);

void WriteDecimalItem(plat::HWND dialog, int item_id, double value, std::int16_t decimals);
// The item's text as a decimal number ('.' or ',' as separator), answered as ReadIntegerItem.
int ReadDecimalItem(plat::HWND dialog, int item_id, double min, double max, double* value);
// As ReportIntegerRange, with alert 16991 and as many decimals as the item's text has.
void ReportDecimalRange(plat::HWND dialog, int item_id, double min, double max, double* value, std::int16_t show);
