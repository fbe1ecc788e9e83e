/*
 * Drives PluginMain with a test host's selectors and checks how the globals block is created,
 * found again, locked and released. The host's data word carries the block's handle from one call
 * to the next; the first call that needs the block creates it with defaults, and each call that
 * locks it unlocks it before returning. The test host moves the block on unlock, so a pointer into
 * it is good only until the next such call. The later tests cover failed locks, undersized
 * handles, absent callbacks and the host's own fields.
 */
#include <gtest/gtest.h>

#include <utility>

#include "plugin/PluginGlobals.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using namespace plat::host;

class PluginMainTest : public PluginTest {
 protected:
  // The globals block as the host holds it between calls (the handle is unlocked then,
  // so this reads through the current master pointer).
  const PluginGlobals& Globals() {
    // The data word is a handle, a pointer to the master pointer, hence the two dereferences. Take
    // a new reference after each call, since the old one points at the block's former place.
    return *reinterpret_cast<const PluginGlobals*>(*reinterpret_cast<char**>(host.data_word()));
  }
};

TEST_F(PluginMainTest, AboutNeedsNoGlobals) {
  // This local hides the fixture's result; its odd starting value shows whether the entry point
  // wrote to it.
  plat::host::int16 result = 0x1234;
  host.data_word() = 0;
  PluginMain(acquireSelectorAbout, &host.about(), &host.data_word(), &result);
  EXPECT_EQ(host.data_word(), 0);
  EXPECT_EQ(result, 0x1234);  // not written
  EXPECT_EQ(host.handles().live(), 0);
  // The suite pointer is picked up even by About, which creates no globals.
  EXPECT_EQ(gBasicSuite, &host.basic_suite());
}

TEST_F(PluginMainTest, FirstCallCreatesTheGlobalsWithTheirDefaults) {
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_NE(host.data_word(), 0);
  EXPECT_EQ(host.handles().live(), 1);
  EXPECT_EQ(host.handles().LockCount(reinterpret_cast<Handle>(host.data_word())), 0);  // unlocked again
  const PluginGlobals& g = Globals();
  EXPECT_EQ(g.params, &host.record());
  EXPECT_EQ(g.dialog, nullptr);
  EXPECT_EQ(g.recordedCount, 0);
  EXPECT_EQ(g.rows, 256);
  EXPECT_EQ(g.columns, 256);
  // 3 is plugInModeRGBColor.
  EXPECT_EQ(g.mode, 3);
  EXPECT_EQ(g.invert, 0);
  EXPECT_EQ(g.alphaIsTransparency, 0);
  EXPECT_EQ(g.alphaOptionAvailable, 1);
  EXPECT_EQ(g.showDialog, 1);
  EXPECT_EQ(g.needsReset, 0);
  EXPECT_EQ(g.importAgain, 0);
  EXPECT_EQ(g.imagesToPlay, 0);
  EXPECT_EQ(g.descriptorReader, nullptr);
  for (Handle recorded : g.recorded) EXPECT_EQ(recorded, nullptr);
  EXPECT_EQ(g.device, nullptr);
  EXPECT_EQ(host.record().maxData, 0);
  EXPECT_EQ(host.record().wantFinalize, 1);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PluginMainTest, LaterCallsFindTheSameGlobalsThoughTheHandleMoves) {
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  // This is the handle's value, which must stay the same while the block behind it moves.
  const std::intptr_t data = host.data_word();
  const int moves = host.handles().moves();
  // Mark the block between calls, as fields a handler changed would be.
  auto* block = reinterpret_cast<PluginGlobals*>(*reinterpret_cast<char**>(data));
  // Written while the block is unlocked; the pointer is stale after the next call, so the checks
  // below go through Globals() again.
  block->rows = 480;
  // Continue without a device has no frame to give (ioErr); the others answer noErr.
  const std::pair<int16, int16> calls[] = {{acquireSelectorContinue, ioErr},
                                           {acquireSelectorFinish, noErr},
                                           {int16{6}, noErr},
                                           {acquireSelectorFinalize, noErr}};
  for (const auto& [selector, answer] : calls) {
    EXPECT_EQ(Call(selector), answer) << selector;
  }
  EXPECT_EQ(host.data_word(), data);
  EXPECT_GE(host.handles().moves(), moves + 4);  // every unlock moved the block
  EXPECT_EQ(host.handles().live(), 1);
  EXPECT_EQ(Globals().rows, 480);
  EXPECT_EQ(Globals().mode, 3);
  EXPECT_EQ(Globals().showDialog, 0);  // Finalize cleared it
  EXPECT_EQ(Globals().device, nullptr);
}

TEST_F(PluginMainTest, SelectorOutsideTheProtocolLocksAndAnswersZero) {
  EXPECT_EQ(Call(6), noErr);
  EXPECT_EQ(Call(-1), noErr);
  // The first unknown selector created the block and the second found it again, so one handle is
  // live and not two.
  EXPECT_EQ(host.handles().live(), 1);
  EXPECT_EQ(host.handles().LockCount(reinterpret_cast<Handle>(host.data_word())), 0);
}

TEST_F(PluginMainTest, HandleLockThatFailsGivesMemFull) {
  // With no block yet, each call has to create a handle, fail to lock it and dispose of it,
  // leaving the data word at 0 for the next try.
  host.handles().fail_locks = true;
  for (int16 selector : {acquireSelectorPrepare, acquireSelectorStart, acquireSelectorContinue,
                         acquireSelectorFinish, acquireSelectorFinalize, int16{6}}) {
    EXPECT_EQ(Call(selector), memFullErr) << selector;
  }
  EXPECT_EQ(host.data_word(), 0);
  EXPECT_EQ(host.handles().live(), 0);  // the new handle that could not be locked is gone

  host.handles().fail_locks = false;
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  // Now the block exists, so this takes the other path: a failed lock on a handle that was already
  // in the data word.
  host.handles().fail_locks = true;
  EXPECT_EQ(Call(acquireSelectorContinue), memFullErr);
  host.handles().fail_locks = false;
}

TEST_F(PluginMainTest, HandleTooSmallForTheGlobalsIsNeitherLockedNorWritten) {
  constexpr int32 kGlobalsSize = static_cast<int32>(sizeof(PluginGlobals));
  // The last size is one byte short, which pins the size check at exactly sizeof(PluginGlobals).
  for (int32 size : {0, 8, kGlobalsSize - 1}) {
    SCOPED_TRACE(size);
    const Handle foreign = host.handles().New(size);
    char* bytes = *reinterpret_cast<char**>(foreign);
    // The pattern changes with the index (0x5A, 0x5B, 0x58, ...), so a stray fill with one
    // repeated value would show.
    for (int32 i = 0; i < size; ++i) bytes[i] = static_cast<char>(0x5A ^ i);
    host.data_word() = reinterpret_cast<std::intptr_t>(foreign);
    for (int16 selector : {acquireSelectorPrepare, acquireSelectorContinue, acquireSelectorFinalize}) {
      EXPECT_EQ(Call(selector), memFullErr) << selector;
    }
    // The undersized handle must stay in place, neither replaced by a new one nor cleared.
    EXPECT_EQ(host.data_word(), reinterpret_cast<std::intptr_t>(foreign));
    EXPECT_EQ(host.handles().moves(), 0);  // never locked, so never moved on an unlock
    EXPECT_EQ(host.handles().LockCount(foreign), 0);
    EXPECT_EQ(host.handles().GetSize(foreign), size);
    // Reading through the old pointer is valid because the block has not moved, as checked above.
    for (int32 i = 0; i < size; ++i) ASSERT_EQ(bytes[i], static_cast<char>(0x5A ^ i)) << i;
    host.handles().Dispose(foreign);
  }
  // The last foreign handle has been disposed of, so the data word must not go on naming it.
  host.data_word() = 0;
}

TEST_F(PluginMainTest, WithoutHandleCallbacksTheGlobalsLiveInFallbackHandles) {
  // Without these callbacks the block cannot come from the host, so the host's live count stays 0
  // while the data word is still set. Globals() works unchanged because a fallback handle is also
  // a pointer to a master pointer.
  host.record().handleProcs = nullptr;
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_NE(host.data_word(), 0);
  EXPECT_EQ(host.handles().live(), 0);
  EXPECT_EQ(Globals().rows, 256);
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  EXPECT_EQ(Globals().showDialog, 0);
}

TEST_F(PluginMainTest, PrepareWithMissingBufferCallbacksAlertsOnceAndCancels) {
  host.record().bufferProcs = nullptr;
  EXPECT_EQ(Call(acquireSelectorPrepare), userCanceledErr);
  // The vector holds exactly one text, so a second alert in the same call would fail here.
  EXPECT_EQ(Alerts(), std::vector<std::string>{RequiresText("2.5")});
  EXPECT_EQ(host.record().wantFinalize, 1);  // Prepare went on
  EXPECT_NE(host.data_word(), 0);
}

TEST_F(PluginMainTest, PrepareWithOldOrNewBufferCallbacks) {
  host.buffer_procs().bufferProcsVersion = 1;
  EXPECT_EQ(Call(acquireSelectorPrepare), userCanceledErr);
  // The block from the first call is still in the data word; only the version differs, and it
  // selects the other text. Alerts accumulate, so both are compared in call order.
  host.buffer_procs().bufferProcsVersion = 3;
  EXPECT_EQ(Call(acquireSelectorPrepare), userCanceledErr);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{RequiresText("2.5"), kIncompatibleText}));
}


}  // namespace

namespace {

// The host checks after every call that the module wrote only the fields it hands over
// (the About record not at all): through every selector, in a host's order and out of it.
TEST_F(PluginMainTest, EverySelectorLeavesTheHostsFieldsAlone) {
  // The answers are ignored on purpose: some of these calls may fail or cancel, and the host's
  // fields must be left alone then too. About comes both before the globals exist and after
  // Finalize.
  for (int16 selector : {acquireSelectorAbout, acquireSelectorPrepare, acquireSelectorStart,
                         acquireSelectorContinue, acquireSelectorFinish, acquireSelectorFinalize,
                         static_cast<int16>(6), acquireSelectorAbout}) {
    Call(selector);
    EXPECT_TRUE(host.Complaints().empty()) << testhost::SelectorName(selector) << ": " << host.Complaints().front();
  }
  // The same host then runs a whole acquire in its own order, starting from the globals the loop
  // left behind.
  const testhost::AcquireOutcome outcome = host.RunAcquire(PluginMain);
  EXPECT_FALSE(outcome.calls.empty());
  EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
}

}  // namespace
