/*
 * Turns elapsed virtual time into frame ticks for four rings and moves frames through their
 * queues. Commands only change a ring's state or empty its queue; the catch-up then applies the
 * state it finds to the whole span since the previous call. Time must therefore be brought up to
 * date before a command, or the new state would also govern ticks that were due earlier.
 */
#include "platform/sim/driver/frame_ring.h"

#include <algorithm>

#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/raster.h"

namespace plat::sim {

std::uint32_t FrameRings::Init(std::uint32_t spec, std::int32_t first, std::int32_t last, std::int32_t value3,
                               std::int32_t value4, const std::uint8_t options[8], std::uint32_t frame_count) {
  Ring* ring = Find(spec);
  // The cast of the last frame is sound only because the tests before it have ruled out negative
  // values.
  if (ring == nullptr || first < 0 || last < first || static_cast<std::uint32_t>(last) >= frame_count) {
    return kErrorInvalidParameter;
  }
  *ring = Ring{};
  ring->state = kRingReady;
  ring->first = static_cast<std::uint32_t>(first);
  ring->last = static_cast<std::uint32_t>(last);
  ring->current = ring->first;
  ring->value3 = value3;
  ring->value4 = value4;
  std::copy(options, options + 8, ring->options);
  // The size comes from first and last, so both must be set before this.
  ring->last_writes.assign(ring->size(), RingFrame{});
  return 0;
}

std::uint32_t FrameRings::Command(std::uint32_t spec, std::uint32_t command, bool pause_flag) {
  Ring* ring = Find(spec);
  if (ring == nullptr) return kErrorInvalidParameter;
  switch (command) {
    case ring_command::kStart:
      if (ring->state == kRingReady || ring->state == kRingPaused) {
        ring->state = kRingRunning;
        return 0;
      }
      return ring->state == kRingRunning ? 0 : kErrorInvalidParameter;
    case ring_command::kStop:
      if (ring->state == kRingReady) {
        ring->state = kRingStopped;
        ring->waiting.clear();
      } else if (ring->state == kRingRunning || ring->state == kRingPaused) {
        // The waiting frames stay queued until the tick that lands the stop.
        ring->state = kRingStopping;
      }
      return 0;
    case ring_command::kPause:
      if (pause_flag && ring->state == kRingRunning) ring->state = kRingPaused;
      if (!pause_flag && ring->state == kRingPaused) ring->state = kRingRunning;
      // A flag that does not fit the state changes nothing but still succeeds on an initialised
      // ring.
      return ring->initialised() ? 0 : kErrorInvalidParameter;
    case ring_command::kFlush:
      // The written count is kept, so the next frame goes to the buffer after the last one filled,
      // not back to the first.
      ring->waiting.clear();
      return 0;
    case ring_command::kAbort:
      ring->state = kRingStopped;
      ring->waiting.clear();
      return 0;
    case ring_command::kValue:
    case ring_command::kTwoValues:
      return 0;
    default:
      return kErrorInvalidParameter;
  }
}

void FrameRings::Tick(std::uint32_t spec, std::int64_t time, std::uint64_t tick, bool input_matches) {
  Ring& ring = rings_[spec];
  // The tick that lands a stop moves no frame.
  if (ring.state == kRingStopping) {
    if (!stop_never_lands_) {
      ring.state = kRingStopped;
      ring.waiting.clear();
    }
    return;
  }
  if (ring.state != kRingRunning) return;
  if (spec < 2) {
    if (ring.waiting.empty()) {
      ++ring.dropped;
      return;
    }
    ++ring.processed;
    ring.current = ring.waiting.front().frame;
    ring.waiting.pop_front();
    return;
  }
  if (!input_matches) return;
  ++ring.processed;
  if (ring.waiting.size() >= ring.size()) {
    ++ring.dropped;
    return;
  }
  // Buffers are used in turn: with first 10, last 12 and 4 frames written, the next goes to 10 + 4
  // % 3 = 11. Dropped frames use no buffer but do raise the sequence number, so a gap in sequence
  // shows a drop.
  ring.current = ring.first + ring.written % ring.size();
  ++ring.written;
  const RingFrame frame{ring.current, ring.processed, time, tick};
  ring.waiting.push_back(frame);
  ring.last_writes[ring.current - ring.first] = frame;
}

void FrameRings::CatchUp(std::int64_t now, const TickSource& source) {
  const std::int64_t from = caught_up_;
  if (now <= from) return;
  // This moves on even when there is no raster, so that time is not replayed once one appears.
  caught_up_ = now;
  if (source.period_num == 0) return;
  const Raster frames{source.period_num, source.period_den, false};
  // Starting one past the last tick of the previous call keeps a tick from being run twice.
  const std::uint64_t first_tick = LastInterruptAt(frames, from) + 1;
  const std::uint64_t last_tick = LastInterruptAt(frames, now);
  if (last_tick < first_tick) return;
  for (std::uint32_t spec = 0; spec < kRingSpecCount; ++spec) {
    Ring& ring = rings_[spec];
    if (ring.state != kRingRunning && ring.state != kRingStopping) continue;
    // A playout ring plays whatever the input shows.
    const bool matches = spec < 2 || source.input_matches[spec - 2];
    // Past the ring's size plus one a running ring is full (nothing empties it while time
    // runs), so the ticks beyond count as drops without being walked one by one.
    const std::uint64_t walk = std::min<std::uint64_t>(last_tick - first_tick + 1, ring.size() + 2u);
    for (std::uint64_t k = first_tick; k < first_tick + walk; ++k) {
      Tick(spec, InterruptTime(frames, k), k, matches);
    }
    // The ticks beyond: a capture ring is full (each drops a frame it processes), a playout
    // ring empty (each repeats a frame).
    const std::uint64_t rest = last_tick - first_tick + 1 - walk;
    // An empty 3-frame capture ring given 100 ticks walks 5 of them, writing 3 and dropping 2. The
    // other 95 are added here, making 100 processed and 97 dropped. The state is tested again
    // because a pending stop may have landed during the walk.
    if (rest != 0 && ring.state == kRingRunning && matches) {
      if (spec >= 2) ring.processed += static_cast<std::uint32_t>(rest);
      ring.dropped += static_cast<std::uint32_t>(rest);
    }
  }
}

bool FrameRings::QueuePlayout(std::uint32_t spec, std::int64_t time, RingFrame* queued) {
  Ring* ring = Find(spec);
  if (ring == nullptr || !ring->initialised() || ring->waiting.size() >= ring->size()) return false;
  // Braced initialisers run left to right, so the buffer is chosen from the old count and the
  // sequence takes the new one: a fresh ring from 10 gives frame 10, sequence 1. A ring that is
  // ready but not started also accepts frames.
  const RingFrame frame{ring->first + ring->written % ring->size(), ++ring->written, time, 0};
  ring->waiting.push_back(frame);
  ring->last_writes[frame.frame - ring->first] = frame;
  *queued = frame;
  return true;
}

bool FrameRings::LastWrite(std::uint32_t spec, std::uint32_t frame, RingFrame* written) const {
  const Ring* ring = Find(spec);
  if (ring == nullptr || !ring->initialised() || frame < ring->first || frame > ring->last) return false;
  const RingFrame& last = ring->last_writes[frame - ring->first];
  // Sequences start at 1, so 0 marks a buffer not written since the ring was initialised.
  if (last.sequence == 0) return false;
  *written = last;
  return true;
}

}  // namespace plat::sim
