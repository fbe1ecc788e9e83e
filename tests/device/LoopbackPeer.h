// The tests' own peer (TestPeer.h) serving real TCP connections on 127.0.0.1, one at a time,
// on a thread of its own: it reads what the client sends, lets the peer decode and answer
// it, and sends the answers at their delays in real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "TestPeer.h"

class LoopbackPeer {
 public:
  explicit LoopbackPeer(TestPeer* peer);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // The port it listens on (0 when it could not listen).
  std::uint16_t port() const { return port_; }

 private:
  void Run();

  TestPeer* peer_;
  std::uint16_t port_ = 0;
  std::uintptr_t listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
