// The simulated RS-422 port: registers 70 to 72, the receive queue, the transmit log,
// interrupt 15 for arrivals at once and on the virtual clock, and its read faults.
#include "tests/platform/sim/driver/fixture.h"

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

inline void Put64(Record& r, std::size_t at, std::uint64_t v) {
  Put32(r, at, static_cast<std::uint32_t>(v));
  Put32(r, at + 4, static_cast<std::uint32_t>(v >> 32));
}

constexpr std::uint32_t kTransmit = 70;
constexpr std::uint32_t kReceive = 71;
constexpr std::uint32_t kControl = 72;
constexpr std::uint32_t kPresent = 0x100;
constexpr std::uint32_t kByteReady = 0x10;
constexpr std::int64_t kMs = plat::clock::kTicksPerMillisecond;

class Rs422Test : public SimDriverTest {
 protected:
  void SetUp() override {
    SimDriverTest::SetUp();
    h_ = OpenBoard(kType8Guid, 0);
    ASSERT_NE(h_, plat::INVALID_HANDLE_VALUE);
  }
  std::uint32_t Read(std::uint32_t reg) {
    std::uint32_t v = 0xDEAD;
    EXPECT_TRUE(ReadRegister(h_, kType8Guid, kKsCode, reg, &v)) << reg;
    return v;
  }
  plat::BOOL Write(std::uint32_t reg, std::uint32_t value, std::uint32_t mask = kWhole, std::uint32_t shift = 0) {
    return WriteRegister(h_, kType8Guid, kKsCode, reg, value, mask, shift);
  }
  // Interrupt 15 enabled (Id 3, get) and an event subscribed to it (Id 11).
  plat::HANDLE Subscribe15() {
    Record enable = Head(32, kType8Guid, 3, 1);
    Put32(enable, 28, 15);
    EXPECT_TRUE(Send(h_, kKsCode, enable));
    plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
    Record sub = Head(40, kType8Guid, 11, 1);
    Put64(sub, 24, reinterpret_cast<std::uintptr_t>(event));
    Put32(sub, 32, 15);
    EXPECT_TRUE(Send(h_, kKsCode, sub));
    return event;
  }
  plat::HANDLE h_ = plat::INVALID_HANDLE_VALUE;
};

TEST_F(Rs422Test, ReceivedBytesAreReadOneByOneWhileTheReadyBitIsSet) {
  EXPECT_EQ(Read(kControl), kPresent);
  ASSERT_TRUE(machine().Rs422Arrive({8, 0}, {0x41, 0xFF, 0x00}));
  std::vector<std::uint32_t> got;
  while (Read(kControl) & kByteReady) got.push_back(Read(kReceive));
  EXPECT_EQ(got, (std::vector<std::uint32_t>{0x41, 0xFF, 0x00}));
  EXPECT_EQ(Read(kReceive), 0u);  // nothing waits
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 0u);
  // A masked read of the status bit alone, as the card reads fields.
  machine().Rs422Arrive({8, 0}, {7});
  std::uint32_t bit = 0;
  ASSERT_TRUE(ReadRegister(h_, kType8Guid, kKsCode, kControl, &bit, 0x10, 4));
  EXPECT_EQ(bit, 1u);
}

TEST_F(Rs422Test, ControlStoresItsOtherBitsButNeverTheStatusBits) {
  ASSERT_TRUE(Write(kControl, 0xFFFFFFFF));
  EXPECT_EQ(Read(kControl), 0xFFFFFEEFu | kPresent);  // bit 4 clear: nothing waits
  ASSERT_TRUE(Write(kControl, 0));
  EXPECT_EQ(Read(kControl), kPresent);  // the port is still there
  ASSERT_TRUE(Write(kControl, kPresent | 0xC9));
  EXPECT_EQ(Read(kControl), kPresent | 0xC9);
  ASSERT_TRUE(machine().SetRs422Present({8, 0}, false));
  EXPECT_EQ(Read(kControl), 0xC9u);
  EXPECT_FALSE(machine().SetRs422Present({8, 3}, false));
}

TEST_F(Rs422Test, EveryWriteOfTheTransmitRegisterSendsItsLowByte) {
  ASSERT_TRUE(Write(kTransmit, 0x141));
  ASSERT_TRUE(Write(kTransmit, 0x00));
  ASSERT_TRUE(Write(kTransmit, 0x7F, 0xFF00, 8));  // the merged register's low byte
  EXPECT_EQ(machine().Rs422Sent({8, 0}), (std::vector<std::uint8_t>{0x41, 0x00, 0x00}));
  EXPECT_EQ(Read(kTransmit), 0x7F00u);
  EXPECT_TRUE(machine().Rs422Sent({8, 9}).empty());
}

TEST_F(Rs422Test, ArrivalsRaiseInterrupt15AtOnceOrOnTheVirtualClock) {
  plat::HANDLE event = Subscribe15();
  ASSERT_TRUE(machine().Rs422Arrive({8, 0}, {1, 2}));
  EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);

  // Bytes 3 ms from now: a 5 ms wait ends when they come, with the bytes waiting.
  const std::int64_t start = plat::clock::NowTicks();
  ASSERT_TRUE(machine().Rs422Arrive({8, 0}, {3}, 3 * kMs));
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 2u);
  EXPECT_EQ(plat::WaitForSingleObject(event, 5), plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::NowTicks() - start, 3 * kMs);
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 3u);

  // An arrival of no bytes raises the interrupt and brings nothing.
  ASSERT_TRUE(machine().Rs422Arrive({8, 0}, {}, kMs));
  EXPECT_EQ(plat::WaitForSingleObject(event, 5), plat::WAIT_OBJECT_0);
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 3u);
  // Nothing more comes: the wait times out.
  EXPECT_EQ(plat::WaitForSingleObject(event, 5), plat::WAIT_TIMEOUT);
  plat::CloseHandle(event);
}

TEST_F(Rs422Test, ArrivalsWithoutTheInterruptEnabledStillQueue) {
  ASSERT_TRUE(machine().Rs422Arrive({8, 0}, {9}, 2 * kMs));
  plat::Sleep(1);
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 0u);
  plat::Sleep(1);
  EXPECT_EQ(Read(kReceive), 9u);
  EXPECT_FALSE(machine().Rs422Arrive({8, 4}, {1}));
}

TEST_F(Rs422Test, ReadFaultsOfTheReceiveAndControlRegisters) {
  machine().Rs422Arrive({8, 0}, {5, 6});
  ASSERT_TRUE(machine().FailRegisterRead({8, 0}, kReceive, 1));
  ASSERT_TRUE(machine().FailRegisterRead({8, 0}, kControl, 1));
  std::uint32_t v = 0;
  EXPECT_FALSE(ReadRegister(h_, kType8Guid, kKsCode, kControl, &v));
  EXPECT_FALSE(ReadRegister(h_, kType8Guid, kKsCode, kReceive, &v));
  EXPECT_EQ(machine().Rs422Waiting({8, 0}), 2u);  // a failed read takes no byte
  EXPECT_EQ(Read(kReceive), 5u);
}

}  // namespace
