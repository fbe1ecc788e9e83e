// The About box: dialog 16000 with the text of string 16000 and a button that opens the
// maker's web site through the host's file-list suite.
#pragma once

#include "platform/host/host.h"
#include "platform/ui.h"

inline constexpr int kAboutDialogId = 16000;
inline constexpr int kAboutStringId = 16000;
inline constexpr int kAboutTextItem = 3;

void OnAbout(const plat::host::AboutRecord* about);
void ShowAboutBox(const plat::host::AboutRecord* about);
plat::INT_PTR AboutBoxProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam, plat::LPARAM lparam);
