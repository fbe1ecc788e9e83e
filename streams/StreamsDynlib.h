// StreamsDynlib: loads an optional library from a table of candidate paths and resolves its
// entry points by index from a table of names, caching each address.
//
// Candidate paths are resolved so that no library is taken from the process's current
// directory or the library search path: a relative path is taken against the folder of the
// module that holds this code (the plug-in), a path in the system32 folder against the
// system directory, and an absolute path as it stands. Only regular files are loaded, and
// always by their full path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/module.h"

struct StreamsDynlibFunctionRow {
  const char* name;
  const void* reserved;
};

struct StreamsDynlibPathRow {
  std::int32_t key;
  const char* path;
  const char* file_name;  // the bare file name again; not read
};

class StreamsDynlib {
 public:
  static constexpr int kMaxEntryPoints = 64;

  StreamsDynlib() = default;
  StreamsDynlib(const StreamsDynlib&) = delete;
  StreamsDynlib& operator=(const StreamsDynlib&) = delete;
  virtual ~StreamsDynlib();

  // Walks the path rows with this key in order and loads the first file that exists; a file
  // that exists but does not load ends the walk. True when a module is held afterwards.
  virtual bool Load(std::int32_t key);
  // Frees the module (once) and forgets every cached entry point.
  virtual void Unload();
  // The entry point of that index, or null (bad index, no module, name not exported).
  virtual void* GetFunction(std::int32_t index);
  // True when `path` names a regular file.
  virtual bool FileExists(const char* path);

  // The full path a candidate row stands for; empty when it cannot be formed.
  static std::string ResolvePath(const char* row_path);

  plat::HMODULE Module() const { return module_; }
  std::int32_t LoadedKey() const { return loaded_key_; }

 protected:
  void SetTables(std::int32_t function_count, const StreamsDynlibFunctionRow* functions, std::int32_t path_count,
                 const StreamsDynlibPathRow* paths);

 private:
  plat::HMODULE module_ = nullptr;
  void* entry_points_[kMaxEntryPoints] = {};
  std::int32_t function_count_ = 0;
  const StreamsDynlibFunctionRow* function_table_ = nullptr;
  std::int32_t path_count_ = 0;
  const StreamsDynlibPathRow* path_table_ = nullptr;
  std::int32_t loaded_key_ = -1;
};
