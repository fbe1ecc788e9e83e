/*
 * Runs the parameter dialog as a modeless window that is waited on inside one call.
 * ShowParameterDialog comes first: it resets gDialogState and creates the window or brings back
 * the open one. The window system then calls UIProc, whose handlers keep their results in
 * gDialogValues and the other module-wide variables. PumpParameterDialog looks at gDialogState
 * after each message and copies the values into the globals once Import has set it. The window
 * stays open after that until DestroyParameterDialog.
 */
#include "plugin/ParameterDialog.h"

#include "platform/resources.h"
#include "plugin/DialogItems.h"
#include "plugin/DialogPlacement.h"
#include "plugin/HostSuite.h"
#include "plugin/NumberText.h"
#include "plugin/PString.h"

using namespace plat::host;

DialogValues gDialogValues{};
plat::HWND gHostWindow = nullptr;
std::int16_t gDialogState = kDialogRunning;
std::int32_t gLastEditedField = 0;
std::int16_t gRefocusField = kParamRows;
plat::HWND gSavedFocus = nullptr;

namespace {

plat::HWND HostWindowOf(const AcquireRecord* params) {
  // No platform data means no owner window.
  return params != nullptr && params->platformData != nullptr
             ? reinterpret_cast<plat::HWND>(params->platformData->hwnd)
             : nullptr;
}

void SetIntegerItem(plat::HWND dialog, int item, std::int32_t value) {
  PString text;
  IntToPString(value, text);
  SetItemPString(dialog, item, text);
}

void InitDialog(plat::HWND dialog, const PluginGlobals* globals) {
  // The globals are read just once, while CreateDialogParamA is still running. Without them the
  // dialog shows what gDialogValues already holds.
  if (globals != nullptr) {
    gDialogValues = DialogValues{globals->rows,
                                 globals->columns,
                                 globals->mode,
                                 globals->invert,
                                 globals->alphaIsTransparency,
                                 globals->alphaOptionAvailable,
                                 globals->params != nullptr && globals->params->canReadBack != 0};
    gHostWindow = HostWindowOf(globals->params);
  }
  const DialogValues& v = gDialogValues;
  PlaceDialogOverParent(dialog);
  SetIntegerItem(dialog, kParamRows, v.rows);
  SetIntegerItem(dialog, kParamColumns, v.columns);
  // An option the host cannot serve is shown unchecked and disabled, so Import reads it as off
  // even when the globals had it on.
  plat::CheckDlgButton(dialog, kParamInvert, v.invert && v.canReadBack ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  SetItemEnabled(dialog, kParamInvert, v.canReadBack);
  plat::CheckDlgButton(dialog, kParamAlpha,
                       v.alphaIsTransparency && v.alphaOptionAvailable ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  SetItemEnabled(dialog, kParamAlpha, v.alphaOptionAvailable != 0);
  plat::CheckRadioButton(dialog, kParamFirstMode, kParamLastMode, kParamFirstMode + v.mode);
  SelectItemText(dialog, kParamRows);
}

// The user may not work in the host's window while the dialog runs: when it takes the
// activation, the dialog takes it back (by posted messages, after the switch is done).
void Activate(plat::HWND dialog, plat::WPARAM wparam, plat::LPARAM lparam) {
  const auto other = reinterpret_cast<plat::HWND>(lparam);
  // lparam can be null when the window taking over belongs to another program; without the null
  // test on gHostWindow, two nulls would count as a match.
  if (plat::LOWORD(wparam) == plat::WA_INACTIVE && gDialogState == kDialogRunning && gHostWindow != nullptr &&
      other == gHostWindow) {
    gSavedFocus = plat::GetFocus();
    plat::PostMessageA(gHostWindow, plat::WM_ACTIVATE, plat::WA_INACTIVE, reinterpret_cast<plat::LPARAM>(dialog));
    plat::PostMessageA(dialog, plat::WM_ACTIVATE, plat::WA_ACTIVE, reinterpret_cast<plat::LPARAM>(gHostWindow));
    plat::MessageBeep(0);
  } else if (gSavedFocus != nullptr) {
    // A focus saved by the branch above is put back once, by the next activation message that does
    // not take that branch.
    SetDefaultButton(dialog, kParamImport);
    plat::SetFocus(gSavedFocus);
    gSavedFocus = nullptr;
  }
}

// Both fields are checked even when the first is refused, so one click corrects both.
// gDialogValues is written only after both pass; a refused Import leaves the dialog running. The
// 16-bit casts fit because 30000 is below 32767.
void Import(plat::HWND dialog) {
  gLastEditedField = kParamRows;
  const bool rows_valid = ValidateEditedField(dialog, &gLastEditedField);
  std::int32_t rows = 0;
  ReadIntegerItem(dialog, kParamRows, kMinImageExtent, kMaxImageExtent, &rows);
  gLastEditedField = kParamColumns;
  const bool columns_valid = ValidateEditedField(dialog, &gLastEditedField);
  if (!rows_valid || !columns_valid) return;
  std::int32_t columns = 0;
  ReadIntegerItem(dialog, kParamColumns, kMinImageExtent, kMaxImageExtent, &columns);
  DialogValues& v = gDialogValues;
  v.rows = static_cast<std::int16_t>(rows);
  v.columns = static_cast<std::int16_t>(columns);
  // Without a checked mode the image stays RGB.
  const int checked = GetCheckedRadio(dialog, kParamFirstMode, kParamLastMode);
  v.mode = static_cast<std::int16_t>(checked != 0 ? checked - kParamFirstMode : plugInModeRGBColor);
  v.invert = plat::IsDlgButtonChecked(dialog, kParamInvert) != plat::BST_UNCHECKED ? 1 : 0;
  v.alphaIsTransparency =
      v.alphaOptionAvailable && plat::IsDlgButtonChecked(dialog, kParamAlpha) != plat::BST_UNCHECKED ? 1 : 0;
  // Set last, since PumpParameterDialog takes this state as the sign that gDialogValues is
  // complete.
  gDialogState = kDialogImport;
}

// An edit field is not checked as it loses the focus but on a later command. Leave rows at 40000:
// EN_KILLFOCUS puts 3 in gLastEditedField, and the command sent when columns gains the focus then
// checks rows and sets it to 30000. Done skips the check, so a bad number cannot hold the user in
// the dialog.
void Command(plat::HWND dialog, int item, plat::WORD code) {
  switch (item) {
    case kParamImport:
      if (code == plat::BN_CLICKED) {
        Import(dialog);
      } else {
        ValidateEditedField(dialog, &gLastEditedField);
      }
      return;
    case kParamDone:
      if (code == plat::BN_CLICKED) gDialogState = kDialogDone;
      return;
    case kParamRows:
    case kParamColumns:
      if (ValidateEditedField(dialog, &gLastEditedField) && code == plat::EN_KILLFOCUS) {
        gLastEditedField = item;
        gRefocusField = static_cast<std::int16_t>(item);
      }
      return;
    case kParamFirstMode:
    case kParamFirstMode + 1:
    case kParamFirstMode + 2:
    case kParamLastMode:
      if (ValidateEditedField(dialog, &gLastEditedField) && code == plat::BN_CLICKED) {
        plat::CheckRadioButton(dialog, kParamFirstMode, kParamLastMode, item);
      }
      return;
    case kParamInvert:
    case kParamAlpha:
      if (ValidateEditedField(dialog, &gLastEditedField) && code == plat::BN_CLICKED) ToggleCheckBox(dialog, item);
      return;
    default:
      return;
  }
}

}  // namespace

// Any other item, 0 included, passes without a look at the dialog. Clearing *field on both ways
// out keeps one entry from being reported twice.
bool ValidateEditedField(plat::HWND dialog, std::int32_t* field) {
  const std::int32_t item = *field;
  if (item == kParamRows || item == kParamColumns) {
    std::int32_t value = 0;
    if (ReadIntegerItem(dialog, item, kMinImageExtent, kMaxImageExtent, &value) != kItemValueValid) {
      ReportIntegerRange(dialog, item, kMinImageExtent, kMaxImageExtent, &value, 1);
      *field = 0;
      return false;
    }
  }
  *field = 0;
  return true;
}

PLAT_EXPORT_C plat::INT_PTR UIProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam, plat::LPARAM lparam) {
  // Called by the window system: nothing may be thrown through it.
  try {
    switch (message) {
      case plat::WM_INITDIALOG: InitDialog(dialog, reinterpret_cast<const PluginGlobals*>(lparam)); break;
      case plat::WM_ACTIVATE: Activate(dialog, wparam, lparam); break;
      case plat::WM_COMMAND: Command(dialog, plat::LOWORD(wparam), plat::HIWORD(wparam)); break;
      default: break;
    }
  } catch (...) {
  }
  // After WM_INITDIALOG a 0 keeps the system from setting the focus itself; for other messages it
  // leaves the default handling to the dialog manager.
  return 0;
}

bool ShowParameterDialog(PluginGlobals* globals) {
  // A state left from an earlier Import or Done would end the new pump after its first message.
  gDialogState = kDialogRunning;
  // An open dialog gets no second WM_INITDIALOG: its items keep what the last run left, and the
  // globals are not read again.
  if (globals->dialog != nullptr) {
    plat::SetActiveWindow(globals->dialog);
    if (gRefocusField > 0) {
      SelectItemText(globals->dialog, gRefocusField);
      gRefocusField = 0;
    }
    return true;
  }
  plat::HWND dialog = plat::CreateDialogParamA(GetModuleInstance(nullptr), kParameterDialogName,
                                               HostWindowOf(globals->params), UIProc,
                                               reinterpret_cast<plat::LPARAM>(globals));
  if (dialog == nullptr) return false;
  globals->dialog = dialog;
  plat::ShowWindow(dialog, plat::SW_SHOWNORMAL);
  plat::UpdateWindow(dialog);
  return true;
}

bool PumpParameterDialog(PluginGlobals* globals) {
  plat::MSG message{};
  for (;;) {
    // The null window takes messages for every window of the thread, so host windows on it keep
    // working while the call waits here.
    const plat::BOOL got = plat::GetMessageA(&message, nullptr, 0, 0);
    if (got == -1) return false;  // the queue failed: stop rather than spin on it
    if (got == 0) {
      // The quit belongs to the host's own loop: hand it on.
      plat::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // A true answer means the message has already been processed; dispatching it as well would
    // handle it twice.
    if (!plat::IsDialogMessageA(globals->dialog, &message)) {
      plat::TranslateMessage(&message);
      plat::DispatchMessageA(&message);
    }
    if (gDialogState == kDialogImport) {
      const DialogValues& v = gDialogValues;
      globals->rows = v.rows;
      globals->columns = v.columns;
      globals->mode = v.mode;
      globals->invert = v.invert;
      globals->alphaIsTransparency = v.alphaIsTransparency;
      return true;
    }
    if (gDialogState == kDialogDone) return false;
  }
}

void DestroyParameterDialog(PluginGlobals* globals) {
  if (globals->dialog != nullptr) plat::DestroyWindow(globals->dialog);
  globals->dialog = nullptr;
}
