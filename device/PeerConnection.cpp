#include "device/PeerConnection.h"

#include <atomic>
#include <cstdio>

#include "platform/clock.h"

namespace {

std::atomic<std::uint16_t> g_port{kPeerDefaultPort};

void PrintSocketError(const char* what) { std::fprintf(stderr, "%s: socket error %d\n", what, plat::WSAGetLastError()); }

}  // namespace

std::uint16_t PeerServerPort() { return g_port.load(); }
void PeerSetServerPort(std::uint16_t port) { g_port.store(port); }

int PeerConnect(const char* host, plat::SOCKET* socket) {
  *socket = plat::INVALID_SOCKET;
  if (plat::StartSockets() != 0) {
    std::fprintf(stderr, "socket: the sockets library did not start\n");
    return -1;
  }
  switch (plat::ConnectStream(host, PeerServerPort(), kPeerConnectTimeoutMs, socket)) {
    case plat::ConnectStage::kConnected:
      return 0;
    case plat::ConnectStage::kNoHost:
      return -1;
    case plat::ConnectStage::kSocketFailed:
      PrintSocketError("socket");
      return -1;
    case plat::ConnectStage::kConnectFailed:
      PrintSocketError("connect");
      return -1;
  }
  return -1;
}

// A send may accept only part of the data, so the loop advances by what was taken. After false,
// some bytes may already have gone out.
bool PeerSendAll(plat::SOCKET socket, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const int sent = plat::send(socket, data, static_cast<int>(size));
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

PeerResult PeerCheckInStep(plat::SOCKET socket) {
  const int ready = plat::WaitReadable(socket, 0);
  if (ready == 0) return kPeerSuccess;
  if (ready < 0) {
    PrintSocketError("recvtimeout_sec");
    return kPeerReceiveError;
  }
  std::uint8_t probe = 0;
  // Readable with zero bytes means the peer has closed. Otherwise the probe takes a byte out of
  // the stream, so the connection cannot go on being used after kPeerMalformed.
  const int received = plat::recv(socket, &probe, 1);
  if (received == 0) return kPeerServerClosed;
  if (received < 0) {
    PrintSocketError("recvtimeout_sec");
    return kPeerReceiveError;
  }
  return kPeerMalformed;
}

PeerResult PeerReceiveResponse(plat::SOCKET socket, PeerPacket* packet, std::size_t expected,
                               const PeerReceivePlan& plan) {
  std::size_t target = expected < kPeerHeaderSize ? kPeerHeaderSize : expected > kPeerPacketSize ? kPeerPacketSize : expected;
  bool header_in = false;
  std::size_t received = 0;
  const plat::DWORD start = plat::GetTickCount();
  for (;;) {
    if (!header_in && received >= kPeerHeaderSize) {
      const std::uint32_t data_length = PeerGetWord(packet->bytes + kPeerDataLengthOffset);
      if (data_length > kPeerMaxDataLength) return kPeerMalformed;
      target = kPeerHeaderSize + data_length;
      header_in = true;
      if (received > target) return kPeerMalformed;  // bytes of whatever follows came along
    }
    if (header_in && received == target) break;
    const plat::DWORD elapsed = plat::GetTickCount() - start;
    if (elapsed >= plan.timeout_ms) return kPeerTimeout;
    const plat::DWORD left = plan.timeout_ms - elapsed;
    const plat::DWORD wait = plan.wait_ms < left ? plan.wait_ms : left;
    const int ready = plat::WaitReadable(socket, wait);
    if (ready == 0) return kPeerTimeout;
    if (ready < 0) {
      PrintSocketError("recvtimeout_sec");
      return kPeerReceiveError;
    }
    const int got = plat::recv(socket, packet->bytes + received, static_cast<int>(target - received));
    if (got == 0) return received == 0 ? kPeerServerClosed : kPeerMalformed;
    if (got < 0) {
      PrintSocketError("recvtimeout_sec");
      return kPeerReceiveError;
    }
    received += static_cast<std::size_t>(got);
  }
  PeerHeaderFromNetwork(packet, received);
  return kPeerSuccess;
}

void PeerClose(plat::SOCKET* socket) {
  if (*socket != plat::INVALID_SOCKET) plat::closesocket(*socket);
  *socket = plat::INVALID_SOCKET;
}
