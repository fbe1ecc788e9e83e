// The recording user interface's modeless dialogs and the thread's message queue: the
// user's scripted actions become queued input, the dialog manager and the dialog's controls
// act on it as the window system's do, and every call is journaled.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/dialog_template.h"
#include "platform/sim/ui_desktop.h"
#include "platform/sim/ui_journal_store.h"
#include "platform/ui.h"

namespace plat {
namespace sim {
namespace {

using Lock = std::lock_guard<std::mutex>;

Desktop& TheDesktop() { return Desktop::Instance(); }

// Only the window's class is converted to upper case, so `name` must be given in capitals: "Edit"
// matches "EDIT" but never "edit".
bool IsClass(const Window& window, const char* name) {
  if (window.class_name.size() != std::strlen(name)) return false;
  for (std::size_t i = 0; i < window.class_name.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(window.class_name[i])) != name[i]) return false;
  }
  return true;
}
bool IsEdit(const Window& window) { return IsClass(window, "EDIT"); }
bool IsButton(const Window& window) { return IsClass(window, "BUTTON"); }
// The type is a number held in the low bits of the style, not a set of flags, so it is compared as
// a whole.
LONG ButtonType(const Window& window) { return window.style & BS_TYPEMASK; }
bool IsPushButton(const Window& window) {
  return IsButton(window) && (ButtonType(window) == BS_PUSHBUTTON || ButtonType(window) == BS_DEFPUSHBUTTON);
}
bool IsEnabled(const Window& window) { return (window.style & WS_DISABLED) == 0; }
bool IsVisible(const Window& window) { return (window.style & WS_VISIBLE) != 0; }
// An item of a dialog (a control), as opposed to a top-level window.
bool IsControl(const Window& window) { return !window.dialog && window.parent != nullptr && window.parent->dialog; }
// A group box has the button class but is only a frame, so it is left out.
bool TakesFocus(const Window& window) {
  return IsEdit(window) || (IsButton(window) && ButtonType(window) != BS_GROUPBOX);
}

// A control gives its dialog; a top-level window, or null, gives itself.
Window* TopLevelOf(Window* window) {
  return window != nullptr && IsControl(*window) ? window->parent : window;
}

// What a control tells its dialog when it gains or loses the focus.
std::optional<WORD> FocusNotification(const Window& window, bool gained) {
  // An edit field reports focus changes unconditionally, a button only if its style asks for it.
  if (IsEdit(window)) return gained ? EN_SETFOCUS : EN_KILLFOCUS;
  if (IsButton(window) && (window.style & BS_NOTIFY) != 0) return gained ? BN_SETFOCUS : BN_KILLFOCUS;
  return std::nullopt;
}

// The newest modeless dialog; the caller holds the lock.
Window* NewestModeless(Desktop& desktop) {
  // Numbers rise with each window created, so the highest one is the newest. A dialog counts only
  // once its procedure is set.
  Window* newest = nullptr;
  desktop.ForEach([&](Window& window) {
    if (window.dialog && window.procedure != nullptr && (newest == nullptr || window.number > newest->number)) {
      newest = &window;
    }
  });
  return newest;
}

// A message to a modeless dialog's procedure, which runs without the lock (it calls back
// into the window functions).
INT_PTR Deliver(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Desktop& desktop = TheDesktop();
  DLGPROC procedure = nullptr;
  std::string arguments;
  {
    Lock lock(desktop.mutex);
    const Window* window = desktop.Find(dialog);
    // Callers rely on this: Activate passes a null handle when no window was active, and windows
    // without a procedure just answer 0.
    if (window == nullptr || window->procedure == nullptr) return 0;
    // Everything needed later is copied here, because the procedure may destroy the window and the
    // pointer must not be used once the lock is gone.
    procedure = window->procedure;
    arguments = ArgumentsText(desktop, wparam, lparam);
  }
  // Journaled before the call, so the messages and calls it causes come after it in the journal.
  JournalAppend("DialogMessage", message, std::move(arguments));
  return procedure(dialog, message, wparam, lparam);
}

// A control's notification (WM_COMMAND with its id and `code`) to its dialog.
void Notify(HWND control, WORD code) {
  HWND dialog = nullptr;
  WORD id = 0;
  {
    Desktop& desktop = TheDesktop();
    Lock lock(desktop.mutex);
    const Window* window = desktop.Find(control);
    if (window == nullptr || !IsControl(*window)) return;
    dialog = HandleOf(window->parent);
    id = static_cast<WORD>(window->id);
  }
  // The id goes in the low word and the code in the high one: id 5 with EN_CHANGE (0x0300) gives
  // 0x03000005. Deliver takes the lock itself, and the mutex is not recursive, so it must be free
  // here.
  Deliver(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Moves the keyboard focus (null: to no window) and sends the controls' notifications:
// the losing one first. Answers the window that had it; an unknown window changes nothing.
std::optional<HWND> ChangeFocus(HWND target) {
  Desktop& desktop = TheDesktop();
  HWND previous = nullptr;
  std::optional<WORD> lost;
  std::optional<WORD> gained;
  {
    Lock lock(desktop.mutex);
    Window* next = target == nullptr ? nullptr : desktop.Find(target);
    if (target != nullptr && next == nullptr) return std::nullopt;
    Window* old = desktop.focus;
    previous = HandleOf(old);
    // Setting the focus to where it already is sends no notifications.
    if (old == next) return previous;
    desktop.focus = next;
    if (old != nullptr) {
      // Losing the focus cancels a click in progress: the mouse button going up later finds
      // nothing pressed.
      old->pressed = false;
      lost = FocusNotification(*old, false);
    }
    if (next != nullptr) gained = FocusNotification(*next, true);
  }
  // The focus has already moved when the first handler runs. Handles are used rather than
  // pointers, because that handler may destroy either window; Notify then finds nothing and does
  // nothing.
  if (lost) Notify(previous, *lost);
  if (gained) Notify(target, *gained);
  return previous;
}

// Activates a top-level window: WM_ACTIVATE to the dialog that loses activation, then to
// the one that gains it. Answers the window that was active.
HWND Activate(HWND target) {
  Desktop& desktop = TheDesktop();
  HWND previous = nullptr;
  {
    Lock lock(desktop.mutex);
    // A click on a control activates its dialog. An unknown handle gives null, which leaves no
    // window active.
    Window* next = TopLevelOf(desktop.Find(target));
    previous = HandleOf(desktop.active);
    if (next == desktop.active) return previous;
    desktop.active = next;
    // The messages below concern the top-level window, even if the caller named one of its
    // controls.
    target = HandleOf(next);
  }
  Deliver(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(target));
  Deliver(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
  return previous;
}

// The end is exclusive. With the whole text selected, the next character typed replaces it all.
void SelectAll(Window& edit) {
  edit.selection_start = 0;
  edit.selection_end = static_cast<int>(edit.text.size());
}

// What the window system's edit and button controls do with a message.
LRESULT ControlMessage(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  Desktop& desktop = TheDesktop();
  switch (message) {
    case WM_LBUTTONDOWN: {
      bool takes_focus = false;
      {
        Lock lock(desktop.mutex);
        const Window* window = desktop.Find(control);
        if (window == nullptr) return 0;
        takes_focus = TakesFocus(*window);
      }
      // Activation comes before focus, as separate steps without the lock, since both run the
      // dialog's procedure. That is why the control is looked up again afterwards.
      Activate(control);
      // A click on a control that takes no focus only activates its dialog.
      if (!takes_focus) return 0;
      ChangeFocus(control);
      Lock lock(desktop.mutex);
      Window* window = desktop.Find(control);
      if (window == nullptr) return 0;
      // The click stays pressed only while the button keeps the focus (a notification may
      // have moved it, or shown an alert, which takes the mouse away).
      if (IsButton(*window)) window->pressed = desktop.focus == window;
      if (IsEdit(*window) && desktop.focus == window) SelectAll(*window);
      return 0;
    }
    case WM_LBUTTONUP: {
      {
        Lock lock(desktop.mutex);
        Window* window = desktop.Find(control);
        if (window == nullptr || !window->pressed) return 0;
        // Cleared before the notification, so one press makes at most one click even if the
        // handler handles further messages.
        window->pressed = false;
        if (desktop.focus != window) return 0;
      }
      Notify(control, BN_CLICKED);
      return 0;
    }
    case WM_CHAR: {
      {
        Lock lock(desktop.mutex);
        Window* window = desktop.Find(control);
        if (window == nullptr || !IsEdit(*window)) return 0;
        // Only the low byte counts: text is stored as single bytes.
        const auto character = static_cast<char>(wparam & 0xFF);
        const auto start = static_cast<std::size_t>(window->selection_start);
        const auto end = static_cast<std::size_t>(window->selection_end);
        // Backspace removes the selection, or without one the character before the caret. At the
        // very start it changes nothing, and so no EN_CHANGE is sent.
        if (character == '\b') {
          if (start != end) {
            window->text.erase(start, end - start);
          } else if (start > 0) {
            window->text.erase(start - 1, 1);
            window->selection_start = window->selection_end = static_cast<int>(start - 1);
          } else {
            return 0;
          }
          // The caret goes where the removed text began: "abcd" with [1, 3) selected becomes "ad"
          // with the caret at 1.
          window->selection_end = window->selection_start;
        } else if (static_cast<unsigned char>(character) >= 0x20) {
          // The selection is replaced, or the character inserted if nothing is selected. Typing X
          // into "abcd" with [1, 3) selected gives "aXd" with the caret at 2.
          window->text.replace(start, end - start, 1, character);
          window->selection_start = window->selection_end = static_cast<int>(start + 1);
        } else {
          return 0;  // a single-line field takes no control characters
        }
      }
      Notify(control, EN_CHANGE);
      return 0;
    }
    case EM_SETSEL: {
      Lock lock(desktop.mutex);
      Window* window = desktop.Find(control);
      if (window == nullptr || !IsEdit(*window)) return 0;
      const int length = static_cast<int>(window->text.size());
      const auto start = static_cast<int>(static_cast<INT_PTR>(wparam));
      const auto end = static_cast<int>(lparam);
      if (start < 0) {  // -1 removes the selection
        window->selection_start = window->selection_end;
        return 0;
      }
      const int from = std::min(start, length);
      // A negative end means the end of the text, and larger positions are cut to its length. On
      // "abc", (0, -1) selects [0, 3).
      const int to = end < 0 ? length : std::min(end, length);
      // The ends may come in either order: (5, 1) on "abc" is first cut to (3, 1) and then stored
      // as [1, 3).
      window->selection_start = std::min(from, to);
      window->selection_end = std::max(from, to);
      return 0;
    }
    case BM_GETCHECK: {
      Lock lock(desktop.mutex);
      const Window* window = desktop.Find(control);
      return window != nullptr && IsButton(*window) ? window->check : 0;
    }
    case BM_SETCHECK: {
      Lock lock(desktop.mutex);
      Window* window = desktop.Find(control);
      // Stored as given and without a notification: the dialog does not hear of a check that a
      // program sets.
      if (window != nullptr && IsButton(*window)) window->check = static_cast<UINT>(wparam);
      return 0;
    }
    case BM_SETSTYLE: {
      Lock lock(desktop.mutex);
      Window* window = desktop.Find(control);
      if (window != nullptr && IsButton(*window)) {
        // Only the type bits are exchanged, for instance to make a button the default one. Flags
        // such as visible, disabled and tab stop keep their values.
        window->style = (window->style & ~BS_TYPEMASK) | (static_cast<LONG>(wparam) & BS_TYPEMASK);
      }
      return 0;
    }
    default:
      return 0;
  }
}

// DispatchMessageA's work: the dialog's procedure, a control's behaviour, or, for another
// window (the host's), activation by a click.
LRESULT Dispatch(const MSG& message) {
  Desktop& desktop = TheDesktop();
  bool dialog = false;
  bool control = false;
  {
    Lock lock(desktop.mutex);
    const Window* window = desktop.Find(message.hwnd);
    // The window may have been destroyed since the message was taken from the queue.
    if (window == nullptr) return 0;
    dialog = window->dialog && window->procedure != nullptr;
    control = IsControl(*window);
  }
  if (control) return ControlMessage(message.hwnd, message.message, message.wParam, message.lParam);
  // Activation happens before the dialog's own procedure sees the click.
  if (message.message == WM_LBUTTONDOWN) Activate(message.hwnd);
  return dialog ? Deliver(message.hwnd, message.message, message.wParam, message.lParam) : 0;
}

// The item the dialog manager moves to on Tab: the next enabled, visible tab stop.
Window* NextTabStop(Window& dialog, const Window* from) {
  const std::vector<Window*>& items = dialog.children;
  const auto at = std::find(items.begin(), items.end(), from);
  // If `from` is not an item, as at the dialog's creation, the search starts at the last item so
  // that the first step lands on index 0: with 3 items, (2 + 1) % 3 = 0. For an empty list the
  // loop does not run, and the wrapped size is not used.
  const std::size_t start = at == items.end() ? items.size() - 1 : static_cast<std::size_t>(at - items.begin());
  // The last step comes back to `from` itself, so a lone tab stop keeps the focus. Null means that
  // no item qualifies.
  for (std::size_t step = 1; step <= items.size(); ++step) {
    Window* item = items[(start + step) % items.size()];
    if (IsControl(*item) && (item->style & WS_TABSTOP) != 0 && IsEnabled(*item) && IsVisible(*item)) return item;
  }
  return nullptr;
}

// The dialog manager's keys: true when the key was taken.
bool DialogKey(HWND dialog_handle, WORD key) {
  Desktop& desktop = TheDesktop();
  if (key == VK_TAB) {
    HWND next = nullptr;
    {
      Lock lock(desktop.mutex);
      Window* dialog = desktop.Find(dialog_handle);
      // Tab counts as taken even when there is nowhere to go, so it is not dispatched to a
      // control.
      if (dialog == nullptr || dialog->children.empty()) return true;
      next = HandleOf(NextTabStop(*dialog, desktop.focus));
    }
    if (next == nullptr) return true;
    // The notifications run the dialog's procedure, which may move the focus or destroy the item.
    // The text is therefore selected only after a fresh look-up that confirms the focus.
    ChangeFocus(next);
    Lock lock(desktop.mutex);
    Window* item = desktop.Find(next);
    if (item != nullptr && IsEdit(*item) && desktop.focus == item) SelectAll(*item);
    return true;
  }
  if (key == VK_RETURN || key == VK_ESCAPE) {
    WORD id = static_cast<WORD>(key == VK_RETURN ? IDOK : IDCANCEL);
    HWND button = nullptr;
    {
      Lock lock(desktop.mutex);
      Window* dialog = desktop.Find(dialog_handle);
      if (dialog == nullptr) return true;
      if (key == VK_RETURN) {
        const Window* focus = desktop.focus;
        const Window* chosen = nullptr;
        // Return presses the push button that has the focus, otherwise the first default button.
        // If there is neither, the id stays IDOK.
        if (focus != nullptr && focus->parent == dialog && IsPushButton(*focus)) chosen = focus;
        for (const Window* item : dialog->children) {
          if (chosen == nullptr && IsButton(*item) && ButtonType(*item) == BS_DEFPUSHBUTTON) chosen = item;
        }
        if (chosen != nullptr) id = static_cast<WORD>(chosen->id);
      }
      // Stays null when the dialog has no item with this id. The command is sent all the same, so
      // Escape works without a cancel button.
      button = HandleOf(ItemOf(dialog, id));
    }
    // The command goes straight to the dialog; the button sees no mouse input and the focus does
    // not move.
    Deliver(dialog_handle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
  }
  return false;
}

// Example: the character A (65) for window 3 reads "window 3 258,65,0", with 258 the number of
// WM_CHAR. The caller holds the lock.
std::string MessageText(Desktop& desktop, const MSG& message) {
  return WindowText(desktop.Find(message.hwnd)) + " " + std::to_string(message.message) + "," +
         ArgumentsText(desktop, message.wParam, message.lParam);
}

// Windows are looked up now, so one that is already gone reads "none".
std::string ActionText(Desktop& desktop, const ui_journal::UserAction& action) {
  using Kind = ui_journal::UserAction::Kind;
  switch (action.kind) {
    case Kind::kClick: return "click " + std::to_string(action.item);
    case Kind::kType: return "type " + std::to_string(action.item) + " " + action.text;
    case Kind::kKey: return "key " + std::to_string(action.wparam);
    case Kind::kClickWindow: return "click " + WindowText(desktop.Find(action.window));
    case Kind::kPost:
      return "post " + WindowText(desktop.Find(action.window)) + " " + std::to_string(action.message) + "," +
             ArgumentsText(desktop, action.wparam, action.lparam);
    case Kind::kQueueError: return "queue error";
  }
  return "";
}

// The input an action makes, resolved against the windows as they are when it is taken.
void Expand(Desktop& desktop, const ui_journal::UserAction& action) {
  using Kind = ui_journal::UserAction::Kind;
  // A handle goes into the input, not the pointer, because the window may be gone when the input
  // is taken.
  auto click = [&](Window* window) {
    desktop.input.push_back(Input{Input::Kind::kMouseDown, HandleOf(window)});
    desktop.input.push_back(Input{Input::Kind::kMouseUp, HandleOf(window)});
  };
  switch (action.kind) {
    case Kind::kClick:
    case Kind::kType: {
      Window* dialog = NewestModeless(desktop);
      // ItemOf accepts a null dialog, so without a modeless dialog the action simply makes no
      // input.
      Window* item = ItemOf(dialog, action.item);
      if (item == nullptr) return;  // nothing there to click
      // A click on a disabled or hidden item falls through to the dialog behind it.
      click(IsEnabled(*item) && IsVisible(*item) ? item : dialog);
      if (action.kind == Kind::kType) {
        // The click selects the field's text and this backspace clears it, so even an empty text
        // empties the field. Typing "ab" makes five inputs: down, up, backspace, a, b.
        desktop.input.push_back(Input{Input::Kind::kChar, nullptr, 0, '\b'});
        for (const char character : action.text) {
          // Without the cast, a byte from 0x80 up could become a huge wParam through sign
          // extension. No window is named: the focus at the time of taking decides.
          desktop.input.push_back(Input{Input::Kind::kChar, nullptr, 0, static_cast<unsigned char>(character)});
        }
      }
      return;
    }
    case Kind::kKey: desktop.input.push_back(Input{Input::Kind::kKey, nullptr, 0, action.wparam}); return;
    case Kind::kClickWindow:
      if (Window* window = desktop.Find(action.window)) click(window);
      return;
    case Kind::kPost:
      desktop.input.push_back(Input{Input::Kind::kPost, action.window, action.message, action.wparam, action.lparam});
      return;
    case Kind::kQueueError: desktop.input.push_back(Input{Input::Kind::kQueueError}); return;
  }
}

// Called with the lock held. The window and the range must both fit.
bool Matches(Desktop& desktop, const MSG& message, HWND filter, UINT first, UINT last) {
  if (filter != nullptr && message.hwnd != filter) {
    // A window's filter also takes the messages of its items.
    const Window* window = desktop.Find(message.hwnd);
    if (window == nullptr || !IsControl(*window) || HandleOf(window->parent) != filter) return false;
  }
  // Two zeros mean no range at all, not message 0 alone.
  if (first == 0 && last == 0) return true;
  // WM_QUIT passes any range, so a filtered loop can still end.
  return message.message == WM_QUIT || (message.message >= first && message.message <= last);
}

MSG Message(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return MSG{window, message, wparam, lparam, 0, POINT{0, 0}};
}

}  // namespace

void NotifyTextSet(HWND control) {
  bool edit = false;
  {
    Lock lock(TheDesktop().mutex);
    const Window* window = TheDesktop().Find(control);
    edit = window != nullptr && IsEdit(*window);
  }
  // Sent after the lock is released, since Notify takes it again and checks the control once more.
  if (edit) Notify(control, EN_CHANGE);
}

}  // namespace sim

HWND CreateDialogParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  sim::JournalAppend("CreateDialogParamA", init_param, sim::TemplateNameText(template_name));
  sim::DialogTemplate layout;
  if (!sim::LoadDialogLayout(module, template_name, procedure, layout)) {
    // Number 0 in the journal stands for a dialog that was not created. The same entry with the
    // window's number closes a successful call, after the messages of its initialisation.
    sim::JournalAppend("DialogWindow", 0, "");
    return nullptr;
  }
  sim::Desktop& desktop = sim::TheDesktop();
  HWND dialog = nullptr;
  HWND first_stop = nullptr;
  {
    sim::Lock lock(desktop.mutex);
    // An owner the window system does not know is taken as no owner.
    sim::Window* window = sim::CreateDialog(desktop, layout, desktop.Find(owner));
    // This makes the dialog modeless: from here on, messages reach it and the user's scripted
    // clicks can find it.
    window->procedure = procedure;
    dialog = sim::HandleOf(window);
    // Only handles leave this block, because the procedure called next may destroy windows.
    first_stop = sim::HandleOf(sim::NextTabStop(*window, nullptr));
  }
  // A procedure that answers WM_INITDIALOG with TRUE leaves the focus to the window system,
  // which gives it to the first tab stop.
  if (sim::Deliver(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_stop), init_param) != 0 &&
      first_stop != nullptr) {
    sim::ChangeFocus(first_stop);
  }
  long long number = 0;
  {
    sim::Lock lock(desktop.mutex);
    // The procedure may have destroyed its own dialog during WM_INITDIALOG. The look-up then
    // fails, the number stays 0 and the caller gets null.
    number = sim::NumberOf(desktop.Find(dialog));
  }
  sim::JournalAppend("DialogWindow", number, "");
  return number != 0 ? dialog : nullptr;
}

BOOL ShowWindow(HWND window, int command) {
  sim::Desktop& desktop = sim::TheDesktop();
  bool was_visible = false;
  bool activate = false;
  {
    sim::Lock lock(desktop.mutex);
    sim::Window* found = desktop.Find(window);
    // The journal has its own mutex and never takes the desktop's, so appending under this lock
    // cannot deadlock.
    sim::JournalAppend("ShowWindow", sim::NumberOf(found), std::to_string(command));
    if (found == nullptr) {
      SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    was_visible = sim::IsVisible(*found);
    if (command == SW_HIDE) {
      found->style &= ~WS_VISIBLE;
    } else {
      found->style |= WS_VISIBLE;
    }
    // Only these two commands activate, and only a top-level window; other ways of showing leave
    // the active window alone.
    activate = !sim::IsControl(*found) && (command == SW_SHOWNORMAL || command == SW_SHOW);
  }
  if (activate) sim::Activate(window);
  // The answer is the earlier visibility, not success: showing a hidden window gives FALSE.
  return was_visible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  sim::JournalAppend("UpdateWindow", sim::NumberOf(found), "");
  // Nothing is painted here, so all that can go wrong is the handle.
  if (found == nullptr) SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
  return found != nullptr ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) {
  sim::Desktop& desktop = sim::TheDesktop();
  {
    sim::Lock lock(desktop.mutex);
    const sim::Window* found = desktop.Find(window);
    sim::JournalAppend("DestroyWindow", sim::NumberOf(found), "");
    // The desktop window itself cannot be destroyed.
    if (found == nullptr || found == desktop.Root()) {
      SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  // The window and its items still exist during WM_DESTROY, so the procedure can read them. The
  // lock is free for its calls.
  sim::Deliver(window, WM_DESTROY, 0, 0);
  sim::Lock lock(desktop.mutex);
  // Looked up again, because the procedure may already have destroyed the window; Destroy ignores
  // null.
  desktop.Destroy(desktop.Find(window));
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  sim::Window* found = desktop.Find(window);
  sim::JournalAppend("EnableWindow", sim::NumberOf(found), enable ? "1" : "0");
  if (found == nullptr) return FALSE;
  // Read before the change: the answer tells whether the window was disabled until now. The focus
  // is not moved, even if the window that has it is disabled.
  const bool was_disabled = !sim::IsEnabled(*found);
  if (enable) {
    found->style &= ~WS_DISABLED;
  } else {
    found->style |= WS_DISABLED;
  }
  return was_disabled ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
  sim::Desktop& desktop = sim::TheDesktop();
  {
    sim::Lock lock(desktop.mutex);
    // The number is the window that is to get the focus, the text the one that has it before the
    // change.
    sim::JournalAppend("SetFocus", sim::NumberOf(desktop.Find(window)), sim::WindowText(desktop.focus));
  }
  const std::optional<HWND> previous = sim::ChangeFocus(window);
  if (!previous) SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
  // Null comes back both for an unknown window and when nothing had the focus; the last error is
  // set only in the first case.
  return previous.value_or(nullptr);
}

HWND GetFocus() {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  sim::JournalAppend("GetFocus", 0, sim::WindowText(desktop.focus));
  return sim::HandleOf(desktop.focus);
}

HWND SetActiveWindow(HWND window) {
  sim::Desktop& desktop = sim::TheDesktop();
  {
    sim::Lock lock(desktop.mutex);
    const sim::Window* found = desktop.Find(window);
    sim::JournalAppend("SetActiveWindow", sim::NumberOf(found), sim::WindowText(desktop.active));
    if (found == nullptr) {
      SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  // A control is accepted as well and activates its dialog.
  return sim::Activate(window);
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  sim::Desktop& desktop = sim::TheDesktop();
  if (message == nullptr) {
    sim::JournalAppend("GetMessageA", -1, "");
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Each pass either returns or turns one input or one action into something nearer to a message.
  // Queued messages come first, then a pending quit, then input, and a new action only when no
  // input is left. An action therefore sees the effects of the one before it.
  for (;;) {
    sim::Lock lock(desktop.mutex);
    // Checked on each pass, as the lock is released in between and the window may vanish.
    if (window != nullptr && desktop.Find(window) == nullptr) {
      sim::JournalAppend("GetMessageA", -1, "");
      SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // The oldest message that passes the filter is taken; the others keep their places.
    auto waiting = std::find_if(desktop.queue.begin(), desktop.queue.end(), [&](const MSG& queued) {
      return sim::Matches(desktop, queued, window, first, last);
    });
    BOOL answer = TRUE;
    if (waiting != desktop.queue.end()) {
      *message = *waiting;
      desktop.queue.erase(waiting);
    } else if (desktop.quit_pending) {
      // Cleared, so that one PostQuitMessage ends one loop. It is reached only when no queued
      // message fits, so messages posted earlier are still handled.
      desktop.quit_pending = false;
      *message = sim::Message(nullptr, WM_QUIT, static_cast<WPARAM>(desktop.quit_code));
    } else if (desktop.input.empty()) {
      if (desktop.actions.empty()) {
        // With the script used up there is nobody left to act. A quit with code 0 ends the loop,
        // which would otherwise wait for ever.
        sim::JournalAppend("UserAction", 0, "end");
        *message = sim::Message(nullptr, WM_QUIT);
      } else {
        const ui_journal::UserAction action = std::move(desktop.actions.front());
        desktop.actions.pop_front();
        sim::JournalAppend("UserAction", 0, sim::ActionText(desktop, action));
        // May add nothing, for example when the item does not exist. The loop then goes on to the
        // next action.
        sim::Expand(desktop, action);
        continue;
      }
    } else {
      const sim::Input input = desktop.input.front();
      desktop.input.pop_front();
      // Decided for each input as it is taken. The click of a typed text has been handled by then,
      // so its characters go to the field that just got the focus.
      HWND keyboard = sim::HandleOf(desktop.focus != nullptr ? desktop.focus : desktop.active);
      switch (input.kind) {
        case sim::Input::Kind::kMouseDown:
        case sim::Input::Kind::kMouseUp:
          // Input for a window destroyed in the meantime is dropped.
          if (desktop.Find(input.window) != nullptr) {
            desktop.queue.push_back(sim::Message(
                input.window, input.kind == sim::Input::Kind::kMouseDown ? WM_LBUTTONDOWN : WM_LBUTTONUP));
          }
          continue;
        case sim::Input::Kind::kChar:
        case sim::Input::Kind::kKey:
          if (keyboard != nullptr) {
            desktop.queue.push_back(
                sim::Message(keyboard, input.kind == sim::Input::Kind::kChar ? WM_CHAR : WM_KEYDOWN, input.wparam));
          }
          continue;
        case sim::Input::Kind::kPost:
          // A null window is allowed and gives a message of the thread; a window that no longer
          // exists loses its message.
          if (input.window == nullptr || desktop.Find(input.window) != nullptr) {
            desktop.queue.push_back(sim::Message(input.window, input.message, input.wparam, input.lparam));
          }
          continue;
        case sim::Input::Kind::kQueueError:
          // The caller's message is left unchanged, and the failing input has been removed, so the
          // next call goes on with the script.
          sim::JournalAppend("GetMessageA", -1, "");
          SetLastError(ERROR_INVALID_PARAMETER);
          return -1;
      }
    }
    // Covers a WM_QUIT that came through the queue as well as a pending quit. Loops end on 0 and
    // treat -1 as an error.
    if (message->message == WM_QUIT) answer = 0;
    sim::JournalAppend("GetMessageA", answer, sim::MessageText(desktop, *message));
    return answer;
  }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  sim::JournalAppend("PostMessageA", sim::NumberOf(found),
                     std::to_string(message) + "," + sim::ArgumentsText(desktop, wparam, lparam));
  // Null posts to the thread itself and is no error, unlike a handle that finds no window.
  if (window != nullptr && found == nullptr) {
    SetLastError(sim::ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  desktop.queue.push_back(sim::Message(window, message, wparam, lparam));
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  sim::JournalAppend("PostQuitMessage", exit_code, "");
  // A flag rather than a queued message, so that waiting messages are handled first. A second call
  // before the quit is taken replaces the code.
  desktop.quit_pending = true;
  desktop.quit_code = exit_code;
}

BOOL IsDialogMessageA(HWND dialog, MSG* message) {
  sim::Desktop& desktop = sim::TheDesktop();
  bool belongs = false;
  {
    sim::Lock lock(desktop.mutex);
    const sim::Window* window = message == nullptr ? nullptr : desktop.Find(message->hwnd);
    const sim::Window* found = desktop.Find(dialog);
    // Only the dialog itself and its own controls count; messages of other windows are left to the
    // caller's loop.
    belongs = found != nullptr && found->dialog && window != nullptr &&
              (window == found || (sim::IsControl(*window) && window->parent == found));
    sim::JournalAppend("IsDialogMessageA", belongs ? 1 : 0,
                       message == nullptr ? std::string() : sim::MessageText(desktop, *message));
  }
  if (!belongs) return FALSE;
  // Tab, Return and Escape are used up here. Other keys go on to the normal dispatch.
  if (message->message == WM_KEYDOWN && sim::DialogKey(dialog, static_cast<WORD>(message->wParam))) return TRUE;
  // TRUE tells the caller that the message is done; dispatching it again would act on it twice.
  sim::Dispatch(*message);
  return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
  sim::JournalAppend("TranslateMessage", message == nullptr ? 0 : message->message, "");
  return FALSE;  // the script's characters are queued as WM_CHAR already
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  {
    sim::Desktop& desktop = sim::TheDesktop();
    sim::Lock lock(desktop.mutex);
    // Journaled before the dispatch, so that the calls the handler makes follow it.
    sim::JournalAppend("DispatchMessageA", message->message, sim::WindowText(desktop.Find(message->hwnd)));
  }
  return sim::Dispatch(*message);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  sim::Desktop& desktop = sim::TheDesktop();
  bool control = false;
  {
    sim::Lock lock(desktop.mutex);
    const sim::Window* found = desktop.Find(window);
    sim::JournalAppend("SendMessageA", message,
                       sim::WindowText(found) + " " + sim::ArgumentsText(desktop, wparam, lparam));
    if (found == nullptr) return 0;
    control = sim::IsControl(*found);
  }
  // Handled at once, past the queue, with the lock released. A top-level window without a
  // procedure answers 0.
  return control ? sim::ControlMessage(window, message, wparam, lparam) : sim::Deliver(window, message, wparam, lparam);
}

BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  sim::JournalAppend("CheckRadioButton", check_id, std::to_string(first_id) + "-" + std::to_string(last_id));
  sim::Window* found = desktop.Find(dialog);
  if (found == nullptr) return FALSE;
  for (sim::Window* item : found->children) {
    // The range selects by id among the buttons, whatever their type. For ids 10 to 12 with 11
    // chosen, 10 and 12 are cleared and 11 is set; an id outside the range clears the whole group.
    if (sim::IsButton(*item) && item->id >= first_id && item->id <= last_id) {
      item->check = item->id == check_id ? BST_CHECKED : BST_UNCHECKED;
    }
  }
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int item_id) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  const sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
  // A missing item, or one that is not a button, reads as unchecked.
  const UINT check = item != nullptr && sim::IsButton(*item) ? item->check : BST_UNCHECKED;
  sim::JournalAppend("IsDlgButtonChecked", item_id, std::to_string(check));
  return check;
}

BOOL CheckDlgButton(HWND dialog, int item_id, UINT check) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  sim::JournalAppend("CheckDlgButton", item_id, std::to_string(check));
  sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
  if (item == nullptr || !sim::IsButton(*item)) return FALSE;
  // No notification follows, as the change comes from the program and not from the user.
  item->check = check;
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  sim::JournalAppend("MessageBeep", type, "");
  return TRUE;
}

namespace ui_journal {

namespace {

// The braces clear the fields that the chosen kind does not set.
UserAction Action(UserAction::Kind kind) {
  UserAction action{};
  action.kind = kind;
  return action;
}

}  // namespace

// The id is resolved only when GetMessageA takes the action, in the newest modeless dialog of that
// moment. A script can thus name items of a dialog that is not open yet.
UserAction Click(int item_id) {
  UserAction action = Action(UserAction::Kind::kClick);
  action.item = item_id;
  return action;
}
// The text replaces what the field holds, because the click selects it first.
UserAction Type(int item_id, std::string text) {
  UserAction action = Action(UserAction::Kind::kType);
  action.item = item_id;
  action.text = std::move(text);
  return action;
}
// Makes a single WM_KEYDOWN, with neither a key going up nor a character after it.
UserAction PressKey(WORD virtual_key) {
  UserAction action = Action(UserAction::Kind::kKey);
  action.wparam = virtual_key;
  return action;
}
UserAction ClickWindow(HWND window) {
  UserAction action = Action(UserAction::Kind::kClickWindow);
  action.window = window;
  return action;
}
// The message enters the queue when its turn in the script comes, not when this is called.
UserAction Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  UserAction action = Action(UserAction::Kind::kPost);
  action.window = window;
  action.message = message;
  action.wparam = wparam;
  action.lparam = lparam;
  return action;
}
UserAction QueueError() { return Action(UserAction::Kind::kQueueError); }

void SetUserScript(std::vector<UserAction> actions) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  desktop.actions.assign(std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  // Input left over from an action of the old script would otherwise run before the new one.
  // Messages already queued stay.
  desktop.input.clear();
}

// A copy of the state at this moment. Looking is not journaled, so a test can inspect windows
// without changing what it compares.
WindowView ViewWindow(HWND window) {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  if (found == nullptr) return {};
  WindowView view;
  view.exists = true;
  view.text = found->text;
  view.style = found->style;
  view.check = found->check;
  view.enabled = sim::IsEnabled(*found);
  view.visible = sim::IsVisible(*found);
  view.focused = desktop.focus == found;
  view.active = desktop.active == found;
  view.selection_start = found->selection_start;
  view.selection_end = found->selection_end;
  return view;
}

WindowView ViewItem(HWND dialog, int item_id) {
  HWND item = nullptr;
  {
    sim::Desktop& desktop = sim::TheDesktop();
    sim::Lock lock(desktop.mutex);
    item = sim::HandleOf(sim::ItemOf(desktop.Find(dialog), item_id));
  }
  // The lock is released by now because ViewWindow takes it again. If the item is destroyed in
  // between, the view is an empty one.
  return item != nullptr ? ViewWindow(item) : WindowView{};
}

HWND ModelessDialog() {
  sim::Desktop& desktop = sim::TheDesktop();
  sim::Lock lock(desktop.mutex);
  // Null when no modeless dialog exists.
  return sim::HandleOf(sim::NewestModeless(desktop));
}

}  // namespace ui_journal
}  // namespace plat
