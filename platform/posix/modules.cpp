// Module handles and dynamic loading on POSIX (dlopen), and the file look-ups that loading
// by path needs. A module handle is the module's base address; the table below keeps the
// dlopen handle of every load made through LoadLibraryA.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/detail/fail.h"
#include "platform/detail/native_path.h"
#include "platform/module.h"

namespace plat {
namespace {

constexpr const char* kSystemDirectory = "/usr/lib";

using detail::NativePath;

// The base address of the object behind a dlopen handle.
HMODULE BaseOf(void* handle) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(map->l_ld), &info) == 0) return nullptr;
  return info.dli_fbase;
}

// The main program: its base address and its dlopen handle.
struct MainProgram {
  void* handle = dlopen(nullptr, RTLD_NOW);
  HMODULE base = BaseOf(handle);
};

const MainProgram& Main() {
  static const MainProgram main;
  return main;
}

struct Loaded {
  void* handle;
  int loads;
};

struct Modules {
  std::mutex lock;
  std::map<HMODULE, Loaded> loaded;  // by base address
};

Modules& Table() {
  static Modules* const modules = new Modules;
  return *modules;
}

// True when `module` is the base address of a mapped object; fills `info` for it.
bool DescribeModule(HMODULE module, Dl_info* info) {
  return module != nullptr && dladdr(module, info) != 0 && info->dli_fbase == module;
}

// A dlopen handle for a loaded module, null when `module` is none.
void* HandleOf(HMODULE module) {
  {
    Modules& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.loaded.find(module);
    if (found != table.loaded.end()) return found->second.handle;
  }
  if (module != nullptr && module == Main().base) return Main().handle;
  Dl_info info{};
  if (!DescribeModule(module, &info) || info.dli_fname == nullptr) return nullptr;
  // Already mapped, so the handle stays good without a load of our own.
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle;
}

// Copies `text` as GetSystemDirectoryA and GetCurrentDirectoryA do.
DWORD CopyOrAskForSize(const std::string& text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool Exists(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

HMODULE GetModuleHandleA(const char* name) {
  if (name == nullptr) return Main().base;
  void* handle = dlopen(NativePath(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return detail::Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  const HMODULE base = BaseOf(handle);
  dlclose(handle);
  return base;
}

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
    return detail::Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  }
  return info.dli_fbase;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  if (buffer == nullptr && size > 0) return detail::Fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
  std::string path;
  if (module == nullptr || module == Main().base) {
    char link[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", link, sizeof link);
    if (length <= 0) return detail::Fail<DWORD>(ERROR_GEN_FAILURE, 0);
    path.assign(link, static_cast<std::size_t>(length));
  } else {
    Dl_info info{};
    if (!DescribeModule(module, &info) || info.dli_fname == nullptr) return detail::Fail<DWORD>(ERROR_MOD_NOT_FOUND, 0);
    path = info.dli_fname;
    if (path.empty() || path.front() != '/') {
      char* absolute = realpath(info.dli_fname, nullptr);
      if (absolute != nullptr) path = absolute;
      std::free(absolute);
    }
  }
  if (size == 0) return detail::Fail<DWORD>(ERROR_INSUFFICIENT_BUFFER, 0);
  if (path.size() < size) {
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(buffer, path.data(), size - 1);
  buffer[size - 1] = '\0';
  return detail::Fail<DWORD>(ERROR_INSUFFICIENT_BUFFER, size);
}

HMODULE LoadLibraryA(const char* path) {
  if (path == nullptr) return detail::Fail<HMODULE>(ERROR_INVALID_PARAMETER, nullptr);
  const std::string native = NativePath(path);
  const bool by_path = native.find('/') != std::string::npos;
  if (by_path && !Exists(native)) return detail::Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return detail::Fail<HMODULE>(by_path ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND, nullptr);
  const HMODULE base = BaseOf(handle);
  if (base == nullptr) {
    dlclose(handle);
    return detail::Fail<HMODULE>(ERROR_BAD_EXE_FORMAT, nullptr);
  }
  Modules& table = Table();
  std::lock_guard guard(table.lock);
  auto [entry, added] = table.loaded.try_emplace(base, Loaded{handle, 0});
  ++entry->second.loads;
  return base;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  // A name below 0x10000 is an ordinal, which modules here do not have.
  if ((reinterpret_cast<std::uintptr_t>(name) >> 16) == 0) return detail::Fail<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr);
  void* handle = HandleOf(module);
  if (handle == nullptr) return detail::Fail<FARPROC>(ERROR_INVALID_HANDLE, nullptr);
  void* symbol = dlsym(handle, name);
  Dl_info info{};
  // dlsym also searches the modules this one uses; Windows answers only its own exports.
  if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fbase != module) {
    return detail::Fail<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr);
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  void* handle = nullptr;
  {
    Modules& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.loaded.find(module);
    if (found == table.loaded.end()) return detail::Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    handle = found->second.handle;
    if (--found->second.loads == 0) table.loaded.erase(found);
  }
  dlclose(handle);  // outside the lock: the module's destructors may call in here
  return TRUE;
}

DWORD GetSystemDirectoryA(char* buffer, UINT size) { return CopyOrAskForSize(kSystemDirectory, buffer, size); }

DWORD GetFileAttributesA(const char* path) {
  if (path == nullptr) return detail::Fail<DWORD>(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
  struct stat status{};
  if (stat(NativePath(path).c_str(), &status) != 0) {
    const DWORD error = errno == ENOENT    ? ERROR_FILE_NOT_FOUND
                        : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                        : errno == EACCES  ? ERROR_ACCESS_DENIED
                                           : ERROR_INVALID_PARAMETER;
    return detail::Fail<DWORD>(error, INVALID_FILE_ATTRIBUTES);
  }
  if (S_ISDIR(status.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(status.st_mode)) return FILE_ATTRIBUTE_NORMAL;
  return FILE_ATTRIBUTE_DEVICE;
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) return detail::Fail<DWORD>(ERROR_GEN_FAILURE, 0);
  const std::string text(directory);
  std::free(directory);
  return CopyOrAskForSize(text, buffer, size);
}

}  // namespace plat
