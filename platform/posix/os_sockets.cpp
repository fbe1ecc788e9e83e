// The operating system's sockets on POSIX: BSD sockets standing in for Winsock. A SOCKET is
// the file descriptor.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/detail/socket_transport.h"

namespace plat::os_sockets {
namespace {

// Codes that share a case cannot be told apart afterwards, and an errno without a case of its own,
// EACCES for example, reaches the caller as WSAEINVAL.
int WinsockError(int posix_error) {
  switch (posix_error) {
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case ENETUNREACH:
    case EHOSTUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    default: return WSAEINVAL;
  }
}

// The monotonic clock keeps PollFor's deadline right when the system time is set during a wait.
std::int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// poll() on one descriptor until `events` or the time-out, retried on EINTR with the time
// left: 1, 0 (time-out) or -1 with errno.
int PollFor(int fd, short events, DWORD timeout_ms) {
  // The deadline is fixed once, so signals cannot stretch the wait: with 500 ms asked and an
  // interruption after 200, the next poll gets 300. The sum is 64-bit and does not wrap for a
  // large DWORD.
  const std::int64_t deadline = NowMilliseconds() + timeout_ms;
  for (;;) {
    const std::int64_t left = deadline - NowMilliseconds();
    pollfd entry{fd, events, 0};
    // A negative time-out would make poll wait forever, so a deadline already passed becomes 0,
    // which still checks the descriptor once.
    const int result = poll(&entry, 1, static_cast<int>(left <= 0 ? 0 : left > INT_MAX ? INT_MAX : left));
    if (result >= 0 || errno != EINTR) return result;
  }
}

// The present flags are read first so that only O_NONBLOCK changes and the other status flags
// survive.
bool SetBlocking(int fd, bool blocking) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

int Start() { return 0; }

// Tries the first IPv4 address of the host and no other. The time-out limits the connection alone,
// not the name look-up before it. On success only `socket` is written, on failure only `error`.
ConnectStage Connect(const char* host, std::uint16_t port, DWORD timeout_ms, SOCKET* socket, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
    *error = WSAHOST_NOT_FOUND;
    return ConnectStage::kNoHost;
  }
  // The address is copied out because freeaddrinfo releases the list that holds it.
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  address.sin_port = htons(port);

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    *error = WinsockError(errno);
    return ConnectStage::kSocketFailed;
  }
  int failure = 0;
  // On a non-blocking socket connect returns at once with EINPROGRESS, which lets PollFor limit
  // the wait.
  if (!SetBlocking(fd, false)) {
    failure = errno;
  } else if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) {
      failure = errno;
    } else {
      const int ready = PollFor(fd, POLLOUT, timeout_ms);
      socklen_t length = sizeof failure;
      if (ready == 0) {
        failure = ETIMEDOUT;
      } else if (ready < 0) {
        failure = errno;
      } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) {
        failure = errno;
      }
    }
  }
  // Send and Recv expect a blocking socket, so one that cannot be switched back counts as a failed
  // connection.
  if (failure == 0 && !SetBlocking(fd, true)) failure = errno;
  // The cause was saved in `failure` because close may change errno.
  if (failure != 0) {
    ::close(fd);
    *error = WinsockError(failure);
    return ConnectStage::kConnectFailed;
  }
  *socket = static_cast<SOCKET>(fd);
  return ConnectStage::kConnected;
}

// May send fewer bytes than asked; the caller must send the rest. MSG_NOSIGNAL turns a broken
// connection into EPIPE, and so WSAECONNRESET, where SIGPIPE would by default end the process.
int Send(SOCKET socket, const void* data, int length, int* error) {
  for (;;) {
    const ssize_t sent = ::send(static_cast<int>(socket), data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    if (errno != EINTR) {
      *error = WinsockError(errno);
      return SOCKET_ERROR;
    }
  }
}

// Answers 1 also at end of stream or on a socket error; the Recv that follows tells which.
int WaitReadable(SOCKET socket, DWORD timeout_ms, int* error) {
  const int ready = PollFor(static_cast<int>(socket), POLLIN, timeout_ms);
  if (ready < 0) {
    *error = WinsockError(errno);
    return SOCKET_ERROR;
  }
  return ready;
}

// For a non-zero `length`, 0 means that the peer has closed its side.
int Recv(SOCKET socket, void* buffer, int length, int* error) {
  for (;;) {
    const ssize_t received = ::recv(static_cast<int>(socket), buffer, static_cast<std::size_t>(length), 0);
    if (received >= 0) return static_cast<int>(received);
    if (errno != EINTR) {
      *error = WinsockError(errno);
      return SOCKET_ERROR;
    }
  }
}

// Not retried on EINTR: Linux has already released the descriptor by then, and a second close
// could hit one just opened by another thread.
int Close(SOCKET socket, int* error) {
  if (::close(static_cast<int>(socket)) != 0) {
    *error = WinsockError(errno);
    return SOCKET_ERROR;
  }
  return 0;
}

}  // namespace plat::os_sockets
