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
struct DialogContext {
  DLGPROC procedure;
  LPARAM init_param;
};
constexpr const char* kContextProperty = "VYX.DialogContext";

INT_PTR CALLBACK ForwardingProcedure(::HWND window, ::UINT message, ::WPARAM wparam, ::LPARAM lparam) {
  auto* context = static_cast<DialogContext*>(::GetPropA(window, kContextProperty));
  if (context == nullptr) {
    if (message != WM_INITDIALOG || lparam == 0) return FALSE;
    context = reinterpret_cast<DialogContext*>(lparam);
    ::SetPropA(window, kContextProperty, context);
    lparam = context->init_param;
  }
  if (message == WM_NCDESTROY) ::RemovePropA(window, kContextProperty);
  return context->procedure(window, message, wparam, lparam);
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return ::MessageBoxA(Win(owner), text, caption, type);
}

INT_PTR DialogBoxParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  if (procedure == nullptr) return -1;
  DialogContext context{procedure, init_param};
  return ::DialogBoxParamA(static_cast<::HINSTANCE>(module), template_name, Win(owner),
                           ForwardingProcedure, reinterpret_cast<::LPARAM>(&context));
}

BOOL EndDialog(HWND dialog, INT_PTR result) { return ::EndDialog(Win(dialog), result); }

HWND GetDlgItem(HWND dialog, int item_id) { return ::GetDlgItem(Win(dialog), item_id); }

BOOL SetDlgItemTextA(HWND dialog, int item_id, const char* text) {
  return ::SetDlgItemTextA(Win(dialog), item_id, text);
}

UINT GetDlgItemTextA(HWND dialog, int item_id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return ::GetDlgItemTextA(Win(dialog), item_id, buffer, size);
}

HWND GetParent(HWND window) { return ::GetParent(Win(window)); }

HWND GetDesktopWindow() { return ::GetDesktopWindow(); }

BOOL GetClientRect(HWND window, RECT* rect) {
  ::RECT r{};
  if (rect == nullptr || !::GetClientRect(Win(window), &r)) return FALSE;
  *rect = RECT{r.left, r.top, r.right, r.bottom};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  ::RECT r{};
  if (rect == nullptr || !::GetWindowRect(Win(window), &r)) return FALSE;
  *rect = RECT{r.left, r.top, r.right, r.bottom};
  return TRUE;
}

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

namespace ui_journal {

std::vector<Entry> Entries() { return {}; }
void Clear() {}
void SetDialogScript(std::vector<Step>) {}
void SetMessageBoxAnswer(int) {}
void Reset() {}
HWND CreateWindowForTest(const RECT&, LONG, HWND) { return nullptr; }
void DestroyWindowForTest(HWND) {}

}  // namespace ui_journal
}  // namespace plat
