/*
 * Turns a key into a loaded module, and an index into an address inside it. Load resolves the path
 * rows of its key one after another and hands the first that names a regular file to the system
 * loader; GetFunction then looks names up on demand and keeps what it finds. The tables are
 * borrowed, not copied, so they must outlive the object, and SetTables has to come before Load
 * because the initial counts of zero match nothing. Every Load starts with Unload, so a failed one
 * also gives up the module held before.
 */
#include "streams/StreamsDynlib.h"

#include <cctype>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "X:\..." or "\\server\..." (or a path rooted at a separator).
bool IsAbsolute(const std::string& path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  // The length is tested first so that the three index reads stay in range. "C:lib.dll" fails on
  // the third character: without a separator it depends on the drive's current directory.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         IsSeparator(path[2]);
}

// Both strings must end together. "system" against "system32" leaves the loop at i = 6 with '3'
// still unread in b, and the result is false.
bool EqualsNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Everything before the last separator ("" when there is none).
std::string Folder(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string FileName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Calls `get` (buffer, size) with growing buffers until the answer fits; empty on failure.
template <class Get>
std::string ReadPath(Get get) {
  // The sizes tried are 260, 1040, 4160 and 16640 characters; the next step, 66560, is past the
  // limit and gives up.
  for (plat::DWORD size = plat::MAX_PATH; size <= 32768; size *= 4) {
    std::vector<char> buffer(size);
    const plat::DWORD length = get(buffer.data(), size);
    if (length == 0) return std::string();
    // Only a length below the size is a full answer. On a short buffer one of the two system calls
    // returns the size itself and the other the size it needs, and both lead to another round.
    if (length < size) return std::string(buffer.data(), length);
  }
  return std::string();
}

// The folder of the module that holds this code.
std::string OwnModuleFolder() {
  // The address of this very function identifies the module. Asking for the process's main module
  // instead would give the host program's folder when this code sits in a plug-in.
  const plat::HMODULE self = plat::ModuleFromAddress(reinterpret_cast<const void*>(&OwnModuleFolder));
  if (self == nullptr) return std::string();
  const std::string path =
      ReadPath([self](char* buffer, plat::DWORD size) { return plat::GetModuleFileNameA(self, buffer, size); });
  return IsAbsolute(path) ? Folder(path) : std::string();
}

std::string SystemFolder() {
  const std::string path = ReadPath(
      [](char* buffer, plat::DWORD size) { return plat::GetSystemDirectoryA(buffer, static_cast<plat::UINT>(size)); });
  return IsAbsolute(path) ? path : std::string();
}

}  // namespace

StreamsDynlib::~StreamsDynlib() { StreamsDynlib::Unload(); }

void StreamsDynlib::SetTables(std::int32_t function_count, const StreamsDynlibFunctionRow* functions,
                              std::int32_t path_count, const StreamsDynlibPathRow* paths) {
  // The count is capped at the 64 cache slots, so the single index check in GetFunction covers
  // both the name table and the cache.
  function_count_ = function_count < kMaxEntryPoints ? function_count : kMaxEntryPoints;
  function_table_ = functions;
  path_count_ = path_count;
  path_table_ = paths;
}

std::string StreamsDynlib::ResolvePath(const char* row_path) {
  if (row_path == nullptr || row_path[0] == '\0') return std::string();
  const std::string path(row_path);
  if (IsAbsolute(path)) {
    // Only the folder directly above the file counts. "C:\Windows\System32\x.dll" gives the last
    // part "System32" and is rebuilt as the system directory plus "x.dll", while
    // "C:\Windows\System32\sub\x.dll" is returned as it stands.
    const std::string folder = Folder(path);
    const std::size_t cut = folder.find_last_of("\\/");
    const std::string last = cut == std::string::npos ? folder : folder.substr(cut + 1);
    if (!EqualsNoCase(last, "system32")) return path;
    const std::string system = SystemFolder();
    return system.empty() ? std::string() : system + '\\' + FileName(path);
  }
  const std::string own = OwnModuleFolder();
  return own.empty() ? std::string() : own + '\\' + path;
}

bool StreamsDynlib::FileExists(const char* path) {
  return path != nullptr && plat::IsRegularFileAttributes(plat::GetFileAttributesA(path));
}

bool StreamsDynlib::Load(std::int32_t key) {
  Unload();
  for (std::int32_t i = 0; i < path_count_; ++i) {
    const StreamsDynlibPathRow& row = path_table_[i];
    if (row.key != key) continue;
    const std::string full = ResolvePath(row.path);
    // A row that cannot be resolved or has no file is passed over, and the walk goes on to the
    // next row with the same key.
    if (full.empty() || !FileExists(full.c_str())) continue;
    module_ = plat::LoadLibraryA(full.c_str());
    break;
  }
  // Covers both a walk that found no file and a file that did not load. The loaded key is still -1
  // from Unload in either case.
  if (module_ == nullptr) return false;
  loaded_key_ = key;
  return true;
}

void StreamsDynlib::Unload() {
  if (module_ != nullptr) {
    plat::FreeLibrary(module_);
    module_ = nullptr;
  }
  // The cached addresses point into the module just freed, so they must go with it; otherwise
  // GetFunction would hand out stale ones after the next Load.
  for (void*& entry : entry_points_) entry = nullptr;
  loaded_key_ = -1;
}

void* StreamsDynlib::GetFunction(std::int32_t index) {
  if (index < 0 || index >= function_count_ || module_ == nullptr) return nullptr;
  if (entry_points_[index] != nullptr) return entry_points_[index];
  const char* name = function_table_[index].name;
  void* address = reinterpret_cast<void*>(plat::GetProcAddress(module_, name));
  // Only a found address is cached. A name the module does not export is looked up again on each
  // call.
  if (address != nullptr) entry_points_[index] = address;
  return address;
}
