// The recording user interface: message boxes answered from the script, modal dialogs built
// from the module's dialog templates and driven by the script, and a fake desktop for the
// window calls that dialog procedures make. Every call is journaled; a window appears in
// the journal by its number (1 the desktop, then in order of creation), never by address.

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resource_file.h"
#include "platform/resources.h"
#include "platform/sim/dialog_template.h"
#include "platform/sim/ui_journal_store.h"
#include "platform/ui.h"

namespace plat {
namespace sim {
namespace {

constexpr LONG WS_TABSTOP = 0x00010000;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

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

long long NumberOf(const Window* window) { return window == nullptr ? 0 : window->number; }

// Journal texts are formatted with snprintf: GCC 12 sees false overlaps in chained
// std::string concatenation at -O3.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0, long long d = 0,
                   long long e = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  return text;
}

std::string RectText(const RECT& rect) {
  return Format("%lld,%lld,%lld,%lld", rect.left, rect.top, rect.right, rect.bottom);
}

std::string WindowText(const Window* window) {
  return window == nullptr ? std::string("none") : Format("window %lld", window->number);
}

// MulDiv's rounding: to nearest, halves away from zero.
LONG ScaleDialogUnits(int units, int base, int divisor) {
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

std::string TemplateNameText(const char* name) {
  if (name == nullptr) return "";
  if (IS_INTRESOURCE(name)) return Format("#%lld", static_cast<long long>(reinterpret_cast<std::uintptr_t>(name)));
  return name;
}

// The dialog window and its items, placed as the template says: the position relative to
// the owner's client area (the screen's origin without an owner).
Window* CreateDialog(Desktop& desktop, const DialogTemplate& layout, Window* owner) {
  const LONG left = (owner != nullptr ? owner->rect.left : 0) +
                    ScaleDialogUnits(layout.x, ui_journal::kDialogBaseUnitX, 4);
  const LONG top = (owner != nullptr ? owner->rect.top : 0) +
                   ScaleDialogUnits(layout.y, ui_journal::kDialogBaseUnitY, 8);
  const RECT rect{left, top, left + ScaleDialogUnits(layout.cx, ui_journal::kDialogBaseUnitX, 4),
                  top + ScaleDialogUnits(layout.cy, ui_journal::kDialogBaseUnitY, 8)};
  Window* dialog = desktop.Create(owner, rect, static_cast<LONG>(layout.style));
  dialog->dialog = true;
  dialog->text = layout.title;
  for (const DialogItem& item : layout.items) {
    const LONG x = left + ScaleDialogUnits(item.x, ui_journal::kDialogBaseUnitX, 4);
    const LONG y = top + ScaleDialogUnits(item.y, ui_journal::kDialogBaseUnitY, 8);
    const RECT item_rect{x, y, x + ScaleDialogUnits(item.cx, ui_journal::kDialogBaseUnitX, 4),
                         y + ScaleDialogUnits(item.cy, ui_journal::kDialogBaseUnitY, 8)};
    Window* control = desktop.Create(dialog, item_rect, static_cast<LONG>(item.style));
    control->id = item.id;
    control->class_name = item.class_name;
    control->text = item.text;
  }
  return dialog;
}

Window* ItemOf(Window* dialog, int item_id) {
  if (dialog == nullptr) return nullptr;
  for (Window* child : dialog->children) {
    if (child->id == item_id) return child;
  }
  return nullptr;
}

// A rectangle of a known window, journaled under `call`.
template <typename Measure>
BOOL AnswerRect(const char* call, HWND window, RECT* rect, Measure measure) {
  Desktop& desktop = Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const Window* found = desktop.Find(window);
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
  sim::JournalAppend("MessageBoxA", type, text == nullptr ? "" : text);
  if (caption != nullptr) sim::JournalAppend("MessageBoxCaption", type, caption);
  return sim::MessageBoxAnswer();
}

INT_PTR DialogBoxParamA(HINSTANCE module, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
  sim::JournalAppend("DialogBoxParamA", init_param, sim::TemplateNameText(template_name));
  // This dialog's script, taken even when it fails to open, and before its procedure runs,
  // so that no other dialog gets these steps.
  const std::vector<ui_journal::Step> script = sim::TakeDialogScript();
  HRSRC resource = template_name == nullptr ? nullptr : FindResourceA(module, template_name, RT_DIALOG);
  const void* bytes = LoadResourceBytes(module, resource);
  sim::DialogTemplate layout;
  if (procedure == nullptr || bytes == nullptr ||
      !sim::ParseDialogTemplate(bytes, SizeofResource(module, resource), layout)) {
    SetLastError(procedure == nullptr ? ERROR_INVALID_PARAMETER : sim::ERROR_RESOURCE_NAME_NOT_FOUND);
    sim::JournalAppend("DialogResult", -1, "");
    return -1;
  }

  sim::Desktop& desktop = sim::Desktop::Instance();
  HWND dialog_handle = nullptr;
  WPARAM focus = 0;
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    // An owner the window system does not know is taken as no owner.
    sim::Window* dialog = sim::CreateDialog(desktop, layout, desktop.Find(owner));
    dialog_handle = static_cast<HWND>(dialog);
    for (sim::Window* child : dialog->children) {
      if ((child->style & sim::WS_TABSTOP) != 0) {
        focus = reinterpret_cast<WPARAM>(static_cast<HWND>(child));
        break;
      }
    }
  }

  // The procedure runs without the lock: it calls back into the window functions.
  auto ended = [&]() {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    const sim::Window* dialog = desktop.Find(dialog_handle);
    return dialog == nullptr || dialog->ended;
  };
  procedure(dialog_handle, WM_INITDIALOG, focus, init_param);
  for (const ui_journal::Step& step : script) {
    if (ended()) break;
    sim::JournalAppend("DialogMessage", step.message,
                       sim::Format("%lld,%lld", static_cast<long long>(step.wparam), step.lparam));
    procedure(dialog_handle, step.message, step.wparam, step.lparam);
  }

  INT_PTR result = IDCANCEL;  // the script ran out: the user closed the dialog
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    sim::Window* dialog = desktop.Find(dialog_handle);
    if (dialog != nullptr && dialog->ended) result = dialog->result;
    desktop.Destroy(dialog);
  }
  sim::JournalAppend("DialogResult", result, "");
  return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  sim::JournalAppend("EndDialog", result, "");
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* window = desktop.Find(dialog);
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
  return item;
}

BOOL SetDlgItemTextA(HWND dialog, int item_id, const char* text) {
  const std::string value = text == nullptr ? "" : text;
  sim::JournalAppend("SetDlgItemTextA", item_id, value);
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
  if (item == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  item->text = value;
  return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int item_id, char* buffer, int size) {
  std::string text;
  {
    sim::Desktop& desktop = sim::Desktop::Instance();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    const sim::Window* item = sim::ItemOf(desktop.Find(dialog), item_id);
    if (item != nullptr) text = item->text;
  }
  const int copied = res::CopyAnsi(text, buffer, size);
  sim::JournalAppend("GetDlgItemTextA", item_id, text.substr(0, static_cast<std::size_t>(copied)));
  return static_cast<UINT>(copied);
}

HWND GetParent(HWND window) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  sim::Window* parent = found == nullptr ? nullptr : found->parent;
  sim::JournalAppend("GetParent", sim::NumberOf(found), sim::WindowText(parent));
  return parent;
}

HWND GetDesktopWindow() {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  sim::Window* root = desktop.Root();
  sim::JournalAppend("GetDesktopWindow", 0, sim::WindowText(root));
  return root;
}

BOOL GetClientRect(HWND window, RECT* rect) {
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
  point->x += found->rect.left;
  point->y += found->rect.top;
  sim::JournalAppend("ClientToScreen", found->number, sim::Format("%lld,%lld", point->x, point->y));
  return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const sim::Window* found = desktop.Find(window);
  LONG value = 0;
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (index == GWL_STYLE) {
    value = found->style;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);  // only the style is kept
  }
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
    const LONG left = child ? found->parent->rect.left + x : x;
    const LONG top = child ? found->parent->rect.top + y : y;
    rect = RECT{left, top, left + (rect.right - rect.left), top + (rect.bottom - rect.top)};
  }
  if ((flags & sim::SWP_NOSIZE) == 0) {
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  // Items move with their dialog.
  const LONG dx = rect.left - found->rect.left;
  const LONG dy = rect.top - found->rect.top;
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
  return desktop.Create(desktop.Find(parent), screen_rect, style);
}

void DestroyWindowForTest(HWND window) {
  sim::Desktop& desktop = sim::Desktop::Instance();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  desktop.Destroy(desktop.Find(window));
}

void Reset() {
  {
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
