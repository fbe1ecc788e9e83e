// The simulated machine: enumeration of device interfaces, opens, handles, injected faults
// and the machine description text.
#include "tests/platform/sim/driver/fixture.h"

#include <cstdlib>
#include <string>

#include "platform/sync.h"

namespace {

// Sets (or, with null, removes) the machine description variable of this process.
void SetMachineVariable(const char* value) {
  // ASSERT_TRUE in a void helper returns only from the helper. The failure is recorded, but the
  // calling test goes on with the variable as it was.
  ASSERT_TRUE(plat::SetEnvironmentVariableA(plat::sim::kMachineVariable, value));
}

// The two digits after the first "DB" of an instance id, or "" when there is none.
std::string DigitsAfterDb(const std::string& id) {
  // The search is case-sensitive and takes the first match, so an id containing "DB07" gives "07".
  const std::size_t at = id.find("DB");
  // Once "DB" is found, at + 2 is at most the id's length, so substr cannot throw. An id that ends
  // sooner gives fewer than two characters.
  return at == std::string::npos ? std::string() : id.substr(at + 2, 2);
}

TEST_F(SimDriverTest, DefaultMachineHasOneBoardOfType8) {
  plat::DeviceInterface device;
  ASSERT_TRUE(plat::GetDeviceInterface(kType8Guid, 0, &device));
  EXPECT_EQ(DigitsAfterDb(device.instance_id), "01");
  // The path carries the type's interface GUID in lower case; find compares case, so a change of
  // spelling would fail here.
  EXPECT_NE(device.device_path.find("{2bfa1669-17f7-4cf9-8e05-500b8cb81497}"), std::string::npos);
  // Clearing the last error first shows that the 259 (ERROR_NO_MORE_ITEMS) comes from this call. A
  // caller counts the index up from 0 until it meets that error.
  plat::SetLastError(0);
  EXPECT_FALSE(plat::GetDeviceInterface(kType8Guid, 1, &device));
  EXPECT_EQ(plat::GetLastError(), 259u);
  EXPECT_FALSE(plat::GetDeviceInterface(kType256Guid, 0, &device));
  EXPECT_EQ(plat::GetLastError(), 259u);
}

TEST_F(SimDriverTest, InterfacesAreEnumeratedPerTypeInTheOrderBoardsWereAdded) {
  machine().AddBoard(Spec(256));
  plat::sim::BoardSpec numbered = Spec(8);
  numbered.pci_device = "07";
  machine().AddBoard(numbered);
  plat::sim::BoardSpec unnumbered = Spec(256);
  // This id has no "DB" in it, so DigitsAfterDb gives the empty string that the last row of the
  // table expects.
  unnumbered.instance_id = "PCI\\VEN_1A55&DEV_0001\\NO_NUMBER";
  machine().AddBoard(unnumbered);
  EXPECT_EQ(machine().BoardCount(8), 2u);
  EXPECT_EQ(machine().BoardCount(256), 2u);

  struct Expect {
    const plat::GUID* set;
    plat::DWORD index;
    const char* digits;
  };
  // The index counts within one type, not over the whole machine. The boards stand in the order 8,
  // 256, 8, 256, so {type 8, index 1} is the third board and carries "07", while {type 256, index
  // 0} is the second and carries "02".
  const Expect expects[] = {
      {&kType8Guid, 0, "01"}, {&kType8Guid, 1, "07"}, {&kType256Guid, 0, "02"}, {&kType256Guid, 1, ""}};
  std::vector<std::string> paths;
  for (const Expect& e : expects) {
    plat::DeviceInterface device;
    ASSERT_TRUE(plat::GetDeviceInterface(*e.set, e.index, &device));
    EXPECT_EQ(DigitsAfterDb(device.instance_id), e.digits);
    paths.push_back(device.device_path);
  }
  // Compares each pair once. Opens find a board by its path alone, so two boards of one type must
  // not share a path.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t j = i + 1; j < paths.size(); ++j) EXPECT_NE(paths[i], paths[j]);
  }
  plat::DeviceInterface device;
  EXPECT_FALSE(plat::GetDeviceInterface(kType8Guid, 2, &device));
  EXPECT_FALSE(plat::GetDeviceInterface(kType2Guid, 0, &device));
  EXPECT_EQ(plat::GetLastError(), 259u);

  // Removing the first type-8 board renumbers the second.
  ASSERT_TRUE(machine().RemoveBoard({8, 0}));
  // Index 0 now names the board that was index 1. A {type, index} pair kept across a removal can
  // therefore mean another board, or none.
  ASSERT_TRUE(plat::GetDeviceInterface(kType8Guid, 0, &device));
  EXPECT_EQ(DigitsAfterDb(device.instance_id), "07");
  EXPECT_FALSE(plat::GetDeviceInterface(kType8Guid, 1, &device));
}

TEST_F(SimDriverTest, OpensFindTheBoardByDevicePathAndShareAsFilesDo) {
  const std::string path = machine().Interface({8, 0})->device_path;
  const plat::DWORD rw = plat::GENERIC_READ | plat::GENERIC_WRITE;
  const plat::DWORD shared = plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE;

  // Error 2 is ERROR_FILE_NOT_FOUND. A null path gives the same error as an unknown one.
  EXPECT_EQ(plat::CreateDeviceFileA("\\\\?\\no#such#device", rw, shared, 0), plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), 2u);
  EXPECT_EQ(plat::CreateDeviceFileA(nullptr, rw, shared, 0), plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), 2u);

  plat::HANDLE first = plat::CreateDeviceFileA(path.c_str(), rw, shared, 0);
  ASSERT_NE(first, plat::INVALID_HANDLE_VALUE);
  ASSERT_NE(first, nullptr);
  // Share mode 0 asks for sole use, which cannot be granted while the first handle is open: 32 is
  // ERROR_SHARING_VIOLATION. The refused open must not be counted, so the handle count below stays
  // at 1.
  plat::HANDLE exclusive = plat::CreateDeviceFileA(path.c_str(), rw, 0, 0);
  EXPECT_EQ(exclusive, plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), 32u);
  EXPECT_EQ(machine().OpenHandleCount(), 1u);
  EXPECT_TRUE(plat::CloseDeviceHandle(first));
  EXPECT_EQ(machine().OpenHandleCount(), 0u);

  // Device paths compare without regard to case, as Windows compares them.
  std::string upper = path;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // With the first handle closed, the same exclusive open succeeds. It then turns away a later
  // open even though that one offers to share, so sharing is checked in both directions.
  exclusive = plat::CreateDeviceFileA(upper.c_str(), rw, 0, 0);
  ASSERT_NE(exclusive, plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::CreateDeviceFileA(path.c_str(), rw, shared, 0), plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), 32u);
  EXPECT_TRUE(plat::CloseDeviceHandle(exclusive));
}

TEST_F(SimDriverTest, ARebuiltMachineKeepsOnlyTheLogsOfTheHandlesItClosed) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  std::uint32_t value = 0;
  ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  ASSERT_TRUE(machine().Configure(""));
  // The one entry is the register read made before the rebuild. The log is still found by the old
  // handle value, though that handle no longer opens anything: the read below fails with 6,
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(machine().Log(h).size(), 1u);
  EXPECT_TRUE(machine().LockedBuffers(h).empty());
  EXPECT_TRUE(machine().Handles({8, 0}).empty());
  EXPECT_FALSE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  EXPECT_EQ(plat::GetLastError(), 6u);
}

TEST_F(SimDriverTest, ClosedUnknownAndStaleHandlesAreRefused) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_TRUE(plat::CloseDeviceHandle(h));
  EXPECT_FALSE(plat::CloseDeviceHandle(h));
  EXPECT_EQ(plat::GetLastError(), 6u);

  int not_a_handle = 0;
  // In turn: a handle already closed, null, the failed-open value, the address of an ordinary
  // variable, and a number one off a handle that was once valid.
  const plat::HANDLE bad[] = {h, nullptr, plat::INVALID_HANDLE_VALUE, &not_a_handle,
                              reinterpret_cast<plat::HANDLE>(reinterpret_cast<std::uintptr_t>(h) + 1)};
  for (plat::HANDLE b : bad) {
    std::uint32_t value = 0;
    // Reset on each pass, so that a 6 left by the pass before cannot satisfy the check.
    plat::SetLastError(0);
    EXPECT_FALSE(ReadRegister(b, kType8Guid, kKsCode, 50, &value));
    EXPECT_EQ(plat::GetLastError(), 6u);
    EXPECT_FALSE(plat::CloseDeviceHandle(b));
  }
  EXPECT_TRUE(machine().Log(h).empty()) << "requests on a closed handle reach no board";

  // A handle whose board was removed stays open but reaches nothing.
  plat::HANDLE stale = OpenBoard(kType8Guid, 0);
  ASSERT_TRUE(machine().RemoveBoard({8, 0}));
  std::uint32_t value = 0;
  EXPECT_FALSE(ReadRegister(stale, kType8Guid, kKsCode, 50, &value));
  // 1167 is ERROR_DEVICE_NOT_CONNECTED, not the 6 of a closed handle: the handle itself is still
  // good, only its board is gone.
  EXPECT_EQ(plat::GetLastError(), 1167u);
  // Unlike a request on a closed handle, the failed read here is logged, and the handle still has
  // to be closed.
  EXPECT_EQ(machine().Log(stale).size(), 1u);
  EXPECT_TRUE(plat::CloseDeviceHandle(stale));
}

TEST_F(SimDriverTest, InjectedOpenFaultsFailTheGivenNumberOfOpens) {
  // The count is used up by the opens that fail: two fail with the default error 5
  // (ERROR_ACCESS_DENIED) and the third succeeds. Setting a fault on a board that does not exist
  // returns false.
  ASSERT_TRUE(machine().FailOpen({8, 0}, 2));
  EXPECT_FALSE(machine().FailOpen({8, 1}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(OpenBoard(kType8Guid, 0), plat::INVALID_HANDLE_VALUE);
    EXPECT_EQ(plat::GetLastError(), 5u);
  }
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  EXPECT_NE(h, plat::INVALID_HANDLE_VALUE);
  plat::CloseDeviceHandle(h);

  // The third argument replaces the default error code, and the fault stays until ClearFaults.
  ASSERT_TRUE(machine().FailOpen({8, 0}, -1, 1234));
  EXPECT_EQ(OpenBoard(kType8Guid, 0), plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat::GetLastError(), 1234u);
  machine().ClearFaults();
  h = OpenBoard(kType8Guid, 0);
  EXPECT_NE(h, plat::INVALID_HANDLE_VALUE);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, InjectedRegisterFaultsFailOnlyTheirRegisterAndDirection) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_TRUE(machine().FailRegisterRead({8, 0}, 50));
  // A count of -1 sets no limit: the three writes below all fail, and only ClearFaults ends it.
  // The read fault above has no count and covers a single read.
  ASSERT_TRUE(machine().FailRegisterWrite({8, 0}, 10371, -1, 21));
  std::uint32_t value = 0x77;
  EXPECT_FALSE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  EXPECT_EQ(plat::GetLastError(), 31u);
  // A failed read leaves the caller's variable alone, so it still holds the 0x77 set before the
  // call.
  EXPECT_EQ(value, 0x77u);
  EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 50, &value)) << "the fault was for one read";
  EXPECT_EQ(value, 0x10294700u);
  EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 50, 0)) << "writes of 50 are not faulted";

  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(WriteRegister(h, kType8Guid, kKsCode, 10371, 0xDB01));
    EXPECT_EQ(plat::GetLastError(), 21u);
  }
  // A refused write must not reach the register. Machine-side access through Register is not
  // subject to the faults, so it can look at the value while the write fault is still set.
  EXPECT_EQ(machine().Register({8, 0}, 10371), 0u);
  EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 10371, &value));
  machine().ClearFaults();
  EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 10371, 0xDB01));
  EXPECT_EQ(machine().Register({8, 0}, 10371), 0xDB01u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, RefusedRequestsAreRefusedAfterTheirFormIsChecked) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  machine().RefuseRequests(0, 2, 1117);
  // The handle belongs to a type-8 board but the record names the type-256 set, so the request
  // fails the form check before the injected refusal is considered.
  Record wrong_set = RegisterRecord(kType256Guid, 1, 50, 0, kWhole, 0);
  EXPECT_FALSE(Send(h, kKsCode, wrong_set));
  EXPECT_EQ(plat::GetLastError(), 1170u) << "a malformed request keeps its own error";
  std::uint32_t value = 0;
  // Both refusals are still available here, which shows that the malformed request did not use one
  // up.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
    EXPECT_EQ(plat::GetLastError(), 1117u);
  }
  EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  // Failed requests are logged too: one malformed, two refused and one successful make 4.
  EXPECT_EQ(machine().Log(h).size(), 4u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, ReconfiguringClosesEveryHandle) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_EQ(machine().OpenHandleCount(), 1u);
  ASSERT_TRUE(machine().Configure("boards=1"));
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  EXPECT_FALSE(plat::CloseDeviceHandle(h));
}

// The two counts are compared only when ok is true; in the rejected rows they are fillers.
struct ConfigCase {
  const char* text;
  bool ok;
  std::uint32_t type8_boards;
  std::uint32_t type256_boards;
};

// Accepted rows show that commas and semicolons both separate settings, that spaces around them
// are ignored, that order does not matter and that 16 boards is the most allowed. Rejected rows
// cover missing or malformed values, unknown keys and types, a number too large for 32 bits, and
// an owner tag of three characters.
constexpr ConfigCase kConfigCases[] = {
    {"", true, 1, 0},
    {"boards=0", true, 0, 0},
    {"boards=3", true, 3, 0},
    {"boards=2,type=256", true, 0, 2},
    {" type=256 ; boards=1 ", true, 0, 1},
    {"boards=16", true, 16, 0},
    {"boards=17", false, 0, 0},
    {"boards=-1", false, 0, 0},
    {"boards=", false, 0, 0},
    {"boards", false, 0, 0},
    {"type=16", false, 0, 0},
    {"type=0", false, 0, 0},
    {"colour=blue", false, 0, 0},
    {"boardid=0xZZ", false, 0, 0},
    {"boardid=0x", false, 0, 0},
    {"driverword=99999999999", false, 0, 0},
    {"signal=pal", false, 0, 0},
    {"owner=0", false, 0, 0},
    {"owner=12:ABC", false, 0, 0},
    {"owner=x", false, 0, 0},
    {"deadowner=", false, 0, 0},
};

TEST_F(SimDriverTest, MachineTextChoosesBoardsOrIsRejectedWhole) {
  for (const ConfigCase& c : kConfigCases) {
    SCOPED_TRACE(c.text);
    // Each row starts from one type-8 board. Without this, the check that a rejected text changes
    // nothing would see whatever the row before had built.
    ASSERT_TRUE(machine().Configure("boards=1,type=8"));
    std::string error;
    EXPECT_EQ(machine().Configure(c.text, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(machine().BoardCount(8), c.type8_boards);
      EXPECT_EQ(machine().BoardCount(256), c.type256_boards);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(machine().BoardCount(8), 1u) << "a rejected text changes nothing";
    }
  }
}

TEST_F(SimDriverTest, MachineTextSetsBoardIdentityOwnerAndSignal) {
  ASSERT_TRUE(machine().Configure("boards=2,boardid=0x10518400,driverword=0,signal=none,owner=1234"));
  // The settings apply to every board the text creates, so both are checked.
  for (std::uint32_t n = 0; n < 2; ++n) {
    EXPECT_EQ(machine().Register({8, n}, 50), 0x10518400u);
    EXPECT_EQ(machine().Register({8, n}, 10002), 0u);
    EXPECT_EQ(machine().Register({8, n}, 22), 0u);
    EXPECT_EQ(machine().Register({8, n}, 10184), 1234u);
    // An owner given without a tag gets this default one.
    EXPECT_EQ(machine().Register({8, n}, 10185), 0x3842494Du);  // '8BIM'
    EXPECT_EQ(machine().Register({8, n}, 10055), 1u);
  }
  ASSERT_TRUE(machine().Configure("owner=77:ABCD,signal=1080i59.94"));
  EXPECT_EQ(machine().Register({8, 0}, 10184), 77u);
  // The tag's first character goes into the highest byte: 'A' 0x41, 'B' 0x42, 'C' 0x43, 'D' 0x44
  // give 0x41424344.
  EXPECT_EQ(machine().Register({8, 0}, 10185), 0x41424344u);
  EXPECT_EQ(machine().Register({8, 0}, 22), 0x44u);
}

TEST_F(SimDriverTest, ResetBuildsTheMachineTheEnvironmentDescribes) {
  SetMachineVariable("boards=2;type=256;owner=4321");
  // Reset reads the variable when it is called, so the variable has to be set first.
  machine().Reset();
  EXPECT_EQ(machine().BoardCount(8), 0u);
  EXPECT_EQ(machine().BoardCount(256), 2u);
  EXPECT_EQ(machine().Register({256, 1}, 10184), 4321u);

  // Configure keeps the old machine when it rejects a text, whereas Reset falls back to the
  // default: the two type-256 boards from above are gone.
  SetMachineVariable("boards=two");  // malformed: the default machine
  machine().Reset();
  EXPECT_EQ(machine().BoardCount(8), 1u);
  EXPECT_EQ(machine().BoardCount(256), 0u);

  SetMachineVariable("boards=0");
  machine().Reset();
  EXPECT_EQ(machine().BoardCount(8), 0u);

  // The variable belongs to the whole process, so it is removed before the test ends; otherwise a
  // later Reset would build from it.
  SetMachineVariable(nullptr);
  machine().Reset();
  EXPECT_EQ(machine().BoardCount(8), 1u);
  EXPECT_EQ(machine().Register({8, 0}, 10184), 0u);
}

TEST_F(SimDriverTest, AnOwnerNamedLivingStaysAliveAndADeadOneDoesNot) {
  EXPECT_TRUE(machine().IsProcessAlive(plat::GetCurrentProcessId()));
  EXPECT_FALSE(machine().IsProcessAlive(0));
  // Process 1234 counts as dead until a machine text names it as owner, which is what makes the
  // same query succeed below.
  EXPECT_FALSE(machine().IsProcessAlive(1234));

  ASSERT_TRUE(machine().Configure("owner=1234"));
  EXPECT_TRUE(machine().IsProcessAlive(1234));
  machine().SetProcessAlive(1234, false);  // the owner ends
  EXPECT_FALSE(machine().IsProcessAlive(1234));
  EXPECT_EQ(machine().Register({8, 0}, 10184), 1234u) << "the driver keeps the owner until released";

  // Writes the same owner and tag registers as owner= does, but leaves the process dead, as after
  // an owner that ended without releasing the board.
  ASSERT_TRUE(machine().Configure("deadowner=99:ABCD"));
  EXPECT_FALSE(machine().IsProcessAlive(99));
  EXPECT_EQ(machine().Register({8, 0}, 10184), 99u);
  EXPECT_EQ(machine().Register({8, 0}, 10185), 0x41424344u);
  machine().SetProcessAlive(99, true);
  EXPECT_TRUE(machine().IsProcessAlive(99));
  ASSERT_TRUE(machine().Configure(""));
  EXPECT_FALSE(machine().IsProcessAlive(99)) << "a new machine has no other processes";
}

TEST_F(SimDriverTest, MachineGivesNoRegisterOfAMissingBoardOrNumber) {
  EXPECT_FALSE(machine().Register({8, 1}, 0).has_value());
  // The board exists but number 5000 does not, although higher numbers such as 10371 do: the valid
  // numbers are not one unbroken range.
  EXPECT_FALSE(machine().Register({8, 0}, 5000).has_value());
  EXPECT_FALSE(machine().SetRegister({256, 0}, 0, 1));
  EXPECT_FALSE(machine().SetRegister({8, 0}, 11000, 1));
  EXPECT_FALSE(machine().RemoveBoard({8, 1}));
  EXPECT_FALSE(machine().Interface({8, 1}).has_value());
}

TEST_F(SimDriverTest, AnOpenFaultAfterAGivenNumberOfOpens) {
  // Two opens pass, one fails, and later ones pass again: of the four below only opened[2] is
  // refused.
  ASSERT_TRUE(machine().FailOpenAfter({8, 0}, 2, 1));
  std::vector<plat::HANDLE> opened;
  for (int i = 0; i < 4; ++i) opened.push_back(OpenBoard(kType8Guid, 0));
  EXPECT_NE(opened[0], plat::INVALID_HANDLE_VALUE);
  EXPECT_NE(opened[1], plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(opened[2], plat::INVALID_HANDLE_VALUE);
  EXPECT_NE(opened[3], plat::INVALID_HANDLE_VALUE);
  for (plat::HANDLE h : opened) {
    // The refused open left INVALID_HANDLE_VALUE in the list, which is not a handle to close.
    if (h != plat::INVALID_HANDLE_VALUE) plat::CloseDeviceHandle(h);
  }
  EXPECT_FALSE(machine().FailOpenAfter({8, 3}, 0, 1));
}

}  // namespace
