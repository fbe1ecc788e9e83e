/*
 * The constructor opens a listener and starts one thread, which accepts a connection, hands each
 * received chunk to the peer and sends back the actions it returns. Every wait for the network
 * lasts at most one poll interval, so the loops soon notice the stop flag. The destructor must set
 * that flag before joining, and closes the listener only afterwards because the thread still uses
 * it.
 */
#include "LoopbackPeer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/platform/loopback_listener.h"

namespace {

constexpr int kPollMs = 20;

LoopbackSocket AsSocket(std::uintptr_t value) { return static_cast<LoopbackSocket>(value); }

}  // namespace

LoopbackPeer::LoopbackPeer(TestPeer* peer) : peer_(peer) {
  listener_ = static_cast<std::uintptr_t>(LoopbackListen(&port_));
  if (AsSocket(listener_) == kLoopbackNone) {
    port_ = 0;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

LoopbackPeer::~LoopbackPeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (AsSocket(listener_) != kLoopbackNone) LoopbackClose(AsSocket(listener_));
}

void LoopbackPeer::Run() {
  std::vector<std::uint8_t> buffer(16384);
  while (!stop_) {
    if (!LoopbackReadable(AsSocket(listener_), kPollMs)) continue;
    const LoopbackSocket connection = LoopbackAccept(AsSocket(listener_));
    if (connection == kLoopbackNone) continue;
    bool open = true;
    while (open && !stop_) {
      if (!LoopbackReadable(connection, kPollMs)) continue;
      const int got = LoopbackReceive(connection, buffer.data(), buffer.size());
      if (got <= 0) break;
      const auto arrived = std::chrono::steady_clock::now();
      std::vector<PeerAction> actions = peer_->Take(buffer.data(), static_cast<std::size_t>(got));
      std::stable_sort(actions.begin(), actions.end(),
                       [](const PeerAction& a, const PeerAction& b) { return a.delay_ms < b.delay_ms; });
      for (const PeerAction& action : actions) {
        // Delays count from the chunk's arrival, not from the previous answer: actions at 10 and
        // 30 ms go out 20 ms apart.
        std::this_thread::sleep_until(arrived + std::chrono::milliseconds(action.delay_ms));
        if (action.close) {
          open = false;
          break;
        }
        if (!LoopbackSendAll(connection, action.bytes.data(), action.bytes.size())) open = false;
      }
    }
    LoopbackClose(connection);
  }
}
