// The socket boundary over real loopback connections to a listener of the test's own: connect,
// send, the wait for readable data, receive, the end of the stream, a refused connect and one
// that is never answered. These waits are the operating system's, in real time, and short.
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/loopback_listener.h"

namespace {

TEST(Sockets, StartingTwiceAnswersTheFirstResult) {
  EXPECT_EQ(plat::StartSockets(), 0);
  EXPECT_EQ(plat::StartSockets(), 0);
}

TEST(Sockets, ALoopbackConnectionCarriesBytesBothWaysAndSeesTheEnd) {
  ASSERT_EQ(plat::StartSockets(), 0);
  std::uint16_t port = 0;
  const LoopbackSocket listener = LoopbackListen(&port);
  ASSERT_NE(listener, kLoopbackNone);
  plat::SOCKET client = plat::INVALID_SOCKET;
  ASSERT_EQ(plat::ConnectStream("127.0.0.1", port, 2000, &client), plat::ConnectStage::kConnected);
  ASSERT_NE(client, plat::INVALID_SOCKET);
  ASSERT_TRUE(LoopbackReadable(listener, 2000));
  const LoopbackSocket server = LoopbackAccept(listener);
  ASSERT_NE(server, kLoopbackNone);

  EXPECT_EQ(plat::WaitReadable(client, 0), 0);  // nothing sent yet
  const char hello[] = "hello";
  EXPECT_EQ(plat::send(client, hello, 5), 5);
  std::uint8_t got[16] = {};
  ASSERT_TRUE(LoopbackReadable(server, 2000));
  EXPECT_EQ(LoopbackReceive(server, got, sizeof got), 5);
  EXPECT_EQ(std::memcmp(got, hello, 5), 0);

  const std::uint8_t answer[3] = {7, 8, 9};
  ASSERT_TRUE(LoopbackSendAll(server, answer, 3));
  EXPECT_EQ(plat::WaitReadable(client, 2000), 1);
  std::uint8_t back[8] = {};
  EXPECT_EQ(plat::recv(client, back, sizeof back), 3);
  EXPECT_EQ(std::memcmp(back, answer, 3), 0);

  // The far side closes: readable, and a receive answers 0.
  LoopbackClose(server);
  EXPECT_EQ(plat::WaitReadable(client, 2000), 1);
  EXPECT_EQ(plat::recv(client, back, sizeof back), 0);
  // Sends into the closed connection fail in the end, without a signal ending the process.
  int result = 0;
  for (int i = 0; i < 100 && result >= 0; ++i) result = plat::send(client, back, sizeof back);
  EXPECT_EQ(result, plat::SOCKET_ERROR);
  EXPECT_NE(plat::WSAGetLastError(), 0);
  EXPECT_EQ(plat::closesocket(client), 0);
  LoopbackClose(listener);
}

TEST(Sockets, AConnectToAPortWithoutListenerIsRefused) {
  std::uint16_t port = 0;
  const LoopbackSocket listener = LoopbackListen(&port);
  ASSERT_NE(listener, kLoopbackNone);
  LoopbackClose(listener);  // the port is free again: nothing listens there
  plat::SOCKET client = 1234;
  EXPECT_EQ(plat::ConnectStream("127.0.0.1", port, 2000, &client), plat::ConnectStage::kConnectFailed);
  EXPECT_EQ(client, plat::INVALID_SOCKET);
  EXPECT_EQ(plat::WSAGetLastError(), plat::WSAECONNREFUSED);
}

TEST(Sockets, AConnectThatIsNeverAnsweredEndsAtItsTimeOut) {
  // A listener that accepts nothing and whose queue is full drops further connects unanswered.
  std::uint16_t port = 0;
  const LoopbackSocket listener = LoopbackListen(&port, 0);
  ASSERT_NE(listener, kLoopbackNone);
  LoopbackSocket fillers[4];
  for (LoopbackSocket& filler : fillers) filler = LoopbackConnectNoWait(port);
  plat::SOCKET client = plat::INVALID_SOCKET;
  EXPECT_EQ(plat::ConnectStream("127.0.0.1", port, 300, &client), plat::ConnectStage::kConnectFailed);
  EXPECT_EQ(plat::WSAGetLastError(), plat::WSAETIMEDOUT);
  EXPECT_EQ(client, plat::INVALID_SOCKET);
  for (LoopbackSocket filler : fillers) LoopbackClose(filler);
  LoopbackClose(listener);
}

TEST(Sockets, CallsOnASocketThatIsNotOneFail) {
  std::uint8_t byte = 0;
  EXPECT_EQ(plat::closesocket(plat::INVALID_SOCKET), plat::SOCKET_ERROR);
  EXPECT_EQ(plat::recv(plat::INVALID_SOCKET, &byte, 1), plat::SOCKET_ERROR);
}

}  // namespace
