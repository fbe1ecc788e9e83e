// The driver-interface base: the state an open sets up, the remote forms while no
// remote-access client exists, and the event slots and counters by interrupt type.
#include "device/CQVB7DriverInterface.h"

#include "device/CQVB7WinDriverInterface.h"
#include "tests/device/DeviceFixture.h"

namespace {

class DriverInterfaceBaseTest : public DeviceTest {
 protected:
  void TearDown() override {
    driver_.Close();
    DeviceTest::TearDown();
  }
  CQVB7WinDriverInterface driver_;
};

TEST_F(DriverInterfaceBaseTest, OpenStoresTheFrameMemoryOfTheRasterInForce) {
  // MERVA 3: frames at a 32 MiB offset, 32 base frames of 8 MiB, two per frame at geometry 8.
  const BoardKey key = machine().AddBoard(Spec(8, 0x10196500u));
  ASSERT_TRUE(machine().SetRegister(key, 0, 8u << 3));
  EXPECT_EQ(driver_.GetFrameBufferOffset(), 0u);
  ASSERT_TRUE(driver_.Open(0, false, 8, nullptr));
  EXPECT_EQ(driver_.GetFrameBufferOffset(), 0x2000000u);
  EXPECT_EQ(driver_.GetActiveFrameBufferSize(), 0x1000000u);
  EXPECT_EQ(driver_.GetActiveFrameBufferCount(), 16u);
  EXPECT_EQ(driver_.GetFrameBufferPointer(0), nullptr);
  EXPECT_EQ(driver_.GetRegisterWindow(), nullptr);
  EXPECT_EQ(driver_.GetAuxMemory(), nullptr);
}

TEST_F(DriverInterfaceBaseTest, RemoteFormsAnswerNoConnection) {
  std::uint32_t value = 3;
  EXPECT_FALSE(driver_.CQVB7DriverInterface::ReadRegister(50, &value, 0xFFFFFFFF, 0));
  EXPECT_EQ(value, 3u);
  EXPECT_FALSE(driver_.CQVB7DriverInterface::WriteRegister(50, 1, 0xFFFFFFFF, 0));
  EXPECT_FALSE(driver_.CQVB7DriverInterface::WaitForInterrupt(0, 50));
  EXPECT_FALSE(driver_.OpenRemote(0, true, 8, "studio-7"));
  EXPECT_FALSE(driver_.CQVB7DriverInterface::DisplayError("text"));
  EXPECT_TRUE(plat::ui_journal::Entries().empty());
  EXPECT_TRUE(driver_.CloseRemote());
  EXPECT_FALSE(driver_.IsRemote());
  EXPECT_EQ(driver_.GetRemoteProtocolVersion(), 0u);
}

TEST_F(DriverInterfaceBaseTest, EventSlotsAndCountersByInterruptType) {
  // Types without an event slot answer no event and count nothing.
  for (const std::uint32_t type : {1u, 12u, 13u, 16u, 20u, 23u, 26u, 27u, 29u, 31u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(driver_.GetInterruptEventHandle(type), nullptr);
    driver_.IncrementEventCount(type);
    EXPECT_EQ(driver_.GetEventCount(type), 0u);
  }
  // Types with a slot but no counter.
  for (const std::uint32_t type : {7u, 8u, 9u, 10u, 11u, 14u, 15u, 28u}) {
    SCOPED_TRACE(type);
    driver_.IncrementEventCount(type);
    EXPECT_EQ(driver_.GetEventCount(type), 0u);
  }
  // Counted types count one each, apart from one another.
  const std::uint32_t counted[] = {0, 2, 3, 24, 25, 4, 5, 6};
  for (std::size_t i = 0; i < std::size(counted); ++i) {
    for (std::size_t n = 0; n <= i; ++n) driver_.IncrementEventCount(counted[i]);
  }
  for (std::size_t i = 0; i < std::size(counted); ++i) EXPECT_EQ(driver_.GetEventCount(counted[i]), i + 1);
}

}  // namespace
