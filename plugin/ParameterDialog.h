// The modeless parameter dialog of the generated-image road (template "UIPARAM"): rows,
// columns, image mode and the two options, shown and pumped inside the host's Start call,
// with its procedure UIProc exported.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "plugin/PluginGlobals.h"

inline constexpr const char* kParameterDialogName = "UIPARAM";
// The dialog's items.
inline constexpr int kParamImport = 1;
inline constexpr int kParamDone = 2;
inline constexpr int kParamRows = 3;
inline constexpr int kParamColumns = 4;
inline constexpr int kParamFirstMode = 5;  // 5 bitmap, 6 grayscale, 7 indexed, 8 RGB
inline constexpr int kParamLastMode = 8;
inline constexpr int kParamInvert = 9;
inline constexpr int kParamAlpha = 14;
// Rows and columns of the generated image.
inline constexpr std::int32_t kMinImageExtent = 1;
inline constexpr std::int32_t kMaxImageExtent = 30000;

// What the open dialog edits: its own copy of the parameters, taken from the globals when it
// is created and copied back into them by PumpParameterDialog after a valid Import, inside
// the host's call. The dialog never writes to the globals block, which the host may move
// while the dialog stays open between calls.
struct DialogValues {
  std::int16_t rows;
  std::int16_t columns;
  std::int16_t mode;
  plat::host::Boolean invert;
  plat::host::Boolean alphaIsTransparency;
  plat::host::Boolean alphaOptionAvailable;
  bool canReadBack;
};

// Module-wide dialog state (one dialog per module).
extern DialogValues gDialogValues;
extern plat::HWND gHostWindow;         // the host's window, null when the host gave none
extern std::int16_t gDialogState;      // 0 while the dialog runs, 1 after a valid Import, -1 after Done
extern std::int32_t gLastEditedField;  // the edit item whose text still has to be checked, 0 when none
extern std::int16_t gRefocusField;     // the edit item to select when the dialog is brought back
extern plat::HWND gSavedFocus;         // the focus when the user clicked the host's window

inline constexpr std::int16_t kDialogRunning = 0;
inline constexpr std::int16_t kDialogImport = 1;
inline constexpr std::int16_t kDialogDone = -1;

// Creates and shows the dialog, or brings back the one that is open; false when it cannot
// be created.
bool ShowParameterDialog(PluginGlobals* globals);
// Runs the thread's messages through the dialog until Import (true, the dialog's values now
// in the globals), Done, the end of the message loop or an error of the queue (false).
bool PumpParameterDialog(PluginGlobals* globals);
void DestroyParameterDialog(PluginGlobals* globals);

PLAT_EXPORT_C plat::INT_PTR UIProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam, plat::LPARAM lparam);

// Checks the edit item *field (rows or columns) names; a value outside 1 to 30000 is
// reported and set to the nearer bound. *field is 0 afterwards; false when it was refused.
bool ValidateEditedField(plat::HWND dialog, std::int32_t* field);
