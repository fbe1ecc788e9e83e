// The operating system's sockets on Windows: thin forwarding to Winsock 2.
#include "platform/detail/socket_transport.h"

#include "platform/windows/windows_api.h"
// Lean <windows.h> leaves Winsock out, so Winsock 2 comes after it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace plat::os_sockets {
namespace {

::SOCKET Native(plat::SOCKET socket) { return static_cast<::SOCKET>(socket); }

// Splits milliseconds so that the microsecond part stays below one million: 1500 gives 1 second
// and 500000 microseconds.
timeval TimeValue(DWORD timeout_ms) {
  timeval value{};
  value.tv_sec = static_cast<long>(timeout_ms / 1000);
  value.tv_usec = static_cast<long>(timeout_ms % 1000) * 1000;
  return value;
}

}  // namespace

// Returns zero or the Winsock error code itself; it must succeed before the other socket calls can
// work.
int Start() {
  WSADATA data{};
  return ::WSAStartup(MAKEWORD(2, 2), &data);
}

// Connects in non-blocking mode so that select can bound the wait by timeout_ms, then restores
// blocking mode. The socket is written only on success and the error only on failure. The timeout
// does not cover the name look-up.
ConnectStage Connect(const char* host, std::uint16_t port, DWORD timeout_ms, plat::SOCKET* socket, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
    *error = WSAHOST_NOT_FOUND;
    return ConnectStage::kNoHost;
  }
  sockaddr_in address{};
  // Only the first IPv4 address is tried; it is copied out because the list is freed next.
  std::memcpy(&address, found->ai_addr, sizeof address);
  ::freeaddrinfo(found);
  address.sin_port = ::htons(port);

  const ::SOCKET native = ::socket(AF_INET, SOCK_STREAM, 0);
  if (native == INVALID_SOCKET) {
    *error = ::WSAGetLastError();
    return ConnectStage::kSocketFailed;
  }
  int failure = 0;
  u_long non_blocking = 1;
  if (::ioctlsocket(native, FIONBIO, &non_blocking) != 0) {
    failure = ::WSAGetLastError();
  } else if (::connect(native, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    failure = ::WSAGetLastError();
    // This is the normal answer for a connection still in progress; any other error is final.
    if (failure == WSAEWOULDBLOCK) {
      fd_set writable;
      fd_set failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(native, &writable);
      FD_SET(native, &failed);
      timeval wait = TimeValue(timeout_ms);
      // Winsock reports a completed connection in the write set and a failed one in the exception
      // set, so both are watched.
      const int ready = ::select(0, nullptr, &writable, &failed, &wait);
      int length = sizeof failure;
      if (ready == 0) {
        failure = WSAETIMEDOUT;
      } else if (ready < 0) {
        failure = ::WSAGetLastError();
      } else if (FD_ISSET(native, &failed)) {
        // SO_ERROR replaces the would-block code with the real cause; if none can be had, refusal
        // is reported.
        if (::getsockopt(native, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) != 0 ||
            failure == 0) {
          failure = WSAECONNREFUSED;
        }
      } else {
        failure = 0;
      }
    }
  }
  u_long blocking = 0;
  // Send and Recv rely on a blocking socket, so failing to restore that mode fails the connection.
  if (failure == 0 && ::ioctlsocket(native, FIONBIO, &blocking) != 0) failure = ::WSAGetLastError();
  if (failure != 0) {
    ::closesocket(native);
    *error = failure;
    return ConnectStage::kConnectFailed;
  }
  *socket = static_cast<plat::SOCKET>(native);
  return ConnectStage::kConnected;
}

int Send(plat::SOCKET socket, const void* data, int length, int* error) {
  const int sent = ::send(Native(socket), static_cast<const char*>(data), length, 0);
  if (sent == SOCKET_ERROR) *error = ::WSAGetLastError();
  return sent;
}

// Gives 1 when readable, 0 on timeout. A connection closed by the peer also counts as readable,
// and Recv then returns 0.
int WaitReadable(plat::SOCKET socket, DWORD timeout_ms, int* error) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Native(socket), &readable);
  timeval wait = TimeValue(timeout_ms);
  const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
  if (ready == SOCKET_ERROR) {
    *error = ::WSAGetLastError();
    return SOCKET_ERROR;
  }
  return ready > 0 ? 1 : 0;
}

// Interrupted calls are retried. The error may keep WSAEINTR after a later success, so it means
// something only when SOCKET_ERROR is returned.
int Recv(plat::SOCKET socket, void* buffer, int length, int* error) {
  for (;;) {
    const int received = ::recv(Native(socket), static_cast<char*>(buffer), length, 0);
    if (received != SOCKET_ERROR) return received;
    *error = ::WSAGetLastError();
    if (*error != WSAEINTR) return SOCKET_ERROR;
  }
}

int Close(plat::SOCKET socket, int* error) {
  if (::closesocket(Native(socket)) != 0) {
    *error = ::WSAGetLastError();
    return SOCKET_ERROR;
  }
  return 0;
}

}  // namespace plat::os_sockets
