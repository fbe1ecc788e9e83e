// The two transports behind platform/sockets.h. Internal to the platform layer.
//   os_sockets: the operating system's sockets (posix/os_sockets.cpp, windows/os_sockets.cpp).
//   MemoryTransport: in-memory hosts, installed by the simulator (sim/memory_sockets.cpp).
// Every function reports its error code through `*error` (Winsock numbers) when it fails;
// sockets.cpp keeps it for WSAGetLastError.
#pragma once

#include <cstdint>

#include "platform/sockets.h"

namespace plat::os_sockets {

int Start();
ConnectStage Connect(const char* host, std::uint16_t port, DWORD timeout_ms, SOCKET* socket, int* error);
int Send(SOCKET socket, const void* data, int length, int* error);
int WaitReadable(SOCKET socket, DWORD timeout_ms, int* error);
int Recv(SOCKET socket, void* buffer, int length, int* error);
int Close(SOCKET socket, int* error);

}  // namespace plat::os_sockets

namespace plat::detail {

class MemoryTransport {
 public:
  virtual ~MemoryTransport() = default;
  // True when `host` names an in-memory host; then `*stage` and `*socket` hold the outcome.
  virtual bool Connect(const char* host, DWORD timeout_ms, SOCKET* socket, ConnectStage* stage, int* error) = 0;
  virtual bool Owns(SOCKET socket) = 0;
  virtual int Send(SOCKET socket, const void* data, int length, int* error) = 0;
  virtual int WaitReadable(SOCKET socket, DWORD timeout_ms, int* error) = 0;
  virtual int Recv(SOCKET socket, void* buffer, int length, int* error) = 0;
  virtual int Close(SOCKET socket, int* error) = 0;
};

// Installed once by the simulator before its first in-memory host is registered.
void InstallMemoryTransport(MemoryTransport* transport);

}  // namespace plat::detail
