// The user interface the plug-in shows: message boxes, modal dialogs from the module's
// dialog templates, and the window calls that dialog procedures make.
//
// The product on Windows forwards to the window system. On Linux, and in the Windows test
// variant under wine (where a modal dialog would block), the same calls are recorded in a
// journal and answered from a script, so a test can assert an alert's exact text.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

using DLGPROC = INT_PTR (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXSIZE = 30;

inline constexpr int GWL_STYLE = -16;
inline constexpr LONG WS_SYSMENU = 0x00080000;
inline constexpr UINT SWP_NOZORDER = 0x0004;

inline WORD LOWORD(WPARAM value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(WPARAM value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
INT_PTR DialogBoxParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param);
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int item_id);
BOOL SetDlgItemTextA(HWND dialog, int item_id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int item_id, char* buffer, int size);

HWND GetParent(HWND window);
HWND GetDesktopWindow();
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
LONG GetWindowLongA(HWND window, int index);
int GetSystemMetrics(int index);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags);

// The journal of the recording implementation. Every call above appends an entry; dialogs
// are driven by the script. Absent (empty) in the product build.
namespace ui_journal {

struct Entry {
  std::string call;  // "MessageBoxA", "DialogBoxParamA", "SetDlgItemTextA", "EndDialog", ...
  std::string text;  // the text passed (message box text, item text, dialog template name)
  long long value = 0;  // the type flags, item id or result the call carried
};
// What each call records (call: value, text):
//   MessageBoxA: type flags, text (then MessageBoxCaption: type flags, caption, if one is given)
//   DialogBoxParamA: init value, template name ("#16000" for an id); then the dialog's calls;
//     DialogMessage: message, "wParam,lParam" for each scripted step delivered;
//     DialogResult: the answer of DialogBoxParamA (-1 when the template or procedure is missing)
//   EndDialog: result;  SetDlgItemTextA / GetDlgItemTextA: item id, the text set / read
//   GetDlgItem: item id, "window N" or "none";  GetParent: window, "window N" or "none"
//   GetDesktopWindow: 0, "window 1";  GetClientRect / GetWindowRect: window, "l,t,r,b"
//   ClientToScreen: window, "x,y";  GetWindowLongA: window, "index:0xVALUE"
//   GetSystemMetrics: index, the answer;  SetWindowPos: window, "x,y,cx,cy,flags"

std::vector<Entry> Entries();
void Clear();

// Script of a dialog: the messages sent to the dialog procedure after WM_INITDIALOG, until
// it calls EndDialog. Each step is (message, wParam, lParam). When the script runs out the
// dialog ends with IDCANCEL. Message boxes answer `message_box_answer` (IDOK by default).
struct Step {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// The script is taken by the next DialogBoxParamA.
void SetDialogScript(std::vector<Step> steps);
void SetMessageBoxAnswer(int answer);
// Clears the journal, the script and the answer, and destroys the windows tests created.
void Reset();

// The simulated desktop. Windows have no frame: a window's client area is its rectangle.
inline constexpr int kScreenWidth = 1920;         // SM_CXSCREEN
inline constexpr int kScreenHeight = 1080;        // SM_CYSCREEN
inline constexpr int kCaptionButtonWidth = 36;    // SM_CXSIZE
// Dialog units to pixels, as for an 8-point dialog font: x * 6 / 4, y * 13 / 8, rounded.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// A window for a test to use as an owner (the host's window) or as a dialog to place:
// its rectangle in screen coordinates, its style, and its parent (null: top level).
// Window calls journal a window by its number: 1 the desktop, then in order of creation.
HWND CreateWindowForTest(const RECT& screen_rect, LONG style = 0, HWND parent = nullptr);
void DestroyWindowForTest(HWND window);

// When the environment variable VYX_UI_JOURNAL names a file, each entry is also appended
// to it as one line "call<TAB>value<TAB>text" (newline, tab and backslash of the text
// written as \n, \t and \\), so that a host process can read what a module it loaded showed.
inline constexpr const char* kJournalFileVariable = "VYX_UI_JOURNAL";

}  // namespace ui_journal
}  // namespace plat
