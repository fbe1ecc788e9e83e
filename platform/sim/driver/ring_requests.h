// The frame-ring requests (Ids 6 to 9, 12, 14 to 16, 18) of a simulated board, decoded from
// their raw bytes with the offsets below.
//
// The simulator's choices (see frame_ring.h for the ring itself):
// - Every byte a record's command does not name must be 0: Id 6 names value1 to value3 and
//   the option bytes for init, byte 44 for pause, value1 for command 7, value1 and value2
//   for command 10, nothing beyond the channel spec for the others; option bytes are 0 or
//   1. Id 7's status area must be 0 too; the stamp of Ids 8 and 15 and the block of Id 15
//   are the caller's content.
// - Status (Id 7) answers the ring of the channel spec at 28; one not initialised answers state
//   0 and zeros.
// - Frame stamps (Ids 8, 15): the ring must be initialised (ERROR_NOT_READY otherwise).
//   The stamp keeps the caller's channel spec (0) and frame number (16) and gets: 4 the
//   ring state, 8 (64 bits) the virtual time of the last frame written into that frame
//   buffer in 100 ns units, 124 that frame's sequence number (0 when the buffer holds no
//   frame of this ring). Id 15's 40-byte block comes back as the caller gave it; Id 16's
//   block is taken and not used.
// - Transfers (Ids 9, 12, 14 with commands 8, 11, 12): bytes 200 to 359, which no field
//   names, must be 0; the record's channel spec (28) must be 0 and the transfer record's
//   (at 32) at most 3 (ERROR_INVALID_PARAMETER); the ring must be initialised
//   (ERROR_NOT_READY); a capture ring must hold a frame (ERROR_NO_MORE_ITEMS), a playout
//   ring must have room for one (ERROR_BUSY). Refused with
//   ERROR_INVALID_ADDRESS: a null video buffer, or audio bytes without an address;
//   ERROR_INVALID_PARAMETER: a non-zero size limit (transfer + 20) above the video buffer
//   size, an audio size or address that is not a multiple of 4; ERROR_INSUFFICIENT_BUFFER:
//   a byte count (transfer + 156) above the video buffer size. The frame moved is the
//   oldest waiting one: byte count bytes of it (0: the whole frame, as far as the buffer
//   holds it), never more than the frame. Rows lie the row bytes (transfer + 152; 0: the
//   frame's own) apart in the buffer, each taking at most that many bytes of its frame row;
//   with the flip (transfer + 80 = 1) the frame's first row goes to the last row the bytes
//   cover. The input carries no audio. A playout transfer writes byte count bytes (0: the
//   video buffer size, at most a frame buffer) from the buffer into the ring's next frame
//   buffer of frame memory, as a DMA to the card would.
// - The 160-byte transfer status: 8 the frame buffer index, 32 the frame's capture time (a
//   playout frame's: the transfer's) and
//   88 the transfer's time (virtual time in 100 ns units), 100, 104, 108 the RP188 DBB, low
//   and high words of the frame (a non-drop timecode of the frame's count since virtual
//   time 0 at the nominal rate, frame pairs above 30 frames a second, the DBB word with
//   bit 17 set; zeros when the input carries no timecode), 152 the audio bytes (0). Everything else is 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sim/driver/board.h"
#include "platform/sim/driver/requests.h"

namespace plat::sim {

namespace ring_layout {
inline constexpr std::size_t kCommand = 24;
inline constexpr std::size_t kSpec = 28;
inline constexpr std::size_t kValue1 = 32;
inline constexpr std::size_t kValue2 = 36;
inline constexpr std::size_t kValue3 = 40;
inline constexpr std::size_t kOptions = 44;      // Id 6: eight bytes
inline constexpr std::size_t kInitValue4 = 44;   // Id 18
inline constexpr std::size_t kInitOptions = 72;  // Id 18: eight bytes
inline constexpr std::size_t kStatus = 32;       // Id 7: the 80-byte status
inline constexpr std::size_t kStamp = 40;        // Ids 8, 15: the 128-byte stamp
inline constexpr std::size_t kStampBlock = 168;  // Ids 15, 16: the 40-byte block
inline constexpr std::size_t kTransfer = 32;     // Ids 9, 12, 14: the 168-byte transfer record

// Within the status.
inline constexpr std::size_t kStatusSpec = 0, kStatusState = 4, kStatusFirst = 8, kStatusLast = 12,
                             kStatusCurrent = 16, kStatusProcessed = 56, kStatusDropped = 60, kStatusLevel = 64;
inline constexpr std::size_t kStatusSize = 80;
// Within the stamp.
inline constexpr std::size_t kStampState = 4, kStampTime = 8, kStampSequence = 124;
inline constexpr std::size_t kStampSize = 128;
// Within the transfer record.
inline constexpr std::size_t kXferSpec = 0, kXferVideo = 8, kXferVideoSize = 16, kXferLimit = 20,
                             kXferAudio = 24, kXferAudioSize = 32, kXferFlip = 80, kXferRowBytes = 152,
                             kXferBytes = 156;
// Within the transfer status.
inline constexpr std::size_t kDoneFrame = 8, kDoneTime = 32, kDoneTransferTime = 88, kDoneDbb = 100,
                             kDoneLow = 104, kDoneHigh = 108, kDoneAudioBytes = 152;
inline constexpr std::size_t kDoneSize = 160;
}  // namespace ring_layout

// Carries out a frame-ring request whose shape has been checked; `out` is the record itself
// (Ids 6, 7, 8, 15, 16, 18) or the separate 160-byte answer buffer (Ids 9, 12, 14).
RequestOutcome FrameRingRequest(Board& board, std::vector<std::uint8_t>& record, std::span<std::uint8_t> out,
                                const LoggedRequest& entry, std::int64_t now);

// A frame buffer that a capture ring wrote and that no DMA has written since holds the
// ring's picture: a DMA from the card into the host (already carried out from frame memory,
// which reads as zeros there) gets the picture's bytes of its range, so a caller may read a
// ring frame line by line after its transfer.
void OverlayRingFrame(Board& board, const DmaOrder& order);

// The RP188 low and high words the simulator gives a frame `count` frames after virtual
// time 0 at `frames_per_second` (rounded to a whole number).
void SimRp188(std::uint64_t count, std::uint32_t frames_per_second, std::uint32_t* low, std::uint32_t* high);

}  // namespace plat::sim
