// Places a dialog over its parent window: centred across, a third of the way down, and
// kept on the screen.
#pragma once

#include "platform/types.h"

struct DialogPlacementInput {
  plat::RECT parent;  // the parent's client area in screen coordinates
  int dialog_width;
  int dialog_height;
  bool has_system_menu;
  int caption_button_width;  // SM_CXSIZE
  int screen_width;
  int screen_height;
};

plat::POINT ComputeDialogPlacement(const DialogPlacementInput& input);
void PlaceDialogOverParent(plat::HWND dialog);
