// Alerts: message boxes with a text from the module's string table and up to three
// placeholders (^0, ^1, ^2) filled in.
#pragma once

#include <cstdint>

#include "platform/types.h"

// String ids of the alert texts.
inline constexpr std::int16_t kStringIntegerRange = 16990;
inline constexpr std::int16_t kStringDecimalRange = 16991;
inline constexpr std::int16_t kStringRequiresHost = 16992;
inline constexpr std::int16_t kStringIncompatibleHost = 16993;
inline constexpr std::int16_t kStringSuiteUnavailable = 16994;

inline constexpr std::int16_t kAlertIconStop = 1;

// Shows the string `string_id` with ^1 and ^2 replaced by `arg1` and `arg2` (PStrings,
// null for none); answers the message box's answer, 0 when `show` is 0.
int ShowAlert(plat::HWND owner, std::int16_t show, std::int16_t string_id, const unsigned char* arg1,
              const unsigned char* arg2);
// The same with a stop icon for `icon` 1 and a warning icon otherwise.
int ShowAlertWithIcon(plat::HWND owner, std::int16_t show, std::int16_t string_id, const unsigned char* arg1,
                      const unsigned char* arg2, std::int16_t icon);
// Replaces ^0, ^1 and ^2 in `text` with the arguments' characters, in place.
void SubstitutePlaceholders(unsigned char* text, const unsigned char* arg0, const unsigned char* arg1,
                            const unsigned char* arg2);
