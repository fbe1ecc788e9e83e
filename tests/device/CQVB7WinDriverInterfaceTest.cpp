// The driver interface over the simulated kernel driver: the register requests as the driver
// decodes them from the bytes, board open and close, and the error display.
#include "device/CQVB7WinDriverInterface.h"

#include <array>

#include "platform/clock.h"
#include "tests/device/DeviceFixture.h"

namespace device_test {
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

struct BoardTypeCase {
  std::uint32_t type;
  std::uint32_t control_code;
  const GuidBytes* guid;
};
constexpr BoardTypeCase kBoardTypes[] = {
    {2, 0x2F0003, &kGuid2}, {4, 0x2F0003, &kGuid4}, {8, 0x2F0003, &kGuid8}, {256, 0x221800, &kGuid256}};

bool SetBytes(const LoggedRequest& entry, const GuidBytes& guid) {
  return entry.bytes.size() >= 16 && std::equal(guid.begin(), guid.end(), entry.bytes.begin());
}

class DriverInterfaceTest : public DeviceTest {
 protected:
  void TearDown() override {
    driver_.Close();
    DeviceTest::TearDown();
  }
  // Adds one board of `type` and opens it; the open's own requests are left out of the log.
  void OpenOne(std::uint32_t type, bool display_errors = false) {
    key_ = machine().AddBoard(Spec(type));
    ASSERT_TRUE(driver_.Open(0, display_errors, type, nullptr));
    machine().ClearLogs();
  }
  CQVB7WinDriverInterface driver_;
  BoardKey key_;
};

TEST_F(DriverInterfaceTest, RegisterRequestsCarryTheBoardTypesCodeSetAndFields) {
  for (const BoardTypeCase& c : kBoardTypes) {
    SCOPED_TRACE(c.type);
    machine().Configure("boards=0");
    OpenOne(c.type);
    ASSERT_TRUE(machine().SetRegister(key_, 1234, 0x00012345));

    std::uint32_t value = 0;
    ASSERT_TRUE(driver_.ReadRegister(1234, &value, 0x0FF0, 4));
    EXPECT_EQ(value, 0x34u);
    ASSERT_TRUE(driver_.WriteRegister(1234, 0xAB, 0x0FF0, 4));
    EXPECT_EQ(*machine().Register(key_, 1234), 0x00012AB5u);  // bits 4-11 replaced by 0xAB

    const std::vector<LoggedRequest> log = Log(key_);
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
    EXPECT_EQ(log[0].flags, 1u);
    EXPECT_EQ(log[0].value, 0x34u);  // what the read answered
    EXPECT_EQ(log[1].flags, 2u);
    EXPECT_EQ(log[1].value, 0xABu);
    driver_.Close();
  }
}

TEST_F(DriverInterfaceTest, MaskedWriteChangesOnlyTheBitsUnderTheMask) {
  OpenOne(8);
  ASSERT_TRUE(machine().SetRegister(key_, 700, 0xFFFF0F0Fu));
  ASSERT_TRUE(driver_.WriteRegister(700, 0x15, 0x0000F0F0u, 4));
  // (0x15 << 4) & 0xF0F0 = 0x0050 replaces bits 4-7 and 12-15 only.
  EXPECT_EQ(*machine().Register(key_, 700), 0xFFFF0F5Fu);
}

TEST_F(DriverInterfaceTest, ReadRegisterMultiStopsAtTheFirstFailingItem) {
  OpenOne(8);
  std::uint32_t failed = 777;
  EXPECT_TRUE(driver_.ReadRegisterMulti(0, &failed, nullptr));
  EXPECT_EQ(failed, 777u);
  EXPECT_TRUE(Log(key_).empty());

  QVB7RegisterItem items[5];
  for (std::uint32_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(machine().SetRegister(key_, 100 + i, 0x1000 + i));
    items[i] = {100 + i, 0xEEEE, 0xFFFFFFFF, 0};
  }
  ASSERT_TRUE(machine().FailRegisterRead(key_, 102));
  EXPECT_FALSE(driver_.ReadRegisterMulti(5, &failed, items));
  EXPECT_EQ(failed, 102u);
  EXPECT_EQ(items[0].value, 0x1000u);
  EXPECT_EQ(items[1].value, 0x1001u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(items[i].value, 0xEEEEu) << i;
  const std::vector<LoggedRequest> log = Log(key_);
  ASSERT_EQ(log.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(log[i].reg, 100 + i);
}

TEST_F(DriverInterfaceTest, FailedReadKeepsTheValueAndIsShownOnlyWithDisplayErrorsOn) {
  for (const bool display_errors : {false, true}) {
    SCOPED_TRACE(display_errors);
    machine().Configure("boards=0");
    plat::ui_journal::Reset();
    OpenOne(8, display_errors);
    ASSERT_TRUE(machine().FailRegisterRead(key_, 9));
    ASSERT_TRUE(machine().FailRegisterWrite(key_, 9));
    std::uint32_t value = 0xCAFE;
    EXPECT_FALSE(driver_.ReadRegister(9, &value, 0xFFFFFFFF, 0));
    EXPECT_EQ(value, 0xCAFEu);
    EXPECT_FALSE(driver_.WriteRegister(9, 1, 0xFFFFFFFF, 0));  // a failed write shows nothing
    if (display_errors) {
      const auto entries = plat::ui_journal::Entries();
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
  spec.pci_device = "07";
  key_ = machine().AddBoard(spec);
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  const std::vector<LoggedRequest> log = Log(key_);
  struct Expected {
    std::uint32_t flags, reg, mask, shift;
  };
  const Expected expected[] = {{1, 50, 0xFFFFFFFF, 0}, {1, 0, 0x78, 3}, {1, 1, 0x1E, 1}, {1, 1, 0x40, 6},
                               {2, 10371, 0xFFFFFFFF, 0}};
  ASSERT_EQ(log.size(), std::size(expected));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].id, 0u);
    EXPECT_EQ(log[i].flags, expected[i].flags);
    EXPECT_EQ(log[i].reg, expected[i].reg);
    EXPECT_EQ(log[i].mask, expected[i].mask);
    EXPECT_EQ(log[i].shift, expected[i].shift);
  }
  EXPECT_EQ(log[4].value, 0xDB07u);
  EXPECT_EQ(driver_.GetOpenBoardID(), 0x10378800u);
  EXPECT_EQ(driver_.GetBoardType(), 8u);
  EXPECT_EQ(driver_.GetDeviceInterfaceRecord().device_path, machine().Interface(key_)->device_path);
}

TEST_F(DriverInterfaceTest, FailedBoardIdReadIsNoBoardIdAtAll) {
  key_ = machine().AddBoard(Spec(8, 0x00000000u));
  ASSERT_TRUE(machine().FailRegisterRead(key_, 50));
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  EXPECT_EQ(driver_.GetOpenBoardID(), 0xFFFFFFFFu);
}

TEST_F(DriverInterfaceTest, PciDeviceNumberComesFromTheFirstDbOfTheInstanceId) {
  struct Case {
    const char* what;
    const char* pci_device;   // the two digits of the default instance id, or null
    const char* instance_id;  // a whole instance id, or null
    bool unavailable;
    std::uint32_t number;
  };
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
    if (c.pci_device) spec.pci_device = c.pci_device;
    if (c.instance_id) spec.instance_id = c.instance_id;
    spec.instance_id_unavailable = c.unavailable;
    key_ = machine().AddBoard(spec);
    ASSERT_TRUE(machine().SetRegister(key_, 10371, 0x5555));
    ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
    EXPECT_EQ(*machine().Register(key_, 10371), c.number);
    driver_.Close();
  }
}

TEST_F(DriverInterfaceTest, MissingBoardFailsWithNothingLeftOpen) {
  key_ = machine().AddBoard(Spec(8));
  EXPECT_FALSE(driver_.Open(1, false, 8, nullptr));
  EXPECT_FALSE(driver_.Open(0, false, 4, nullptr));  // no board of type 4
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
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
    EXPECT_FALSE(driver_.Open(0, false, type, nullptr));
    EXPECT_TRUE(MessageBoxTexts().empty());
    EXPECT_FALSE(driver_.Open(0, true, type, nullptr));
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{text});
  }
  // Types with a remote driver only, and masks, open nothing locally and say nothing.
  plat::ui_journal::Reset();
  EXPECT_FALSE(driver_.Open(0, true, 64, nullptr));
  EXPECT_FALSE(driver_.Open(0, true, 0x108, nullptr));
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(DriverInterfaceTest, RemoteHostIsNotReachable) {
  key_ = machine().AddBoard(Spec(8));
  EXPECT_FALSE(driver_.Open(0, false, 8, "studio-7"));
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_FALSE(driver_.Open(0, true, 8, "studio-7"));
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"Failed to open board on remote host."});
  EXPECT_FALSE(driver_.IsRemote());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  // An empty host name is a local open.
  EXPECT_TRUE(driver_.Open(0, false, 8, ""));
}

TEST_F(DriverInterfaceTest, OpenOfAnOpenBoard) {
  key_ = machine().AddBoard(Spec(8));
  const BoardKey second = machine().AddBoard(Spec(8));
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
  EXPECT_EQ(machine().OpenHandleCount(), 1u);
  EXPECT_EQ(machine().Handles(second).size(), 1u);
}

TEST_F(DriverInterfaceTest, CloseTwice) {
  OpenOne(8);
  EXPECT_TRUE(driver_.Close());
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  const std::size_t requests = Log(key_).size();
  EXPECT_TRUE(driver_.Close());
  EXPECT_EQ(Log(key_).size(), requests);
  // A closed board's operations go to the invalid handle and fail.
  std::uint32_t value = 5;
  EXPECT_FALSE(driver_.ReadRegister(0, &value, 0xFFFFFFFF, 0));
  EXPECT_EQ(value, 5u);
}

TEST_F(DriverInterfaceTest, ShareAndOverlappedModes) {
  key_ = machine().AddBoard(Spec(8));
  // Requests carry no OVERLAPPED record, so overlapped mode is refused and the board still
  // opens for plain input and output.
  EXPECT_FALSE(driver_.SetOverlappedMode(true));
  EXPECT_TRUE(driver_.SetOverlappedMode(false));
  EXPECT_FALSE(driver_.SetOverlappedMode(true));
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  std::uint32_t value = 0;
  EXPECT_TRUE(driver_.ReadRegister(50, &value, 0xFFFFFFFF, 0));

  // A second object that asks for the board alone is refused by the first one's open.
  CQVB7WinDriverInterface exclusive;
  EXPECT_TRUE(exclusive.SetShareMode(false));
  EXPECT_FALSE(exclusive.Open(0, false, 8, nullptr));
  CQVB7WinDriverInterface shared;
  EXPECT_TRUE(shared.Open(0, false, 8, nullptr));
  shared.Close();
}

TEST_F(DriverInterfaceTest, SleepWaitsOnTheClockOnlyInTheWindowsClass) {
  const std::int64_t before = plat::clock::NowTicks();
  EXPECT_EQ(driver_.CQVB7DriverInterface::Sleep(20), 0);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  EXPECT_EQ(driver_.Sleep(20), 20);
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
  EXPECT_EQ(word, 0x2000u);
  ASSERT_TRUE(machine().SetRegister(key_, 10054, 9));
  EXPECT_TRUE(driver_.ClearVirtualRegister10054());
  EXPECT_EQ(*machine().Register(key_, 10054), 0u);
}

}  // namespace
}  // namespace device_test
