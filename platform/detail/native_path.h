// Windows paths on POSIX: '\' stands for '/', and a drive ("c:\...") for the root, so that a
// Windows absolute path stays absolute instead of naming a folder "c:" below the current
// directory. Internal to the POSIX implementation of the platform layer.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace plat::detail {

inline std::string NativePath(const char* path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  const bool drive = native.size() >= 3 && std::isalpha(static_cast<unsigned char>(native[0])) && native[1] == ':' &&
                     native[2] == '/';
  if (drive) native.erase(0, 2);
  return native;
}

}  // namespace plat::detail
