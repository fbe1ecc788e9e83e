// The far side of real loopback connections in tests: a listening socket on 127.0.0.1 at a
// port the system chooses, accepts, sends and receives, over Winsock or BSD sockets. Only
// tests use it; the product never listens. The header stays free of socket headers so that
// their macros never meet the platform's names.
#pragma once

#include <cstddef>
#include <cstdint>

// A socket or descriptor; kLoopbackNone when there is none.
using LoopbackSocket = std::uintptr_t;
inline constexpr LoopbackSocket kLoopbackNone = ~LoopbackSocket{0};

void LoopbackClose(LoopbackSocket s);
// A socket listening on 127.0.0.1 with `backlog`; its port in `*port`.
LoopbackSocket LoopbackListen(std::uint16_t* port, int backlog = 4);
// True when `s` can be read (or accepted from) within `timeout_ms`.
bool LoopbackReadable(LoopbackSocket s, int timeout_ms);
LoopbackSocket LoopbackAccept(LoopbackSocket listener);
bool LoopbackSendAll(LoopbackSocket s, const std::uint8_t* data, std::size_t size);
// Bytes received, 0 at the end of the stream, negative on an error.
int LoopbackReceive(LoopbackSocket s, std::uint8_t* buffer, std::size_t size);
// Starts a connect to 127.0.0.1:`port` without waiting for it.
LoopbackSocket LoopbackConnectNoWait(std::uint16_t port);
