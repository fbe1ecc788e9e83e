/*
 * Carries out the frame-ring requests that CarryOutRequest hands over once it has compared record
 * and answer sizes with the request's shape; the fixed offsets used here rest on that check.
 * FrameRingRequest picks a handler by Id, and the handler refuses an unexpected command or stray
 * bytes before it touches a ring. A transfer on spec 0 or 1 copies host memory into a frame
 * buffer. On a higher spec it takes the oldest waiting frame and computes picture, audio and
 * timecode from its sequence and tick. OverlayRingFrame puts the same picture into a plain DMA
 * read.
 */
#include "platform/sim/driver/ring_requests.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/sim/driver/errors.h"
#include "platform/sim/driver/input.h"
#include "platform/sim/driver/layout.h"
#include "platform/sim/driver/raster.h"
#include "platform/sim/driver/test_pattern.h"

namespace plat::sim {
namespace {

using layout::Get32;
using layout::Get64;
using layout::Put32;
using layout::Put64;
namespace rl = ring_layout;

RequestOutcome Refuse(std::uint32_t error) { return {false, error, 0}; }
RequestOutcome Done() { return {true, 0, 0}; }

// Tests the bytes from `from` up to but not including `to`; the record must reach that far.
bool ZeroBytes(std::span<const std::uint8_t> record, std::size_t from, std::size_t to) {
  return std::all_of(record.begin() + static_cast<std::ptrdiff_t>(from),
                     record.begin() + static_cast<std::ptrdiff_t>(to), [](std::uint8_t b) { return b == 0; });
}

// Eight option bytes, each of which must be 0 or 1.
bool FlagBytes(std::span<const std::uint8_t> record, std::size_t from) {
  return std::all_of(record.begin() + static_cast<std::ptrdiff_t>(from),
                     record.begin() + static_cast<std::ptrdiff_t>(from + 8), [](std::uint8_t b) { return b <= 1; });
}

// Register 0: rate bits 0-2 with bit 22 as bit 3, geometry bits 3-6, standard bits 7-9.
std::uint32_t RateOf(std::uint32_t global) { return (global & 7u) | (((global >> 22) & 1u) << 3); }
// AudioBytes reads the number of audio channels from bits 16 and 20 of this register.
constexpr std::uint32_t kAudioControlRegister = 24;

std::uint32_t GeometryOf(std::uint32_t global) { return (global >> 3) & 0xFu; }
std::uint32_t StandardOf(std::uint32_t global) { return (global >> 7) & 7u; }

// Whether a receiver showing `wire` sees the raster register 0 programs.
bool WireMatches(const WireFormat& wire, std::uint32_t global) {
  // The rate has to agree whatever the standard, so the same raster at another rate does not
  // match.
  if (wire.rate != RateOf(global)) return false;
  constexpr std::uint32_t k525 = 1, k625 = 2, k720 = 3, k1080 = 4, k2K1080 = 8, k2K1556 = 9;
  // The 2K raster with 1080 lines counts as 1080 here; standards 0 and 4 then differ only in
  // whether the wire is progressive.
  const bool hd1080 = wire.raster == k1080 || wire.raster == k2K1080;
  switch (StandardOf(global)) {
    case 0: return hd1080 && !wire.progressive;
    case 4: return hd1080 && wire.progressive;
    case 1: return wire.raster == k720;
    case 2: return wire.raster == k525;
    case 3: return wire.raster == k625;
    case 5: return wire.raster == k2K1556;
    // Standards 6 and 7 match no wire format.
    default: return false;
  }
}

// The channel control register of a capture spec: 2 channel 1 (register 1), 3 channel 2
// (register 5); the frame-buffer format is bits 1-4 with bit 6 as bit 4.
std::uint32_t FrameBufferFormatOf(const Board& board, std::uint32_t spec) {
  std::uint32_t control = 0;
  board.Peek(spec == 3 ? 5u : 1u, &control);
  // For example, a control value of 0x42 has 1 in bits 1-4 and bit 6 set, which gives 1 + 16 =
  // format 17.
  return ((control >> 1) & 0xFu) | (((control >> 6) & 1u) << 4);
}

// Reads the registers at the time of the call, not at capture: a frame that waits in a ring is
// laid out by the geometry and format in force when it is fetched.
PatternLayout FrameLayout(const Board& board, std::uint32_t spec) {
  std::uint32_t global = 0;
  board.Peek(reg::kGlobalControl, &global);
  return LayoutOf(PictureOfGeometry(GeometryOf(global)), FrameBufferFormatOf(board, spec));
}

std::uint32_t FramesPerSecond(const TickSource& source) {
  // A source without a raster has period 0, which must not reach the division below.
  if (source.period_num == 0) return 0;
  // period = num / den ticks per frame: fps = frequency x den / num, rounded.
  const std::uint64_t scaled = static_cast<std::uint64_t>(clock::kVirtualFrequency) * source.period_den;
  // Half the divisor is added to round to nearest, so 30000/1001 frames per second gives 30 and
  // 60000/1001 gives 60.
  return static_cast<std::uint32_t>((scaled + source.period_num / 2) / source.period_num);
}

RequestOutcome Control(Board& board, std::span<const std::uint8_t> record) {
  const std::uint32_t command = Get32(record, rl::kCommand);
  const std::uint32_t spec = Get32(record, rl::kSpec);
  bool clean = false;
  // Each command has its own set of meaningful bytes; the rest of the body must be 0, so a value
  // sent with a command that takes none is refused before the ring is touched.
  switch (command) {
    case ring_command::kInit: clean = ZeroBytes(record, 52, 56) && FlagBytes(record, rl::kOptions); break;
    case ring_command::kPause: clean = ZeroBytes(record, 32, 44) && record[44] <= 1 && ZeroBytes(record, 45, 56); break;
    case ring_command::kValue: clean = ZeroBytes(record, 36, 56); break;
    case ring_command::kTwoValues: clean = ZeroBytes(record, 40, 56); break;
    default: clean = ZeroBytes(record, 32, 56); break;
  }
  if (!clean) return Refuse(kErrorInvalidParameter);
  std::uint32_t error = 0;
  if (command == ring_command::kInit) {
    // This form of the record has no fourth value, so 1 is passed where Init4 reads one from its
    // longer record.
    error = board.frame_rings().Init(spec, static_cast<std::int32_t>(Get32(record, rl::kValue1)),
                                     static_cast<std::int32_t>(Get32(record, rl::kValue2)),
                                     static_cast<std::int32_t>(Get32(record, rl::kValue3)), 1,
                                     record.data() + rl::kOptions, board.memory().frame_count());
  } else {
    error = board.frame_rings().Command(spec, command, record[rl::kOptions] != 0);
  }
  return error == 0 ? Done() : Refuse(error);
}

// The longer initialisation record: the same call as in Control, with a fourth value and the
// option bytes at another offset.
RequestOutcome Init4(Board& board, std::span<const std::uint8_t> record) {
  if (Get32(record, rl::kCommand) != ring_command::kInit || !ZeroBytes(record, 48, 72) ||
      !ZeroBytes(record, 80, 88) || !FlagBytes(record, rl::kInitOptions)) {
    return Refuse(kErrorInvalidParameter);
  }
  const std::uint32_t error = board.frame_rings().Init(
      Get32(record, rl::kSpec), static_cast<std::int32_t>(Get32(record, rl::kValue1)),
      static_cast<std::int32_t>(Get32(record, rl::kValue2)), static_cast<std::int32_t>(Get32(record, rl::kValue3)),
      static_cast<std::int32_t>(Get32(record, rl::kInitValue4)), record.data() + rl::kInitOptions,
      board.memory().frame_count());
  return error == 0 ? Done() : Refuse(error);
}

RequestOutcome Status(Board& board, std::vector<std::uint8_t>& record) {
  // The answer area must arrive as zeros, and the code below relies on that for the fields it
  // leaves unset.
  if (Get32(record, rl::kCommand) != ring_command::kStatus || !ZeroBytes(record, rl::kStatus, 112)) {
    return Refuse(kErrorInvalidParameter);
  }
  const std::uint32_t spec = Get32(record, rl::kSpec);
  const Ring* ring = board.frame_rings().Find(spec);
  if (ring == nullptr) return Refuse(kErrorInvalidParameter);
  const std::span<std::uint8_t> status = std::span<std::uint8_t>(record).subspan(rl::kStatus, rl::kStatusSize);
  Put32(status, rl::kStatusSpec, spec);
  // A ring that is not initialised still answers with success: its spec is filled in and the other
  // fields stay 0, unless a forced status follows.
  if (ring->initialised()) {
    Put32(status, rl::kStatusState, ring->state);
    Put32(status, rl::kStatusFirst, ring->first);
    Put32(status, rl::kStatusLast, ring->last);
    Put32(status, rl::kStatusCurrent, ring->current);
    Put32(status, rl::kStatusProcessed, ring->processed);
    Put32(status, rl::kStatusDropped, ring->dropped);
    Put32(status, rl::kStatusLevel, static_cast<std::uint32_t>(ring->waiting.size()));
  }
  // Comes after the ring's own values so that the forced ones win, even on a ring that is not
  // initialised. First and last frame change only when the forced status carries a range.
  if (const FrameRings::ForcedStatus* forced = board.frame_rings().Forced(spec)) {
    Put32(status, rl::kStatusState, forced->state);
    Put32(status, rl::kStatusLevel, forced->level);
    if (forced->range) {
      Put32(status, rl::kStatusFirst, forced->first);
      Put32(status, rl::kStatusLast, forced->last);
    }
  }
  return Done();
}

// Serves two Ids whose records share one layout and differ in the command they must carry, which
// the caller passes in.
RequestOutcome Stamp(Board& board, std::vector<std::uint8_t>& record, std::uint32_t command) {
  if (Get32(record, rl::kCommand) != command || !ZeroBytes(record, 36, 40)) return Refuse(kErrorInvalidParameter);
  const std::uint32_t spec = Get32(record, rl::kSpec);
  const Ring* ring = board.frame_rings().Find(spec);
  if (ring == nullptr) return Refuse(kErrorInvalidParameter);
  if (!ring->initialised()) return Refuse(kErrorNotReady);
  const std::span<std::uint8_t> stamp = std::span<std::uint8_t>(record).subspan(rl::kStamp, rl::kStampSize);
  // The two fields the caller filled, at 0 and 16, are saved because the whole stamp is cleared
  // next and they have to come back unchanged.
  const std::uint32_t caller_spec = Get32(stamp, 0);
  const std::uint32_t caller_frame = Get32(stamp, 16);
  std::fill(stamp.begin(), stamp.end(), std::uint8_t{0});
  Put32(stamp, 0, caller_spec);
  Put32(stamp, 16, caller_frame);
  Put32(stamp, rl::kStampState, ring->state);
  RingFrame written;
  // kValue1 is the frame asked about. If LastWrite finds no write to it, the request still
  // succeeds, with time and sequence 0.
  if (board.frame_rings().LastWrite(spec, Get32(record, rl::kValue1), &written)) {
    Put64(stamp, rl::kStampTime, static_cast<std::uint64_t>(written.time));
    Put32(stamp, rl::kStampSequence, written.sequence);
  }
  return Done();
}

// Only checks the request and that the spec has a ring; it changes nothing on the board.
RequestOutcome Block(Board& board, std::span<const std::uint8_t> record) {
  if (Get32(record, rl::kCommand) != ring_command::kBlock || !ZeroBytes(record, 32, rl::kStampBlock)) {
    return Refuse(kErrorInvalidParameter);
  }
  return board.frame_rings().Find(Get32(record, rl::kSpec)) != nullptr ? Done() : Refuse(kErrorInvalidParameter);
}

// Writes `count` bytes of the frame, laid out as the transfer asks, to `buffer`.
void WriteFrame(const PatternLayout& frame, std::uint32_t sequence, std::uint8_t* buffer, std::uint64_t count,
                std::uint64_t stride, bool flip) {
  // An empty layout has nothing to draw, and a zero stride would divide by zero in the next line.
  if (frame.row_bytes == 0 || stride == 0) return;
  // Rounds up so that a partly filled last row counts: 1000 bytes at a stride of 400 make 3 rows,
  // the last with 200 bytes.
  const std::uint64_t rows = std::min<std::uint64_t>(frame.rows, (count + stride - 1) / stride);
  // Every row but the first is the same: make it once.
  std::vector<std::uint8_t> row(frame.row_bytes);
  std::vector<std::uint8_t> first(frame.row_bytes);
  PatternRow(frame, 1, sequence, row);
  PatternRow(frame, 0, sequence, first);
  // A stride shorter than a row cuts the row off; a longer one leaves the bytes between rows
  // untouched.
  const std::uint64_t per_row = std::min<std::uint64_t>(frame.row_bytes, stride);
  for (std::uint64_t r = 0; r < rows; ++r) {
    // With flip, row 0 goes to the last stride of the buffer. In the example of 1000 bytes it
    // starts at 800.
    const std::uint64_t at = (flip ? rows - 1 - r : r) * stride;
    if (at >= count) continue;
    // Keeps the copy within `count` when the last stride is only partly there; with flip it is row
    // 0 that gets cut.
    const std::uint64_t bytes = std::min(per_row, count - at);
    std::memcpy(buffer + at, (r == 0 ? first : row).data(), static_cast<std::size_t>(bytes));
  }
}

// A frame from the host into the playout ring's next frame buffer.
RequestOutcome Playout(Board& board, std::uint32_t spec, std::uint64_t video, std::uint32_t bytes,
                       std::span<std::uint8_t> out, std::int64_t now) {
  // Transfer has already checked the spec and that the ring is initialised, so the pointer is used
  // without a test.
  const Ring* ring = board.frame_rings().Find(spec);
  // A full ring refuses the frame instead of overwriting one that still waits. A size of 0 would
  // end here too, before the modulo below.
  if (ring->waiting.size() >= ring->size()) return Refuse(kErrorBusy);
  DmaOrder order;
  order.host_address = video;
  // Frame buffers are used in turn: with first 10, size 4 and 6 frames written, the next is 10 + 6
  // % 4 = 12.
  order.frame = ring->first + ring->written % ring->size();
  // A longer host buffer is cut to one frame buffer, so the copy does not run into the next.
  order.byte_count = std::min(bytes, board.memory().frame_size());
  order.sync = 1;
  // The copy comes before the queueing, so a failed one leaves the ring as it was.
  if (const std::uint32_t error = board.memory().Dma(nullptr, order); error != 0) return Refuse(error);
  RingFrame queued;
  board.frame_rings().QueuePlayout(spec, now, &queued);
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  Put32(out, rl::kDoneFrame, queued.frame);
  Put64(out, rl::kDoneTime, static_cast<std::uint64_t>(now));
  Put64(out, rl::kDoneTransferTime, static_cast<std::uint64_t>(now));
  return {true, 0, static_cast<std::uint32_t>(rl::kDoneSize)};
}

// Bytes of audio the frame of tick `tick` brings, for the channels register 24 selects, at
// most `capacity`: samples floor((k + 1) x 48000 x period) - floor(k x 48000 x period) with
// the period in seconds (num / (den x frequency)).
std::uint32_t AudioBytes(const Board& board, std::uint64_t tick, std::uint32_t capacity) {
  std::uint32_t control = 0;
  board.Peek(kAudioControlRegister, &control);
  // Bit 20 is tested first and so outranks bit 16: 16 channels, else 8, else 6.
  const std::uint64_t channels = (control & (1u << 20)) != 0 ? 16 : (control & (1u << 16)) != 0 ? 8 : 6;
  const TickSource source = board.RingTickSource();
  const std::uint64_t den = source.period_den * static_cast<std::uint64_t>(clock::kVirtualFrequency);
  if (source.period_num == 0 || den == 0) return 0;
  const auto at = [&](std::uint64_t k) {
    // The product of tick, sample rate and period can exceed 64 bits in a long run, hence the
    // 128-bit step before the division.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(k) * 48000 * source.period_num) / den);
  };
  // Taking the difference of two rounded totals keeps rounding from adding up. At 30000/1001
  // frames per second the frames from tick 0 bring 1601, 1602, 1601, 1602 and 1602 samples,
  // exactly 8008 in five. Each sample takes 4 bytes per channel.
  const std::uint64_t bytes = (at(tick + 1) - at(tick)) * channels * 4;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, capacity));
}

RequestOutcome Transfer(Board& board, std::span<const std::uint8_t> record, std::span<std::uint8_t> out,
                        std::uint32_t id, std::int64_t now) {
  const std::uint32_t expected = id == layout::kIdTransfer        ? ring_command::kTransfer
                                 : id == layout::kIdTransferBlock ? ring_command::kTransferBlock
                                                                  : ring_command::kTransferBlocks;
  // The spec in the outer record must be 0; the one that counts is inside the transfer structure
  // and is read below.
  if (Get32(record, rl::kCommand) != expected || Get32(record, rl::kSpec) != 0 ||
      !ZeroBytes(record, rl::kTransfer + 168, 360)) {
    return Refuse(kErrorInvalidParameter);
  }
  const std::span<const std::uint8_t> xfer = record.subspan(rl::kTransfer, 168);
  const std::uint32_t spec = Get32(xfer, rl::kXferSpec);
  // This has to come before Find, whose result is used without a null test.
  if (spec >= kRingSpecCount) return Refuse(kErrorInvalidParameter);
  Ring* ring = board.frame_rings().Find(spec);
  if (!ring->initialised()) return Refuse(kErrorNotReady);
  const std::uint64_t video = Get64(xfer, rl::kXferVideo);
  const std::uint32_t video_size = Get32(xfer, rl::kXferVideoSize);
  const std::uint32_t limit = Get32(xfer, rl::kXferLimit);
  const std::uint64_t audio = Get64(xfer, rl::kXferAudio);
  const std::uint32_t audio_size = Get32(xfer, rl::kXferAudioSize);
  const std::uint32_t byte_count = Get32(xfer, rl::kXferBytes);
  // An audio address is needed only when an audio size is given; video is required in each
  // transfer.
  if (video == 0 || (audio_size != 0 && audio == 0)) return Refuse(kErrorInvalidAddress);
  if ((limit != 0 && limit > video_size) || audio_size % 4 != 0 || (audio_size != 0 && audio % 4 != 0)) {
    return Refuse(kErrorInvalidParameter);
  }
  if (byte_count > video_size) return Refuse(kErrorInsufficientBuffer);
  // Placed after the argument checks and before the frame is taken: a malformed request does not
  // get this far, and a refusal here leaves the waiting frame in its ring.
  if (board.frame_rings().TakeTransferRefusal(spec)) return Refuse(kErrorGenFailure);
  // A byte count of 0 stands for the whole video buffer.
  if (spec < 2) return Playout(board, spec, video, byte_count != 0 ? byte_count : video_size, out, now);
  if (ring->waiting.empty()) return Refuse(kErrorNoMoreItems);

  // Copied before pop_front, which destroys the front element. From here on the frame has left the
  // ring, and nothing below refuses the request.
  const RingFrame frame = ring->waiting.front();
  ring->waiting.pop_front();
  const PatternLayout layout = FrameLayout(board, spec);
  const std::uint64_t frame_bytes = layout.frame_bytes();
  std::uint64_t count = byte_count != 0 ? byte_count : std::min<std::uint64_t>(frame_bytes, video_size);
  // The count ends up no larger than the frame or the caller's buffer: a given byte count was
  // compared with video_size above, and the default is already the smaller of the two.
  count = std::min(count, frame_bytes);
  const std::uint32_t row_bytes = Get32(xfer, rl::kXferRowBytes);
  auto* buffer = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(video));
  // A row size of 0 asks for rows packed without gaps.
  WriteFrame(layout, frame.sequence, buffer, count, row_bytes != 0 ? row_bytes : layout.row_bytes,
             Get32(xfer, rl::kXferFlip) == 1);

  std::fill(out.begin(), out.end(), std::uint8_t{0});
  Put32(out, rl::kDoneFrame, frame.frame);
  Put64(out, rl::kDoneTime, static_cast<std::uint64_t>(frame.time));
  Put64(out, rl::kDoneTransferTime, static_cast<std::uint64_t>(now));
  // Audio also needs the ring's first option to be set. Otherwise the audio buffer is left alone
  // and the answer reports 0 bytes.
  if (audio_size != 0 && ring->options[0] != 0) {
    const std::uint32_t audio_bytes = AudioBytes(board, frame.tick, audio_size);
    // Every audio byte is the low byte of the frame's sequence, so sequence 258 fills the buffer
    // with 2.
    std::memset(reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(audio)),
                static_cast<int>(frame.sequence & 0xFF), audio_bytes);
    Put32(out, rl::kDoneAudioBytes, audio_bytes);
  }
  // Specs 2 and 3 belong to inputs 0 and 1. Without timecode on the input the three timecode words
  // stay 0.
  if (board.input_signal(spec - 2).timecode) {
    std::uint32_t low = 0, high = 0;
    // Derived from the frame's tick and not from `now`, so a late transfer does not shift the
    // timecode.
    SimRp188(frame.tick, FramesPerSecond(board.RingTickSource()), &low, &high);
    // The frame's DBB word says that its words hold received timecode.
    Put32(out, rl::kDoneDbb, kRp188PresentBit);
    Put32(out, rl::kDoneLow, low);
    Put32(out, rl::kDoneHigh, high);
  }
  return {true, 0, static_cast<std::uint32_t>(rl::kDoneSize)};
}

}  // namespace

TickSource Board::RingTickSource() const {
  std::uint32_t global = 0;
  Peek(reg::kGlobalControl, &global);
  TickSource source;
  const Raster raster = InterruptRasterOf(global);
  // Without a raster or a known picture geometry the default source goes back, before any input is
  // compared.
  if (!raster.Runs() || !PictureOfGeometry(GeometryOf(global)).known()) return source;
  // One tick per frame: an interlaced raster interrupts twice a frame.
  source.period_num = raster.period_num;
  // InterruptRasterOf doubled the denominator for fields, so halving it is exact: 30000 became
  // 60000 and returns to 30000.
  source.period_den = raster.per_field ? raster.period_den / 2 : raster.period_den;
  for (std::uint32_t input = 0; input < 2; ++input) {
    // An absent input, or one whose format is not found, counts as not matching.
    const WireFormat* wire = inputs_[input].present() ? FindWireFormat(inputs_[input].format) : nullptr;
    source.input_matches[input] = wire != nullptr && WireMatches(*wire, global);
  }
  return source;
}

// DmaRequest calls this after a successful read to the host, to replace what was copied with the
// picture a capture ring last wrote to that frame.
void OverlayRingFrame(Board& board, const DmaOrder& order) {
  // A frame that IsResident reports keeps the bytes the DMA delivered.
  if (board.memory().IsResident(order.frame) || order.byte_count == 0) return;
  // Starts at 2, the first capture spec. The first ring with a write to this frame decides the
  // picture, and the loop ends there.
  for (std::uint32_t spec = 2; spec < kRingSpecCount; ++spec) {
    RingFrame written;
    if (!board.frame_rings().LastWrite(spec, order.frame, &written)) continue;
    const PatternLayout layout = FrameLayout(board, spec);
    const std::uint64_t start = order.offset;
    // Bytes asked for beyond the end of the picture stay as the DMA left them.
    const std::uint64_t end = std::min<std::uint64_t>(start + order.byte_count, layout.frame_bytes());
    if (layout.row_bytes == 0 || start >= end) return;
    auto* host = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(order.host_address));
    std::vector<std::uint8_t> row(layout.row_bytes);
    std::vector<std::uint8_t> first(layout.row_bytes);
    PatternRow(layout, 1, written.sequence, row);
    PatternRow(layout, 0, written.sequence, first);
    // Starts at the row that holds the offset. With rows of 100 bytes, offset 250 and 100 bytes to
    // copy, row 2 gives its last 50 bytes to the start of the host buffer and row 3 its first 50
    // after them.
    for (std::uint64_t r = start / layout.row_bytes; r * layout.row_bytes < end; ++r) {
      const std::uint64_t row_start = r * layout.row_bytes;
      const std::uint64_t from = std::max(start, row_start);
      const std::uint64_t to = std::min(end, row_start + layout.row_bytes);
      std::memcpy(host + (from - start), (r == 0 ? first : row).data() + (from - row_start),
                  static_cast<std::size_t>(to - from));
    }
    return;
  }
}

// Splits a frame count into time of day, one decimal digit per byte-aligned field. At 30 frames
// per second, count 111702 is 01:02:03:12, which gives low 0x00030102 and high 0x00010002.
void SimRp188(std::uint64_t count, std::uint32_t frames_per_second, std::uint32_t* low, std::uint32_t* high) {
  *low = 0;
  *high = 0;
  if (frames_per_second == 0) return;
  const std::uint64_t n = frames_per_second;
  // Wraps after 24 hours, which also keeps the hours below 24.
  count %= n * 86400;
  std::uint32_t frames = static_cast<std::uint32_t>(count % n);
  const auto seconds = static_cast<std::uint32_t>(count / n % 60);
  const auto minutes = static_cast<std::uint32_t>(count / (n * 60) % 60);
  const auto hours = static_cast<std::uint32_t>(count / (n * 3600));
  // Above 30 frames per second two successive frames share a number: at 60, frames 58 and 59 both
  // become 29.
  if (n > 30) frames /= 2;
  *low = (frames % 10) | ((frames / 10) << 8) | ((seconds % 10) << 16) | ((seconds / 10) << 24);
  *high = (minutes % 10) | ((minutes / 10) << 8) | ((hours % 10) << 16) | ((hours / 10) << 24);
}

// Only Transfer writes to `out` and needs the time; the other handlers answer inside `record`, if
// at all.
RequestOutcome FrameRingRequest(Board& board, std::vector<std::uint8_t>& record, std::span<std::uint8_t> out,
                                const LoggedRequest& entry, std::int64_t now) {
  switch (entry.id) {
    case layout::kIdRingControl: return Control(board, record);
    case layout::kIdRingInit: return Init4(board, record);
    case layout::kIdRingStatus: return Status(board, record);
    case layout::kIdFrameStamp: return Stamp(board, record, ring_command::kStamp);
    case layout::kIdFrameStampBlock: return Stamp(board, record, ring_command::kStampBlock);
    case layout::kIdRingBlock: return Block(board, record);
    case layout::kIdTransfer:
    case layout::kIdTransferBlock:
    case layout::kIdTransferBlocks: return Transfer(board, record, out, entry.id, now);
    default: return Refuse(kErrorNotSupported);
  }
}

}  // namespace plat::sim
