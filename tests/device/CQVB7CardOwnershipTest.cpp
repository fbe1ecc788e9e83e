// Board ownership between processes: each scenario's exact conversation with the driver's
// owner registers (10184 process id, 10185 application code, 10055 use count, 10056 release
// one use, 10186 forced release), the answer, the owner state after it and the virtual time
// it took.
#include "device/CQVB7Card.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "tests/device/DeviceFixture.h"

namespace {

// Each test writes an owner straight into the simulated board's registers, makes one call on the
// card through Run and compares the ordered register traffic with an expected list of text lines.
// Comparing the whole list pins the order of the steps and shows that nothing extra was sent. The
// registers are then read back on the machine's side to check who owns the board. Time is virtual,
// so the waits between attempts are checked to the tick.
constexpr std::uint32_t k8BIM = 0x3842494Du;
constexpr std::uint32_t kOther = 0x4F544852u;  // 'OTHR'
constexpr std::int64_t kMs = plat::clock::kTicksPerMillisecond;

// The expected lists and the logged requests go through these same helpers, so a mismatch prints
// as readable lines. Mask and shift are left out and so are not compared.
std::string R(std::uint32_t reg, std::uint32_t value) { return "R " + std::to_string(reg) + " = " + std::to_string(value); }
std::string W(std::uint32_t reg, std::uint32_t value) { return "W " + std::to_string(reg) + " " + std::to_string(value); }
std::string RFailed(std::uint32_t reg) { return "R " + std::to_string(reg) + " failed"; }

// Requests with an id other than 0 are dropped, which leaves the register reads and writes in the
// order they were sent.
std::vector<std::string> Conversation(const std::vector<LoggedRequest>& log) {
  std::vector<std::string> lines;
  for (const LoggedRequest& r : log) {
    if (r.id != 0) continue;
    if (r.IsSet()) {
      // A write gives the same line whether it succeeded or not; the forced-release test counts on
      // this for its refused write to 10186.
      lines.push_back(W(r.reg, r.value));
    } else {
      lines.push_back(r.result ? R(r.reg, r.value) : RFailed(r.reg));
    }
  }
  return lines;
}

// The tables fill this by position: application code first, then process id, then use count.
struct Owner {
  std::uint32_t code, pid, uses;
};

// kNone and kGone make the expected conversation include a forced release; kAlive and kDenied both
// keep the owner's claim.
enum class Process { kNone, kGone, kAlive, kDenied };


class OwnershipTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    key_ = machine().AddBoard(Spec(8));
    card_ = std::make_unique<CQVB7Card>(0, false, 0x108, nullptr);
    ASSERT_TRUE(card_->IsOpen());
    me_ = plat::GetCurrentProcessId();
  }
  void TearDown() override {
    // Destroying the card closes its board handle, so it goes before the base fixture is torn
    // down.
    card_.reset();
    DeviceTest::TearDown();
  }
  // These writes bypass the card, so they test nothing themselves and only set the scene.
  void SetOwner(const Owner& o) {
    machine().SetRegister(key_, 10185, o.code);
    machine().SetRegister(key_, 10184, o.pid);
    machine().SetRegister(key_, 10055, o.uses);
  }
  Owner GetOwner() {
    return {*machine().Register(key_, 10185), *machine().Register(key_, 10184), *machine().Register(key_, 10055)};
  }
  // Runs `call`, answering its result, the conversation and the virtual time it took.
  template <typename Call>
  bool Run(Call call, std::vector<std::string>* lines, std::int64_t* elapsed) {
    // Drops the requests of the card's construction and of earlier calls, so that the conversation
    // holds this call alone.
    machine().ClearLogs();
    const std::int64_t start = plat::clock::NowTicks();
    const bool answer = call();
    *elapsed = plat::clock::NowTicks() - start;
    *lines = Conversation(Log(key_));
    return answer;
  }

  std::unique_ptr<CQVB7Card> card_;
  BoardKey key_;
  std::uint32_t me_ = 0;
};

// The take of a free board after its owner was read as (code, pid).
std::vector<std::string> Take(std::uint32_t code, std::uint32_t pid) {
  // A write to 10055 of 0 clears the count and a write of 1 adds one use, so the pair leaves
  // exactly 1 whatever was there. The process id goes last, after the code and the count are in
  // place.
  return {W(10185, code), W(10055, 0), W(10055, 1), W(10184, pid)};
}

TEST_F(OwnershipTest, AcquireScenarios) {
  constexpr std::uint32_t kDead = 4242, kDenied = 4343, kLive = 4444;
  struct Case {
    const char* name;
    Owner before;
    Process process;
    // Counted from the start of the call; -1 schedules no release.
    std::int64_t release_at_ms;
    bool answer;
    std::int64_t elapsed_ms;
    // With 50 ms between attempts, 20 polls hold 19 waits, which is 950 ms. A release at 300 ms is
    // preceded by 6 polls, at 0, 50, 100, 150, 200 and 250 ms.
    int polls;  // attempts that found the board taken (the first reuses the second read)
  };
  const Case kCases[] = {
      {"free board", {0, 0, 0}, Process::kNone, -1, true, 0, 0},
      {"dead owner", {kOther, kDead, 1}, Process::kGone, -1, true, 0, 0},
      {"owner with access denied, kept", {kOther, kDenied, 1}, Process::kDenied, -1, false, 950, 20},
      {"live owner releasing after 300 ms", {kOther, kLive, 2}, Process::kAlive, 300, true, 300, 6},
      {"live owner never releasing", {kOther, kLive, 1}, Process::kAlive, -1, false, 950, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row starts from its own owner, since an earlier row may have left this process as the
    // owner.
    SetOwner(c.before);
    machine().SetProcessState(kDenied, plat::sim::ProcessState::kAccessDenied);
    machine().SetProcessState(kLive, c.process == Process::kAlive ? plat::sim::ProcessState::kAlive
                                                                   : plat::sim::ProcessState::kGone);
    // The virtual clock does not move between here and the start taken in Run, so the release
    // falls exactly release_at_ms into the call.
    if (c.release_at_ms >= 0) machine().ScheduleOwnerRelease(key_, plat::clock::NowTicks() + c.release_at_ms * kMs);

    std::vector<std::string> lines;
    std::int64_t elapsed = 0;
    EXPECT_EQ(Run([&] { return card_->AcquireBoardOwnership(k8BIM, me_); }, &lines, &elapsed), c.answer);
    EXPECT_EQ(elapsed, c.elapsed_ms * kMs);

    // The model: read the owner; a gone owner (pid 0 too) is released by force; read again;
    // then one pair of reads per further attempt, 50 ms apart, until the board is free.
    const Owner& o = c.before;
    std::vector<std::string> expected = {R(10185, o.code), R(10184, o.pid)};
    // What the second read will see: the owner as it was, or zeros once the forced release has
    // gone through.
    Owner now = o;
    if (c.process == Process::kNone || c.process == Process::kGone) {
      expected.push_back(W(10186, o.pid));
      expected.push_back(W(10055, 0));
      now = {0, 0, 0};
    }
    expected.push_back(R(10185, now.code));
    expected.push_back(R(10184, now.pid));
    // Starts at 1 because the second read above already serves as the first poll. For 6 polls this
    // adds 5 pairs, for 20 polls 19.
    for (int attempt = 1; attempt < c.polls; ++attempt) {
      expected.push_back(R(10185, o.code));
      expected.push_back(R(10184, o.pid));
    }
    // Only a call that had to wait needs one more pair, the one that finds the board free. Without
    // polls the second read has already shown that.
    if (c.answer && c.polls > 0) {
      expected.push_back(R(10185, 0));
      expected.push_back(R(10184, 0));
    }
    if (c.answer) {
      for (const std::string& line : Take(k8BIM, me_)) expected.push_back(line);
    }
    EXPECT_EQ(lines, expected);

    const Owner after = GetOwner();
    if (c.answer) {
      EXPECT_EQ(after.code, k8BIM);
      EXPECT_EQ(after.pid, me_);
      EXPECT_EQ(after.uses, 1u);
    } else {
      EXPECT_EQ(after.code, o.code) << "a live owner's claim is kept";
      EXPECT_EQ(after.pid, o.pid);
      EXPECT_EQ(after.uses, o.uses);
    }
  }
}

// The owner is recognised by code and process id together. Both reads are still made, but the only
// write adds a use: code and process id are not written again.
TEST_F(OwnershipTest, ReacquireByTheOwnerAddsOneUse) {
  SetOwner({k8BIM, me_, 1});
  std::vector<std::string> lines;
  std::int64_t elapsed = 0;
  EXPECT_TRUE(Run([&] { return card_->AcquireBoardOwnership(k8BIM, me_); }, &lines, &elapsed));
  EXPECT_EQ(lines, (std::vector<std::string>{R(10185, k8BIM), R(10184, me_), R(10185, k8BIM), R(10184, me_),
                                             W(10055, 1)}));
  EXPECT_EQ(GetOwner().uses, 2u);
  // The same process under another application code is another owner: it waits it out.
  EXPECT_FALSE(card_->AcquireBoardOwnership(kOther, me_));
}

TEST_F(OwnershipTest, ReleaseScenarios) {
  struct Case {
    const char* name;
    Owner before;
    bool as_owner;
    bool answer;
    std::vector<std::string> writes;
    std::uint32_t uses_after;
  };
  const std::uint32_t me = me_;
  // The use count decides the writes: above 1 a single use is given back, at 1 the board is
  // released by force, which also clears code and process id, and at 0 nothing is written though
  // the call still succeeds. A caller that is not the owner is refused after the same three reads.
  const Case kCases[] = {
      {"use count 3", {k8BIM, me, 3}, true, true, {W(10056, 1)}, 2},
      {"use count 1", {k8BIM, me, 1}, true, true, {W(10186, me), W(10055, 0)}, 0},
      {"use count 0", {k8BIM, me, 0}, true, true, {}, 0},
      {"not the owner", {kOther, 4545, 1}, false, false, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetOwner(c.before);
    std::vector<std::string> lines;
    std::int64_t elapsed = 0;
    EXPECT_EQ(Run([&] { return card_->ReleaseBoardOwnership(k8BIM, me); }, &lines, &elapsed), c.answer);
    std::vector<std::string> expected = {R(10185, c.before.code), R(10184, c.before.pid), R(10055, c.before.uses)};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(GetOwner().uses, c.uses_after);
    if (c.name == std::string("use count 1")) {
      EXPECT_EQ(GetOwner().pid, 0u);
      EXPECT_EQ(GetOwner().code, 0u);
    }
  }
}

// A failed read ends the call at once: it is not taken for a free board, and no attempt is
// repeated, so no time passes.
TEST_F(OwnershipTest, FailedOwnerReadWritesNothing) {
  struct Case {
    const char* name;
    std::uint32_t reg;
    bool release;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"acquire, pid unreadable", 10184, false, {R(10185, kOther), RFailed(10184)}},
      {"acquire, code unreadable", 10185, false, {RFailed(10185)}},
      {"release, use count unreadable", 10055, true, {R(10185, kOther), R(10184, 4646), RFailed(10055)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetOwner({kOther, 4646, 1});
    machine().SetProcessState(4646, plat::sim::ProcessState::kAlive);
    // Each fault is used up by one read. The last row needs that, as it reads 10184 and 10185
    // successfully after earlier rows made them fail.
    machine().FailRegisterRead(key_, c.reg);
    std::vector<std::string> lines;
    std::int64_t elapsed = 0;
    EXPECT_FALSE(Run(
        [&] {
          // The release names the true owner, so its refusal comes from the unreadable use count
          // and not from a mismatch.
          return c.release ? card_->ReleaseBoardOwnership(kOther, 4646) : card_->AcquireBoardOwnership(k8BIM, me_);
        },
        &lines, &elapsed));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(GetOwner().pid, 4646u);
    EXPECT_EQ(GetOwner().code, kOther);
    EXPECT_EQ(elapsed, 0);
  }
}

// The use count may be cleared only after 10186 has taken the release; otherwise the owner would
// stay registered with no uses. The second call meets no fault and clears both.
TEST_F(OwnershipTest, ForcedReleaseStopsWhenItsFirstWriteFails) {
  SetOwner({kOther, 4747, 2});
  machine().FailRegisterWrite(key_, 10186);
  std::vector<std::string> lines;
  std::int64_t elapsed = 0;
  EXPECT_FALSE(Run([&] { return card_->ForceReleaseBoardOwnership(0, 4747); }, &lines, &elapsed));
  EXPECT_EQ(lines, (std::vector<std::string>{W(10186, 4747)}));
  EXPECT_EQ(GetOwner().uses, 2u);
  EXPECT_TRUE(card_->ForceReleaseBoardOwnership(0, 4747));
  EXPECT_EQ(GetOwner().pid, 0u);
  EXPECT_EQ(GetOwner().uses, 0u);
}

}  // namespace
