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

namespace accel_fixture {

namespace fs = std::filesystem;

inline fs::path ExeFolder() {
  std::vector<char> buffer(32768);
  const plat::DWORD n = plat::GetModuleFileNameA(nullptr, buffer.data(), static_cast<plat::DWORD>(buffer.size()));
  return fs::path(std::string(buffer.data(), n)).parent_path();
}

// "full" or "partial" (without CbYCr422ToBGR_8u_C2C4R).
inline fs::path Fake(const char* variant) {
  return ExeFolder() / "accelerator_fixture" / variant / "streamsipp_64.dll";
}

class Planter {
 public:
  Planter() { Clear(); }
  ~Planter() { Clear(); }
  Planter(const Planter&) = delete;
  Planter& operator=(const Planter&) = delete;

  // Copies a fake to `relative` below `folder` (default: the test binary's folder).
  void Plant(const char* variant, const fs::path& relative, const fs::path& folder = ExeFolder()) {
    const fs::path target = folder / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(Fake(variant), target, fs::copy_options::overwrite_existing);
    planted_.push_back(target);
  }
  // A file of that name that is no library.
  void PlantJunk(const fs::path& relative) {
    const fs::path target = ExeFolder() / relative;
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "not a library";
    planted_.push_back(target);
  }
  void PlantFolder(const fs::path& relative) {
    const fs::path target = ExeFolder() / relative;
    fs::create_directories(target);
    planted_.push_back(target);
  }

 private:
  void Clear() {
    std::error_code ec;
    for (const fs::path& p : planted_) fs::remove_all(p, ec);
    planted_.clear();
    const fs::path folder = ExeFolder();
    for (const char* name : {"streamsipp_64.dll", "streamsipp.dll", "libs", "bin"}) fs::remove_all(folder / name, ec);
  }
  std::vector<fs::path> planted_;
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

}  // namespace accel_fixture
