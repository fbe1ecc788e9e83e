// In-memory hosts: what a host delivers becomes readable at its due time on the virtual clock,
// one delivery per receive; the end of the stream, a reset and an unanswered connect.
#include "platform/sim/memory_sockets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sockets.h"

namespace {

constexpr std::int64_t kMs = plat::clock::kTicksPerMillisecond;

// Answers each send with what the test queued, and records what it heard.
class EchoHost : public plat::sim::MemoryHost {
 public:
  bool accept = true;
  std::string heard;
  int closed = 0;
  plat::sim::MemoryConnection* connection = nullptr;
  bool Accept(plat::sim::MemoryConnection& c) override {
    connection = &c;
    return accept;
  }
  void Received(plat::sim::MemoryConnection&, const std::uint8_t* data, std::size_t size) override {
    heard.append(reinterpret_cast<const char*>(data), size);
  }
  void Closed(plat::sim::MemoryConnection&) override {
    ++closed;
    connection = nullptr;
  }
};

class MemorySocketsTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::sim::RegisterMemoryHost("echo.test", &host_); }
  void TearDown() override {
    if (socket_ != plat::INVALID_SOCKET) plat::closesocket(socket_);
    plat::sim::UnregisterMemoryHost("echo.test");
  }
  void Connect() {
    ASSERT_EQ(plat::ConnectStream("echo.test", 1, 100, &socket_), plat::ConnectStage::kConnected);
    ASSERT_NE(host_.connection, nullptr);
  }
  EchoHost host_;
  plat::SOCKET socket_ = plat::INVALID_SOCKET;
};

TEST_F(MemorySocketsTest, DeliveriesBecomeReadableAtTheirTimeOneAtATime) {
  Connect();
  EXPECT_EQ(plat::send(socket_, "ping", 4), 4);
  EXPECT_EQ(host_.heard, "ping");
  const std::int64_t start = plat::clock::NowTicks();
  host_.connection->Deliver("abc", 3, 100);
  host_.connection->Deliver("de", 2, 0);  // never before what came first
  EXPECT_EQ(plat::WaitReadable(socket_, 50), 0);
  EXPECT_EQ(plat::clock::NowTicks() - start, 50 * kMs);
  EXPECT_EQ(plat::WaitReadable(socket_, 500), 1);
  EXPECT_EQ(plat::clock::NowTicks() - start, 100 * kMs);
  char buffer[16] = {};
  EXPECT_EQ(plat::recv(socket_, buffer, 2), 2);
  EXPECT_EQ(plat::recv(socket_, buffer + 2, 16), 1);  // the rest of the first delivery only
  EXPECT_EQ(plat::recv(socket_, buffer + 3, 16), 2);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(plat::WaitReadable(socket_, 0), 0);
}

TEST_F(MemorySocketsTest, TheEndOfTheStreamAndAResetAreSeenByTheClient) {
  Connect();
  host_.connection->Deliver("x", 1, 0);
  host_.connection->CloseAfter(10);
  host_.connection->Deliver("lost", 4, 0);  // after the end: never arrives
  char buffer[8];
  EXPECT_EQ(plat::recv(socket_, buffer, 8), 1);
  EXPECT_EQ(plat::WaitReadable(socket_, 20), 1);
  EXPECT_EQ(plat::recv(socket_, buffer, 8), 0);
  EXPECT_EQ(plat::recv(socket_, buffer, 8), 0);
  EXPECT_EQ(plat::send(socket_, "y", 1), 1);
  EXPECT_EQ(host_.heard, "");  // a host that ended the stream hears nothing more

  plat::closesocket(socket_);
  socket_ = plat::INVALID_SOCKET;
  EXPECT_EQ(host_.closed, 1);
  Connect();
  host_.connection->Reset();
  EXPECT_EQ(plat::send(socket_, "z", 1), plat::SOCKET_ERROR);
  EXPECT_EQ(plat::WSAGetLastError(), plat::WSAECONNRESET);
  EXPECT_EQ(plat::recv(socket_, buffer, 8), plat::SOCKET_ERROR);
  EXPECT_EQ(plat::sim::OpenMemorySocketCount(), 1u);
}

TEST_F(MemorySocketsTest, AnUnansweredConnectFailsAtItsTimeOutOnTheVirtualClock) {
  host_.accept = false;
  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(plat::ConnectStream("echo.test", 1, 750, &socket_), plat::ConnectStage::kConnectFailed);
  EXPECT_EQ(plat::clock::NowTicks() - start, 750 * kMs);
  EXPECT_EQ(plat::WSAGetLastError(), plat::WSAETIMEDOUT);
  EXPECT_EQ(socket_, plat::INVALID_SOCKET);
  EXPECT_EQ(plat::sim::OpenMemorySocketCount(), 0u);
}

}  // namespace
