// The driver interface over the simulated kernel driver: the register requests as the driver
// decodes them from the bytes, board open and close, and the error display.
#include "device/CQVB7WinDriverInterface.h"

#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "tests/device/DeviceFixture.h"

namespace {

// The property set of each board type as it lies in a request: the GUID's first three groups
// little-endian, then its last eight bytes in order.
using GuidBytes = std::array<std::uint8_t, 16>;
constexpr GuidBytes kGuid2 = {0x41, 0xA6, 0x80, 0x32, 0x59, 0x51, 0x43, 0x4F,
                              0xB5, 0x5D, 0xE0, 0x5A, 0xBB, 0x47, 0xC3, 0x50};
constexpr GuidBytes kGuid4 = {0x56, 0x3F, 0x96, 0x84, 0xFC, 0x67, 0x1C, 0x46,
                              0x80, 0x40, 0xCC, 0x89, 0x1B, 0x87, 0x19, 0x5B};
constexpr GuidBytes kGuid8 = {0x69, 0x16, 0xFA, 0x2B, 0xF7, 0x17, 0xF9, 0x4C,
                              0x8E, 0x05, 0x50, 0x0B, 0x8C, 0xB8, 0x14, 0x97};
constexpr GuidBytes kGuid256 = {0xE5, 0x39, 0x4B, 0x84, 0x8E, 0xC9, 0xA1, 0x45,
                                0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14};

// The set is held by pointer to one of the constants above, which live as long as the program, so
// a case can be copied or kept without losing it.
struct BoardTypeCase {
  std::uint32_t type;
  std::uint32_t control_code;
  const GuidBytes* guid;
};
// Types 2, 4 and 8 share one control code, so only the property set tells their requests apart.
// Type 256 differs in both.
constexpr BoardTypeCase kBoardTypes[] = {
    {2, 0x2F0003, &kGuid2}, {4, 0x2F0003, &kGuid4}, {8, 0x2F0003, &kGuid8}, {256, 0x221800, &kGuid256}};

// The size is tested before the comparison, so a request shorter than a property set yields false
// and is not read past its end.
bool SetBytes(const LoggedRequest& entry, const GuidBytes& guid) {
  return entry.bytes.size() >= 16 && std::equal(guid.begin(), guid.end(), entry.bytes.begin());
}

class DriverInterfaceTest : public DeviceTest {
 protected:
  // The driver closes while the machine still holds the board that the test added. The base class
  // then configures the machine anew, so the order of these two calls matters.
  void TearDown() override {
    driver_.Close();
    DeviceTest::TearDown();
  }
  // Adds one board of `type` and opens it; the open's own requests are left out of the log.
  void OpenOne(std::uint32_t type, bool display_errors = false) {
    key_ = machine().AddBoard(Spec(type));
    // A failed ASSERT here leaves only this helper, not the test that called it. The test would go
    // on with a closed driver, and its own checks would then fail as well.
    ASSERT_TRUE(driver_.Open(0, display_errors, type, nullptr));
    machine().ClearLogs();
  }
  CQVB7WinDriverInterface driver_;
  // Set by OpenOne or by the test itself. The machine's calls use it to reach the board's
  // registers and log without going through the driver.
  BoardKey key_;
};

TEST_F(DriverInterfaceTest, RegisterRequestsCarryTheBoardTypesCodeSetAndFields) {
  for (const BoardTypeCase& c : kBoardTypes) {
    SCOPED_TRACE(c.type);
    // Removes the board of the previous pass, so that number 0 in OpenOne is the board of this
    // pass.
    machine().Configure("boards=0");
    OpenOne(c.type);
    ASSERT_TRUE(machine().SetRegister(key_, 1234, 0x00012345));

    std::uint32_t value = 0;
    ASSERT_TRUE(driver_.ReadRegister(1234, &value, 0x0FF0, 4));
    // (0x00012345 & 0x0FF0) >> 4 = 0x0340 >> 4 = 0x34: the read hands back the field moved down to
    // bit 0.
    EXPECT_EQ(value, 0x34u);
    ASSERT_TRUE(driver_.WriteRegister(1234, 0xAB, 0x0FF0, 4));
    EXPECT_EQ(*machine().Register(key_, 1234), 0x00012AB5u);  // bits 4-11 replaced by 0xAB

    const std::vector<LoggedRequest> log = Log(key_);
    // One request per call. The masked write sends no read of its own, so merging the new bits
    // with the old ones happens on the driver's side. The size is asserted because log[0] and
    // log[1] are indexed below.
    ASSERT_EQ(log.size(), 2u);
    for (const LoggedRequest& entry : log) {
      EXPECT_EQ(entry.control_code, c.control_code);
      EXPECT_EQ(entry.id, 0u);
      EXPECT_TRUE(SetBytes(entry, *c.guid));
      EXPECT_EQ(entry.in_size, 40u);
      EXPECT_EQ(entry.out_size, 40u);
      EXPECT_EQ(entry.reg, 1234u);
      EXPECT_EQ(entry.mask, 0x0FF0u);
      EXPECT_EQ(entry.shift, 4u);
      EXPECT_TRUE(entry.result);
    }
    // Flag 1 marks a read and flag 2 a write. Both requests have the same id and size, so the flag
    // is what separates them.
    EXPECT_EQ(log[0].flags, 1u);
    EXPECT_EQ(log[0].value, 0x34u);  // what the read answered
    EXPECT_EQ(log[1].flags, 2u);
    // The value travels unshifted. 0xAB becomes 0xAB0 under the mask only when the driver applies
    // the shift carried in the same request.
    EXPECT_EQ(log[1].value, 0xABu);
    driver_.Close();
  }
}

TEST_F(DriverInterfaceTest, MaskedWriteChangesOnlyTheBitsUnderTheMask) {
  OpenOne(8);
  // The start value has zeros under the mask 0xF0F0 and ones everywhere else, so a bit wrongly
  // cleared outside the mask would show.
  ASSERT_TRUE(machine().SetRegister(key_, 700, 0xFFFF0F0Fu));
  ASSERT_TRUE(driver_.WriteRegister(700, 0x15, 0x0000F0F0u, 4));
  // (0x15 << 4) & 0xF0F0 = 0x0050 replaces bits 4-7 and 12-15 only.
  EXPECT_EQ(*machine().Register(key_, 700), 0xFFFF0F5Fu);
}

TEST_F(DriverInterfaceTest, ReadRegisterMultiStopsAtTheFirstFailingItem) {
  OpenOne(8);
  std::uint32_t failed = 777;
  // With a count of zero the item pointer may be null: the call succeeds, sends nothing and leaves
  // the failed-register output alone.
  EXPECT_TRUE(driver_.ReadRegisterMulti(0, &failed, nullptr));
  EXPECT_EQ(failed, 777u);
  EXPECT_TRUE(Log(key_).empty());

  QVB7RegisterItem items[5];
  for (std::uint32_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(machine().SetRegister(key_, 100 + i, 0x1000 + i));
    // The fields are register, value, mask and shift. 0xEEEE matches none of the prepared contents
    // 0x1000 to 0x1004, so an item still holding it was not filled in.
    items[i] = {100 + i, 0xEEEE, 0xFFFFFFFF, 0};
  }
  ASSERT_TRUE(machine().FailRegisterRead(key_, 102));
  EXPECT_FALSE(driver_.ReadRegisterMulti(5, &failed, items));
  // The output names the register that failed, 102, and not its index in the array, 2.
  EXPECT_EQ(failed, 102u);
  EXPECT_EQ(items[0].value, 0x1000u);
  EXPECT_EQ(items[1].value, 0x1001u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(items[i].value, 0xEEEEu) << i;
  const std::vector<LoggedRequest> log = Log(key_);
  // Registers 100 and 101 succeed, 102 is sent and fails, and 103 and 104 are never asked for.
  // Items read before the failure keep their values, so a caller can be left with a partly filled
  // array.
  ASSERT_EQ(log.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(log[i].reg, 100 + i);
}

TEST_F(DriverInterfaceTest, FailedReadKeepsTheValueAndIsShownOnlyWithDisplayErrorsOn) {
  for (const bool display_errors : {false, true}) {
    SCOPED_TRACE(display_errors);
    machine().Configure("boards=0");
    // SetUp empties the journal only once per test, so each pass has to start with an empty one
    // itself.
    plat::ui_journal::Reset();
    OpenOne(8, display_errors);
    ASSERT_TRUE(machine().FailRegisterRead(key_, 9));
    ASSERT_TRUE(machine().FailRegisterWrite(key_, 9));
    // A marker that a successful read of a fresh value would overwrite. The output must be usable
    // only after a true return.
    std::uint32_t value = 0xCAFE;
    EXPECT_FALSE(driver_.ReadRegister(9, &value, 0xFFFFFFFF, 0));
    EXPECT_EQ(value, 0xCAFEu);
    EXPECT_FALSE(driver_.WriteRegister(9, 1, 0xFFFFFFFF, 0));  // a failed write shows nothing
    if (display_errors) {
      const auto entries = plat::ui_journal::Entries();
      // Two entries are one message box: the journal stores its text with the icon flag first and
      // its caption second. A box for the failed write would have added more.
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].call, "MessageBoxA");
      EXPECT_EQ(entries[0].text, "ReadRegister failed");
      EXPECT_EQ(entries[0].value, 0x10);  // MB_ICONERROR
      EXPECT_EQ(entries[1].call, "MessageBoxCaption");
      EXPECT_EQ(entries[1].text, "CQVB7WinDriverInterface");
    } else {
      EXPECT_TRUE(plat::ui_journal::Entries().empty());
    }
    driver_.Close();
  }
}

TEST_F(DriverInterfaceTest, OpenReadsIdentityAndRasterThenWritesThePciDeviceNumber) {
  BoardSpec spec = Spec(8, 0x10378800u);
  // These two digits go into the board's default instance id as DB07, which the open turns into
  // the number checked at the end.
  spec.pci_device = "07";
  key_ = machine().AddBoard(spec);
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  const std::vector<LoggedRequest> log = Log(key_);
  struct Expected {
    std::uint32_t flags, reg, mask, shift;
  };
  // The order is part of the check: four reads, then one write. Each shift is the position of the
  // lowest bit in its mask, for example 0x78 covers bits 3 to 6 and is shifted by 3, and 0x1E
  // covers bits 1 to 4 and is shifted by 1.
  const Expected expected[] = {{1, 50, 0xFFFFFFFF, 0}, {1, 0, 0x78, 3}, {1, 1, 0x1E, 1}, {1, 1, 0x40, 6},
                               {2, 10371, 0xFFFFFFFF, 0}};
  // The size is asserted first, since the loop indexes both lists with the same counter. An added
  // or dropped request in the open sequence stops the test here.
  ASSERT_EQ(log.size(), std::size(expected));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].id, 0u);
    EXPECT_EQ(log[i].flags, expected[i].flags);
    EXPECT_EQ(log[i].reg, expected[i].reg);
    EXPECT_EQ(log[i].mask, expected[i].mask);
    EXPECT_EQ(log[i].shift, expected[i].shift);
  }
  // The letters DB are kept as hexadecimal digits in front of the two that follow, so "DB07" is
  // written as 0xDB07 and not as 7.
  EXPECT_EQ(log[4].value, 0xDB07u);
  EXPECT_EQ(driver_.GetOpenBoardID(), 0x10378800u);
  EXPECT_EQ(driver_.GetBoardType(), 8u);
  EXPECT_EQ(driver_.GetDeviceInterfaceRecord().device_path, machine().Interface(key_)->device_path);
}

TEST_F(DriverInterfaceTest, FailedBoardIdReadIsNoBoardIdAtAll) {
  // The board's real id is 0, the very value that a failed read could be mistaken for. The answer
  // 0xFFFFFFFF below can therefore come only from treating the failure as a failure.
  key_ = machine().AddBoard(Spec(8, 0x00000000u));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 50));
  // Failing to read the board id does not fail the open: the board stays usable with an unknown
  // id.
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  EXPECT_EQ(driver_.GetOpenBoardID(), 0xFFFFFFFFu);
}

TEST_F(DriverInterfaceTest, PciDeviceNumberComesFromTheFirstDbOfTheInstanceId) {
  struct Case {
    const char* what;
    const char* pci_device;   // the two digits of the default instance id, or null
    const char* instance_id;  // a whole instance id, or null
    // True makes the lookup of the instance id itself fail, which is a different case from an id
    // without a usable number.
    bool unavailable;
    std::uint32_t number;
  };
  // The table covers both sides of the rule. 01, 07, 10 and 11 are taken, while 12, 00 and the
  // non-decimal 1A give 0. In the case with two DBs the first is followed by "7X", which is no
  // number, and the search does not go on to the valid DB03 behind it.
  const Case cases[] = {
      {"DB07", "07", nullptr, false, 0xDB07},
      {"DB01", "01", nullptr, false, 0xDB01},
      {"DB10", "10", nullptr, false, 0xDB10},
      {"DB11", "11", nullptr, false, 0xDB11},
      {"DB12", "12", nullptr, false, 0},
      {"DB00", "00", nullptr, false, 0},
      {"DB1A", "1A", nullptr, false, 0},
      {"no DB", nullptr, "PCI\\VEN_1A55&DEV_0701\\4&1", false, 0},
      {"DB as the last two characters", nullptr, "PCI\\VEN_1A55\\4&1DB", false, 0},
      {"three characters from DB", nullptr, "PCI\\VEN_1A55\\DB0", false, 0},
      {"only the first DB counts", nullptr, "PCI\\DB7X&DEV_DB03", false, 0},
      {"instance id unavailable", nullptr, nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine().Configure("boards=0");
    BoardSpec spec = Spec(8);
    // When both strings are null the spec keeps its defaults, which is what the case with the
    // unavailable id uses.
    if (c.pci_device) spec.pci_device = c.pci_device;
    if (c.instance_id) spec.instance_id = c.instance_id;
    spec.instance_id_unavailable = c.unavailable;
    key_ = machine().AddBoard(spec);
    // The register starts at 0x5555, so an expected 0 proves that the open wrote a zero and did
    // not just skip the write.
    ASSERT_TRUE(machine().SetRegister(key_, 10371, 0x5555));
    ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
    EXPECT_EQ(*machine().Register(key_, 10371), c.number);
    driver_.Close();
  }
}

TEST_F(DriverInterfaceTest, MissingBoardFailsWithNothingLeftOpen) {
  key_ = machine().AddBoard(Spec(8));
  // Only board 0 exists, so number 1 has nothing to open even though the type matches.
  EXPECT_FALSE(driver_.Open(1, false, 8, nullptr));
  EXPECT_FALSE(driver_.Open(0, false, 4, nullptr));  // no board of type 4
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  // Both opens fail before anything is sent: the board that is present sees no request, and the
  // record of the chosen device stays empty.
  EXPECT_TRUE(Log(key_).empty());
  EXPECT_TRUE(driver_.GetDeviceInterfaceRecord().device_path.empty());
}

TEST_F(DriverInterfaceTest, RefusedBoardTypesShowTheirMessageOnlyWithDisplayErrorsOn) {
  key_ = machine().AddBoard(Spec(8));
  const std::pair<std::uint32_t, const char*> refused[] = {
      {0, "Tried to call open with BOARDTYPE_UNKNOWN"},
      {1, "Tried to call open with BOARDTYPE_HDQVB"},
      {16, "Tried to call open with BOARDTYPE_MERVA2"},
      {32, "Tried to call open with BOARDTYPE_MERVAX"},
  };
  for (const auto& [type, text] : refused) {
    SCOPED_TRACE(type);
    plat::ui_journal::Reset();
    // The silent attempt comes first. The journal is still empty when the second attempt starts,
    // so the list below must hold exactly that attempt's message.
    EXPECT_FALSE(driver_.Open(0, false, type, nullptr));
    EXPECT_TRUE(MessageBoxTexts().empty());
    EXPECT_FALSE(driver_.Open(0, true, type, nullptr));
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{text});
  }
  // Types with a remote driver only, and masks, open nothing locally and say nothing.
  plat::ui_journal::Reset();
  EXPECT_FALSE(driver_.Open(0, true, 64, nullptr));
  // 0x108 is 256 and 8 combined. A board of type 8 is present, so the failure shows that a
  // combined value is not matched against its single types.
  EXPECT_FALSE(driver_.Open(0, true, 0x108, nullptr));
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(DriverInterfaceTest, RemoteHostIsNotReachable) {
  key_ = machine().AddBoard(Spec(8));
  EXPECT_FALSE(driver_.Open(0, false, 8, "studio-7"));
  EXPECT_TRUE(MessageBoxTexts().empty());
  // The same failure with messages on. The first attempt has left the journal empty, so the one
  // text found belongs to this call.
  EXPECT_FALSE(driver_.Open(0, true, 8, "studio-7"));
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"Failed to open board on remote host."});
  // A failed remote open must not leave the object marked as remote, because the local open at the
  // end uses the same object.
  EXPECT_FALSE(driver_.IsRemote());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  // An empty host name is a local open.
  EXPECT_TRUE(driver_.Open(0, false, 8, ""));
}

TEST_F(DriverInterfaceTest, OpenOfAnOpenBoard) {
  key_ = machine().AddBoard(Spec(8));
  const BoardKey second = machine().AddBoard(Spec(8));
  // A board of type 256 exists, so an open that looked at the type would have something to switch
  // to. The next open shows that the number alone decides.
  machine().AddBoard(Spec(256));
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  machine().ClearLogs();
  // The same number: nothing changes, not even the type.
  EXPECT_TRUE(driver_.Open(0, false, 256, nullptr));
  EXPECT_EQ(driver_.GetBoardType(), 8u);
  EXPECT_TRUE(Log(key_).empty());
  EXPECT_EQ(machine().OpenHandleCount(), 1u);
  // Another number: the first board is closed first.
  EXPECT_TRUE(driver_.Open(1, false, 8, nullptr));
  // One open handle in total, and that one on the second board, together mean that the first
  // board's handle is gone.
  EXPECT_EQ(machine().OpenHandleCount(), 1u);
  EXPECT_EQ(machine().Handles(second).size(), 1u);
}

TEST_F(DriverInterfaceTest, CloseTwice) {
  OpenOne(8);
  EXPECT_TRUE(driver_.Close());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  // Counted after the first close, whose own requests may be in the log. The second close must
  // succeed without adding to it.
  const std::size_t requests = Log(key_).size();
  EXPECT_TRUE(driver_.Close());
  EXPECT_EQ(Log(key_).size(), requests);
  // A closed board's operations go to the invalid handle and fail.
  std::uint32_t value = 5;
  EXPECT_FALSE(driver_.ReadRegister(0, &value, 0xFFFFFFFF, 0));
  // A failed read on a closed board leaves the caller's value alone, as it does on an open one.
  EXPECT_EQ(value, 5u);
}

TEST_F(DriverInterfaceTest, ShareAndOverlappedModes) {
  key_ = machine().AddBoard(Spec(8));
  // Requests carry no OVERLAPPED record, so overlapped mode is refused and the board still
  // opens for plain input and output.
  EXPECT_FALSE(driver_.SetOverlappedMode(true));
  // Turning the mode off is accepted between two refusals, so a refusal does not depend on an
  // earlier call.
  EXPECT_TRUE(driver_.SetOverlappedMode(false));
  EXPECT_FALSE(driver_.SetOverlappedMode(true));
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  std::uint32_t value = 0;
  EXPECT_TRUE(driver_.ReadRegister(50, &value, 0xFFFFFFFF, 0));

  // A second object that asks for the board alone is refused by the first one's open.
  CQVB7WinDriverInterface exclusive;
  // Setting the share mode succeeds by itself; it takes effect at the open that follows, where the
  // conflict with the handle held by driver_ appears.
  EXPECT_TRUE(exclusive.SetShareMode(false));
  EXPECT_FALSE(exclusive.Open(0, false, 8, nullptr));
  CQVB7WinDriverInterface shared;
  // No share mode is set on this object, so its success shows that sharing is the default and that
  // driver_ was opened the same way.
  EXPECT_TRUE(shared.Open(0, false, 8, nullptr));
  shared.Close();
}

TEST_F(DriverInterfaceTest, SleepWaitsOnTheClockOnlyInTheWindowsClass) {
  const std::int64_t before = plat::clock::NowTicks();
  // The qualified name bypasses virtual dispatch and runs the base class version, which returns 0
  // and lets no time pass.
  EXPECT_EQ(driver_.CQVB7DriverInterface::Sleep(20), 0);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  EXPECT_EQ(driver_.Sleep(20), 20);
  // The difference can be compared exactly because the sleep is the only thing that moves the
  // clock between the two readings.
  EXPECT_EQ(plat::clock::NowTicks() - before, 20 * plat::clock::kTicksPerMillisecond);
}

TEST_F(DriverInterfaceTest, SmallAccessors) {
  OpenOne(8);
  EXPECT_EQ(driver_.GetPCISlotNumber(), 0u);
  EXPECT_EQ(driver_.GetRemoteProtocolVersion(), 0u);
  EXPECT_FALSE(driver_.ReservedQuery());
  EXPECT_EQ(driver_.GetDriverInterface(), &driver_);
  std::uint32_t word = 0;
  EXPECT_TRUE(driver_.ReadDriverWord(&word));
  // Spec leaves the driver word alone, so this is the simulated board's default. The interrupt
  // tests below set the word themselves, because it selects the request form.
  EXPECT_EQ(word, 0x2000u);
  // A value other than 0 goes in first, otherwise the clearing could not be seen.
  ASSERT_TRUE(machine().SetRegister(key_, 10054, 9));
  EXPECT_TRUE(driver_.ClearVirtualRegister10054());
  EXPECT_EQ(*machine().Register(key_, 10054), 0u);
}

// --- Interrupts and events ----------------------------------------------------------------

// A driver interface whose event slots a test can hand to ConfigureSubscription, as the
// card's wrappers hand them.
class EventDriver : public CQVB7WinDriverInterface {
 public:
  // The pointer leads into the driver's own array, so an event stored through it is the one that
  // waiting, closing and GetInterruptEventHandle work with. It must not outlive the driver.
  plat::HANDLE* Slot(std::uint32_t type) { return &events_[EventSlot(type)]; }
};

class InterruptTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The count of live events is not tied to one driver, so the tests compare with this starting
    // value and not with zero.
    events_before_ = plat::kernel_objects_test::LiveEvents();
  }
  void TearDown() override {
    driver_.Close();
    // Takes back a creation failure that a test armed but did not use up, so that it cannot reach
    // the next test.
    plat::kernel_objects_test::FailEventCreation(0);
    DeviceTest::TearDown();
  }
  void OpenOne(std::uint32_t type, std::uint32_t driver_word = 0x2000, bool display_errors = false) {
    BoardSpec spec = Spec(type);
    // The driver word has to be in the spec before the board is added and opened, since the form
    // of the event requests depends on it.
    spec.driver_word = driver_word;
    key_ = machine().AddBoard(spec);
    ASSERT_TRUE(driver_.Open(0, display_errors, type, nullptr));
    machine().ClearLogs();
  }
  // The event requests (Ids 4 and 11) the board received.
  std::vector<LoggedRequest> EventRequests() {
    std::vector<LoggedRequest> events;
    for (const LoggedRequest& entry : Log(key_)) {
      // Register traffic (id 0) and the enabling of interrupts (id 3) are left out, so the sizes
      // checked below count only subscriptions and counter queries.
      if (entry.id == 4 || entry.id == 11) events.push_back(entry);
    }
    return events;
  }
  EventDriver driver_;
  BoardKey key_;
  int events_before_ = 0;
};

TEST_F(InterruptTest, RequestFormsFollowTheDriverWordAndBoardType) {
  struct Case {
    std::uint32_t type, driver_word;
    std::uint32_t subscribe_id, subscribe_code, count_id, count_code;
  };
  // For type 8 the driver word selects id 4 or 11 for both kinds of request under one control
  // code. Type 256 always subscribes with id 11 and lets the word decide only the counter query.
  // Its control code changes with the id: 0x221810 for 4 and 0x22182C for 11.
  const Case cases[] = {
      {8, 0x0000, 4, 0x2F0003, 4, 0x2F0003},
      {8, 0x2000, 11, 0x2F0003, 11, 0x2F0003},
      {256, 0x0000, 11, 0x22182C, 4, 0x221810},
      {256, 0x2000, 11, 0x22182C, 11, 0x22182C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.driver_word);
    machine().Configure("boards=0");
    OpenOne(c.type, c.driver_word);
    ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
    std::uint32_t count = 77;
    ASSERT_TRUE(driver_.getInterruptCount(0, &count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(driver_.ConfigureSubscription(false, 0, driver_.Slot(0)));
    const std::vector<LoggedRequest> events = EventRequests();
    // Subscribe, query and unsubscribe, in that order. Flag 1 subscribes and flag 2 ends the
    // subscription.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, c.subscribe_id);
    EXPECT_EQ(events[0].control_code, c.subscribe_code);
    EXPECT_EQ(events[0].flags, 1u);
    EXPECT_EQ(events[1].id, c.count_id);
    EXPECT_EQ(events[1].control_code, c.count_code);
    EXPECT_EQ(events[2].id, c.subscribe_id);
    EXPECT_EQ(events[2].flags, 2u);
    driver_.Close();
  }
}

TEST_F(InterruptTest, SubscribingTwiceSendsOneRequestAndKeepsOneEvent) {
  OpenOne(8);
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  const plat::HANDLE event = *driver_.Slot(0);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(driver_.GetInterruptEventHandle(0), event);
  EXPECT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  EXPECT_EQ(*driver_.Slot(0), event);
  EXPECT_EQ(EventRequests().size(), 1u);
  // The second subscription neither replaced the event nor made a spare one that would leak.
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_ + 1);
  // Unsubscribing a type never subscribed sends nothing.
  EXPECT_TRUE(driver_.ConfigureSubscription(false, 15, driver_.Slot(15)));
  EXPECT_EQ(EventRequests().size(), 1u);
  EXPECT_EQ(driver_.GetInterruptEventHandle(1), nullptr);   // no slot
  EXPECT_EQ(driver_.GetInterruptEventHandle(12), nullptr);  // no slot
}

TEST_F(InterruptTest, VerticalInterruptWaitsOn1080i5994) {
  OpenOne(8);  // the board runs 1080i 59.94: one interrupt per field of 1001/60000 s
  // Enabling makes the board raise the interrupt and subscribing ties it to the event. A wait
  // needs both: the next test subscribes without enabling and its wait times out.
  ASSERT_TRUE(driver_.ConfigureInterrupt(true, 0));
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  const std::int64_t field_ticks_floor = 166833;  // 10^7 x 1001 / 60000 = 166833.3
  const std::int64_t before = plat::clock::NowTicks();
  ASSERT_TRUE(driver_.WaitForInterrupt(0, 50));
  const std::int64_t first = plat::clock::NowTicks();
  EXPECT_GT(first, before);
  // The first wait can begin anywhere within a field, so only an upper limit holds: one field of
  // 166833.3 ticks, rounded up to the whole tick 166834.
  EXPECT_LE(first - before, field_ticks_floor + 1);
  std::uint32_t driver_count = 0;
  ASSERT_TRUE(driver_.getInterruptCount(0, &driver_count));

  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(driver_.WaitForInterrupt(0, 50));
  // 1000 fields are 166,833,333.3 ticks; each interrupt falls on a whole tick.
  const std::int64_t elapsed = plat::clock::NowTicks() - first;
  // Checking 1000 fields together exposes drift. A period cut to 166833 ticks would give
  // 166,833,000 and fall short by 333.
  EXPECT_GE(elapsed, 166'833'333);
  EXPECT_LE(elapsed, 166'833'334);
  // The wait before the loop counts too: 1 + 1000.
  EXPECT_EQ(driver_.GetEventCount(0), 1001u);
  std::uint32_t after = 0;
  ASSERT_TRUE(driver_.getInterruptCount(0, &after));
  // Only the difference is compared, since the driver's counter is its own and its value at the
  // first reading is not checked.
  EXPECT_EQ(after - driver_count, 1000u);
}

TEST_F(InterruptTest, WaitsThatEndWithoutAnEvent) {
  OpenOne(8);
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));  // subscribed, not enabled
  struct Case {
    std::uint32_t type;
    const char* what;
  };
  const Case cases[] = {{0, "disabled type"}, {1, "type without an event slot"}, {12, "slot of no type"},
                        {15, "type without an event"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = plat::clock::NowTicks();
    EXPECT_FALSE(driver_.WaitForInterrupt(c.type, 50));
    // Even a type that has no event to wait for uses up the whole 50 ms, so a caller polling in a
    // loop is not turned into a busy loop.
    EXPECT_EQ(plat::clock::NowTicks() - before, 50 * plat::clock::kTicksPerMillisecond);
  }
  EXPECT_EQ(driver_.GetEventCount(0), 0u);
}

TEST_F(InterruptTest, OnlyTheCountedTypesCountTheirEvents) {
  OpenOne(8);
  for (const std::uint32_t type : {15u, 4u}) {
    ASSERT_TRUE(driver_.ConfigureInterrupt(true, type));
    ASSERT_TRUE(driver_.ConfigureSubscription(true, type, driver_.Slot(type)));
    // The interrupt is raised before the wait begins. The event stays signalled until then, so the
    // wait still finds it.
    ASSERT_TRUE(machine().RaiseInterrupt(key_, type));
    EXPECT_TRUE(driver_.WaitForInterrupt(type, 50));
  }
  // Both waits succeeded, so a count of 0 does not mean that nothing arrived: type 15 delivers
  // events without counting them.
  EXPECT_EQ(driver_.GetEventCount(15), 0u);
  EXPECT_EQ(driver_.GetEventCount(4), 1u);
  // The counters of the counted types, and no other.
  for (const std::uint32_t type : {0u, 2u, 3u, 24u, 25u, 5u, 6u}) driver_.IncrementEventCount(type);
  // Types without a counter, among them the out-of-range 99, are ignored. The checks that follow
  // would show a count that landed in another type's counter.
  for (const std::uint32_t type : {1u, 7u, 15u, 28u, 99u}) driver_.IncrementEventCount(type);
  for (const std::uint32_t type : {0u, 2u, 3u, 24u, 25u, 5u, 6u}) EXPECT_EQ(driver_.GetEventCount(type), 1u) << type;
  EXPECT_EQ(driver_.GetEventCount(4), 1u);
  EXPECT_EQ(driver_.GetEventCount(7), 0u);
}

TEST_F(InterruptTest, ConfigureInterruptEnablesWithGetAndDisablesWithSet) {
  OpenOne(8, 0x2000, true);
  ASSERT_TRUE(driver_.ConfigureInterrupt(true, 5));
  EXPECT_TRUE(machine().InterruptEnabled(key_, 5));
  ASSERT_TRUE(driver_.ConfigureInterrupt(false, 5));
  EXPECT_FALSE(machine().InterruptEnabled(key_, 5));
  const std::vector<LoggedRequest> log = Log(key_);
  ASSERT_EQ(log.size(), 2u);
  // Enabling and disabling share id 3 and differ only in the flag: 1 enables, 2 disables.
  EXPECT_EQ(log[0].id, 3u);
  EXPECT_EQ(log[0].flags, 1u);
  EXPECT_EQ(log[1].flags, 2u);
  EXPECT_EQ(log[0].in_size, 32u);
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_FALSE(driver_.ConfigureInterrupt(true, 40));  // a type the driver does not have
  std::uint32_t count = 5;
  machine().RefuseRequests(11);
  EXPECT_FALSE(driver_.getInterruptCount(0, &count));
  EXPECT_EQ(count, 5u);
  // The two failures appear in call order, and the successful calls before them added nothing.
  EXPECT_EQ(MessageBoxTexts(),
            (std::vector<std::string>{"ConfigureInterrupt failed", "getInterruptCount() failed"}));
}

TEST_F(InterruptTest, FailedSubscriptionsLeaveNoEventAndFailedUnsubscriptionsKeepIt) {
  OpenOne(8, 0x2000, true);
  // The driver refuses: the new event goes again.
  machine().RefuseRequests(11);
  EXPECT_FALSE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  EXPECT_EQ(*driver_.Slot(0), nullptr);
  // The event is made before the request is sent, so a refusal has to destroy it again, or each
  // failed try would leak one.
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
  // No event can be made: nothing is sent.
  plat::kernel_objects_test::FailEventCreation(1);
  // The refused request from above is still in the log and would otherwise be taken for one sent
  // by the next call.
  machine().ClearLogs();
  EXPECT_FALSE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  EXPECT_TRUE(EventRequests().empty());
  EXPECT_EQ(MessageBoxTexts(),
            (std::vector<std::string>{"ConfigureSubscription failed", "ConfigureSubscription failed"}));
  // An unsubscription the driver refuses keeps the event for another try.
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  machine().RefuseRequests(11);
  EXPECT_FALSE(driver_.ConfigureSubscription(false, 0, driver_.Slot(0)));
  EXPECT_NE(*driver_.Slot(0), nullptr);
  // Only one request was set to be refused, so the second try gets through. It can work because
  // the slot still holds the event that the driver knows.
  EXPECT_TRUE(driver_.ConfigureSubscription(false, 0, driver_.Slot(0)));
  EXPECT_EQ(*driver_.Slot(0), nullptr);
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
}

TEST_F(InterruptTest, CloseLeavesNoEventAlive) {
  OpenOne(8);
  for (const std::uint32_t type : {0u, 15u, 4u, 28u, 10u}) {
    ASSERT_TRUE(driver_.ConfigureSubscription(true, type, driver_.Slot(type)));
  }
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_ + 5);
  // The events in this process and the subscriptions on the board are counted separately, because
  // a close has to end both.
  EXPECT_EQ(machine().SubscriptionCount(key_), 5u);
  ASSERT_TRUE(driver_.Close());
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
  EXPECT_EQ(machine().SubscriptionCount(key_), 0u);

  // Even when the driver refuses every unsubscription, closing the device ends them.
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 0, driver_.Slot(0)));
  ASSERT_TRUE(driver_.ConfigureSubscription(true, 2, driver_.Slot(2)));
  // The count -1 keeps refusing until ClearFaults, where the default refuses a single request.
  // Both unsubscriptions therefore fail during the close, which still reports success.
  machine().RefuseRequests(11, -1);
  ASSERT_TRUE(driver_.Close());
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
  EXPECT_EQ(machine().SubscriptionCount(key_), 0u);
  EXPECT_EQ(driver_.GetInterruptEventHandle(0), nullptr);
  machine().ClearFaults();
}

TEST_F(InterruptTest, CloseReleasesFrameBuffersThenSubscriptionsThenLocksThenRegisters) {
  OpenOne(8);
  std::vector<std::uint8_t> buffer(256);
  ASSERT_TRUE(driver_.MapFrameBuffers());
  ASSERT_TRUE(driver_.MapRegisters());
  ASSERT_TRUE(driver_.LockDmaBuffer(buffer.data(), 256));
  for (const std::uint32_t type : {10u, 15u, 4u, 25u, 0u, 28u, 11u}) {
    ASSERT_TRUE(driver_.ConfigureSubscription(true, type, driver_.Slot(type)));
  }
  machine().ClearLogs();
  ASSERT_TRUE(driver_.Close());
  // What each release request does, as the driver decodes it; register reads are left out.
  std::vector<std::string> releases;
  for (const LoggedRequest& entry : Log(key_)) {
    if (entry.id == 2 && entry.IsSet()) releases.push_back("unmap kind " + std::to_string(entry.bytes[40]));
    if (entry.id == 5 && entry.IsSet()) releases.push_back("unlock");
    if ((entry.id == 4 || entry.id == 11) && entry.IsSet()) {
      std::uint32_t type = 0;
      std::memcpy(&type, entry.bytes.data() + 32, 4);
      releases.push_back("unsubscribe " + std::to_string(type));
    }
  }
  EXPECT_EQ(releases, (std::vector<std::string>{"unmap kind 0", "unsubscribe 0", "unsubscribe 25", "unsubscribe 11",
                                                "unsubscribe 4", "unsubscribe 15", "unsubscribe 28", "unsubscribe 10",
                                                "unlock", "unmap kind 1"}));
}

// --- Memory windows and DMA ---------------------------------------------------------------

class DmaTest : public DriverInterfaceTest {};

TEST_F(DmaTest, TransfersBothWaysThroughFrame3AreByteIdentical) {
  OpenOne(8);  // MERVA 3G: 56 frames of 8 MiB
  std::vector<std::uint8_t> out(1 << 20);
  std::uint32_t x = 12345;
  // A fixed start value makes the data the same on each run. The top byte is used because the low
  // bits of such a generator repeat after a short period.
  for (auto& b : out) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  ASSERT_TRUE(driver_.DmaTransfer(1, false, 3, out.data(), 0x100000, static_cast<std::uint32_t>(out.size()), true));
  std::vector<std::uint8_t> back(out.size(), 0);
  ASSERT_TRUE(driver_.DmaTransfer(2, true, 3, back.data(), 0x100000, static_cast<std::uint32_t>(back.size()), false));
  EXPECT_EQ(back, out);
  const std::vector<LoggedRequest> log = Log(key_);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].id, 5u);
  EXPECT_EQ(log[0].flags, 2u);  // host to card
  // Byte 72 of the request carries the last argument: true for the first transfer, false for the
  // second.
  EXPECT_EQ(log[0].bytes[72], 1u);
  EXPECT_EQ(log[1].flags, 1u);  // card to host
  EXPECT_EQ(log[1].bytes[72], 0u);
  // Both transfers used frame 3, so only that frame takes up memory in the simulation.
  EXPECT_EQ(machine().ResidentFrames(key_), 1u);
}

TEST_F(DmaTest, TransfersBeyondFrameMemoryFail) {
  OpenOne(8, true);
  std::vector<std::uint8_t> buffer(4096);
  // Frames are numbered 0 to 55, so 56 is the first one beyond the end.
  EXPECT_FALSE(driver_.DmaTransfer(0, true, 56, buffer.data(), 0, 4096, true));
  // 0x800000 - 4095 + 4096 = 0x800001, one byte past the end of the 8 MiB frame.
  EXPECT_FALSE(driver_.DmaTransfer(0, false, 0, buffer.data(), 0x800000 - 4095, 4096, true));
  EXPECT_FALSE(driver_.DmaTransfer(0, true, 0, nullptr, 0, 4096, true));
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>(3, "DmaTransfer failed"));
  // The last 4096 bytes of the last frame end exactly at the limit and are accepted.
  EXPECT_TRUE(driver_.DmaTransfer(0, true, 55, buffer.data(), 0x800000 - 4096, 4096, true));
}

TEST_F(DmaTest, LockedBuffersAreUnlockedAll) {
  OpenOne(8);
  std::vector<std::uint8_t> a(256), b(256), c(256), stranger(256);
  for (auto* buffer : {&a, &b, &c}) ASSERT_TRUE(driver_.LockDmaBuffer(buffer->data(), 256));
  EXPECT_EQ(driver_.GetLockedDmaBuffers().size(), 3u);
  // The driver object keeps its own list and the machine keeps one per open handle. The test
  // follows both, since either could go stale alone.
  EXPECT_EQ(machine().LockedBuffers(machine().Handles(key_)[0]).size(), 3u);
  // An address that is not locked is still sent; the list stays.
  machine().ClearLogs();
  EXPECT_TRUE(driver_.UnlockDmaBuffer(stranger.data()));
  EXPECT_EQ(Log(key_).size(), 1u);
  EXPECT_EQ(driver_.GetLockedDmaBuffers().size(), 3u);

  machine().ClearLogs();
  EXPECT_TRUE(driver_.UnlockAllDmaBuffers());
  const std::vector<LoggedRequest> log = Log(key_);
  // Unlocking all sends one request per buffer; there is no single request for the whole list.
  ASSERT_EQ(log.size(), 3u);
  for (const LoggedRequest& entry : log) {
    EXPECT_EQ(entry.id, 5u);
    EXPECT_EQ(entry.flags, 2u);
    EXPECT_EQ(entry.bytes[72], 1u);
  }
  EXPECT_TRUE(driver_.GetLockedDmaBuffers().empty());
  EXPECT_TRUE(machine().LockedBuffers(machine().Handles(key_)[0]).empty());

  // A refused lock or unlock leaves the list as it was.
  machine().RefuseRequests(5);
  EXPECT_FALSE(driver_.LockDmaBuffer(a.data(), 256));
  // A buffer enters the list only after the lock succeeded, and below it leaves the list only
  // after the unlock succeeded, so a refused unlock can be tried again.
  EXPECT_TRUE(driver_.GetLockedDmaBuffers().empty());
  ASSERT_TRUE(driver_.LockDmaBuffer(a.data(), 256));
  machine().RefuseRequests(5);
  EXPECT_FALSE(driver_.UnlockDmaBuffer(a.data()));
  EXPECT_EQ(driver_.GetLockedDmaBuffers().size(), 1u);
}

TEST_F(DmaTest, FrameBufferWindow) {
  for (const std::uint32_t board_id : {0x10196500u, 0x10160100u}) {
    SCOPED_TRACE(board_id);
    machine().Configure("boards=0");
    key_ = machine().AddBoard(Spec(8, board_id));
    ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
    ASSERT_TRUE(driver_.MapFrameBuffers());
    EXPECT_NE(driver_.GetFrameBufferPointer(0), nullptr);
    // 0x10160100 puts its third pointer at its frame-buffer offset, which is 0.
    EXPECT_EQ(driver_.GetFrameBufferPointer(1), driver_.GetFrameBufferPointer(0));
    EXPECT_EQ(driver_.GetFrameBufferPointer(2), driver_.GetFrameBufferPointer(0));
    // Mapping again gives the earlier window back first.
    ASSERT_TRUE(driver_.MapFrameBuffers());
    // One window and not two: without the unmapping first, the earlier window would stay mapped
    // with no pointer left to free it.
    EXPECT_EQ(machine().MappedWindows(key_), 1u);
    EXPECT_TRUE(driver_.UnmapFrameBuffers());
    EXPECT_EQ(driver_.GetFrameBufferPointer(0), nullptr);
    EXPECT_EQ(machine().MappedWindows(key_), 0u);
    // Nothing mapped: no unmap request.
    machine().ClearLogs();
    EXPECT_TRUE(driver_.UnmapFrameBuffers());
    // Only id 2, the window request, is ruled out. The whole log need not be empty, as other
    // requests such as register reads may still be sent.
    for (const LoggedRequest& entry : Log(key_)) EXPECT_NE(entry.id, 2u);
    driver_.Close();
  }
}

TEST_F(DmaTest, FrameBufferWindowKeepsTheStoredBoardsLayoutWhenTheBoardIdCannotBeRead) {
  // MERVA 3 keeps all three pointers at the window and has frames at a 32 MiB offset; board
  // 0x00000000, what a failed read taken as a value would name, would put the third pointer
  // at that offset.
  key_ = machine().AddBoard(Spec(8, 0x10196500u));
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  ASSERT_EQ(driver_.GetFrameBufferOffset(), 0x2000000u);
  // Register 50 holds the board id. The fault is armed only after the open, so the id stored then
  // is correct and the mapping has to rely on it.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 50));
  ASSERT_TRUE(driver_.MapFrameBuffers());
  ASSERT_NE(driver_.GetFrameBufferPointer(0), nullptr);
  EXPECT_EQ(driver_.GetFrameBufferPointer(1), driver_.GetFrameBufferPointer(0));
  EXPECT_EQ(driver_.GetFrameBufferPointer(2), driver_.GetFrameBufferPointer(0));
  // Armed again for the unmapping, which must also succeed when the id cannot be read.
  ASSERT_TRUE(machine().FailRegisterRead(key_, 50));
  EXPECT_TRUE(driver_.UnmapFrameBuffers());
  EXPECT_EQ(machine().MappedWindows(key_), 0u);
}

TEST_F(DmaTest, RegisterAndAuxWindowsAreSeparateAndCloseUnmapsBoth) {
  OpenOne(8, true);
  ASSERT_TRUE(driver_.MapRegisters());
  EXPECT_EQ(driver_.GetRegisterWindowSize(), 0x4000u);
  ASSERT_TRUE(driver_.MapAuxMemory());
  EXPECT_EQ(driver_.GetAuxMemorySize(), 0x100000u);
  EXPECT_NE(driver_.GetAuxMemory(), driver_.GetRegisterWindow());
  ASSERT_TRUE(driver_.UnmapRegisters());
  EXPECT_NE(driver_.GetAuxMemory(), nullptr);
  // Unmapping the registers removed one of two windows; the one left is the aux memory, whose
  // pointer is still set.
  EXPECT_EQ(machine().MappedWindows(key_), 1u);
  ASSERT_TRUE(driver_.MapRegisters());
  ASSERT_TRUE(driver_.MapFrameBuffers());
  // Registers, aux memory and frame buffers each count as one window.
  EXPECT_EQ(machine().MappedWindows(key_), 3u);
  ASSERT_TRUE(driver_.Close());
  EXPECT_EQ(machine().MappedWindows(key_), 0u);

  // An unmap the driver refuses still forgets the window; register and aux windows fail
  // silently, the frame buffers with a message.
  ASSERT_TRUE(driver_.Open(0, true, 8, nullptr));
  ASSERT_TRUE(driver_.MapRegisters());
  ASSERT_TRUE(driver_.MapFrameBuffers());
  // Two refusals are armed for three unmap calls. The first goes to UnmapRegisters. Its repeat has
  // no window left and sends nothing, so the second refusal is still there for UnmapFrameBuffers.
  // If the repeat sent a request, it would fail and the frame buffers would unmap.
  machine().RefuseRequests(2, 2);
  EXPECT_FALSE(driver_.UnmapRegisters());
  EXPECT_EQ(driver_.GetRegisterWindow(), nullptr);
  EXPECT_TRUE(driver_.UnmapRegisters());
  EXPECT_FALSE(driver_.UnmapFrameBuffers());
  EXPECT_EQ(driver_.GetFrameBufferPointer(0), nullptr);
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"UnmapFrameBuffers failed"});
  machine().RefuseRequests(2, 1);
  // Mapping uses the same request id as unmapping, so the same kind of refusal stops it.
  EXPECT_FALSE(driver_.MapFrameBuffers());
  EXPECT_EQ(MessageBoxTexts().back(), "MapFrameBuffers failed");
}

}  // namespace
