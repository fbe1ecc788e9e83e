// In-memory hosts for the sockets of platform/sockets.h: a test (or the fuzzer) registers a
// host under a name, and ConnectStream to that name gives a socket whose far side is the
// host's code, answering inside the client's own send. No thread and no real socket take
// part. Bytes the host delivers become readable at a time of the platform clock, so a late
// answer, an answer in parts or silence play out on the virtual clock: a wait for readable
// data advances the clock to the first due bytes or to its time-out. In real-clock mode the
// clock does not move, and bytes not yet due count as silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat::sim {

// The host's side of one connection.
class MemoryConnection {
 public:
  virtual ~MemoryConnection() = default;
  // Bytes the client can read `delay_ms` after now, after every byte delivered before. Each
  // delivery is one segment: a receive never returns bytes of two deliveries.
  virtual void Deliver(const void* data, std::size_t size, DWORD delay_ms = 0) = 0;
  // The end of the stream `delay_ms` after now (after everything delivered before): receives
  // answer 0 from then on, and the host hears nothing more.
  virtual void CloseAfter(DWORD delay_ms = 0) = 0;
  // The connection is reset: the client's sends and receives fail with WSAECONNRESET.
  virtual void Reset() = 0;
  // Number of this connection among all in-memory connections of the process, from 1.
  virtual std::uint64_t Number() const = 0;
};

class MemoryHost {
 public:
  virtual ~MemoryHost() = default;
  // A client connects. False leaves the connect unanswered: it fails at its time-out, which
  // passes on the platform clock.
  virtual bool Accept(MemoryConnection& connection) = 0;
  // The client sent `size` bytes (called inside the client's send).
  virtual void Received(MemoryConnection& connection, const std::uint8_t* data, std::size_t size) = 0;
  // The client closed the connection; `connection` is gone after this call.
  virtual void Closed(MemoryConnection& connection) = 0;
};

// Connections to `name` reach `host` from now on, until UnregisterMemoryHost (after which
// its open connections stay open with no one answering). The host outlives its registration.
void RegisterMemoryHost(const std::string& name, MemoryHost* host);
void UnregisterMemoryHost(const std::string& name);

// In-memory sockets open now (a test checks that the client closed what it opened).
std::size_t OpenMemorySocketCount();

}  // namespace plat::sim
