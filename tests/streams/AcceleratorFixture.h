// Plants copies of the fake accelerator library where the loader looks (the folder of the
// module holding the loader, which for the test binary is its own folder) and removes them
// again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/module.h"

inline std::filesystem::path ExeFolder() {
  std::vector<char> buffer(32768);
  const plat::DWORD n = plat::GetModuleFileNameA(nullptr, buffer.data(), static_cast<plat::DWORD>(buffer.size()));
  return std::filesystem::path(std::string(buffer.data(), n)).parent_path();
}

// "full" or "partial" (without CbYCr422ToBGR_8u_C2C4R).
inline std::filesystem::path Fake(const char* variant) {
  return ExeFolder() / "accelerator_fixture" / variant / "streamsipp_64.dll";
}

class Planter {
 public:
  Planter() { Clear(); }
  ~Planter() { Clear(); }
  Planter(const Planter&) = delete;
  Planter& operator=(const Planter&) = delete;

  // Copies a fake to `relative` below `folder` (default: the test binary's folder).
  void Plant(const char* variant, const std::filesystem::path& relative, const std::filesystem::path& folder = ExeFolder()) {
    const std::filesystem::path target = folder / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(Fake(variant), target, std::filesystem::copy_options::overwrite_existing);
    planted_.push_back(target);
  }
  // A file of that name that is no library.
  void PlantJunk(const std::filesystem::path& relative) {
    const std::filesystem::path target = ExeFolder() / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target) << "not a library";
    planted_.push_back(target);
  }
  void PlantFolder(const std::filesystem::path& relative) {
    const std::filesystem::path target = ExeFolder() / relative;
    std::filesystem::create_directories(target);
    planted_.push_back(target);
  }

 private:
  void Clear() {
    std::error_code ec;
    for (const std::filesystem::path& p : planted_) std::filesystem::remove_all(p, ec);
    planted_.clear();
    const std::filesystem::path folder = ExeFolder();
    for (const char* name : {"streamsipp_64.dll", "streamsipp.dll", "libs", "bin"}) std::filesystem::remove_all(folder / name, ec);
  }
  std::vector<std::filesystem::path> planted_;
};

// The fake's own record of its calls, through its exported helpers.
struct FakeRecord {
  explicit FakeRecord(plat::HMODULE module)
      : reset(reinterpret_cast<void (*)(std::int32_t)>(plat::GetProcAddress(module, "FakeAccelerator_Reset"))),
        calls(reinterpret_cast<std::int32_t (*)(std::int32_t)>(plat::GetProcAddress(module, "FakeAccelerator_Calls"))),
        last(reinterpret_cast<void (*)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*)>(
            plat::GetProcAddress(module, "FakeAccelerator_LastCall"))) {}
  bool Ok() const { return reset != nullptr && calls != nullptr && last != nullptr; }
  void (*reset)(std::int32_t result);
  std::int32_t (*calls)(std::int32_t index);
  void (*last)(std::int32_t* width, std::int32_t* height, std::int32_t* source_stride, std::int32_t* destination_stride);
};

