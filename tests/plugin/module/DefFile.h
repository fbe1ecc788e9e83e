// The exports the module's .def file names: "Name @ordinal" lines under EXPORTS.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// A file that can't be opened yields an empty map, so callers should check for a name they expect.
inline std::map<std::string, std::uint32_t> DefFileExports(const char* path) {
  std::map<std::string, std::uint32_t> exports;
  std::ifstream file(path);
  std::string line;
  bool in_exports = false;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string name, ordinal;
    if (!(words >> name)) continue;
    if (name == "EXPORTS") {
      in_exports = true;
    } else if (in_exports && (words >> ordinal) && ordinal.size() > 1 && ordinal[0] == '@') {
      // "@2" becomes 2. A lone "@" is already skipped by the length check, but text that isn't a
      // number makes stoul throw.
      exports[name] = static_cast<std::uint32_t>(std::stoul(ordinal.substr(1)));
    }
  }
  return exports;
}

