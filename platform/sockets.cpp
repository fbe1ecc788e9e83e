// Dispatch of the socket calls: in-memory sockets to the simulator's transport, every other
// socket to the operating system's.
#include "platform/sockets.h"

#include <atomic>

#include "platform/detail/socket_transport.h"

namespace plat {
namespace {

// Calls on an existing socket go to the installed in-memory transport if it owns the socket,
// otherwise to os_sockets. ConnectStream has no socket yet, so it offers that transport the host
// name first. Failed calls leave their code in a per-thread variable for WSAGetLastError.
std::atomic<detail::MemoryTransport*> g_memory{nullptr};
thread_local int t_last_error = 0;

// Null means the operating system's transport serves the socket. The acquire load pairs with
// InstallMemoryTransport's release store, so the transport's setup is visible before its first
// use.
detail::MemoryTransport* MemoryOwner(SOCKET socket) {
  detail::MemoryTransport* memory = g_memory.load(std::memory_order_acquire);
  return memory != nullptr && memory->Owns(socket) ? memory : nullptr;
}

// Runs one call of a transport and keeps its error for WSAGetLastError.
template <class Call>
int Noted(Call call) {
  int error = 0;
  const int result = call(&error);
  // Other results keep the older code: a WaitReadable time-out (0) changes nothing.
  if (result == SOCKET_ERROR) t_last_error = error;
  return result;
}

}  // namespace

void detail::InstallMemoryTransport(MemoryTransport* transport) { g_memory.store(transport, std::memory_order_release); }

int StartSockets() {
  // The static initializer runs once even under concurrent first calls, so a failed start is not
  // retried.
  static const int result = os_sockets::Start();
  return result;
}

ConnectStage ConnectStream(const char* host, std::uint16_t port, DWORD timeout_ms, SOCKET* socket) {
  *socket = INVALID_SOCKET;
  int error = 0;
  ConnectStage stage = ConnectStage::kNoHost;
  detail::MemoryTransport* memory = g_memory.load(std::memory_order_acquire);
  if (host == nullptr) {
    // The stage stays kNoHost, and neither transport sees the null name.
    error = WSAHOST_NOT_FOUND;
  } else if (memory == nullptr || !memory->Connect(host, timeout_ms, socket, &stage, &error)) {
    // Reached only when the in-memory transport declines the host; if it accepts, its stage
    // stands, even a failure.
    stage = os_sockets::Connect(host, port, timeout_ms, socket, &error);
  }
  if (stage != ConnectStage::kConnected) {
    *socket = INVALID_SOCKET;
    t_last_error = error;
  }
  return stage;
}

int send(SOCKET socket, const void* data, int length) {
  detail::MemoryTransport* memory = MemoryOwner(socket);
  return Noted([&](int* error) {
    return memory != nullptr ? memory->Send(socket, data, length, error) : os_sockets::Send(socket, data, length, error);
  });
}

int WaitReadable(SOCKET socket, DWORD timeout_ms) {
  detail::MemoryTransport* memory = MemoryOwner(socket);
  return Noted([&](int* error) {
    return memory != nullptr ? memory->WaitReadable(socket, timeout_ms, error)
                             : os_sockets::WaitReadable(socket, timeout_ms, error);
  });
}

int recv(SOCKET socket, void* buffer, int length) {
  detail::MemoryTransport* memory = MemoryOwner(socket);
  return Noted([&](int* error) {
    return memory != nullptr ? memory->Recv(socket, buffer, length, error) : os_sockets::Recv(socket, buffer, length, error);
  });
}

int closesocket(SOCKET socket) {
  detail::MemoryTransport* memory = MemoryOwner(socket);
  return Noted([&](int* error) { return memory != nullptr ? memory->Close(socket, error) : os_sockets::Close(socket, error); });
}

// Reading does not clear the code, and successful calls do not reset it.
int WSAGetLastError() { return t_last_error; }

}  // namespace plat
