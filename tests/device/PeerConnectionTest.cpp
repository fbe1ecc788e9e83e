// The remote-access client over real loopback TCP to the tests' own peer on 127.0.0.1: the
// port override, every version's open and exchanges with responses large enough to arrive in
// several segments, faults of the delivery, and connects that fail. Waits here are real but
// short: every answer comes at once or not at all.
#include "device/PeerConnection.h"

#include <gtest/gtest.h>

#include <vector>

#include "LoopbackPeer.h"
#include "device/QVB7Remote.h"
#include "tests/platform/loopback_listener.h"

namespace {

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.port(), 0);
    PeerSetServerPort(server_.port());
    for (std::uint32_t r = 0; r < 600; ++r) peer_.scripted().registers[r] = 0xA0000000u + r;
  }
  void TearDown() override {
    PeerClose(&socket_);
    PeerSetServerPort(kPeerDefaultPort);
  }
  void Open(std::uint32_t version) {
    peer_.SetVersion(version);
    PeerClose(&socket_);
    ASSERT_EQ(PeerConnect("127.0.0.1", &socket_), 0);
    ASSERT_EQ(QVB7OpenRemote(&socket_, 0, 256, &handle_, &version_), kPeerSuccess);
    ASSERT_EQ(version_, version);
  }

  TestPeer peer_;
  LoopbackPeer server_{&peer_};
  plat::SOCKET socket_ = plat::INVALID_SOCKET;
  std::int32_t handle_ = -1;
  std::uint32_t version_ = 0;
};

TEST(PeerServerPort, IsTheServersPortUnlessATestChangesIt) { EXPECT_EQ(PeerServerPort(), 7474); }

TEST_F(LoopbackTest, EveryVersionsExchangesCrossARealConnection) {
  for (std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    Open(version);
    std::uint32_t value = 0;
    ASSERT_EQ(QVB7WriteRegisterRemote(&socket_, handle_, version_, 5, 0x1234, 0xFFFFFFFFu, 0), kPeerSuccess);
    ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 5, &value, 0xFF00u, 8), kPeerSuccess);
    EXPECT_EQ(value, 0x12u);
    // The largest multi-read the version allows: a response of about 8 KB.
    const std::uint32_t count = PeerMaxMultiReadCount(version_);
    std::vector<QVB7RegisterItem> items(count);
    for (std::uint32_t i = 0; i < count; ++i) items[i] = QVB7RegisterItem{i, 0, 0xFFFFFFFFu, 0};
    std::uint32_t failed = 0;
    ASSERT_EQ(QVB7ReadRegisterMultiRemote(&socket_, handle_, version_, count, &failed, items.data()), kPeerSuccess);
    EXPECT_EQ(items[count - 1].value, 0xA0000000u + count - 1);
    EXPECT_EQ(items[5].value, 0x1234u);
    ASSERT_EQ(QVB7FrameRingRemote(&socket_, handle_, version_, 6, 2, false, nullptr), kPeerSuccess);
    EXPECT_EQ(peer_.Queries().back().header_type, version == 1 ? 8u : 20u);
    QVB7BuildInfo build{};
    EXPECT_EQ(QVB7DriverGetBuildInformationRemote(&socket_, handle_, version_, &build),
              version == 3 ? kPeerSuccess : kPeerNotBuilt);
  }
}

TEST_F(LoopbackTest, DeliveryFaultsOverARealConnection) {
  struct Case {
    const char* name;
    PeerFault fault;
    PeerResult result;
  };
  const Case cases[] = {
      {"five pieces", {PeerFaultKind::kChunks, 5, 0}, kPeerSuccess},
      {"close", {PeerFaultKind::kClose}, kPeerServerClosed},
      {"40 bytes and close", {PeerFaultKind::kShort, 40}, kPeerMalformed},
      {"data length 8193", {PeerFaultKind::kDataLengthAbove}, kPeerMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(3);
    peer_.AddFault(c.fault);
    std::uint32_t value = 0xFEEDu;
    EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), c.result);
    EXPECT_EQ(value, c.result == kPeerSuccess ? 0xA0000007u : 0xFEEDu);
    EXPECT_EQ(socket_ != plat::INVALID_SOCKET, c.result == kPeerSuccess);
  }
  // Two answers to one query: the second is never the next read's value.
  Open(3);
  peer_.AddFault({PeerFaultKind::kDouble});
  std::uint32_t value = 0;
  ASSERT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 7, &value, 0xFFFFFFFFu, 0), kPeerSuccess);
  // Wait until the copy is there, as it would be by the next query on a busy client.
  ASSERT_EQ(plat::WaitReadable(socket_, 2000), 1);
  value = 0xFEEDu;
  EXPECT_EQ(QVB7ReadRegisterRemote(&socket_, handle_, version_, 8, &value, 0xFFFFFFFFu, 0), kPeerMalformed);
  EXPECT_EQ(value, 0xFEEDu);
  EXPECT_EQ(socket_, plat::INVALID_SOCKET);
}

TEST_F(LoopbackTest, AConnectThatFailsLeavesNoSocket) {
  std::uint16_t port = 0;
  const LoopbackSocket unused = LoopbackListen(&port);
  ASSERT_NE(unused, kLoopbackNone);
  LoopbackClose(unused);  // nothing listens on that port now
  PeerSetServerPort(port);
  EXPECT_EQ(PeerConnect("127.0.0.1", &socket_), -1);
  EXPECT_EQ(socket_, plat::INVALID_SOCKET);
}

}  // namespace
