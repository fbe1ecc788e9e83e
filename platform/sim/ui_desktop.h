// The recording user interface's fake desktop: the windows that exist (dialogs, their
// items, and the windows tests create), and the helpers that journal them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/dialog_template.h"
#include "platform/types.h"
#include "platform/ui.h"

namespace plat::sim {

inline constexpr LONG WS_TABSTOP = 0x00010000;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

struct Window {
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
    windows_.erase(static_cast<HWND>(window));
  }

  void DestroyAll() {
    windows_.clear();
    root_ = nullptr;
    serial_ = 0;
  }

 private:
  Window* Add(Window* parent, const RECT& rect, LONG style) {
    auto window = std::make_unique<Window>();
    window->number = ++serial_;
    window->parent = parent;
    window->rect = rect;
    window->style = style;
    Window* raw = window.get();
    windows_.emplace(static_cast<HWND>(raw), std::move(window));
    if (parent != nullptr) parent->children.push_back(raw);
    return raw;
  }

  std::map<HWND, std::unique_ptr<Window>> windows_;
  Window* root_ = nullptr;
  long long serial_ = 0;
};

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

}  // namespace plat::sim
