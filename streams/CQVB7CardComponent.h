// A card object with the board's vertical interrupt enabled and subscribed for its whole
// life, which can set one channel of the board up as a frame ring for capture or playout.
// The capture device uses components for its frame waits and for its one or two channels.
#pragma once

#include <cstdint>

#include "device/CQVB7Card.h"
#include "device/QVB7FrameRingRecords.h"

class StreamsDataDevice;

// A frame-ring channel as a set-up programs it: the ring's frame range, the channel's number,
// its channel spec and mode (1 capture, 0 playout). Before any set-up, the values a capture
// set-up of channel 1 gives.
struct QVB7ChannelRecord {
  std::int32_t start_frame = 0;
  std::int32_t end_frame = 0;
  QVB7Channel channel = kQVB7Channel1;
  QVB7ChannelSpec channel_spec = kQVB7ChannelSpecCapture1;
  std::int32_t mode = 1;

  // The channel's control register (1 for channel 1, 5 for channel 2).
  std::uint32_t control_register() const { return CQVB7Card::ChannelControlRegister(channel); }
  // Channel 1 (control register 1, spec 2 or 0) or channel 2 (register 5, spec 3 or 1) for
  // the mode; the frame range is left as it was.
  void Select(bool second_channel, std::int32_t mode_of_set_up);
};

class CQVB7CardComponent : public CQVB7Card {
 public:
  // The card of (board number, display errors off, board types of `board_type_mask`, local),
  // then the vertical interrupt enabled and subscribed (their results are not consulted).
  explicit CQVB7CardComponent(std::uint16_t board_number, std::uint16_t board_type_mask = 0x108);
  // Unsubscribes the vertical interrupt, then the card closes its board.
  ~CQVB7CardComponent() override;

  // Sets channel 1 (or 2 with `second_channel`) up: mode (1 capture, 0 playout), RP188
  // timecode and VANC as the flags ask, video format (0: the board's present one) and
  // frame-buffer format (23 or more: the channel's present one), and the ring's frame range
  // (capture 8 frames; playout at most 14 and what the board's frame memory holds; halved
  // with a second channel); the channel ends initialised and stopped. False, with nothing
  // programmed, when a present format cannot be read; false when the ring would be empty
  // (a board holding fewer than 3 frames, 0 playout frames, 1 frame halved) - the channel is
  // then programmed but not initialised; false when the driver refuses the initialisation.
  bool SetupFrameRing(std::int64_t flags, bool second_channel, QVB7VideoFormat video_format,
                      QVB7FrameBufferFormat frame_buffer_format, std::int32_t mode, std::uint32_t frames);

  // The frame-buffer format the settings ask for: raster mode 1 the 1280-wide format
  // (VYX 10), 2 and 4 the 1440-wide one (VYX 12); otherwise the pixel format, and for pixel
  // format 0 the board's channel-1 format, whose VYX id is written back. 23 for an id with
  // no frame-buffer format.
  QVB7FrameBufferFormat FrameBufferFormatFromSettings(StreamsDataDevice& settings);
  // The video format the settings ask for; video format 0 takes the board's present format
  // and writes its VYX id and variant back (1080p 50, 59.94 and 60 have two card forms).
  QVB7VideoFormat VideoFormatFromSettings(StreamsDataDevice& settings);

  std::int32_t start_frame() const { return record_.start_frame; }
  std::int32_t end_frame() const { return record_.end_frame; }
  std::uint32_t control_register() const { return record_.control_register(); }
  QVB7Channel channel() const { return record_.channel; }
  QVB7ChannelSpec channel_spec() const { return record_.channel_spec; }
  std::int32_t mode() const { return record_.mode; }

 private:
  QVB7ChannelRecord record_;
};

// The settings' flags and the channel mode their direction asks for (1 capture, 0 playout);
// false without the video flag or for a direction that is neither.
bool ChannelModeFromSettings(StreamsDataDevice& settings, std::int64_t* flags, std::int32_t* mode);
// The programming of the record's channel for a frame ring, on any card: the present formats read where
// `video_format` is 0 or `frame_buffer_format` 23 or more (false, nothing written, when one
// cannot be read; the formats used are left in both), then mode, RP188 as the flags ask,
// formats, VANC (only with `allow_vanc`, the flag and the 1080i standard) and, for capture,
// bit 10 of channel 1's control cleared.
bool ProgramFrameRingChannel(CQVB7Card& card, std::int64_t flags, const QVB7ChannelRecord& channel, bool allow_vanc,
                             QVB7VideoFormat* video_format, QVB7FrameBufferFormat* frame_buffer_format);
// Stops the ring of `spec`, then initialises it for frames start to end with audio and RP188
// as the flags ask; the initialisation's result.
bool InitStoppedFrameRing(CQVB7Card& card, QVB7ChannelSpec spec, std::int32_t start_frame, std::int32_t end_frame,
                          std::int64_t flags);

// The VYX video format id of a card format (0 for one with none).
std::int32_t VideoIdOf(QVB7VideoFormat format);
// The card format of a VYX video format id (ids out of range as 0).
QVB7VideoFormat VideoFormatOfId(std::int32_t id);
// The frame-buffer format of a VYX pixel format id; 23 for an id with none.
QVB7FrameBufferFormat FrameBufferFormatOfId(std::int32_t id);

// The card form of a 1080p 50, 59.94 or 60 format for a variant: 1 the 23 to 25 form, 2 the
// 18 to 20 form; any other format or variant unchanged.
QVB7VideoFormat ApplyVideoFormatVariant(QVB7VideoFormat format, std::int32_t variant);
// Folds a 1080p 50, 59.94 or 60 format onto its 23 to 25 form and answers the variant that
// brings the original back: 2 for 18 to 20, 1 for 23 to 25, 0 for every other format.
std::int32_t FoldVideoFormatVariant(QVB7VideoFormat* format);
