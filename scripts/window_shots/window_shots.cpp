// Opens the module's About box and parameter dialog through Windows' own user interface,
// saves a picture of each as a BMP file and closes it again. Run under wine on a virtual
// display by scripts/window-shots.sh; not part of the build or of CI.
//
//   window_shots.exe MODULE.8ba OUTPUT_DIRECTORY

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The platform's declarations first: <windows.h>'s macros would rewrite them.
#include "plugin/PluginGlobals.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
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
  if (plugin_main == nullptr || ui_proc == nullptr) {
    std::fprintf(stderr, "the module lacks PluginMain or UIProc\n");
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
