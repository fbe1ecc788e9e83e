// The user interface of the product: the window system's own message boxes, dialogs and
// window calls. The journal of the recording implementation is empty here.

#include "platform/ui.h"

#include "platform/windows/windows_api.h"

namespace plat {
namespace {

::HWND Win(HWND window) { return static_cast<::HWND>(window); }

// The dialog procedure is called through a procedure of the window system's type; the
// plug-in's procedure and its init value ride in WM_INITDIALOG's lParam and then in a
// window property. Messages before WM_INITDIALOG (WM_SETFONT) are left to the dialog manager.
// A modal dialog's context lives on DialogBoxParamA's stack; a modeless one's on the heap,
// freed with its window (WM_NCDESTROY), or by CreateDialogParamA when no window outlives it.
struct DialogContext {
  DLGPROC procedure;
  LPARAM init_param;
  // Decides who frees the context: a modal one is a local variable and must never be deleted by
  // the procedure.
  bool modeless = false;
  bool creating = false;   // CreateDialogParamA has not returned yet
  bool destroyed = false;  // the window went while it was being created
};
constexpr const char* kContextProperty = "VYX.DialogContext";

// Finds the context in the window property, or takes it from WM_INITDIALOG's lParam the first
// time, then passes the message to the plug-in's procedure and returns its answer.
INT_PTR CALLBACK ForwardingProcedure(::HWND window, ::UINT message, ::WPARAM wparam, ::LPARAM lparam) {
  auto* context = static_cast<DialogContext*>(::GetPropA(window, kContextProperty));
  if (context == nullptr) {
    if (message != WM_INITDIALOG || lparam == 0) return FALSE;
    context = reinterpret_cast<DialogContext*>(lparam);
    ::SetPropA(window, kContextProperty, context);
    // The plug-in must see its own init value here, not the pointer to the context that carried
    // it.
    lparam = context->init_param;
  }
  const INT_PTR handled = context->procedure(window, message, wparam, lparam);
  // Cleanup follows the plug-in's call because that call still needs the context, and WM_NCDESTROY
  // is the last message a window receives.
  if (message == WM_NCDESTROY) {
    ::RemovePropA(window, kContextProperty);
    if (context->modeless) {
      // While creation is running, CreateDialogParamA still holds this pointer and will use it
      // again, so deleting here would leave it dangling.
      if (context->creating) {
        context->destroyed = true;
      } else {
        delete context;
      }
    }
  }
  return handled;
}

::MSG ToWindows(const MSG& message) {
  ::MSG out{};
  out.hwnd = Win(message.hwnd);
  out.message = message.message;
  out.wParam = message.wParam;
  out.lParam = message.lParam;
  out.time = message.time;
  out.pt = ::POINT{message.pt.x, message.pt.y};
  return out;
}

MSG FromWindows(const ::MSG& message) {
  return MSG{message.hwnd, message.message, message.wParam, message.lParam, message.time,
             POINT{message.pt.x, message.pt.y}};
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return ::MessageBoxA(Win(owner), text, caption, type);
}

// A context on the stack is enough because the Windows call does not return until the dialog has
// ended. The result is the value given to EndDialog, or -1 when there is no procedure.
INT_PTR DialogBoxParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  if (procedure == nullptr) return -1;
  DialogContext context{procedure, init_param};
  return ::DialogBoxParamA(static_cast<::HINSTANCE>(module), template_name, Win(owner),
                           ForwardingProcedure, reinterpret_cast<::LPARAM>(&context));
}

// Ends a modal dialog only; a modeless one is closed with DestroyWindow, which also leads to its
// context being freed.
BOOL EndDialog(HWND dialog, INT_PTR result) { return ::EndDialog(Win(dialog), result); }

HWND GetDlgItem(HWND dialog, int item_id) { return ::GetDlgItem(Win(dialog), item_id); }

BOOL SetDlgItemTextA(HWND dialog, int item_id, const char* text) {
  return ::SetDlgItemTextA(Win(dialog), item_id, text);
}

// With no room for even the terminating NUL, nothing is written and the length is 0.
UINT GetDlgItemTextA(HWND dialog, int item_id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return ::GetDlgItemTextA(Win(dialog), item_id, buffer, size);
}

HWND GetParent(HWND window) { return ::GetParent(Win(window)); }

HWND GetDesktopWindow() { return ::GetDesktopWindow(); }

// Works on a local rectangle, so the caller's one is left untouched on failure. Client coordinates
// start at 0,0, so right and bottom are the width and height.
BOOL GetClientRect(HWND window, RECT* rect) {
  ::RECT r{};
  if (rect == nullptr || !::GetClientRect(Win(window), &r)) return FALSE;
  *rect = RECT{r.left, r.top, r.right, r.bottom};
  return TRUE;
}

// Same pattern as GetClientRect, but in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect) {
  ::RECT r{};
  if (rect == nullptr || !::GetWindowRect(Win(window), &r)) return FALSE;
  *rect = RECT{r.left, r.top, r.right, r.bottom};
  return TRUE;
}

// The point is both input and output, and is replaced only when the conversion succeeds.
BOOL ClientToScreen(HWND window, POINT* point) {
  if (point == nullptr) return FALSE;
  ::POINT p{point->x, point->y};
  if (!::ClientToScreen(Win(window), &p)) return FALSE;
  *point = POINT{p.x, p.y};
  return TRUE;
}

LONG GetWindowLongA(HWND window, int index) { return ::GetWindowLongA(Win(window), index); }

int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(Win(window), Win(insert_after), x, y, cx, cy, flags);
}

// WM_INITDIALOG arrives before the Windows call returns, so the context must be complete, with
// creating already set, when it is passed in.
HWND CreateDialogParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  if (procedure == nullptr) return nullptr;
  auto* context = new DialogContext{procedure, init_param, true, true, false};
  ::HWND dialog = ::CreateDialogParamA(static_cast<::HINSTANCE>(module), template_name, Win(owner),
                                       ForwardingProcedure, reinterpret_cast<::LPARAM>(context));
  // With creating still set, the forwarding procedure has not deleted the context, so this is the
  // only delete on this path.
  if (dialog == nullptr) {
    delete context;  // no window took it, or the one that did is gone
    return nullptr;
  }
  // From here the window owns the context, and WM_NCDESTROY frees it.
  context->creating = false;
  return dialog;
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command) { return ::ShowWindow(Win(window), command); }
BOOL UpdateWindow(HWND window) { return ::UpdateWindow(Win(window)); }
BOOL DestroyWindow(HWND window) { return ::DestroyWindow(Win(window)); }
BOOL EnableWindow(HWND window, BOOL enable) { return ::EnableWindow(Win(window), enable); }
HWND SetFocus(HWND window) { return ::SetFocus(Win(window)); }
HWND GetFocus() { return ::GetFocus(); }
HWND SetActiveWindow(HWND window) { return ::SetActiveWindow(Win(window)); }

// Despite the BOOL type there are three answers: -1 for an error, 0 for WM_QUIT and nonzero for
// any other message. A loop must therefore test for more than zero, or an error would keep it
// running.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  if (message == nullptr) return -1;
  ::MSG got{};
  const ::BOOL answer = ::GetMessageA(&got, Win(window), first, last);
  // After an error there is no message to copy, so the caller's record keeps its old contents.
  if (answer != -1) *message = FromWindows(got);
  return answer;
}

// Queues the message and returns at once, whereas SendMessageA waits until the window has
// processed it.
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::PostMessageA(Win(window), message, wparam, lparam);
}

// Queues the quit request that makes GetMessageA return 0.
void PostQuitMessage(int exit_code) { ::PostQuitMessage(exit_code); }

// TRUE means the message has been handled, so the caller must not translate or dispatch it as
// well. Windows works on a converted copy.
BOOL IsDialogMessageA(HWND dialog, MSG* message) {
  if (message == nullptr) return FALSE;
  ::MSG windows_message = ToWindows(*message);
  return ::IsDialogMessageA(Win(dialog), &windows_message);
}

// Must run before DispatchMessageA in the loop: it posts character messages made from key messages
// and leaves the message itself unchanged.
BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  const ::MSG windows_message = ToWindows(*message);
  return ::TranslateMessage(&windows_message);
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  const ::MSG windows_message = ToWindows(*message);
  return ::DispatchMessageA(&windows_message);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::SendMessageA(Win(window), message, wparam, lparam);
}

// Checks one button and clears the others from first_id to last_id.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  return ::CheckRadioButton(Win(dialog), first_id, last_id, check_id);
}
UINT IsDlgButtonChecked(HWND dialog, int item_id) { return ::IsDlgButtonChecked(Win(dialog), item_id); }
BOOL CheckDlgButton(HWND dialog, int item_id, UINT check) { return ::CheckDlgButton(Win(dialog), item_id, check); }
BOOL MessageBeep(UINT type) { return ::MessageBeep(type); }

namespace ui_journal {

// The journal functions keep no state: scripts and preset answers are ignored, look-ups give empty
// values, and the real windows above are unaffected.
std::vector<Entry> Entries() { return {}; }
void Clear() {}
void SetDialogScript(std::vector<Step>) {}
void SetMessageBoxAnswer(int) {}
void Reset() {}
HWND CreateWindowForTest(const RECT&, LONG, HWND) { return nullptr; }
void DestroyWindowForTest(HWND) {}
UserAction Click(int) { return UserAction{}; }
UserAction Type(int, std::string) { return UserAction{}; }
UserAction PressKey(WORD) { return UserAction{}; }
UserAction ClickWindow(HWND) { return UserAction{}; }
UserAction Post(HWND, UINT, WPARAM, LPARAM) { return UserAction{}; }
UserAction QueueError() { return UserAction{}; }
void SetUserScript(std::vector<UserAction>) {}
WindowView ViewWindow(HWND) { return {}; }
WindowView ViewItem(HWND, int) { return {}; }
HWND ModelessDialog() { return nullptr; }

}  // namespace ui_journal
}  // namespace plat
