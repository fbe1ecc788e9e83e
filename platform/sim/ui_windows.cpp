// The recording user interface: message boxes answered from the script, modal dialogs built
// from the module's dialog templates and driven by the script, and a fake desktop for the
// window calls that dialog procedures make. Every call is journaled; a window appears in
// the journal by its number (1 the desktop, then in order of creation), never by address.

#include <mutex>
#include <string>
#include <vector>

#include "platform/resource_file.h"
#include "platform/resources.h"
#include "platform/sim/dialog_template.h"
#include "platform/sim/ui_desktop.h"
#include "platform/sim/ui_journal_store.h"
#include "platform/ui.h"

namespace plat {
namespace sim {
namespace {

// A rectangle of a known window, journaled under `call`.
template <typename Measure>
BOOL AnswerRect(const char* call, HWND window, RECT* rect, Measure measure) {
  // The lock covers the lookup, the measuring and the journal entry, because the pointer from Find
  // is good only while no other thread can destroy the window.
  Desktop& desktop = Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const Window* found = desktop.Find(window);
  // A failed call is journaled too, with empty text. When both arguments are bad, the unknown
  // window decides the error code.
  if (found == nullptr || rect == nullptr) {
    JournalAppend(call, NumberOf(found), "");
    SetLastError(found == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = measure(*found);
  JournalAppend(call, found->number, RectText(*rect));
  return TRUE;
}

}  // namespace
}  // namespace sim

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  (void)owner;
  // A null text is journaled as an empty one, while a null caption leaves no entry at all. Both
  // entries carry the type as their number.
  sim::JournalAppend("MessageBoxA", type, text == nullptr ? "" : text);
  if (caption != nullptr) sim::JournalAppend("MessageBoxCaption", type, caption);
  return sim::MessageBoxAnswer();
}

// Runs the whole dialog inside this call, with no message loop: it builds the windows, sends
// WM_INITDIALOG, feeds the script's steps straight to the procedure, then destroys the window and
// returns the result.
INT_PTR DialogBoxParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  sim::JournalAppend("DialogBoxParamA", init_param, sim::TemplateNameText(template_name));
  // This dialog's script, taken even when it fails to open, and before its procedure runs,
  // so that no other dialog gets these steps.
  const std::vector<ui_journal::Step> script = sim::TakeDialogScript();
  sim::DialogTemplate layout;
  if (!sim::LoadDialogLayout(module, template_name, procedure, layout)) {
    sim::JournalAppend("DialogResult", -1, "");
    return -1;
  }

  sim::Desktop& desktop = sim::Desktop::Instance();
  HWND dialog_handle = nullptr;
  WPARAM focus = 0;
  {
    // Only the handle outlives this block. The procedure may destroy the window later, so each
    // later use looks it up again under the lock.
    std::lock_guard<std::mutex> lock(desktop.mutex);
    // An owner the window system does not know is taken as no owner.
    sim::Window* dialog = sim::CreateDialog(desktop, layout, desktop.Find(owner));
    dialog_handle = sim::HandleOf(dialog);
    // WM_INITDIALOG gets the first child with WS_TABSTOP as its focus candidate, in the order of
    // the children. Without such a child, focus stays 0.
    for (sim::Window* child : dialog->children) {
      if ((child->style & WS_TABSTOP) != 0) {
        focus = reinterpret_cast<WPARAM>(sim::HandleOf(child));
        break;
      }
    }
  }

  // The procedure runs without the lock: it calls back into the window functions.
  auto ended = [&]() {
    // Takes the lock itself, so it must not be called with the lock held: std::mutex is not
    // recursive. A window that no longer exists counts as ended.
    std::lock_guard<std::mutex> lock(desktop.mutex);
    const sim::Window* dialog = desktop.Find(dialog_handle);
    return dialog == nullptr || dialog->ended;
  };
  // The procedure's return value is ignored. If it calls EndDialog already here, no step of the
  // script is delivered.
  procedure(dialog_handle, WM_INITDIALOG, focus, init_param);
  for (const ui_journal::Step& step : script) {
    // Checked before each step: if the first of three steps ends the dialog, the other two are
    // neither journaled nor delivered.
    if (ended()) break;
    std::string arguments;
    {
      std::lock_guard<std::mutex> lock(desktop.mutex);
      // The text is made before the procedure runs, since the procedure may change or destroy the
      // windows that the arguments refer to.
      arguments = sim::ArgumentsText(desktop, step.wparam, step.lparam);
    }
    sim::JournalAppend("DialogMessage", step.message, arguments);
    procedure(dialog_handle, step.message, step.wparam, step.lparam);
  }

  INT_PTR result = IDCANCEL;  // the script ran out: the user closed the dialog
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    sim::Window* dialog = desktop.Find(dialog_handle);
    // A dialog that was destroyed without EndDialog keeps the IDCANCEL result, and Destroy is then
    // reached with null.
    if (dialog != nullptr && dialog->ended) result = dialog->result;
    desktop.Destroy(dialog);
  }
  sim::JournalAppend("DialogResult", result, "");
  return result;
}

// Only marks the dialog as ended. The window stays usable until the procedure returns and
// DialogBoxParamA sees the mark, so a second call before that replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  sim::JournalAppend("EndDialog", result, "");
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* window = desktop.Find(dialog);
  // A known window that is not a dialog is refused with the same error as an unknown one.
  if (window == nullptr || !window->dialog) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  window->ended = true;
  window->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int item_id) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
  sim::JournalAppend("GetDlgItem", item_id, sim::WindowText(item));
  return sim::HandleOf(item);
}

BOOL SetDlgItemTextA(HWND dialog, int item_id, const char* text) {
  const std::string value = text == nullptr ? "" : text;
  // Journaled before the lookup, so an attempt on a missing item is recorded as well.
  sim::JournalAppend("SetDlgItemTextA", item_id, value);
  sim::Desktop& desktop = sim::Desktop::Instance();
  HWND item_handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
    if (item == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    item->text = value;
    // The old offsets may lie past the end of the new text: with 2 to 5 selected in "hello",
    // replacing it by "hi" must not leave that range behind.
    item->selection_start = item->selection_end = 0;
    item_handle = sim::HandleOf(item);
  }
  // Sent after the lock is released and the new text is stored. It passes the handle, as the item
  // pointer may not be used without the lock.
  sim::NotifyTextSet(item_handle);
  return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int item_id, char* buffer, int size) {
  std::string text;
  {
    sim::Desktop& desktop = sim::Desktop::Instance();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    const sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
    // The text is copied out so that the lock can be dropped before the caller's buffer is filled.
    // A missing item reads as empty text.
    if (item != nullptr) text = item->text;
  }
  const int copied = res::CopyAnsi(text, buffer, size);
  // Records what the caller received, not what the item holds: if 3 characters of "hello" were
  // copied, the entry says "hel".
  sim::JournalAppend("GetDlgItemTextA", item_id, text.substr(0, static_cast<std::size_t>(copied)));
  return static_cast<UINT>(copied);
}

HWND GetParent(HWND window) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  // An unknown window and a window without a parent both give null. The entry's number is the
  // window asked about, its text describes the parent.
  sim::Window* parent = found == nullptr ? nullptr : found->parent;
  sim::JournalAppend("GetParent", sim::NumberOf(found), sim::WindowText(parent));
  return sim::HandleOf(parent);
}

HWND GetDesktopWindow() {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* root = desktop.Root();
  sim::JournalAppend("GetDesktopWindow", 0, sim::WindowText(root));
  return sim::HandleOf(root);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  // Windows here have no frame or caption, so the client area is as large as the window: a
  // rectangle of 100,50,300,170 gives 0,0,200,120.
  return sim::AnswerRect("GetClientRect", window, rect, [](const sim::Window& found) {
    return RECT{0, 0, found.rect.right - found.rect.left, found.rect.bottom - found.rect.top};
  });
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  return sim::AnswerRect("GetWindowRect", window, rect, [](const sim::Window& found) { return found.rect; });
}

BOOL ClientToScreen(HWND window, POINT* point) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  if (found == nullptr || point == nullptr) {
    sim::JournalAppend("ClientToScreen", sim::NumberOf(found), "");
    SetLastError(found == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The client origin is the window's top left corner, in line with GetClientRect. The point is
  // changed in place: 5,7 in a window at 100,50 becomes 105,57.
  point->x += found->rect.left;
  point->y += found->rect.top;
  sim::JournalAppend("ClientToScreen", found->number, sim::Format("%lld,%lld", point->x, point->y));
  return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  // A 0 can be a failure or a real style. Success does not reset the last error, so a caller who
  // needs to tell them apart has to clear it first.
  LONG value = 0;
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (index == GWL_STYLE) {
    value = found->style;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);  // only the style is kept
  }
  // The cast to DWORD keeps a style with the top bit set at eight digits, 0x80000000, where a
  // negative LONG would be widened with leading F digits.
  sim::JournalAppend("GetWindowLongA", sim::NumberOf(found),
                     sim::Format("%lld:0x%08llX", index, static_cast<DWORD>(value)));
  return value;
}

int GetSystemMetrics(int index) {
  int value = 0;
  switch (index) {
    case SM_CXSCREEN: value = ui_journal::kScreenWidth; break;
    case SM_CYSCREEN: value = ui_journal::kScreenHeight; break;
    case SM_CXSIZE: value = ui_journal::kCaptionButtonWidth; break;
    default: break;  // Windows answers 0 for a metric it does not know
  }
  sim::JournalAppend("GetSystemMetrics", index, std::to_string(value));
  return value;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  (void)insert_after;
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* found = desktop.Find(window);
  // The arguments are journaled as given, even those that the flags make the call ignore.
  sim::JournalAppend("SetWindowPos", sim::NumberOf(found),
                     sim::Format("%lld,%lld,%lld,%lld,%lld", x, y, cx, cy, flags));
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RECT rect = found->rect;
  if ((flags & sim::SWP_NOMOVE) == 0) {
    // A child's position is relative to its parent's client area, a top-level window's to the screen.
    const bool child = found->parent != nullptr && !found->dialog;
    // A dialog can have a parent too, its owner, but is still placed on the screen. With the
    // parent's left edge at 100, an x of 10 puts an item at 110 and an owned dialog at 10.
    const LONG left = child ? found->parent->rect.left + x : x;
    const LONG top = child ? found->parent->rect.top + y : y;
    rect = RECT{left, top, left + (rect.right - rect.left), top + (rect.bottom - rect.top)};
  }
  if ((flags & sim::SWP_NOSIZE) == 0) {
    // Applied after the move, so the size counts from the new corner: 10,10,60,40 moved to 100,20
    // with size 80 by 25 ends as 100,20,180,45.
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  // Items move with their dialog.
  const LONG dx = rect.left - found->rect.left;
  const LONG dy = rect.top - found->rect.top;
  // The shift is the new corner minus the old one, so found->rect may be overwritten only
  // afterwards. A change of size alone gives a shift of 0 and leaves the items in place.
  for (sim::Window* child : found->children) {
    child->rect = RECT{child->rect.left + dx, child->rect.top + dy, child->rect.right + dx,
                       child->rect.bottom + dy};
  }
  found->rect = rect;
  return TRUE;
}

namespace ui_journal {

HWND CreateWindowForTest(const RECT& screen_rect, LONG style, HWND parent) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  // An unknown parent handle is passed on as null, as in DialogBoxParamA. No journal entry is
  // written here.
  return sim::HandleOf(desktop.Create(desktop.Find(parent), screen_rect, style));
}

void DestroyWindowForTest(HWND window) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  desktop.Destroy(desktop.Find(window));
}

// Puts the simulated interface back to its starting state between runs. Steps left in the script
// would otherwise go to the next dialog opened.
void Reset() {
  {
    // The lock is needed only for the windows and is released before the journal, the script and
    // the answer are reset.
    sim::Desktop& desktop = sim::Desktop::Instance();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    desktop.DestroyAll();
  }
  Clear();
  SetDialogScript({});
  SetMessageBoxAnswer(IDOK);
}

}  // namespace ui_journal
}  // namespace plat
