/*
 * Bytes wait as timed arrivals until CatchUp moves the due ones into the receive queue, which
 * TakeByte empties one byte at a time. Control and TakeByte take no time, so they see only what
 * the last CatchUp moved.
 */
#include "platform/sim/driver/rs422.h"

#include <algorithm>

namespace plat::sim {

void Rs422Port::Arrive(std::int64_t at, std::vector<std::uint8_t> bytes) {
  // After every arrival of the same time or earlier, so that arrivals keep their order.
  auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                                [](std::int64_t t, const Arrival& a) { return t < a.at; });
  arrivals_.insert(later, Arrival{at, std::move(bytes)});
}

std::uint32_t Rs422Port::CatchUp(std::int64_t now) {
  std::uint32_t arrived = 0;
  auto it = arrivals_.begin();
  // Counts arrivals, not bytes: one with three bytes adds 1, and so does an empty one.
  for (; it != arrivals_.end() && it->at <= now; ++it, ++arrived) {
    queue_.insert(queue_.end(), it->bytes.begin(), it->bytes.end());
  }
  arrivals_.erase(arrivals_.begin(), it);
  return arrived;
}

std::int64_t Rs422Port::NextArrival() const { return arrivals_.empty() ? -1 : arrivals_.front().at; }

std::uint32_t Rs422Port::Control(std::uint32_t stored) const {
  return StoredControl(stored) | (present_ ? kRs422PresentBit : 0u) | (queue_.empty() ? 0u : kRs422ByteReadyBit);
}

std::uint32_t Rs422Port::TakeByte() {
  if (queue_.empty()) return 0;
  const std::uint8_t byte = queue_.front();
  queue_.pop_front();
  return byte;
}

}  // namespace plat::sim
