// The far side of real loopback connections in tests: a listening socket on 127.0.0.1 at a
// port the system chooses, accepts, sends and receives, over Winsock or BSD sockets. Only
// tests use it; the product never listens.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include "platform/windows/windows_api.h"
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
using LoopbackSocket = ::SOCKET;
inline constexpr LoopbackSocket kLoopbackNone = INVALID_SOCKET;
inline void LoopbackClose(LoopbackSocket s) { ::closesocket(s); }
#else
using LoopbackSocket = int;
inline constexpr LoopbackSocket kLoopbackNone = -1;
inline void LoopbackClose(LoopbackSocket s) { ::close(s); }
#endif

inline void LoopbackStart() {
#if defined(_WIN32)
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
#endif
}

// A socket listening on 127.0.0.1 with `backlog`; its port in `*port`.
inline LoopbackSocket LoopbackListen(std::uint16_t* port, int backlog = 4) {
  LoopbackStart();
  LoopbackSocket s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kLoopbackNone) return kLoopbackNone;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, backlog) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    LoopbackClose(s);
    return kLoopbackNone;
  }
  *port = ntohs(address.sin_port);
  return s;
}

// True when `s` can be read (or accepted from) within `timeout_ms`.
inline bool LoopbackReadable(LoopbackSocket s, int timeout_ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return ::select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait) > 0;
}

inline LoopbackSocket LoopbackAccept(LoopbackSocket listener) { return ::accept(listener, nullptr, nullptr); }

inline bool LoopbackSendAll(LoopbackSocket s, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
#if defined(_WIN32)
    const int sent = ::send(s, reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
#else
    const auto sent = ::send(s, data, size, MSG_NOSIGNAL);
#endif
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Bytes received, 0 at the end of the stream, negative on an error.
inline int LoopbackReceive(LoopbackSocket s, std::uint8_t* buffer, std::size_t size) {
  return static_cast<int>(::recv(s, reinterpret_cast<char*>(buffer), static_cast<int>(size), 0));
}

// Starts a connect to 127.0.0.1:`port` without waiting for it.
inline LoopbackSocket LoopbackConnectNoWait(std::uint16_t port) {
  LoopbackStart();
  LoopbackSocket s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kLoopbackNone) return kLoopbackNone;
#if defined(_WIN32)
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
#else
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) | O_NONBLOCK);
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return s;
}

