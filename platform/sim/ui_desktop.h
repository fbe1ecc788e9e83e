// The recording user interface's fake desktop: the windows that exist (dialogs, their
// items, and the windows tests create), and the helpers that journal them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/dialog_template.h"
#include "platform/types.h"
#include "platform/ui.h"

namespace plat::sim {

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

struct Window {
  // A value of a counter that never goes back, not the window's address: the handle of a
  // destroyed window never finds a later one (as an address could, once reused).
  HWND handle = nullptr;
  long long number = 0;
  Window* parent = nullptr;  // the parent of an item, the owner of a dialog
  RECT rect{};               // screen coordinates
  LONG style = 0;
  int id = 0;
  std::string class_name;
  std::string text;
  std::vector<Window*> children;
  bool dialog = false;
  bool ended = false;
  INT_PTR result = 0;
  // A modeless dialog: its procedure gets the messages dispatched or sent to it, and its
  // items notify it.
  DLGPROC procedure = nullptr;
  UINT check = BST_UNCHECKED;  // a button's check state
  int selection_start = 0;     // an edit field's selection, [start, end)
  int selection_end = 0;
  bool pressed = false;        // a button between the mouse going down and up on it
};

// A user action of the script broken into the input the window system would queue: a
// mouse button on a window, a character or key for the focus, a message posted, or a
// failure of the queue.
struct Input {
  enum class Kind { kMouseDown, kMouseUp, kChar, kKey, kPost, kQueueError };
  Kind kind;
  HWND window = nullptr;  // the mouse's window; the posted message's window
  UINT message = 0;       // kPost
  WPARAM wparam = 0;      // the character or virtual key; kPost's wParam
  LPARAM lparam = 0;      // kPost
};

// The windows that exist; a handle is only ever used after it is found here, so a stale or
// made-up handle is answered like an invalid one instead of being dereferenced.
class Desktop {
 public:
  static Desktop& Instance() {
    static Desktop desktop;
    return desktop;
  }

  std::mutex mutex;

  Window* Find(HWND handle) {
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  Window* Root() {
    if (root_ == nullptr) {
      root_ = Add(nullptr, RECT{0, 0, ui_journal::kScreenWidth, ui_journal::kScreenHeight}, 0);
    }
    return root_;
  }

  // The desktop exists first, so that it is window number 1.
  Window* Create(Window* parent, const RECT& rect, LONG style) {
    Root();
    return Add(parent, rect, style);
  }

  void Destroy(Window* window) {
    if (window == nullptr || window == root_) return;
    for (Window* child : std::vector<Window*>(window->children)) Destroy(child);
    for (auto& [handle, other] : windows_) {
      if (other->parent == window) other->parent = nullptr;  // an owned window outlives its owner
      std::erase(other->children, window);
    }
    if (focus == window) focus = nullptr;
    if (active == window) active = nullptr;
    // Messages posted to a window go with it.
    const HWND handle = window->handle;
    std::erase_if(queue, [handle](const MSG& message) { return message.hwnd == handle; });
    windows_.erase(handle);
  }

  // Numbers start again at 1; handles do not.
  void DestroyAll() {
    windows_.clear();
    root_ = nullptr;
    serial_ = 0;
    focus = nullptr;
    active = nullptr;
    queue.clear();
    actions.clear();
    input.clear();
    quit_pending = false;
    quit_code = 0;
  }

  // The windows of the map, for look-ups by property.
  template <typename Visit>
  void ForEach(Visit visit) {
    for (auto& [handle, window] : windows_) visit(*window);
  }

  // Keyboard focus and the active top-level window.
  Window* focus = nullptr;
  Window* active = nullptr;
  // The thread's message queue: messages posted, the quit posted, the user's scripted
  // actions still to come and the input of the action being taken.
  std::deque<MSG> queue;
  bool quit_pending = false;
  int quit_code = 0;
  std::deque<ui_journal::UserAction> actions;
  std::deque<Input> input;

 private:
  Window* Add(Window* parent, const RECT& rect, LONG style) {
    auto window = std::make_unique<Window>();
    window->handle = reinterpret_cast<HWND>(kFirstHandle + kHandleStep * ++handles_made_);
    window->number = ++serial_;
    window->parent = parent;
    window->rect = rect;
    window->style = style;
    Window* raw = window.get();
    windows_.emplace(raw->handle, std::move(window));
    if (parent != nullptr) parent->children.push_back(raw);
    return raw;
  }

  // Handles look like Windows' own (32-bit values, multiples of 4, never null) and lie far
  // from the numbers messages carry, so that the journal never takes a parameter for a window.
  static constexpr std::uintptr_t kFirstHandle = 0x5A000000;
  static constexpr std::uintptr_t kHandleStep = 4;

  std::map<HWND, std::unique_ptr<Window>> windows_;
  Window* root_ = nullptr;
  long long serial_ = 0;
  std::uintptr_t handles_made_ = 0;
};

// The window's handle; null for none.
inline HWND HandleOf(const Window* window) { return window == nullptr ? nullptr : window->handle; }

long long NumberOf(const Window* window);
// Journal texts are formatted with snprintf: GCC 12 sees false overlaps in chained
// std::string concatenation at -O3.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0, long long d = 0,
                   long long e = 0);
std::string RectText(const RECT& rect);
std::string WindowText(const Window* window);
// MulDiv's rounding: to nearest, halves away from zero.
LONG ScaleDialogUnits(int units, int base, int divisor);
std::string TemplateNameText(const char* name);
// The dialog window and its items, placed as the template says: the position relative to
// the owner's client area (the screen's origin without an owner).
Window* CreateDialog(Desktop& desktop, const DialogTemplate& layout, Window* owner);
Window* ItemOf(Window* dialog, int item_id);
// The dialog template `name` of `module`, parsed; false (with the last error set) when the
// procedure is missing or the template is missing or malformed.
bool LoadDialogLayout(HINSTANCE module, const char* name, DLGPROC procedure, DialogTemplate& layout);
// A message's wParam and lParam as the journal writes them: "wParam,lParam", each a known
// window as "window N", else its number. The caller holds the desktop's lock.
std::string ArgumentsText(Desktop& desktop, WPARAM wparam, LPARAM lparam);
// An edit field whose text was set tells its modeless dialog (EN_CHANGE). Called without
// the lock.
void NotifyTextSet(HWND control);

}  // namespace plat::sim
