// The in-memory transport behind platform/sockets.h (see memory_sockets.h).
#include "platform/sim/memory_sockets.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/detail/socket_transport.h"
#include "platform/detail/virtual_wait.h"

namespace plat::sim {
namespace {

// In-memory sockets lie far above any descriptor or Winsock handle.
constexpr SOCKET kFirstSocket = 0x6D656D0000000000u;

// One delivery of the host, or the end of the stream, which carries no bytes. `taken` counts the
// bytes the client has already received and does not pass the size of `bytes`.
struct Segment {
  std::int64_t due_ticks;
  std::vector<std::uint8_t> bytes;
  std::size_t taken = 0;
  bool end_of_stream = false;
};

// The host's code uses the interface, while Transport reads the public fields directly. There is
// no lock in here: the client's calls reach a connection under Transport's lock.
class Connection final : public MemoryConnection {
 public:
  Connection(MemoryHost* host, std::uint64_t number) : host_(host), number_(number) {}

  void Deliver(const void* data, std::size_t size, DWORD delay_ms) override {
    // Whatever is delivered after CloseAfter is dropped, which keeps the end mark last in the
    // queue.
    if (ended_) return;
    Segment segment{DueIn(delay_ms), {}, 0, false};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    segment.bytes.assign(bytes, bytes + size);
    Queue(std::move(segment));
  }
  void CloseAfter(DWORD delay_ms) override {
    if (ended_) return;
    // Set at once even if the end comes due later: from now on Send passes nothing to the host,
    // while the client can still read the segments queued before.
    ended_ = true;
    Queue(Segment{DueIn(delay_ms), {}, 0, true});
  }
  // Queued segments stay where they are, but Find refuses the socket before a send or receive gets
  // to them.
  void Reset() override { reset_ = true; }
  std::uint64_t Number() const override { return number_; }

  // Not owned. Unregister sets it to null, so it is checked before each call to the host.
  MemoryHost* host_;
  std::deque<Segment> segments_;
  bool ended_ = false;
  bool reset_ = false;

  // The first segment, when it is due.
  Segment* Due() {
    // Looking at the front is enough, because Queue keeps the due times from ever decreasing.
    if (segments_.empty() || segments_.front().due_ticks > clock::NowTicks()) return nullptr;
    return &segments_.front();
  }

 private:
  static std::int64_t DueIn(DWORD delay_ms) {
    // The delay is widened to 64 bits before the multiplication, so a long delay does not overflow
    // a DWORD.
    return clock::NowTicks() + std::int64_t{delay_ms} * clock::kTicksPerMillisecond;
  }
  // Example: a delivery with a delay of 50 ms followed at once by one with 10 ms gives two
  // segments that both come due at 50 ms.
  void Queue(Segment segment) {
    // Segments come due in order: one delivered later is never readable earlier.
    if (!segments_.empty()) segment.due_ticks = std::max(segment.due_ticks, segments_.back().due_ticks);
    if (segment.due_ticks > clock::NowTicks()) clock::ScheduleWake(segment.due_ticks);
    segments_.push_back(std::move(segment));
  }

  std::uint64_t number_;
};

// Owns the connections and keeps plain pointers to the hosts. The mutex is recursive because the
// host's callbacks run while it is held and may come back into the transport on the same thread.
class Transport final : public detail::MemoryTransport {
 public:
  void Register(const std::string& name, MemoryHost* host) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Registering a name again redirects later connects only. Connections already made keep the
    // host they got.
    hosts_[name] = host;
  }
  void Unregister(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = hosts_.find(name);
    if (found == hosts_.end()) return;
    // The pointers are cleared before the entry goes, since the host may be destroyed once it is
    // unregistered.
    for (auto& [socket, connection] : connections_) {
      if (connection->host_ == found->second) connection->host_ = nullptr;
    }
    hosts_.erase(found);
  }
  std::size_t OpenCount() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return connections_.size();
  }

  // False means that the name is not an in-memory host, and the outputs are left untouched. True
  // means that the connect was handled here, even if it failed: `stage` tells which.
  bool Connect(const char* host, DWORD timeout_ms, SOCKET* socket, ConnectStage* stage, int* error) override {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    const auto found = hosts_.find(host);
    if (found == hosts_.end()) return false;
    // The counter rises before use, so the first connection is number 1 with socket kFirstSocket +
    // 1. A refused connect uses up its number too, and no id is given out twice.
    const SOCKET id = kFirstSocket + ++connections_made_;
    auto connection = std::make_unique<Connection>(found->second, connections_made_);
    Connection& made = *connection;
    // Stored before Accept runs, so the connection already counts as open in the host's callback.
    // `made` stays valid because only the owning pointer moves.
    connections_[id] = std::move(connection);
    if (!found->second->Accept(made)) {
      connections_.erase(id);
      // Released before the sleep, so that other users of the transport are not held up for the
      // whole time-out.
      hold.unlock();
      plat::Sleep(timeout_ms);  // the connect goes unanswered until its time-out
      *error = WSAETIMEDOUT;
      *stage = ConnectStage::kConnectFailed;
      return true;
    }
    *socket = id;
    *stage = ConnectStage::kConnected;
    return true;
  }

  // A reset connection is still owned until it is closed.
  bool Owns(SOCKET socket) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return connections_.count(socket) != 0;
  }

  int Send(SOCKET socket, const void* data, int length, int* error) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Connection* connection = Find(socket, error);
    if (connection == nullptr) return SOCKET_ERROR;
    if (length < 0) {
      *error = WSAEINVAL;
      return SOCKET_ERROR;
    }
    // The host may queue its answer inside this call, so data can be readable before Send returns.
    // With no host or after the end, the bytes are dropped but still reported as sent.
    if (connection->host_ != nullptr && !connection->ended_ && length > 0) {
      connection->host_->Received(*connection, static_cast<const std::uint8_t*>(data),
                                  static_cast<std::size_t>(length));
    }
    return length;
  }

  int WaitReadable(SOCKET socket, DWORD timeout_ms, int* error) override {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    Connection* connection = Find(socket, error);
    if (connection == nullptr) return SOCKET_ERROR;
    if (connection->Due() != nullptr) return 1;
    if (!clock::IsVirtual()) return 0;
    // The condition below takes the lock itself and looks the socket up afresh, because the
    // connection may be closed during the wait. `connection` must not be used from here on.
    hold.unlock();
    const DWORD result = clock::detail::WaitVirtually(timeout_ms, [&] {
      std::lock_guard<std::recursive_mutex> again(lock_);
      const auto found = connections_.find(socket);
      // A closed or reset socket also ends the wait as readable, and the Recv that follows reports
      // the error.
      return found == connections_.end() || found->second->reset_ || found->second->Due() != nullptr ? WAIT_OBJECT_0
                                                                                                     : WAIT_TIMEOUT;
    });
    return result == WAIT_TIMEOUT ? 0 : 1;
  }

  int Recv(SOCKET socket, void* buffer, int length, int* error) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Connection* connection = Find(socket, error);
    if (connection == nullptr) return SOCKET_ERROR;
    if (length < 0) {
      *error = WSAEINVAL;
      return SOCKET_ERROR;
    }
    if (connection->segments_.empty()) {
      // A real receive would block for good; the in-memory one fails instead.
      *error = WSAECONNABORTED;
      return SOCKET_ERROR;
    }
    Segment& first = connection->segments_.front();
    // Instead of blocking until the segment is due, the receive moves the clock forward to that
    // moment.
    if (first.due_ticks > clock::NowTicks()) clock::Advance(first.due_ticks - clock::NowTicks());
    // The end mark is not removed, so later receives answer 0 as well.
    if (first.end_of_stream) return 0;
    // Example: a segment of 10 bytes read with a buffer of 4 gives 4, 4 and 2 bytes. The last read
    // removes it from the queue.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), first.bytes.size() - first.taken);
    if (count > 0) std::memcpy(buffer, first.bytes.data() + first.taken, count);
    first.taken += count;
    if (first.taken == first.bytes.size()) connection->segments_.pop_front();
    return static_cast<int>(count);
  }

  int Close(SOCKET socket, int* error) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = connections_.find(socket);
    if (found == connections_.end()) {
      *error = WSAENOTSOCK;
      return SOCKET_ERROR;
    }
    // Taken out of the map first, so the socket no longer counts as open when the host hears of
    // it. The local pointer keeps the object alive until Closed returns.
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    if (connection->host_ != nullptr) connection->host_->Closed(*connection);
    return 0;
  }

 private:
  // The caller holds the lock, and the result is valid only while it does. An unknown socket and a
  // reset one both give null, with different errors.
  Connection* Find(SOCKET socket, int* error) {
    const auto found = connections_.find(socket);
    if (found == connections_.end()) {
      *error = WSAENOTSOCK;
      return nullptr;
    }
    if (found->second->reset_) {
      *error = WSAECONNRESET;
      return nullptr;
    }
    return found->second.get();
  }

  std::recursive_mutex lock_;
  std::map<std::string, MemoryHost*> hosts_;
  std::map<SOCKET, std::unique_ptr<Connection>> connections_;
  std::uint64_t connections_made_ = 0;
};

Transport& TheTransport() {
  // The first use creates the transport and installs it, once, even if several threads arrive
  // together.
  static Transport* transport = [] {
    auto* made = new Transport();  // lives for the process: sockets may close during exit
    detail::InstallMemoryTransport(made);
    return made;
  }();
  return *transport;
}

}  // namespace

void RegisterMemoryHost(const std::string& name, MemoryHost* host) { TheTransport().Register(name, host); }
void UnregisterMemoryHost(const std::string& name) { TheTransport().Unregister(name); }
std::size_t OpenMemorySocketCount() { return TheTransport().OpenCount(); }

}  // namespace plat::sim
