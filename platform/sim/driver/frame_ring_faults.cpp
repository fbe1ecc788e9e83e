// The frame rings' test faults: forced status values and refused transfers per channel spec.
#include "platform/sim/driver/frame_ring.h"

namespace plat::sim {

// The whole entry is assigned, so a range set earlier is reset; call ForceRange after this, not
// before.
void FrameRings::ForceStatus(std::uint32_t spec, std::uint32_t state, std::uint32_t level) {
  if (spec < kRingSpecCount) forced_[spec] = {true, state, level};
}

void FrameRings::ForceRange(std::uint32_t spec, std::uint32_t first, std::uint32_t last) {
  if (spec < kRingSpecCount) {
    // Leaves the on flag alone, so a range by itself does not make Forced return the entry.
    forced_[spec].range = true;
    forced_[spec].first = first;
    forced_[spec].last = last;
  }
}

void FrameRings::ClearFaults() {
  for (std::uint32_t spec = 0; spec < kRingSpecCount; ++spec) {
    forced_[spec] = {};
    refused_transfers_[spec] = 0;
  }
}

const FrameRings::ForcedStatus* FrameRings::Forced(std::uint32_t spec) const {
  return spec < kRingSpecCount && forced_[spec].on ? &forced_[spec] : nullptr;
}

void FrameRings::RefuseTransfers(std::uint32_t spec, int count) {
  if (spec < kRingSpecCount) refused_transfers_[spec] = count;
}

bool FrameRings::TakeTransferRefusal(std::uint32_t spec) {
  if (spec >= kRingSpecCount || refused_transfers_[spec] == 0) return false;
  // Only a positive count runs down: 2 refuses two transfers and then lets them pass, while a
  // negative count refuses until it is replaced or cleared.
  if (refused_transfers_[spec] > 0) --refused_transfers_[spec];
  return true;
}

}  // namespace plat::sim
