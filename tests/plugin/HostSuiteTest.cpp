/*
 * Checks how the plug-in acquires, caches and releases the host's suites, and how it resolves its
 * module handle through one of them. Each test points gBasicSuite at a source of suites: a
 * recording one that grants any name, the test host's own, or null. The recording source logs to
 * gCalls, so tests compare the exact sequence of acquires and releases. Holders and
 * gModuleInstance are globals shared with the plug-in code, so the order of steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/AboutBox.h"
#include "plugin/HostSuite.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using namespace plat::host;

// A basic suite that offers every suite and records the calls, in order.
std::vector<std::string> gCalls;
const int kAnySuite = 0;
// Answers the same address for any name and ignores the version, so a test can recognise the
// pointer a holder returns; the log entry shows whether a Get reached the host.
SPErr AcquireAny(const char* name, int32, const void** suite) {
  gCalls.push_back(std::string("acquire ") + name);
  *suite = &kAnySuite;
  return kSPNoError;
}
SPErr ReleaseAny(const char* name, int32) {
  gCalls.push_back(std::string("release ") + name);
  return kSPNoError;
}
// Only the first two entries are filled; a call through one of the others would go through a null
// pointer.
SPBasicSuite gRecordingSuite{AcquireAny, ReleaseAny, nullptr, nullptr, nullptr, nullptr, nullptr};

class HostSuiteTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // The log is at namespace scope and outlives a test, so entries of an earlier one would spoil
    // the comparisons.
    gCalls.clear();
  }
};

TEST_F(HostSuiteTest, GetAcquiresOnceAndReleaseLetsItAcquireAgain) {
  gBasicSuite = &gRecordingSuite;
  HostSuite holder("Some Suite", 2);
  holder.Release();  // never acquired: nothing
  EXPECT_EQ(holder.Get(), &kAnySuite);
  // The second Get must answer from the holder: the log below has one acquire for both calls.
  EXPECT_EQ(holder.Get(), &kAnySuite);
  holder.Release();
  EXPECT_EQ(holder.suite(), nullptr);
  EXPECT_EQ(holder.Get(), &kAnySuite);
  holder.Release();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"acquire Some Suite", "release Some Suite", "acquire Some Suite",
                                              "release Some Suite"}));
}

TEST_F(HostSuiteTest, FailuresRaiseAndKeepTheError) {
  gBasicSuite = nullptr;
  HostSuite holder("Some Suite", 2);
  try {
    holder.Get();
    ADD_FAILURE() << "no basic suite must raise";
  } catch (const HostSuiteError& error) {
    EXPECT_EQ(error.code, 0x5061726D);  // 'Parm'
  }
  // Without a basic suite the code travels only in the exception; a refused acquire, as below, is
  // also kept in the holder.
  EXPECT_EQ(holder.error(), 0);

  gBasicSuite = &host.basic_suite();  // offers no "Some Suite"
  EXPECT_THROW(holder.Get(), HostSuiteError);
  EXPECT_EQ(holder.error(), errPlugInHostInsufficient);
  EXPECT_EQ(holder.suite(), nullptr);
}

TEST_F(HostSuiteTest, ReleaseAllReleasesTheHandleSuiteBeforeTheUIHooksSuite) {
  gBasicSuite = &gRecordingSuite;
  // Stops here on another size, since the fixed indices below would then be wrong or out of range.
  ASSERT_EQ(kHostSuites.size(), 18u);
  for (HostSuite* holder : kHostSuites) holder->Get();
  // Drops the 18 acquires so that only releases are compared.
  gCalls.clear();
  ReleaseAllHostSuites();
  std::vector<std::string> expected;
  for (HostSuite* holder : kHostSuites) expected.push_back(std::string("release ") + holder->name());
  // Release follows array order except that index 7 goes before index 6.
  std::swap(expected[6], expected[7]);
  EXPECT_EQ(gCalls, expected);
  EXPECT_EQ(std::string(kHostSuites[10]->name()), "Photoshop GetFileList Suite for Plug-ins");
  EXPECT_EQ(kHostSuites[10], &gGetFileListSuite);
  EXPECT_EQ(kHostSuites[9], &gAccessSuite);
}

TEST_F(HostSuiteTest, HolderNamesAreUnique) {
  for (std::size_t i = 0; i < kHostSuites.size(); ++i) {
    for (std::size_t j = i + 1; j < kHostSuites.size(); ++j) {
      // Converting one side to std::string compares the text rather than pointers.
      EXPECT_NE(std::string(kHostSuites[i]->name()), kHostSuites[j]->name());
    }
  }
}

TEST_F(HostSuiteTest, ModuleInstanceForANullReferenceIsTheModulesOwn) {
  const plat::HINSTANCE own = gModuleInstance;
  EXPECT_EQ(GetModuleInstance(nullptr), own);
  gBasicSuite = &host.basic_suite();
  host.suites().offer_access = false;  // no access suite: the own handle stays
  EXPECT_EQ(GetModuleInstance(host.record().plugInRef), own);
}

// The access suite's third entry gives the reference's access, its seventh the module
// handles (the host writes the whole 24-byte record), which replace the module's handle:
// with none, or when the seventh entry fails, it is null. The test host's other entries
// complain when called.
TEST_F(HostSuiteTest, ModuleInstanceThroughTheAccessSuite) {
  // Two locals serve as module handles; only their distinct, non-null addresses matter.
  char resource_module = 0;
  char default_module = 0;
  const plat::HINSTANCE own = gModuleInstance;
  struct Case {
    const char* what;
    bool foreign_reference;
    plat::HMODULE default_access;
    plat::HMODULE resource_access;
    SPErr info_error;
    plat::HINSTANCE expected;
  } cases[] = {
      {"resource handle", false, &default_module, &resource_module, kSPNoError, &resource_module},
      {"default handle when no resource handle", false, &default_module, nullptr, kSPNoError, &default_module},
      {"no handles", false, nullptr, nullptr, kSPNoError, nullptr},
      {"info refused", false, &default_module, &resource_module, kSPBadParameterError, nullptr},
      {"reference unknown to the host", true, &default_module, &resource_module, kSPNoError, own},
  };
  for (const Case& c : cases) {
    // GetModuleInstance overwrites this global, so without the reset the last case would start
    // from the null left by "info refused" and not from own.
    gModuleInstance = own;
    gBasicSuite = &host.basic_suite();
    host.suites().default_access = c.default_access;
    host.suites().resource_access = c.resource_access;
    host.suites().access_info_error = c.info_error;
    const SPPluginRef plugin = c.foreign_reference ? reinterpret_cast<SPPluginRef>(&resource_module)
                                                   : host.record().plugInRef;
    EXPECT_EQ(GetModuleInstance(plugin), c.expected) << c.what;
    EXPECT_EQ(gModuleInstance, c.expected) << c.what;  // what every later resource load uses
    // The streamed front() is evaluated only when the check fails, so never on an empty list.
    EXPECT_TRUE(host.Complaints().empty()) << c.what << ": " << host.Complaints().front();
  }
  // Restores the handle even after a failed case, as the global must not keep the address of a
  // local.
  gModuleInstance = own;
}

}  // namespace
