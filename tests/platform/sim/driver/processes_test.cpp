// The simulated world's processes as OpenProcess sees them: alive, gone, alive with access
// denied, and changes scheduled on the virtual clock.
#include "platform/sim/driver/processes.h"

#include "platform/clock.h"
#include "platform/sync.h"
#include "tests/platform/sim/driver/fixture.h"

namespace {

using plat::sim::ProcessState;

// Writes process states into the simulated machine and checks what OpenProcess and the machine's
// own queries then answer. States are keyed by process id and set either at once or for a later
// tick of the virtual clock, which the tests advance themselves, so a scheduled change shows once
// the clock has reached its tick. The last test ties this to a board, whose owner id sits in a
// register until a scheduled release clears it. The tests share the machine and the board helpers
// of the fixture.
class ProcessesTest : public SimDriverTest {};

TEST_F(ProcessesTest, OpenProcessFollowsTheTable) {
  const plat::HANDLE self = plat::OpenProcess(plat::READ_CONTROL, plat::FALSE, plat::GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(plat::CloseHandle(self));

  struct Case {
    std::uint32_t pid;
    ProcessState state;
    plat::DWORD error;  // 0: opens
  };
  // Process id 0 fails with 87 although it is set alive, so the id is refused whatever its state.
  // A gone process gives the same 87, and denied access gives 5.
  const Case kCases[] = {{0, ProcessState::kAlive, 87},
                         {700, ProcessState::kAlive, 0},
                         {701, ProcessState::kAccessDenied, 5},
                         {702, ProcessState::kGone, 87}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pid);
    machine().SetProcessState(c.pid, c.state);
    // Clears the code of the previous case, so a failed open that sets no error cannot pass on a
    // stale one.
    plat::SetLastError(0);
    const plat::HANDLE h = plat::OpenProcess(plat::READ_CONTROL, plat::FALSE, c.pid);
    if (c.error == 0) {
      ASSERT_NE(h, nullptr);
      EXPECT_TRUE(plat::CloseHandle(h));
    } else {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(plat::GetLastError(), c.error);
    }
  }
  EXPECT_TRUE(machine().IsProcessAlive(701)) << "a process that denies access runs";
  machine().Configure("");
  EXPECT_EQ(plat::OpenProcess(plat::READ_CONTROL, plat::FALSE, 700), nullptr) << "a new machine forgets them";
}

TEST_F(ProcessesTest, ScheduledChangesTakeEffectAtTheirTime) {
  const std::int64_t now = plat::clock::NowTicks();
  machine().SetProcessState(800, ProcessState::kAlive);
  machine().ScheduleProcessState(800, ProcessState::kGone, now + 1000);
  machine().ScheduleProcessState(801, ProcessState::kAccessDenied, now + 500);
  EXPECT_EQ(machine().ProcessStateOf(800), ProcessState::kAlive);
  // An id that was not set before counts as gone until its first scheduled change.
  EXPECT_EQ(machine().ProcessStateOf(801), ProcessState::kGone);
  plat::clock::Advance(500);
  EXPECT_EQ(machine().ProcessStateOf(801), ProcessState::kAccessDenied);
  EXPECT_EQ(machine().ProcessStateOf(800), ProcessState::kAlive);
  // 500 + 499 = 999, one tick before the change is due; the next single tick reaches 1000 exactly,
  // so the due tick itself is included.
  plat::clock::Advance(499);
  EXPECT_EQ(machine().ProcessStateOf(800), ProcessState::kAlive);
  plat::clock::Advance(1);
  EXPECT_EQ(machine().ProcessStateOf(800), ProcessState::kGone);
}

TEST_F(ProcessesTest, ScheduledOwnerReleaseClearsTheOwnerRegisters) {
  ASSERT_TRUE(machine().Configure("owner=900"));
  const plat::sim::BoardKey key{8, 0};
  EXPECT_TRUE(machine().IsProcessAlive(900));
  ASSERT_TRUE(machine().ScheduleOwnerRelease(key, plat::clock::NowTicks() + 3000));
  EXPECT_FALSE(machine().ScheduleOwnerRelease({8, 5}, 0)) << "no such board";
  const plat::HANDLE h = OpenBoard(kType8Guid, 0);
  std::uint32_t pid = 0;
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10184, &pid));
  EXPECT_EQ(pid, 900u);
  plat::clock::Advance(3000);
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10184, &pid));
  EXPECT_EQ(pid, 0u);
  // Starts at 1 so that the 0 below has to come from the read.
  std::uint32_t uses = 1;
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10055, &uses));
  EXPECT_EQ(uses, 0u);
  plat::CloseDeviceHandle(h);
}

}  // namespace
