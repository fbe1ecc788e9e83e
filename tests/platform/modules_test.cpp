/*
 * Checks module loading, symbol lookup, module file names, file attributes and directory queries
 * against real files. The paths grow from the running program's own: ProgramPath asks for it,
 * ProgramDirectory cuts it after the last separator and TestModulePath appends the test module's
 * name, so that module must lie beside the test program. The last error is reset ahead of the
 * checks on it, so that a value left by an earlier test cannot pass for the expected one.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plat::HMODULE;

#if defined(_WIN32)
constexpr const char* kModuleSuffix = ".dll";
#else
constexpr const char* kModuleSuffix = ".so";
#endif

std::string ProgramPath() {
  char path[4096];
  const plat::DWORD length = plat::GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

// The directory of the test program, with its separator.
std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  // "/a/b/tests" gives "/a/b/". With no separator, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of("/\\") + 1);
}

std::string TestModulePath() { return ProgramDirectory() + "platform_test_module" + kModuleSuffix; }

// Gives the tests an address known to lie in the main program's code.
int LocalFunction() { return 7; }

TEST(Modules, LoadFindAndFreeAModule) {
  const std::string path = TestModulePath();
  const HMODULE module = plat::LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << path;
  EXPECT_NE(module, plat::GetModuleHandleA(nullptr));
  EXPECT_EQ(plat::GetModuleHandleA(path.c_str()), module);

  using Answer = int (*)();
  const auto answer = reinterpret_cast<Answer>(plat::GetProcAddress(module, "PlatformTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The way back from an address in the module's code to its handle.
  EXPECT_EQ(plat::ModuleFromAddress(reinterpret_cast<const void*>(answer)), module);

  char name[4096];
  const plat::DWORD length = plat::GetModuleFileNameA(module, name, sizeof name);
  EXPECT_EQ(std::string(name, length), path);

  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_PROC_NOT_FOUND);
  // A lookup that also searched the module's dependencies, as dlsym does, would find malloc.
  EXPECT_EQ(plat::GetProcAddress(module, "malloc"), nullptr);  // used by the module, not its own

  // A second load is counted: the module stays until both are freed.
  EXPECT_EQ(plat::LoadLibraryA(path.c_str()), module);
  EXPECT_TRUE(plat::FreeLibrary(module));
  // Two loads less one free leave the module mapped, so the pointer still works; after the second
  // free it must not be called.
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(plat::FreeLibrary(module));
}

TEST(Modules, MainProgramIsFoundFromItsOwnCode) {
  const HMODULE program = plat::GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(plat::ModuleFromAddress(reinterpret_cast<const void*>(&LocalFunction)), program);
  int on_the_stack = LocalFunction();
  // A stack address belongs to no module, so the answer is null and not the main program.
  EXPECT_EQ(plat::ModuleFromAddress(&on_the_stack), nullptr);

  char name[4096];
  EXPECT_EQ(std::string(name, plat::GetModuleFileNameA(program, name, sizeof name)), ProgramPath());
}

TEST(Modules, FailedLoadsAnswerTheirErrors) {
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::LoadLibraryA((ProgramDirectory() + "no_such_module" + kModuleSuffix).c_str()), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_MOD_NOT_FOUND);
  // A path with a backslash and the Windows suffix must give the same error on each system.
  EXPECT_EQ(plat::LoadLibraryA("no_such_directory\\no_such_module.dll"), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(plat::LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(plat::LoadLibraryA(ProgramDirectory().c_str()), nullptr);  // a directory
  EXPECT_FALSE(plat::FreeLibrary(nullptr));
  EXPECT_EQ(plat::GetProcAddress(nullptr, "PlatformTestModuleAnswer"), nullptr);
}

TEST(Modules, FileNameThatDoesNotFitIsCut) {
  const std::string path = ProgramPath();
  ASSERT_GT(path.size(), 8u);
  // Eight bytes hold seven characters and the terminator, yet a cut name answers the full buffer
  // size, 8. The fill with 'x' makes sure that the terminator read below was written by the call.
  char name[8];
  std::memset(name, 'x', sizeof name);
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::GetModuleFileNameA(nullptr, name, sizeof name), 8u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(name), path.substr(0, 7));
}

TEST(Files, AttributesTellDirectoriesRegularFilesAndAbsentOnes) {
  const plat::DWORD directory = plat::GetFileAttributesA(ProgramDirectory().c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set on Windows, so the directory bit alone would not tell
  // a directory from a failed call.
  EXPECT_NE(directory, plat::INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(directory & plat::FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(plat::IsRegularFileAttributes(directory));

  EXPECT_TRUE(plat::IsRegularFileAttributes(plat::GetFileAttributesA(TestModulePath().c_str())));

  plat::SetLastError(plat::ERROR_SUCCESS);
  const plat::DWORD absent = plat::GetFileAttributesA((ProgramDirectory() + "no_such_file").c_str());
  EXPECT_EQ(absent, plat::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(plat::IsRegularFileAttributes(absent));
  EXPECT_EQ(plat::GetFileAttributesA(nullptr), plat::INVALID_FILE_ATTRIBUTES);
}

TEST(Files, DirectoriesAreCopiedOrTheirSizeAnswered) {
  using Getter = plat::DWORD (*)(char*, plat::DWORD);
  // The two calls take buffer and size in opposite orders; the lambdas give them one signature.
  const struct {
    const char* name;
    Getter get;
  } getters[] = {
      {"current", [](char* buffer, plat::DWORD size) { return plat::GetCurrentDirectoryA(size, buffer); }},
      {"system", [](char* buffer, plat::DWORD size) { return plat::GetSystemDirectoryA(buffer, size); }},
  };
  for (const auto& g : getters) {
    SCOPED_TRACE(g.name);
    // The size asked for with no buffer counts the terminator, while a successful copy answers the
    // length without it. For "/tmp" that is 5, then 4; a buffer of 4 is one short, so it answers 5
    // again and nothing is written.
    const plat::DWORD needed = g.get(nullptr, 0);
    ASSERT_GT(needed, 1u);
    std::string text(needed, 'x');
    EXPECT_EQ(g.get(text.data(), needed), needed - 1);
    EXPECT_EQ(std::strlen(text.c_str()), needed - 1);
    EXPECT_NE(plat::GetFileAttributesA(text.c_str()) & plat::FILE_ATTRIBUTE_DIRECTORY, 0u);

    std::string short_buffer(needed - 1, 'x');
    EXPECT_EQ(g.get(short_buffer.data(), needed - 1), needed);
    EXPECT_EQ(short_buffer, std::string(needed - 1, 'x'));  // left alone
  }
}

}  // namespace
