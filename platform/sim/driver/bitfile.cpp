/*
 * Keeps the simulated board's loaded bit file record and its configuration flash. Describe lays
 * the description out as a fixed 1028-byte record, while StartFlashRead and TakeFlashBusy share a
 * countdown that makes a flash read look slow to a polling driver.
 */
#include "platform/sim/driver/bitfile.h"

#include <algorithm>

#include "platform/sim/driver/layout.h"

namespace plat::sim {
namespace {

// Offsets in the 1028-byte description.
constexpr std::size_t kDriverWord0 = 0;
constexpr std::size_t kDriverWord1 = 4;
constexpr std::size_t kRecordSize = 8;
constexpr std::size_t kLength = 12;
constexpr std::size_t kDate = 16;
constexpr std::size_t kTime = 32;
constexpr std::size_t kDesign = 48;
constexpr std::size_t kType = 68;
constexpr std::size_t kPart = 72;
constexpr std::size_t kSelector = 88;
constexpr std::uint32_t kDescriptionSize = 1028;

// A text NUL-padded into its field, cut at the field's size.
void PutText(std::span<std::uint8_t> out, std::size_t offset, std::size_t size, const std::string& text) {
  // Writes no padding itself and relies on Describe having zeroed the record; a text that fills
  // its field gets no terminating NUL.
  const std::size_t n = std::min(size, text.size());
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

void BitFiles::Describe(std::span<std::uint8_t> out) const {
  std::fill_n(out.begin(), kDescriptionSize, std::uint8_t{0});
  layout::Put32(out, kDriverWord0, description_.driver_word0);
  layout::Put32(out, kDriverWord1, description_.driver_word1);
  layout::Put32(out, kRecordSize, kDescriptionSize);
  layout::Put32(out, kLength, description_.length);
  PutText(out, kDate, 16, description_.date);
  PutText(out, kTime, 16, description_.time);
  PutText(out, kDesign, 20, description_.design);
  // Comes from the loaded type, not the description, so a load changes it while the texts stay.
  layout::Put32(out, kType, loaded_type_);
  PutText(out, kPart, 16, description_.part);
  layout::Put32(out, kSelector, 0);
}

void BitFiles::SetFlashHeader(std::span<const std::uint8_t> bytes) {
  // Erasing first keeps bytes of an earlier, longer header from surviving.
  flash_.fill(0xFF);
  std::copy_n(bytes.begin(), std::min(bytes.size(), flash_.size()), flash_.begin());
}

std::uint32_t BitFiles::StartFlashRead(std::uint32_t address) {
  busy_reads_ = kFlashBusyReads;
  std::uint32_t word = 0;
  for (std::uint32_t i = 0; i < 4; ++i) {
    // The 64-bit sum keeps an address near 0xFFFFFFFF from wrapping round to the header. A read at
    // 254 takes the last two header bytes and then two of 0xFF.
    const std::uint64_t at = static_cast<std::uint64_t>(address) + i;
    const std::uint8_t byte = at < flash_.size() ? flash_[at] : 0xFF;
    word |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  return word;
}

std::uint32_t BitFiles::TakeFlashBusy() {
  // A stuck flash leaves the countdown untouched, so it resumes where it was once unstuck.
  if (stuck_) return kFlashBusyBit;
  if (busy_reads_ == 0) return 0;
  --busy_reads_;
  return kFlashBusyBit;
}

}  // namespace plat::sim
