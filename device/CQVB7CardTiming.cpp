// The card's output timing: register 14 holds the horizontal position in its low half and
// the vertical one in its high half, set as offsets from the board's default for the format
// in force and kept within the format's range.
#include <algorithm>

#include "device/BoardCapabilities.h"
#include "device/CQVB7Card.h"
#include "device/QVB7Register.h"

namespace {

// Reads of the line counter while waiting for one frame to pass. A frame holds at most a few
// thousand lines and one read takes at least a microsecond, so a counter that has not shown
// its first reading again after this many reads is not counting lines.
constexpr int kLineCountPollLimit = 100000;

// A one-step move of the horizontal position needs a frame with a position two further on
// first, except on this board.
constexpr QVB7BoardID kQVB7BoardOneStepAtOnce = kQVB7BoardApHD;

// The register value of `offset` from `base` (added or subtracted), clamped to [low, high];
// computed in 64 bits, so that no offset wraps.
std::uint32_t Position(std::int32_t base, std::int32_t offset, bool adds, std::int32_t low, std::int32_t high) {
  const std::int64_t target = adds ? std::int64_t{base} + offset : std::int64_t{base} - offset;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, low, high)) & 0xFFFFu;
}

// The offset a register half stands for.
std::int32_t OffsetOf(std::uint32_t half, std::int32_t base, bool adds) {
  const std::int64_t value = half;
  return static_cast<std::int32_t>(adds ? value - base : base - value);
}

}  // namespace

bool CQVB7Card::GetOutputTimingRange(QVB7TimingRange* range) {
  QVB7VideoFormat format = kQVB7FormatUnknown;
  return GetVideoFormat(&format) && FindOutputTimingRange(board_id_, board_type_, format, range);
}

bool CQVB7Card::GetOutputTimingRange(std::int32_t* horizontal_default, std::int32_t* horizontal_minimum,
                                     std::int32_t* horizontal_maximum, std::int32_t* vertical_default,
                                     std::int32_t* vertical_minimum, std::int32_t* vertical_maximum) {
  QVB7TimingRange range{};
  if (!GetOutputTimingRange(&range)) return false;
  if (horizontal_default != nullptr) *horizontal_default = range.horizontalDefault;
  if (horizontal_minimum != nullptr) *horizontal_minimum = range.horizontalMinimum;
  if (horizontal_maximum != nullptr) *horizontal_maximum = range.horizontalMaximum;
  if (vertical_default != nullptr) *vertical_default = range.verticalDefault;
  if (vertical_minimum != nullptr) *vertical_minimum = range.verticalMinimum;
  if (vertical_maximum != nullptr) *vertical_maximum = range.verticalMaximum;
  return true;
}

bool CQVB7Card::TimingTarget(bool vertical, std::int32_t offset, std::uint32_t* target, std::uint32_t* timing) {
  QVB7TimingRange range{};
  if (!GetOutputTimingRange(&range)) return false;
  const bool adds = BoardTimingOffsetsAdd(board_id_);
  *target = vertical ? Position(range.verticalDefault, offset, adds, range.verticalMinimum, range.verticalMaximum)
                     : Position(range.horizontalDefault, offset, adds, range.horizontalMinimum,
                                range.horizontalMaximum);
  return GetOutputTiming(timing);
}

bool CQVB7Card::SetHorizontalTimingOffset(std::int32_t offset) {
  std::uint32_t target = 0;
  std::uint32_t timing = 0;
  if (!TimingTarget(false, offset, &target, &timing)) return false;
  const std::uint32_t current = timing & 0xFFFFu;
  const std::uint32_t high = timing & 0xFFFF0000u;
  if (target == current) return true;
  // A move by one line takes effect when the position goes two past it for a frame first;
  // below 2 there is no such position, and the move is written at once.
  std::uint32_t step = target;
  if (board_id_ != kQVB7BoardOneStepAtOnce) {
    if (target == current + 1) step = target + 2;
    if (target + 1 == current && target >= 2) step = target - 2;
  }
  bool waited = true;
  if (step != target) {
    SetOutputTiming(high | (step & 0xFFFFu));
    std::uint32_t first = 0;
    GetLineCount(&first);
    waited = false;
    for (int poll = 0; poll < kLineCountPollLimit && !waited; ++poll) {
      std::uint32_t line = 0;
      waited = GetLineCount(&line) && line == first;
    }
  }
  // The final position is written even when the frame could not be waited for, so that the
  // output never stays at the intermediate one.
  SetOutputTiming(high | target);
  return waited;
}

bool CQVB7Card::SetVerticalTimingOffset(std::int32_t offset) {
  std::uint32_t target = 0;
  std::uint32_t timing = 0;
  if (!TimingTarget(true, offset, &target, &timing)) return false;
  SetOutputTiming((target << 16) | (timing & 0xFFFFu));
  return true;
}

bool CQVB7Card::GetHorizontalTimingOffset(std::int32_t* offset) {
  QVB7TimingRange range{};
  std::uint32_t timing = 0;
  if (!GetOutputTimingRange(&range) || !GetOutputTiming(&timing)) return false;
  *offset = OffsetOf(timing & 0xFFFFu, range.horizontalDefault, BoardTimingOffsetsAdd(board_id_));
  return true;
}

bool CQVB7Card::GetVerticalTimingOffset(std::int32_t* offset) {
  QVB7TimingRange range{};
  std::uint32_t timing = 0;
  if (!GetOutputTimingRange(&range) || !GetOutputTiming(&timing)) return false;
  *offset = OffsetOf(timing >> 16, range.verticalDefault, BoardTimingOffsetsAdd(board_id_));
  return true;
}
