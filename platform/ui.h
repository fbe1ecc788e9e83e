// The user interface the plug-in shows: message boxes, modal and modeless dialogs from the
// module's dialog templates, the thread's message loop, and the window calls that dialog
// procedures make.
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

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE's low word.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;

// Edit and button messages, and the notification codes in WM_COMMAND's high word.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// Button styles (the low bits of a button's window style).
inline constexpr LONG BS_PUSHBUTTON = 0x0000;
inline constexpr LONG BS_DEFPUSHBUTTON = 0x0001;
inline constexpr LONG BS_CHECKBOX = 0x0002;
inline constexpr LONG BS_RADIOBUTTON = 0x0004;
inline constexpr LONG BS_GROUPBOX = 0x0007;
inline constexpr LONG BS_TYPEMASK = 0x000F;
inline constexpr LONG BS_NOTIFY = 0x4000;

inline constexpr LONG WS_TABSTOP = 0x00010000;
inline constexpr LONG WS_DISABLED = 0x08000000;
inline constexpr LONG WS_VISIBLE = 0x10000000;

// ShowWindow's commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_ESCAPE = 0x1B;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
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
inline WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

// One message of the thread's queue.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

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

// Modeless dialogs and the windows they are made of.
HWND CreateDialogParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param);
BOOL ShowWindow(HWND window, int command);  // answers whether the window was visible
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // answers whether the window was disabled
HWND SetFocus(HWND window);                   // answers the window that had the focus
HWND GetFocus();
HWND SetActiveWindow(HWND window);            // answers the window that was active

// The thread's message queue. GetMessageA answers 0 for WM_QUIT, -1 on an error.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
BOOL IsDialogMessageA(HWND dialog, MSG* message);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Buttons of a dialog.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
UINT IsDlgButtonChecked(HWND dialog, int item_id);
BOOL CheckDlgButton(HWND dialog, int item_id, UINT check);
BOOL MessageBeep(UINT type);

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
//   CreateDialogParamA: init value, template name; then the dialog's calls; then
//     DialogWindow: the new dialog's window (0 when none)
//   ShowWindow: window, command;  UpdateWindow, DestroyWindow: window;  EnableWindow: window,
//     "1" or "0";  SetFocus, SetActiveWindow: window, the window that had it ("window N")
//   GetFocus: 0, "window N";  UserAction: 0, the action as it is taken ("click 1",
//     "type 3 0", "key 13", "click window 2", "post window 2 6,0,0", "queue error", "end")
//   GetMessageA: the answer, "window N message,wParam,lParam";  PostMessageA: window,
//     "message,wParam,lParam";  PostQuitMessage: exit code
//   IsDialogMessageA: the answer, "window N message,wParam,lParam";  TranslateMessage: message;
//     DispatchMessageA: message, "window N";  SendMessageA: message, "window N wParam,lParam"
//   CheckRadioButton: the item checked, "first-last";  IsDlgButtonChecked: item, the answer;
//     CheckDlgButton: item, the state;  MessageBeep: type
// A window passed as wParam or lParam is written "window N".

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

// Script of the user's actions on modeless dialogs, delivered through the thread's message
// queue: when no posted message waits, GetMessageA takes the next action and gives the
// input it makes, one message at a time, as the window system queues mouse and keyboard
// input. When the script runs out GetMessageA answers 0, as for WM_QUIT.
//   Click: mouse down and up on an item of the newest modeless dialog. An enabled, visible
//     button takes the focus and, when it still has it as the mouse goes up, sends BN_CLICKED;
//     an edit field takes the focus and selects its text. A disabled or hidden item's click
//     goes to the dialog itself.
//   Type: a click on the edit item, a backspace that deletes the selected text, then the
//     characters, each to the window that has the focus when it is taken.
//   PressKey: a key down for the focus (the active window without one). The dialog manager
//     (IsDialogMessageA) takes Tab to the next tab stop, Enter to the focused push button or
//     else the default one, Escape to IDCANCEL.
//   ClickWindow: a click on another window, such as the host's, which activates it.
//   Post: a message posted to a window, as another program could post it.
//   QueueError: GetMessageA fails (-1) once.
// Items notify their modeless dialog as the window system's controls do: edit fields send
// EN_SETFOCUS, EN_KILLFOCUS and EN_CHANGE (also when their text is set), buttons with
// BS_NOTIFY send BN_SETFOCUS and BN_KILLFOCUS, and every message a modeless dialog's
// procedure gets is journaled as DialogMessage.
struct UserAction {
  enum class Kind { kClick, kType, kKey, kClickWindow, kPost, kQueueError };
  Kind kind;
  int item = 0;
  std::string text;
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};
UserAction Click(int item_id);
UserAction Type(int item_id, std::string text);
UserAction PressKey(WORD virtual_key);
UserAction ClickWindow(HWND window);
UserAction Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
UserAction QueueError();
void SetUserScript(std::vector<UserAction> actions);

// What a test can see of a window of the recording implementation.
struct WindowView {
  bool exists = false;
  std::string text;
  LONG style = 0;
  UINT check = BST_UNCHECKED;
  bool enabled = false;
  bool visible = false;
  bool focused = false;
  bool active = false;
  int selection_start = 0;
  int selection_end = 0;
};
WindowView ViewWindow(HWND window);
WindowView ViewItem(HWND dialog, int item_id);
// The newest modeless dialog that exists, null when none.
HWND ModelessDialog();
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
