// The remote-access client's connection: connect to the server, send a packet whole, and
// receive one response whole.
//
// Time-outs run on the platform clock: the whole response must arrive within its time-out,
// counted from the start of the receive, and each wait for more bytes within the plan's wait.
// With a real socket the waits themselves are the operating system's (poll), so under the
// virtual clock of the tests only the per-wait bound applies; an in-memory socket
// (platform/sim/memory_sockets.h) waits on the platform clock as well, which makes every
// time-out of an exchange exact and repeatable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/PeerPacket.h"
#include "platform/sockets.h"

// The server's port (7474), the connect time-out (2000 ms) and the response time-out of an
// exchange (2000 ms). Tests point the client at a peer on another port.
inline constexpr std::uint16_t kPeerDefaultPort = 7474;
inline constexpr plat::DWORD kPeerConnectTimeoutMs = 2000;
inline constexpr plat::DWORD kPeerResponseTimeoutMs = 2000;
// A multi-register read's response comes in as many pieces as the network splits it into,
// each within 250 ms of the one before, the whole within three of those (750 ms).
inline constexpr plat::DWORD kPeerMultiReceiveTimeoutMs = 250;
inline constexpr plat::DWORD kPeerMultiResponseTimeoutMs = 3 * kPeerMultiReceiveTimeoutMs;
std::uint16_t PeerServerPort();
void PeerSetServerPort(std::uint16_t port);

// Starts the sockets library once, resolves `host` (IPv4, the first address) and connects to
// the server's port within the connect time-out. 0 with the connection in `*socket`, or -1
// with INVALID_SOCKET there after printing why ("socket: ..." or "connect: ...") to standard
// error.
int PeerConnect(const char* host, plat::SOCKET* socket);

// Sends all `size` bytes; false on a socket error.
bool PeerSendAll(plat::SOCKET socket, const std::uint8_t* data, std::size_t size);

// How a response is awaited: however many receives its bytes take, each wait for more bytes
// within `wait_ms` and the whole response within `timeout_ms`.
struct PeerReceivePlan {
  plat::DWORD timeout_ms;  // for the whole response, from the start of the receive
  plat::DWORD wait_ms;     // for each wait, never beyond what is left of the whole
};

// Before a query: 0 when nothing waits on the connection; -9 when bytes wait (the
// connection is out of step), -4 when the server has closed it, -5 when it failed.
PeerResult PeerCheckInStep(plat::SOCKET socket);

// Receives one response into `packet`: first up to `expected` bytes (at least the header),
// then, once the header is in, exactly 64 + its data length bytes, never more. Answers 0 with
// the header converted to host order; -9 when the data length is above 8192, the response
// ends short or more than one response's bytes came in one piece; -4 when the server closed
// before the first byte, -5 on an error, -6 on a time-out.
PeerResult PeerReceiveResponse(plat::SOCKET socket, PeerPacket* packet, std::size_t expected,
                               const PeerReceivePlan& plan);

// Closes the connection and marks it none.
void PeerClose(plat::SOCKET* socket);
