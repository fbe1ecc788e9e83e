// The RS-422 serial port of one simulated board: registers 70 (transmit), 71 (receive) and
// 72 (control and status), with interrupt type 15 for arriving bytes.
//
// The simulator's choices:
// - Register 72: bit 8 tells that the board has the port (a fitted port by default; a test
//   can take it away) and bit 4 that a received byte waits. Both are status bits: a write
//   of 72 stores its other bits and never changes these two.
// - Register 71: a read takes the oldest waiting byte (0 when none waits). Writes store.
// - Register 70: every write sends the low byte of the written value; the port keeps the
//   bytes sent, in order, for tests to read. Reads answer the last value written.
// - Bytes arrive when a test says, at once or at a time of the virtual clock. Each arrival
//   raises interrupt 15 once (counted and signalled while the type is enabled); an arrival
//   of no bytes raises the interrupt and brings nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace plat::sim {

namespace reg {
inline constexpr std::uint32_t kRs422Transmit = 70;
inline constexpr std::uint32_t kRs422Receive = 71;
inline constexpr std::uint32_t kRs422Control = 72;
}  // namespace reg

inline constexpr std::uint32_t kRs422PresentBit = 0x100;
inline constexpr std::uint32_t kRs422ByteReadyBit = 0x10;
inline constexpr std::uint32_t kRs422Interrupt = 15;

class Rs422Port {
 public:
  bool present() const { return present_; }
  void set_present(bool present) { present_ = present; }

  // `bytes` arrive at virtual time `at`.
  void Arrive(std::int64_t at, std::vector<std::uint8_t> bytes);
  // Moves the arrivals due by `now` into the receive queue; answers how many arrived.
  std::uint32_t CatchUp(std::int64_t now);
  // The time of the next arrival still to come; -1 when none is.
  std::int64_t NextArrival() const;

  // Register 72 as read, from the bits it stores.
  std::uint32_t Control(std::uint32_t stored) const;
  // The stored bits of 72 after a write of `merged`: the status bits are not stored.
  static std::uint32_t StoredControl(std::uint32_t merged) { return merged & ~(kRs422PresentBit | kRs422ByteReadyBit); }
  // Register 71 as read: the oldest waiting byte, taken out of the queue.
  std::uint32_t TakeByte();
  void Transmit(std::uint8_t byte) { sent_.push_back(byte); }

  std::size_t waiting() const { return queue_.size(); }
  const std::vector<std::uint8_t>& sent() const { return sent_; }

 private:
  struct Arrival {
    std::int64_t at;
    std::vector<std::uint8_t> bytes;
  };

  bool present_ = true;
  std::deque<std::uint8_t> queue_;
  std::vector<Arrival> arrivals_;  // in the order of their times
  std::vector<std::uint8_t> sent_;
};

}  // namespace plat::sim
