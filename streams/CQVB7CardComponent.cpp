/*
 * Turns stream settings into card formats and sets one board channel up as a capture or playout
 * frame ring. The two FromSettings methods resolve the formats; where the settings hold 0 they
 * read the board and write the answer back. SetupFrameRing selects the channel in record_, has
 * ProgramFrameRingChannel write mode and formats, works out the frame range and hands it to
 * InitStoppedFrameRing. Those last two are free functions that work on any card, so they take the
 * record or its values as arguments.
 */
#include "streams/CQVB7CardComponent.h"

#include <algorithm>

#include "device/BoardCapabilities.h"
#include "device/QVB7Register.h"
#include "streams/StreamsDataDevice.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXVideoFormat.h"

namespace {

constexpr std::uint32_t kCaptureFrames = 8;
constexpr std::uint32_t kMaxPlayoutFrames = 14;
// The geometry a playout set-up assumes when the board's cannot be read.
constexpr QVB7FrameGeometry kUnreadGeometry = static_cast<QVB7FrameGeometry>(18);

bool IsFrameBufferFormat(QVB7FrameBufferFormat format) { return format >= 0 && format < kQVB7FrameBufferFormatEnd; }

}  // namespace

std::int32_t VideoIdOf(QVB7VideoFormat format) { return VYXVideoFormat::ClampIndex(VYXVideoFormatQvb7::FromQvb7(format)); }

QVB7VideoFormat VideoFormatOfId(std::int32_t id) { return VYXVideoFormatQvb7::ToQvb7(VYXVideoFormat::ClampIndex(id)); }

QVB7FrameBufferFormat FrameBufferFormatOfId(std::int32_t id) {
  // Ids of 0 and below are answered here, before the cast to unsigned could turn a negative id
  // into a large positive one.
  return id > 0 ? VYXPixelFormatQvb7::ToQvb7(static_cast<std::uint32_t>(id)) : kQVB7FrameBufferFormatEnd;
}

QVB7VideoFormat ApplyVideoFormatVariant(QVB7VideoFormat format, std::int32_t variant) {
  // 18 to 20 and 23 to 25 are the two card forms of 1080p 50, 59.94 and 60.
  const std::int32_t f = format;
  // The two forms of one rate lie 5 apart: 19 with variant 1 becomes 24, and 24 with variant 2
  // becomes 19. A format already in the form asked for passes through.
  const bool low_form = f >= 18 && f <= 20;
  const bool high_form = f >= 23 && f <= 25;
  if (variant == 1 && low_form) return static_cast<QVB7VideoFormat>(f + 5);
  if (variant == 2 && high_form) return static_cast<QVB7VideoFormat>(f - 5);
  return format;
}

std::int32_t FoldVideoFormatVariant(QVB7VideoFormat* format) {
  const std::int32_t f = *format;
  // The answer names the form held on entry, so ApplyVideoFormatVariant undoes the fold: 19
  // becomes 24 with answer 2, and variant 2 turns 24 back into 19.
  if (f >= 18 && f <= 20) {
    *format = static_cast<QVB7VideoFormat>(f + 5);
    return 2;
  }
  return f >= 23 && f <= 25 ? 1 : 0;
}

bool ChannelModeFromSettings(StreamsDataDevice& settings, std::int64_t* flags, std::int32_t* mode) {
  *flags = settings.ParamAsInt64(StreamsDeviceParam::Flags);
  if ((*flags & StreamsDeviceFlags::Video) == 0) {
    // The flags are already stored here; the mode is written only when the answer is true.
    return false;
  }
  const std::int32_t direction = settings.ParamAsInt(StreamsDeviceParam::Direction);
  if (direction != StreamsDirection::Playout && direction != StreamsDirection::Capture) {
    return false;
  }
  *mode = direction == StreamsDirection::Capture ? 1 : 0;
  return true;
}

void QVB7ChannelRecord::Select(bool second_channel, std::int32_t mode_of_set_up) {
  const bool capture = mode_of_set_up == 1;
  channel = second_channel ? kQVB7Channel2 : kQVB7Channel1;
  // Bit 1 of the spec stands for capture and bit 0 for channel 2, so capture on channel 2 gives 2
  // + 1 = 3.
  channel_spec = static_cast<QVB7ChannelSpec>((capture ? 2u : 0u) + (second_channel ? 1u : 0u));
  mode = mode_of_set_up;
}

bool ProgramFrameRingChannel(CQVB7Card& card, std::int64_t flags, const QVB7ChannelRecord& record, bool allow_vanc,
                             QVB7VideoFormat* video_format, QVB7FrameBufferFormat* frame_buffer_format) {
  const QVB7Channel channel = record.channel;
  const std::int32_t mode = record.mode;
  const bool capture = mode == 1;
  // The present formats are read before anything is written, so an unreadable one programs
  // nothing.
  if (*video_format == 0 && !card.GetVideoFormat(video_format)) {
    return false;
  }
  if (!IsFrameBufferFormat(*frame_buffer_format) && !card.GetFrameBufferFormat(channel, frame_buffer_format)) {
    return false;
  }

  // Clears bit 7 of channel 2's control register whichever channel is being set up.
  card.WriteRegister(RegCh2Control, 0, 0x80, 7);
  card.SetMode(channel, static_cast<std::uint32_t>(mode), false);
  if ((flags & StreamsDeviceFlags::Timecode) != 0) {
    card.SetRP188Mode(channel, mode == 0 ? 1 : 0);
    card.SetRP188DBBHighByte(channel, 255);
  }
  card.SetChannelControlBit12(channel, 0);
  card.SetAudioControlBit3(mode == 0 ? 0 : 1, channel);
  card.SetVideoFormat(*video_format, false, false);
  card.SetFrameBufferFormat(channel, *frame_buffer_format, true);
  QVB7Standard standard = kQVB7StandardUnknown;
  // The standard is read after SetVideoFormat so that the choice follows the format just set; a
  // failed read leaves VANC as it was.
  if (allow_vanc && (flags & StreamsDeviceFlags::Vanc) != 0 && card.GetStandard(&standard) && standard == 0) {
    card.SetEnableVANCData(true, false);
    card.WriteRegister(record.control_register(), 1, 0x80000000u, 31);
  }
  if (capture) {
    card.WriteRegister(RegCh1Control, 0, 0x400, 10);
  }
  return true;
}

bool InitStoppedFrameRing(CQVB7Card& card, QVB7ChannelSpec spec, std::int32_t start_frame, std::int32_t end_frame,
                          std::int64_t flags) {
  card.StopFrameRing(spec);
  const bool options[8] = {(flags & StreamsDeviceFlags::Audio) != 0, (flags & StreamsDeviceFlags::Timecode) != 0,
                           false, true, false, false, false, false};
  return card.InitFrameRing(spec, start_frame, end_frame, options, false);
}

CQVB7CardComponent::CQVB7CardComponent(std::uint16_t board_number, std::uint16_t board_type_mask)
    : CQVB7Card(board_number, false, board_type_mask, nullptr) {
  EnableVerticalInterrupt();
  SubscribeVerticalInterrupt();
}

CQVB7CardComponent::~CQVB7CardComponent() { UnsubscribeVerticalInterrupt(); }

bool CQVB7CardComponent::SetupFrameRing(std::int64_t flags, bool second_channel, QVB7VideoFormat video_format,
                                        QVB7FrameBufferFormat frame_buffer_format, std::int32_t mode,
                                        std::uint32_t frames) {
  // The record comes first because the programming takes its channel and mode from it. A set-up
  // that fails later leaves the new channel selected with the previous frame range.
  record_.Select(second_channel, mode);
  if (!ProgramFrameRingChannel(*this, flags, record_, true, &video_format, &frame_buffer_format)) {
    return false;
  }

  std::int64_t n = kCaptureFrames;
  if (mode == 0) {
    const QVB7BoardID board = GetBoardID();
    QVB7FrameGeometry geometry = kUnreadGeometry;
    GetFrameGeometry(&geometry);
    const std::int64_t active = BoardActiveFrameBufferCount(board, geometry, frame_buffer_format);
    if (active < 3) {
      return false;  // no room for a playout ring
    }
    // The limit is a last frame index, hence the + 1 below: 16 active frames give (16 - 1) / 2 - 1
    // = 6, so at most 7 frames. The smallest board let through, with 3 frames, gives 0 and so one
    // frame.
    std::int64_t limit = (active - 1) / 2 - 1;
    limit = std::min<std::int64_t>(limit, BoardActiveFrameBufferCountMinusTwo(board, geometry, frame_buffer_format));
    n = std::min<std::int64_t>({frames, kMaxPlayoutFrames, limit + 1});
  }
  // Both channels' set-ups need this flag to share the memory: capture halves 8 to 4, channel 1
  // takes frames 0 to 3 and channel 2 frames 4 to 7.
  if ((flags & StreamsDeviceFlags::SecondChannel) != 0) {
    n /= 2;
  }
  if (n <= 0) {
    return false;  // an empty ring
  }
  record_.start_frame = static_cast<std::int32_t>(second_channel ? n : 0);
  record_.end_frame = static_cast<std::int32_t>(record_.start_frame + n - 1);

  return InitStoppedFrameRing(*this, record_.channel_spec, record_.start_frame, record_.end_frame, flags);
}

QVB7FrameBufferFormat CQVB7CardComponent::FrameBufferFormatFromSettings(StreamsDataDevice& settings) {
  std::int32_t id = settings.ParamAsInt(StreamsDeviceParam::PixelFormat);
  const std::int32_t raster_mode = settings.ParamAsInt(StreamsDeviceParam::RasterMode);
  if (raster_mode == 1) {
    id = 10;
  } else if (raster_mode == 2 || raster_mode == 4) {
    id = 12;
  } else if (id == 0) {
    QVB7FrameBufferFormat present = kQVB7FrameBufferFormatEnd;
    GetFrameBufferFormat(kQVB7Channel1, &present);
    id = static_cast<std::int32_t>(VYXPixelFormatQvb7::FromQvb7(present));
    settings.SetParam(StreamsDeviceParam::PixelFormat, id);
  }
  return FrameBufferFormatOfId(id);
}

QVB7VideoFormat CQVB7CardComponent::VideoFormatFromSettings(StreamsDataDevice& settings) {
  std::int32_t id = settings.ParamAsInt(StreamsDeviceParam::VideoFormat);
  if (id == 0) {
    QVB7VideoFormat present = static_cast<QVB7VideoFormat>(0);
    GetVideoFormat(&present);
    // Folding comes before the id lookup, so the form the board used survives only in the variant:
    // 20 is stored as the id of 25 with variant 2.
    const std::int32_t variant = FoldVideoFormatVariant(&present);
    id = VideoIdOf(present);
    settings.SetParam(StreamsDeviceParam::VideoFormat, id);
    settings.SetParam(StreamsDeviceParam::FormatVariant, variant);
  }
  const QVB7VideoFormat format = VideoFormatOfId(id);
  return ApplyVideoFormatVariant(format, settings.ParamAsInt(StreamsDeviceParam::FormatVariant));
}
