/*
 * Works out where a dialog goes relative to its parent and moves it there. PlaceDialogOverParent
 * gathers the measurements from the windows and the system metrics, and ComputeDialogPlacement
 * turns them into a point by arithmetic alone, without calling the platform. Both work in screen
 * coordinates, so the parent's client area is converted before it is passed on.
 */
#include "plugin/DialogPlacement.h"

#include <algorithm>

#include "platform/ui.h"

plat::POINT ComputeDialogPlacement(const DialogPlacementInput& in) {
  int shift = in.caption_button_width;
  // Without a system menu the leftward shift drops by a third: 18 becomes 12.
  if (!in.has_system_menu) shift -= shift / 3;
  const int parent_width = in.parent.right - in.parent.left;
  const int parent_height = in.parent.bottom - in.parent.top;
  int x = std::max(parent_width - in.dialog_width, 0) / 2 + in.parent.left - shift;
  // A dialog wider than the screen starts at 0, which keeps its left edge visible.
  if (x + in.dialog_width > in.screen_width) x = std::max(in.screen_width - in.dialog_width, 0);
  // A 300-high dialog over a 600-high parent starts 100 below the parent's top.
  int y = std::max(parent_height - in.dialog_height, 0) / 3 + in.parent.top;
  if (y + in.dialog_height > in.screen_height) y = std::max(in.screen_height - in.dialog_height, 0);
  return plat::POINT{x, y};
}

void PlaceDialogOverParent(plat::HWND dialog) {
  plat::HWND parent = plat::GetParent(dialog);
  if (parent == nullptr) parent = plat::GetDesktopWindow();
  plat::RECT client{};
  plat::GetClientRect(parent, &client);
  plat::POINT origin{client.left, client.top};
  plat::ClientToScreen(parent, &origin);
  plat::RECT window{};
  plat::GetWindowRect(dialog, &window);

  DialogPlacementInput in{};
  in.parent = plat::RECT{origin.x, origin.y, origin.x + (client.right - client.left),
                         origin.y + (client.bottom - client.top)};
  in.dialog_width = window.right - window.left;
  in.dialog_height = window.bottom - window.top;
  in.has_system_menu = (plat::GetWindowLongA(dialog, plat::GWL_STYLE) & plat::WS_SYSMENU) != 0;
  in.caption_button_width = plat::GetSystemMetrics(plat::SM_CXSIZE);
  in.screen_width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  in.screen_height = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  const plat::POINT at = ComputeDialogPlacement(in);
  plat::SetWindowPos(dialog, nullptr, at.x, at.y, in.dialog_width, in.dialog_height, plat::SWP_NOZORDER);
}
