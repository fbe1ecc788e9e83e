// Windows Sockets, as small as the remote-access client needs: a TCP connection to port P of
// a host, blocking sends that raise no signal when the far side has gone, a wait for readable
// data with a time-out, receives, and close. Winsock on Windows, BSD sockets on POSIX.
//
// Time: a real socket waits on the operating system's clock (poll; WSAPoll on Windows),
// whatever mode the platform clock is in, because its peer is real. Builds that link the
// simulator can also reach in-memory hosts (platform/sim/memory_sockets.h): a connection to
// such a host answers inside the client's own send, and its waits run on the platform
// clock, so that tests and the fuzzer see the same exchange every run.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {

using SOCKET = std::uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

// The error codes WSAGetLastError answers, with Winsock's numbers in every build.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

// Starts the sockets library (WSAStartup 2.2 on Windows, nothing on POSIX) the first time it
// is called in the process; later calls answer the first call's result, 0 on success. Call
// it before the first connection and never from DllMain; it is never cleaned up, since
// WSACleanup must not run from DllMain either and the process's end releases it.
int StartSockets();

// How far ConnectStream came.
enum class ConnectStage {
  kConnected,
  kNoHost,         // the name has no IPv4 address (getaddrinfo)
  kSocketFailed,   // socket(AF_INET, SOCK_STREAM, 0) failed
  kConnectFailed,  // refused, unreachable, or not connected within the time-out
};

// Resolves `host` with getaddrinfo (IPv4, the first address), creates a TCP socket and
// connects it to `port` within `timeout_ms` (a non-blocking connect and a wait; the socket
// is blocking again afterwards). On kConnected `*socket` holds the connection; on any other
// stage it is INVALID_SOCKET, nothing stays open, and WSAGetLastError tells why.
ConnectStage ConnectStream(const char* host, std::uint16_t port, DWORD timeout_ms, SOCKET* socket);

// Sends up to `length` bytes; answers the bytes sent or SOCKET_ERROR. Never raises SIGPIPE.
int send(SOCKET socket, const void* data, int length);
// Waits until data (or the end of the stream) can be read: 1 when it can, 0 after
// `timeout_ms` without it, SOCKET_ERROR on an error.
int WaitReadable(SOCKET socket, DWORD timeout_ms);
// Receives up to `length` bytes (retried when a signal interrupts it): the bytes received,
// 0 when the far side closed the connection, SOCKET_ERROR on an error.
int recv(SOCKET socket, void* buffer, int length);
int closesocket(SOCKET socket);
// The error of this thread's last failing call above.
int WSAGetLastError();

}  // namespace plat
