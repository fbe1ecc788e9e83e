/*
 * Checks how the host's callback tables are judged before use. The Available functions look at
 * version, entry count and required entries, and can report a too new version apart from other
 * refusals; the Require functions also show an alert when they refuse. The cases take a good
 * table, spoil one property and expect a refusal.
 */
#include <gtest/gtest.h>

#include "plugin/AcquireSelectors.h"
#include "plugin/HostChecks.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using HostChecksTest = PluginTest;

TEST_F(HostChecksTest, BufferTableChecks) {
  // Version 2 with at least 5 entries and a space procedure passes: 2/4 has too few entries,
  // version 1 is too old, and version 3 is refused but also sets newer.
  struct Case {
    plat::host::int16 version;
    plat::host::int16 count;
    bool clear_space_proc;
    bool available;
    bool newer;
  } cases[] = {
      {2, 5, false, true, false},  {2, 4, false, false, false}, {2, -1, false, true, false},
      {3, 5, false, false, true},  {1, 5, false, false, false}, {2, 5, true, false, false},
  };
  for (const Case& c : cases) {
    plat::host::BufferProcs procs = host.buffer_procs();
    procs.bufferProcsVersion = c.version;
    procs.numBufferProcs = c.count;  // -1 is 65535 entries, compared unsigned
    if (c.clear_space_proc) procs.spaceProc = nullptr;
    bool newer = false;
    EXPECT_EQ(BufferProcsAvailable(&procs, &newer), c.available) << c.version << "/" << c.count;
    EXPECT_EQ(newer, c.newer) << c.version << "/" << c.count;
  }
  EXPECT_FALSE(BufferProcsAvailable(nullptr));
}

TEST_F(HostChecksTest, HandleTableNeedsItsLockAndUnlockEntries) {
  EXPECT_TRUE(HandleProcsAvailable(&host.handle_procs()));
  plat::host::HandleProcs procs = host.handle_procs();
  procs.lockProc = nullptr;
  EXPECT_FALSE(HandleProcsAvailable(&procs));
  procs = host.handle_procs();
  procs.unlockProc = nullptr;
  EXPECT_FALSE(HandleProcsAvailable(&procs));
  procs = host.handle_procs();
  // Both lock entries are present again, so the count of 7 alone makes the table refused.
  procs.numHandleProcs = 7;
  EXPECT_FALSE(HandleProcsAvailable(&procs));
}

TEST_F(HostChecksTest, RequireShowsTheVersionNeeded) {
  plat::host::BufferProcs old_table = host.buffer_procs();
  old_table.bufferProcsVersion = 1;
  plat::host::BufferProcs new_table = host.buffer_procs();
  new_table.bufferProcsVersion = 3;

  EXPECT_TRUE(RequireBufferProcs(&host.buffer_procs()));
  EXPECT_FALSE(RequireBufferProcs(&old_table));
  EXPECT_FALSE(RequireBufferProcs(&new_table));
  EXPECT_FALSE(RequireHandleProcs(nullptr));
  EXPECT_FALSE(RequireChannelPortProcs(nullptr));
  EXPECT_FALSE(RequireAdvanceState(nullptr));
  EXPECT_FALSE(RequireCallback(static_cast<plat::host::TestAbortProc>(nullptr)));
  EXPECT_TRUE(RequireCallback(host.record().abortProc));
  // Six refusals give six alerts in call order, and the two accepted calls add none. An old table
  // or a null argument names the version needed; a too new table gets the incompatible text.
  EXPECT_EQ(Alerts(), (std::vector<std::string>{RequiresText("2.5"), kIncompatibleText, RequiresText("3.0"),
                                                 RequiresText("4.0"), RequiresText("3.0"), RequiresText("2.5.2")}));
}

TEST_F(HostChecksTest, DescriptorTablesNeedEveryEntry) {
  plat::host::ReadDescriptorProcs reader{};
  plat::host::WriteDescriptorProcs writer{};
  reader.numReadDescriptorProcs = 18;
  writer.numWriteDescriptorProcs = 16;
  // Fill every entry with some non-null function.
  auto fill = [](auto& table) {
    // The entries are taken to start 8 bytes into the table, so the count set before the fill is
    // kept.
    auto** entries = reinterpret_cast<void (**)()>(reinterpret_cast<char*>(&table) + 8);
    const std::size_t count = (sizeof table - 8) / sizeof(void*);
    for (std::size_t i = 0; i < count; ++i) entries[i] = +[] {};
  };
  fill(reader);
  fill(writer);
  plat::host::PIDescriptorParameters parameters{0, 0, 0, nullptr, &writer, &reader};
  EXPECT_TRUE(DescriptorProcsAvailable(&parameters));
  writer.putScopedObjectProc = nullptr;
  EXPECT_FALSE(DescriptorProcsAvailable(&parameters));
  // Puts back the entry removed above, leaving the version as the only reason for the next
  // refusal.
  fill(writer);
  reader.readDescriptorProcsVersion = 1;
  bool newer = false;
  EXPECT_FALSE(DescriptorProcsAvailable(&parameters, &newer));
  EXPECT_TRUE(newer);
  EXPECT_FALSE(DescriptorProcsAvailable(nullptr));
}

}  // namespace
