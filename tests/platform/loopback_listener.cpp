/*
 * Wraps Winsock and BSD stream sockets behind one integer handle, so that a test can hold either
 * end of a TCP connection on 127.0.0.1. LoopbackListen reports the port to connect to,
 * LoopbackReadable tells when LoopbackAccept or LoopbackReceive has something to take, and N and L
 * translate handles on the way in and out. The caller owns each handle it gets and gives it back
 * through LoopbackClose.
 */
#include "tests/platform/loopback_listener.h"

#if defined(_WIN32)
#include "platform/windows/windows_api.h"
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
using Native = ::SOCKET;
constexpr Native kNativeNone = INVALID_SOCKET;
void Start() {
  // The function-local static runs WSAStartup on the first call only; Winsock refuses to make
  // sockets before it has run.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
#else
using Native = int;
constexpr Native kNativeNone = -1;
void Start() {}
#endif

Native N(LoopbackSocket s) { return s == kLoopbackNone ? kNativeNone : static_cast<Native>(s); }
LoopbackSocket L(Native s) { return s == kNativeNone ? kLoopbackNone : static_cast<LoopbackSocket>(s); }

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

void LoopbackClose(LoopbackSocket s) {
#if defined(_WIN32)
  ::closesocket(N(s));
#else
  ::close(N(s));
#endif
}

LoopbackSocket LoopbackListen(std::uint16_t* port, int backlog) {
  Start();
  const Native s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kNativeNone) return kLoopbackNone;
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Port 0 leaves the choice to the system, and getsockname overwrites address with the result, so
  // it must follow bind. When a step fails, the socket is closed and *port stays untouched.
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, backlog) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    LoopbackClose(L(s));
    return kLoopbackNone;
  }
  *port = ntohs(address.sin_port);
  return L(s);
}

bool LoopbackReadable(LoopbackSocket s, int timeout_ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(N(s), &set);
  // 2500 ms becomes 2 s and 500000 microseconds. A timeout (0) and an error (negative) both answer
  // false.
  timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return ::select(static_cast<int>(N(s)) + 1, &set, nullptr, nullptr, &wait) > 0;
}

LoopbackSocket LoopbackAccept(LoopbackSocket listener) { return L(::accept(N(listener), nullptr, nullptr)); }

bool LoopbackSendAll(LoopbackSocket s, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
#if defined(_WIN32)
    const int sent = ::send(N(s), reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
#else
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and end the test program.
    const auto sent = ::send(N(s), data, size, MSG_NOSIGNAL);
#endif
    if (sent <= 0) return false;
    // send may take only part of the data, so the loop goes on from the first unsent byte.
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int LoopbackReceive(LoopbackSocket s, std::uint8_t* buffer, std::size_t size) {
  return static_cast<int>(::recv(N(s), reinterpret_cast<char*>(buffer), static_cast<int>(size), 0));
}

LoopbackSocket LoopbackConnectNoWait(std::uint16_t port) {
  Start();
  const Native s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kNativeNone) return kLoopbackNone;
#if defined(_WIN32)
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
#else
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) | O_NONBLOCK);
#endif
  const sockaddr_in address = Loopback(port);
  ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // The handle says that a socket exists, not that the connection is up.
  return L(s);
}
