// Opens the module's About box and parameter dialog through Windows' own user interface,
// saves a picture of each as a BMP file, lists its controls as the window system laid them
// out in controls.txt beside the pictures, and closes it again. Run under wine on a virtual
// display by scripts/window-shots.sh; not part of the build or of CI.
//
//   window_shots.exe MODULE.8ba OUTPUT_DIRECTORY
//
// Each control's line gives its id, class, whether it is shown and enabled, its place and
// size in dialog units (from the dialog's base units) and its text, and for a text laid out
// in a fixed room the pixels it needs and the pixels the control leaves, with "CUT" when a
// shown control is too small for its text.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The platform's declarations first: <windows.h>'s macros would rewrite them.
#include "plugin/PluginGlobals.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using PluginMainProc = void (*)(short, void*, std::intptr_t*, short*);

DWORD gMainThread = 0;
std::string gOutput;

struct Shot {
  const char* file;
  HWND dialog = nullptr;
  HANDLE taken = nullptr;  // set once the picture is saved
};

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The window's pixels from the screen, as a 24-bit bottom-up BMP file.
bool SaveWindow(HWND window, const std::string& path) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(row_bytes) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  std::fclose(out);
  return true;
}

constexpr UINT kMessageTimeout = 2000;  // ms the dialog's thread has to answer a message

std::string WindowText(HWND window) {
  char text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                           kMessageTimeout, &copied)) {
    return {};
  }
  return std::string(text, copied < sizeof text ? copied : sizeof text - 1);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The pixels a control leaves for its text and how the window system lays the text out
// there; false for controls whose text has no fixed room (edit fields scroll theirs).
bool TextRoom(const std::string& window_class, LONG style, const RECT& client, RECT* room, UINT* format) {
  *room = client;
  if (window_class == "Button") {
    *format = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        // Inside the focus rectangle, drawn three pixels in from every side over any text
        // that reaches it.
        InflateRect(room, -4, -4);
        return true;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        // Right of the check mark's box and the gap after it.
        room->left += GetSystemMetrics(SM_CXMENUCHECK) + 4;
        return true;
      case BS_GROUPBOX:
        // In the top edge, inset from both corners.
        InflateRect(room, -8, 0);
        *format = DT_SINGLELINE;
        return true;
      default:
        return false;
    }
  }
  if (window_class == "Static") {
    const LONG kind = style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP) return false;
    *format = kind == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK | DT_EXPANDTABS;
    if ((style & SS_NOPREFIX) != 0) *format |= DT_NOPREFIX;
    return true;
  }
  return false;
}

// One line for the control; *cut is set when it is shown and its text does not fit.
std::string DescribeControl(HWND dialog, HWND control, const RECT& units, bool* cut) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  // units holds the pixels of 400 x 800 dialog units.
  auto across = [&](LONG pixels) { return static_cast<int>((pixels * 400 + units.right / 2) / units.right); };
  auto down = [&](LONG pixels) { return static_cast<int>((pixels * 800 + units.bottom / 2) / units.bottom); };
  const bool visible = IsWindowVisible(control) != FALSE;
  const std::string window_class = ClassOf(control);
  const std::string text = WindowText(control);
  char head[128];
  std::snprintf(head, sizeof head, "item %d %s %s %s at %d,%d %dx%d", GetDlgCtrlID(control), window_class.c_str(),
                visible ? "shown" : "hidden", IsWindowEnabled(control) ? "enabled" : "disabled", across(place.left),
                down(place.top), across(place.right - place.left), down(place.bottom - place.top));
  std::string line = std::string(head) + " \"";
  for (const char c : text) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
  line += '"';

  RECT client{};
  GetClientRect(control, &client);
  RECT room{};
  UINT format = 0;
  if (text.empty() || !TextRoom(window_class, GetWindowLongA(control, GWL_STYLE), client, &room, &format)) return line;
  DWORD_PTR font = 0;
  SendMessageTimeoutA(control, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeout, &font);
  HDC dc = GetDC(control);
  if (dc == nullptr) return line;
  HGDIOBJ old = font != 0 ? SelectObject(dc, reinterpret_cast<HFONT>(font)) : nullptr;
  const int room_width = room.right - room.left;
  const int room_height = room.bottom - room.top;
  // A word-broken text gets the room's width; a word wider than that widens the answer.
  RECT need{0, 0, room_width > 0 ? room_width : 1, 0};
  DrawTextA(dc, text.c_str(), -1, &need, format | DT_CALCRECT);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(control, dc);
  const bool fits = need.right <= room_width && need.bottom <= room_height;
  if (visible && !fits) *cut = true;
  char fit[80];
  std::snprintf(fit, sizeof fit, " text %ldx%ld in %dx%d%s", need.right, need.bottom, room_width, room_height,
                visible && !fits ? " CUT" : "");
  return line + fit;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM children) {
  reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
  return TRUE;
}

// Appends the dialog and its controls to controls.txt.
void ListControls(HWND dialog, const char* name) {
  RECT units{0, 0, 400, 800};
  MapDialogRect(dialog, &units);
  if (units.right <= 0 || units.bottom <= 0) units = RECT{0, 0, 400, 800};
  RECT client{};
  GetClientRect(dialog, &client);
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  std::string report = std::string(name) + ": \"" + WindowText(dialog) + "\", " +
                       std::to_string((client.right * 400 + units.right / 2) / units.right) + "x" +
                       std::to_string((client.bottom * 800 + units.bottom / 2) / units.bottom) + " dialog units\n";
  bool cut = false;
  for (HWND child : children) {
    if (GetParent(child) == dialog) report += "  " + DescribeControl(dialog, child, units, &cut) + "\n";
  }
  std::FILE* out = std::fopen((gOutput + "\\controls.txt").c_str(), "ab");
  if (out == nullptr) return;
  std::fputs(report.c_str(), out);
  std::fclose(out);
}

// Waits for the main thread's dialog to show, lets it paint, saves it and posts `close`.
DWORD WINAPI Photographer(void* parameter) {
  auto* shot = static_cast<Shot*>(parameter);
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && dialog == nullptr; ++i) {
    EnumThreadWindows(gMainThread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) Sleep(50);
  }
  if (dialog == nullptr) {
    std::fprintf(stderr, "no dialog for %s\n", shot->file);
  } else {
    Sleep(1000);  // real time: the window system paints the dialog meanwhile
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    if (!SaveWindow(dialog, gOutput + "\\" + shot->file)) std::fprintf(stderr, "cannot save %s\n", shot->file);
    ListControls(dialog, shot->file);
  }
  shot->dialog = dialog;
  SetEvent(shot->taken);
  // Command 1 closes the About box; the parameter dialog's loop below closes itself.
  if (dialog != nullptr) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

HANDLE Photograph(Shot& shot) {
  shot.taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return CreateThread(nullptr, 0, Photographer, &shot, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_shots MODULE OUTPUT_DIRECTORY\n");
    return 2;
  }
  gOutput = argv[2];
  gMainThread = GetCurrentThreadId();
  HMODULE module = LoadLibraryA(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s (%lu)\n", argv[1], GetLastError());
    return 2;
  }
  auto plugin_main = reinterpret_cast<PluginMainProc>(GetProcAddress(module, "PluginMain"));
  auto ui_proc = reinterpret_cast<DLGPROC>(GetProcAddress(module, "UIProc"));
  if (plugin_main == nullptr) {
    std::fprintf(stderr, "the module lacks PluginMain\n");
    return 2;
  }

  // The About selector runs the modal About box; the photographer closes it.
  Shot about{"about-box.bmp"};
  HANDLE thread = Photograph(about);
  plat::host::PlatformData platform{};
  plat::host::AboutRecord about_record{};
  about_record.platformData = &platform;
  std::intptr_t data = 0;
  short result = 0;
  plugin_main(plat::host::acquireSelectorAbout, &about_record, &data, &result);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (ui_proc == nullptr) {
    std::fprintf(stderr, "the module exports no UIProc: the parameter dialog is skipped\n");
    FreeLibrary(module);
    return about.dialog != nullptr ? 0 : 1;
  }

  // The parameter dialog, modeless, with the globals' starting values and a host that can
  // read back, pumped until its picture is taken.
  static plat::host::AcquireRecord record{};
  record.canReadBack = 1;
  static PluginGlobals globals{};
  globals.params = &record;
  globals.rows = 256;
  globals.columns = 256;
  globals.mode = plat::host::plugInModeRGBColor;
  globals.alphaOptionAvailable = 1;
  Shot parameters{"parameter-dialog.bmp"};
  thread = Photograph(parameters);
  HWND dialog = CreateDialogParamA(module, "UIPARAM", nullptr, ui_proc, reinterpret_cast<LPARAM>(&globals));
  if (dialog == nullptr) {
    std::fprintf(stderr, "cannot create UIPARAM (%lu)\n", GetLastError());
    return 1;
  }
  ShowWindow(dialog, SW_SHOWNORMAL);
  UpdateWindow(dialog);
  MSG message{};
  while (WaitForSingleObject(parameters.taken, 0) != WAIT_OBJECT_0) {
    if (MsgWaitForMultipleObjects(1, &parameters.taken, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageA(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }
  DestroyWindow(dialog);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  FreeLibrary(module);
  return about.dialog != nullptr && parameters.dialog != nullptr ? 0 : 1;
}
