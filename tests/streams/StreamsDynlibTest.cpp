/*
 * Checks how the accelerator library is found, loaded and released at run time. Each test plants
 * real, partial or junk library files in places the search visits, then asks a loader for the
 * library and for entry points by index. The search takes its rows from a path table filtered by
 * key, turns each row into a full path and stops at the first regular file, whether or not that
 * file loads. Entry points are available only between a successful load and the unload.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/module.h"
#include "streams/DynlibIpp.h"
#include "tests/streams/AcceleratorFixture.h"

namespace {

namespace fs = std::filesystem;

class AcceleratorLoaderTest : public ::testing::Test {
 protected:
  // The planter puts the test libraries in place for one test; each test has its own, so every
  // search starts from what that test planted.
  Planter planter;
};

}  // namespace

TEST_F(AcceleratorLoaderTest, TablesHaveTheirShape) {
  int per_key[2] = {0, 0};
  for (const StreamsDynlibPathRow& row : DynlibIppPathTable) {
    ASSERT_TRUE(row.key == 0 || row.key == 1);
    ++per_key[row.key];
    // The tail of each path, as long as the file name, must be the file name itself, so the two
    // columns of a row can't drift apart.
    EXPECT_EQ(std::string(row.path).substr(std::string(row.path).size() - std::string(row.file_name).size()),
              row.file_name);
  }
  EXPECT_EQ(per_key[0], 5);
  EXPECT_EQ(per_key[1], 5);
  // Starting at i + 1 compares each pair once. Entry points are looked up by name, so a repeated
  // name would make two indexes return the same function.
  for (std::size_t i = 0; i < DynlibIppFunctionTable.size(); ++i) {
    for (std::size_t j = i + 1; j < DynlibIppFunctionTable.size(); ++j) {
      EXPECT_NE(std::string(DynlibIppFunctionTable[i].name), DynlibIppFunctionTable[j].name);
    }
  }
  // The constants are plain positions in the table; a row inserted or moved without changing them
  // would hand callers a function with a different signature.
  EXPECT_STREQ(DynlibIppFunctionTable[kIppCbYCr422ToBGR_8u_C2C4R].name, "CbYCr422ToBGR_8u_C2C4R");
  EXPECT_STREQ(DynlibIppFunctionTable[kIppCbYCr422ToYCrCb420_8u_C2P3R].name, "CbYCr422ToYCrCb420_8u_C2P3R");
}

TEST_F(AcceleratorLoaderTest, RowsResolveAgainstTheModuleFolderAndTheSystemDirectory) {
  const std::string folder = ExeFolder().string();
  EXPECT_EQ(fs::path(StreamsDynlib::ResolvePath("libs\\streamsipp_64.dll")), fs::path(folder + "\\libs\\streamsipp_64.dll"));
  char system[1024];
  const plat::DWORD n = plat::GetSystemDirectoryA(system, sizeof system);
  ASSERT_GT(n, 0u);
  // The fixed system folder in the row is replaced by the one the system reports, so the row works
  // where Windows is installed elsewhere. A relative row is joined to the program's folder, while
  // other absolute paths and the empty one stay as they are.
  EXPECT_EQ(StreamsDynlib::ResolvePath("c:\\Windows\\system32\\streamsipp_64.dll"),
            std::string(system, n) + "\\streamsipp_64.dll");
  EXPECT_EQ(StreamsDynlib::ResolvePath("c:\\vyxapi\\bin\\streamsipp_64.dll"), "c:\\vyxapi\\bin\\streamsipp_64.dll");
  EXPECT_EQ(StreamsDynlib::ResolvePath(""), "");
}

TEST_F(AcceleratorLoaderTest, AbsentLibrary) {
  DynlibIpp ipp;
  EXPECT_FALSE(ipp.LoadIpp(true));
  EXPECT_FALSE(ipp.IsLoaded());
  EXPECT_EQ(ipp.LoadedKey(), -1);
  EXPECT_EQ(ipp.Module(), nullptr);
  EXPECT_EQ(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
}

TEST_F(AcceleratorLoaderTest, LoadsFromTheModuleFolderAndResolvesEntryPointsOnce) {
  planter.Plant("full", "streamsipp_64.dll");
  DynlibIpp ipp;
  ASSERT_TRUE(ipp.LoadIpp(true));
  EXPECT_TRUE(ipp.IsLoaded());
  EXPECT_EQ(ipp.LoadedKey(), 1);
  void* first = ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), first);
  // The pointer must be the address the system gives for the same module and name, so the loader
  // adds no wrapper in between.
  EXPECT_EQ(first, reinterpret_cast<void*>(plat::GetProcAddress(ipp.Module(), "CbYCr422ToBGR_8u_C2C4R")));
  EXPECT_EQ(ipp.GetFunction(45), nullptr);
  EXPECT_EQ(ipp.GetFunction(-1), nullptr);
  EXPECT_EQ(ipp.GetFunction(3), nullptr);  // named, but the fake lacks it
  EXPECT_TRUE(FakeRecord(ipp.Module()).Ok());
}

TEST_F(AcceleratorLoaderTest, MissingEntryPointIsNull) {
  planter.Plant("partial", "bin/streamsipp_64.dll");
  DynlibIpp ipp;
  // A library that lacks some functions still counts as loaded; callers have to test each entry
  // point for null before using it.
  ASSERT_TRUE(ipp.LoadIpp(true));
  EXPECT_EQ(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
  EXPECT_NE(ipp.GetFunction(kIppYCbCr422ToBGR_8u_C2C4R), nullptr);
}

TEST_F(AcceleratorLoaderTest, FirstExistingFileEndsTheSearch) {
  // The junk file lies in libs, which is searched before bin. It exists but can't be loaded, and
  // the search ends there without trying the good copy.
  planter.PlantJunk("libs/streamsipp_64.dll");
  planter.Plant("full", "bin/streamsipp_64.dll");
  DynlibIpp ipp;
  EXPECT_FALSE(ipp.LoadIpp(true));
  EXPECT_EQ(ipp.LoadedKey(), -1);
}

TEST_F(AcceleratorLoaderTest, OnlyRegularFilesCount) {
  // A folder with the library's name sits in the first place searched. It is passed over, so the
  // copy in libs is still reached.
  planter.PlantFolder("streamsipp_64.dll");
  planter.Plant("full", "libs/streamsipp_64.dll");
  DynlibIpp ipp;
  ASSERT_TRUE(ipp.LoadIpp(true));
  EXPECT_NE(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
}

TEST_F(AcceleratorLoaderTest, KeysSelectTheirRowsOnly) {
  planter.Plant("full", "streamsipp.dll");
  DynlibIpp ipp;
  // The planted name belongs to key 0, so asking with true, which selects the rows of key 1, finds
  // nothing.
  EXPECT_FALSE(ipp.LoadIpp(true));
  ASSERT_TRUE(ipp.LoadIpp(false));
  EXPECT_EQ(ipp.LoadedKey(), 0);
}

TEST_F(AcceleratorLoaderTest, CopyInTheCurrentDirectoryIsNotLoaded) {
  const fs::path here = fs::current_path();
  // Unique to this run: test runs of two builds may share one temporary directory.
  const fs::path elsewhere =
      fs::temp_directory_path() / ("vyx_accelerator_cwd_" + std::to_string(std::random_device{}()));
  fs::create_directories(elsewhere);
  for (const char* where : {"streamsipp_64.dll", "libs/streamsipp_64.dll", "bin/streamsipp_64.dll"}) {
    planter.Plant("full", where, elsewhere);
  }
  fs::current_path(elsewhere);
  DynlibIpp ipp;
  const bool loaded = ipp.LoadIpp(true);
  // The current directory belongs to the whole process, so it is restored before the result is
  // checked; a failure then can't leave later tests elsewhere. The folder can also be removed only
  // once it is no longer current.
  fs::current_path(here);
  fs::remove_all(elsewhere);
  EXPECT_FALSE(loaded);
}

TEST_F(AcceleratorLoaderTest, UnloadFreesOnceAndForgetsEntryPoints) {
  planter.Plant("full", "streamsipp_64.dll");
  const std::string path = (ExeFolder() / "streamsipp_64.dll").string();
  // A load of our own keeps the module mapped; a second free by the loader would drop it.
  const plat::HMODULE own = plat::LoadLibraryA(path.c_str());
  ASSERT_NE(own, nullptr);
  {
    DynlibIpp ipp;
    ASSERT_TRUE(ipp.LoadIpp(true));
    // Loading a library that is already mapped returns the same handle and raises its reference
    // count, so the loader's module is equal to our own.
    EXPECT_EQ(ipp.Module(), own);
    ASSERT_NE(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
    ipp.Unload();
    EXPECT_FALSE(ipp.IsLoaded());
    EXPECT_EQ(ipp.Module(), nullptr);
    EXPECT_EQ(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
    // Loaded again, it resolves afresh.
    ASSERT_TRUE(ipp.LoadIpp(true));
    EXPECT_NE(ipp.GetFunction(kIppCbYCr422ToBGR_8u_C2C4R), nullptr);
  }
  // Our own load counts 1, the loader's first load makes it 2, Unload takes it back to 1, and the
  // second load with the loader's end repeats this. One free too many would have unmapped the
  // module, and this lookup would fail.
  EXPECT_NE(plat::GetProcAddress(own, "CbYCr422ToBGR_8u_C2C4R"), nullptr);
  EXPECT_EQ(plat::FreeLibrary(own), plat::TRUE);
}
