#include "plugin/Alerts.h"

#include "platform/resources.h"
#include "platform/ui.h"
#include "plugin/HostSuite.h"
#include "plugin/PString.h"

void SubstitutePlaceholders(unsigned char* text, const unsigned char* arg0, const unsigned char* arg1,
                            const unsigned char* arg2) {
  if (text == nullptr) return;
  const unsigned char* args[3] = {arg0, arg1, arg2};
  bool armed = false;
  for (int i = 1; i <= text[0]; ++i) {
    const unsigned char c = text[i];
    if (armed && c >= '0' && c <= '2') {
      // text[i - 1] is the caret: before it, the argument, then what followed the digit.
      PString result;
      PStringClear(result);
      const unsigned char* arg = args[c - '0'];
      PStringAppend(result, text, 1, i - 2);
      PStringAppendPString(arg, result);
      PStringAppend(result, text, i + 1, text[0] - i);
      PStringClear(text);
      PStringAppendPString(result, text);
      // Go on from the second character of the inserted text; after an empty argument,
      // from the character that followed the digit, so that a placeholder there is filled.
      i = (arg != nullptr && arg[0] > 0) ? i - 1 : i - 2;
      armed = false;
      continue;
    }
    armed = c == '^';
  }
}

int ShowAlertWithIcon(plat::HWND owner, std::int16_t show, std::int16_t string_id, const unsigned char* arg1,
                      const unsigned char* arg2, std::int16_t icon) {
  if (show == 0) return 0;
  PString text;
  PStringClear(text);
  if (string_id > 0) {
    char loaded[255] = {};
    const int length =
        plat::LoadStringA(GetModuleInstance(nullptr), static_cast<plat::UINT>(string_id), loaded, sizeof loaded);
    PStringAppend(text, loaded, 0, length > 0 ? length : 0);
  }
  SubstitutePlaceholders(text, nullptr, arg1, arg2);
  const plat::UINT type = plat::MB_OK | (icon == kAlertIconStop ? plat::MB_ICONHAND : plat::MB_ICONWARNING);
  return plat::MessageBoxA(owner, reinterpret_cast<const char*>(text + 1), nullptr, type);
}

int ShowAlert(plat::HWND owner, std::int16_t show, std::int16_t string_id, const unsigned char* arg1,
              const unsigned char* arg2) {
  return ShowAlertWithIcon(owner, show, string_id, arg1, arg2, 0);
}
