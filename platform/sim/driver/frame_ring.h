// The driver's frame ring of one simulated board: a ring per channel spec (0 and 1 playout
// on channels 1 and 2, 2 and 3 capture on channels 1 and 2) over a range of the board's
// frame buffers, started, stopped, paused, flushed and aborted by Ids 6 and 18, asked for
// its status (Id 7) and frame stamps (Ids 8, 15), and emptied frame by frame by transfers
// (Ids 9, 12, 14). Request decoding is in ring_requests.cpp.
//
// The simulator's choices:
// - States (status offset 4): kRingStopped 0 (no ring: never initialised, stopped or
//   aborted), kRingReady 6 (initialised, not started), kRingRunning 3, kRingStopping 4
//   (a stop is pending; it lands at the next frame tick), kRingPaused 5. A capture is
//   transferred from in 3 and 5 (and the system's capture paths accept 1, 2, 3, 5, of
//   which the simulator uses only 3 and 5); 6 is in none of 1, 2, 3, 5, so a ring that is
//   initialised but not started is not read from.
// - Init (command 0) takes first frame value1 and last frame value2 (value3, value4 and the
//   option bytes are kept, not used); refused (ERROR_INVALID_PARAMETER) for a channel spec
//   above 3, a first frame below 0, a last frame below the first, or a last frame at or
//   beyond the board's frame count. It may re-initialise a ring in any state; the ring
//   then starts empty. Start needs an initialised ring (state 6, or 5 which resumes);
//   pause with the flag set pauses a running ring, with it clear resumes a paused one;
//   flush empties the ring; abort stops at once; stop on a ready ring stops at once and on
//   a running or paused one at the next frame tick. A fault (SetStopNeverLands) keeps a
//   stopping ring in state 4 for ever. Commands 7 and 10 are taken and do nothing. Any
//   command on a spec above 3, and a command other than these, is refused.
// - Frame ticks: the ring runs on the raster of register 0, one tick per frame (two fields
//   of an interlaced raster), at whole frame periods from virtual time 0. At every tick a
//   running capture ring whose input shows the programmed raster (capture spec 2: input 1,
//   3: input 2) takes the input's next frame: frames processed + 1, and, when the ring
//   holds fewer frames than its size (last - first + 1), the frame is written to the next
//   frame buffer of the ring (current frame) and the buffer level rises; a full ring
//   drops it (frames dropped + 1). A frame's sequence number is the count of frames the
//   ring has processed, 1 for the first. At every tick a running playout ring (specs 0
//   and 1) sends its oldest waiting frame: frames processed + 1 and the level falls, the
//   frame buffer becomes the current frame; an empty ring repeats its current frame
//   (frames dropped + 1).
// - Transfers move the oldest waiting frame of a capture ring out (the level falls by
//   one), or a frame into the next frame buffer of a playout ring (the level rises; a full
//   ring refuses with ERROR_BUSY); see ring_requests.h for the checks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace plat::sim {

inline constexpr std::uint32_t kRingStopped = 0;
inline constexpr std::uint32_t kRingRunning = 3;
inline constexpr std::uint32_t kRingStopping = 4;
inline constexpr std::uint32_t kRingPaused = 5;
inline constexpr std::uint32_t kRingReady = 6;

inline constexpr std::uint32_t kRingSpecCount = 4;

// The commands of Ids 6 and 18.
namespace ring_command {
inline constexpr std::uint32_t kInit = 0;
inline constexpr std::uint32_t kStart = 1;
inline constexpr std::uint32_t kStop = 2;
inline constexpr std::uint32_t kPause = 3;
inline constexpr std::uint32_t kStatus = 4;
inline constexpr std::uint32_t kStamp = 5;
inline constexpr std::uint32_t kFlush = 6;
inline constexpr std::uint32_t kValue = 7;
inline constexpr std::uint32_t kTransfer = 8;
inline constexpr std::uint32_t kAbort = 9;
inline constexpr std::uint32_t kTwoValues = 10;
inline constexpr std::uint32_t kTransferBlock = 11;
inline constexpr std::uint32_t kTransferBlocks = 12;
inline constexpr std::uint32_t kStampBlock = 13;
inline constexpr std::uint32_t kBlock = 14;
}  // namespace ring_command

// A frame waiting in a capture ring.
struct RingFrame {
  std::uint32_t frame = 0;     // frame buffer index in frame memory
  std::uint32_t sequence = 0;  // 1 for the ring's first frame
  std::int64_t time = 0;       // the tick it was captured at, in virtual-clock ticks (100 ns)
  std::uint64_t tick = 0;      // frame count since virtual time 0
};

struct Ring {
  std::uint32_t state = kRingStopped;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t current = 0;  // the frame buffer the latest frame went to
  std::int32_t value3 = 0;
  std::int32_t value4 = 0;
  std::uint8_t options[8] = {};
  std::uint32_t processed = 0;
  std::uint32_t dropped = 0;
  std::uint32_t written = 0;  // frames written to the ring since init
  std::deque<RingFrame> waiting;
  std::vector<RingFrame> last_writes;  // per frame buffer of the ring, from `first`
  std::uint32_t size() const { return last - first + 1; }
  bool initialised() const { return state != kRingStopped; }
};

// What a frame tick of a spec brings: whether the input shows the programmed raster.
struct TickSource {
  // Ticks per frame as num / den of the programmed raster; num 0 when there is none.
  std::uint64_t period_num = 0;
  std::uint64_t period_den = 1;
  bool input_matches[2] = {false, false};  // input 1 and input 2
};

class FrameRings {
 public:
  // The control commands of Ids 6 and 18; 0 on success, else the system error.
  std::uint32_t Init(std::uint32_t spec, std::int32_t first, std::int32_t last, std::int32_t value3,
                     std::int32_t value4, const std::uint8_t options[8], std::uint32_t frame_count);
  std::uint32_t Command(std::uint32_t spec, std::uint32_t command, bool pause_flag);

  // Brings every ring up to `now` on the ticks of `source`.
  void CatchUp(std::int64_t now, const TickSource& source);

  const Ring* Find(std::uint32_t spec) const { return spec < kRingSpecCount ? &rings_[spec] : nullptr; }
  Ring* Find(std::uint32_t spec) { return spec < kRingSpecCount ? &rings_[spec] : nullptr; }
  // The sequence number and time last written into frame buffer `frame` by a ring of
  // `spec`; false when none was.
  bool LastWrite(std::uint32_t spec, std::uint32_t frame, RingFrame* written) const;

  void SetStopNeverLands(bool never) { stop_never_lands_ = never; }

  // The frame buffer a playout transfer fills next, entered as waiting with `time`; false
  // when the ring is full.
  bool QueuePlayout(std::uint32_t spec, std::int64_t time, RingFrame* queued);

  // Test faults (frame_ring_faults.cpp). The status of `spec` answers `state` and `level`
  // until the forcing is cleared, and with ForceRange also `first` and `last` (after a
  // ForceStatus); the next `count` transfers of `spec` are refused (below 0: all of them until
  // cleared).
  struct ForcedStatus {
    bool on = false;
    std::uint32_t state = 0;
    std::uint32_t level = 0;
    bool range = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  void ForceStatus(std::uint32_t spec, std::uint32_t state, std::uint32_t level);
  void ForceRange(std::uint32_t spec, std::uint32_t first, std::uint32_t last);
  void ClearFaults();
  const ForcedStatus* Forced(std::uint32_t spec) const;
  void RefuseTransfers(std::uint32_t spec, int count);
  // True when this transfer of `spec` is to be refused; counts the fault down.
  bool TakeTransferRefusal(std::uint32_t spec);

 private:
  void Tick(std::uint32_t spec, std::int64_t time, std::uint64_t tick, bool input_matches);

  Ring rings_[kRingSpecCount];
  std::int64_t caught_up_ = 0;
  bool stop_never_lands_ = false;
  ForcedStatus forced_[kRingSpecCount];
  int refused_transfers_[kRingSpecCount] = {};
};

}  // namespace plat::sim
