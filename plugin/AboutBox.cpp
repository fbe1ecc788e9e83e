#include "plugin/AboutBox.h"

#include <cstdio>

#include "platform/resources.h"
#include "plugin/DialogPlacement.h"
#include "plugin/HostSuite.h"

namespace {

// Opens "http://" and the text of the link button in the host's browser; nothing when the
// host has no file-list suite.
void OpenLink(plat::HWND dialog, int item) {
  char text[256] = {};
  plat::GetDlgItemTextA(dialog, item, text, sizeof text);
  // The address must fit 256 bytes: a longer button text is cut.
  char address[256];
  std::snprintf(address, sizeof address, "http://%.248s", text);
  try {
    const auto* suite = static_cast<const plat::host::GetFileListSuite4*>(gGetFileListSuite.Get());
    if (suite != nullptr && suite->BrowseUrl != nullptr) suite->BrowseUrl(address);
  } catch (const HostSuiteError&) {
    // The host cannot browse; the error stays in the holder.
  }
}

plat::INT_PTR HandleMessage(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      PlaceDialogOverParent(dialog);
      char text[255] = {};
      plat::LoadStringA(GetModuleInstance(nullptr), kAboutStringId, text, sizeof text);
      plat::SetDlgItemTextA(dialog, kAboutTextItem, text);
      return plat::TRUE;
    }
    case plat::WM_COMMAND: {
      const int item = plat::LOWORD(wparam);
      if (item == plat::IDOK || item == plat::IDCANCEL) {
        plat::EndDialog(dialog, 0);
        return plat::TRUE;
      }
      if (item == 4 || item == 5) {
        OpenLink(dialog, item);
        return plat::TRUE;
      }
      return plat::FALSE;
    }
    case plat::WM_CHAR: {
      const auto character = static_cast<unsigned char>(wparam & 0xFF);
      if (character == 27 || character == 13) plat::EndDialog(dialog, 0);
      return plat::TRUE;
    }
    case plat::WM_LBUTTONDOWN:
      plat::EndDialog(dialog, 0);
      return plat::TRUE;
    default:
      return plat::FALSE;
  }
}

}  // namespace

plat::INT_PTR AboutBoxProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam, plat::LPARAM) {
  // Called by the window system: nothing may be thrown through it.
  try {
    return HandleMessage(dialog, message, wparam);
  } catch (...) {
    return plat::FALSE;
  }
}

void ShowAboutBox(const plat::host::AboutRecord* about) {
  // No platform data means no owner window.
  plat::HWND owner = (about != nullptr && about->platformData != nullptr) ? about->platformData->hwnd : nullptr;
  plat::DialogBoxParamA(GetModuleInstance(nullptr), plat::MAKEINTRESOURCEA(kAboutDialogId), owner, AboutBoxProc, 0);
}

void OnAbout(const plat::host::AboutRecord* about) { ShowAboutBox(about); }
