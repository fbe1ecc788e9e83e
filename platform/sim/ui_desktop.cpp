/*
 * Builds the windows of a dialog from its parsed template and turns windows, rectangles and
 * message parameters into journal text. LoadDialogLayout finds and parses the template.
 * CreateDialog then converts its dialog units to pixels and adds one window for the dialog and one
 * for each item to the Desktop. Nothing here takes the desktop's lock, so callers that pass a
 * Desktop or a Window hold it themselves.
 */
#include "platform/sim/ui_desktop.h"

#include <cstdint>
#include <cstdio>

#include "platform/resource_file.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace plat::sim {

long long NumberOf(const Window* window) { return window == nullptr ? 0 : window->number; }

// Text beyond 127 characters is cut off. Each conversion in `format` must be for a long long;
// arguments it does not use are ignored.
std::string Format(const char* format, long long a, long long b, long long c, long long d,
                   long long e) {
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

// Division truncates towards zero, so half the divisor is first added with the sign of the
// product. With base 6 and divisor 4, 7 units give (42 + 2) / 4 = 11 and -7 units give (-42 - 2) /
// 4 = -11.
LONG ScaleDialogUnits(int units, int base, int divisor) {
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

std::string TemplateNameText(const char* name) {
  if (name == nullptr) return "";
  // Such a name is a small integer stored in the pointer and must not be read as a string.
  if (IS_INTRESOURCE(name)) return Format("#%lld", static_cast<long long>(reinterpret_cast<std::uintptr_t>(name)));
  return name;
}

Window* CreateDialog(Desktop& desktop, const DialogTemplate& layout, Window* owner) {
  // Horizontal dialog units are quarters of the base unit, vertical ones eighths.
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
    // The template places items relative to the dialog, while windows keep screen coordinates.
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

// With duplicate ids the first item wins. A null dialog gives null, so the result of a failed
// look-up can be passed straight in.
Window* ItemOf(Window* dialog, int item_id) {
  if (dialog == nullptr) return nullptr;
  for (Window* child : dialog->children) {
    if (child->id == item_id) return child;
  }
  return nullptr;
}

bool LoadDialogLayout(HINSTANCE module, const char* name, DLGPROC procedure, DialogTemplate& layout) {
  HRSRC resource = name == nullptr ? nullptr : FindResourceA(module, name, RT_DIALOG);
  const void* bytes = LoadResourceBytes(module, resource);
  if (procedure == nullptr || bytes == nullptr || !ParseDialogTemplate(bytes, SizeofResource(module, resource), layout)) {
    // A missing procedure decides the error even if the template is missing too.
    SetLastError(procedure == nullptr ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  return true;
}

namespace {

std::string ValueText(Desktop& desktop, long long value) {
  const Window* window = desktop.Find(reinterpret_cast<HWND>(static_cast<std::intptr_t>(value)));
  return window != nullptr ? WindowText(window) : std::to_string(value);
}

}  // namespace

std::string ArgumentsText(Desktop& desktop, WPARAM wparam, LPARAM lparam) {
  return ValueText(desktop, static_cast<long long>(wparam)) + "," + ValueText(desktop, lparam);
}

}  // namespace plat::sim
