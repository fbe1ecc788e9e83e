// What the plug-in's tests share: a demanding host in the test process, the module handle
// of the test binary (which carries the module's resources), and the recorded alerts.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/host/testhost/demanding_host.h"
#include "platform/module.h"
#include "platform/ui.h"
#include "plugin/HostSuite.h"
#include "plugin/HandleWrappers.h"
#include "plugin/ModuleEntry.h"
#include "plugin/PluginGlobals.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui_journal::Clear();
    DllMain(plat::ModuleFromAddress(reinterpret_cast<const void*>(&PluginMain)), plat::DLL_PROCESS_ATTACH, nullptr);
  }
  void TearDown() override {
    // The holders outlive the host: release through it now, then forget it.
    ReleaseAllHostSuites();
    gBasicSuite = nullptr;
    EXPECT_TRUE(host.suites().Unreleased().empty());
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }

  plat::host::int16 Call(plat::host::int16 selector) { return host.Call(PluginMain, selector); }

  // A case of a table on a host of its own, as a new acquire: the last host's suites are
  // released through it first, and its alerts are forgotten.
  void NewHost(testhost::HostOptions options = {}) {
    ReleaseAllHostSuites();
    gBasicSuite = nullptr;
    EXPECT_TRUE(host.suites().Unreleased().empty());
    host.~DemandingHost();
    new (&host) testhost::DemandingHost(options);
    plat::ui_journal::Clear();
  }

  // The globals block locked as PluginMain locks it for one call (created on the first),
  // with the result word of that call in `result`; Unlock ends the call, and the host then
  // moves the block.
  PluginGlobals* Lock() {
    result = 0x5A5A;
    return LockPluginGlobals(&result, &host.record(), host.record().handleProcs,
                             static_cast<plat::host::int32>(sizeof(PluginGlobals)), &host.data_word(),
                             InitPluginGlobals);
  }
  void Unlock() { HandleUnlock(host.record().handleProcs, reinterpret_cast<plat::host::Handle>(host.data_word())); }
  // One handler run as one call of the host; answers the call's result word.
  template <class Handler>
  plat::host::int16 Run(Handler handler) {
    PluginGlobals* globals = Lock();
    if (globals == nullptr) return plat::host::memFullErr;
    handler(globals);
    Unlock();
    return result;
  }
  plat::host::int16 result = 0;

  // Texts of the message boxes shown since the test began.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const auto& entry : plat::ui_journal::Entries()) {
      if (entry.call == "MessageBoxA") texts.push_back(entry.text);
    }
    return texts;
  }

  testhost::DemandingHost host;
};

// The 16992 text for a host version, as LoadStringA gives it (the ® in Windows-1252).
inline std::string RequiresText(const std::string& version) {
  return "This plug-in requires Adobe Photoshop\xAE " + version + " or later functionality.";
}
inline const std::string kIncompatibleText = "This plug-in is incompatible with this version of the host program.";
