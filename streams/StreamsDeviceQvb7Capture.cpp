// The capture device's frame path: the read, the prepare step that describes a frame's items
// from the board's present formats, the transfer between the ring and the items, and the
// serial receive.
#include <algorithm>

#include "device/QVB7FormatDescriptor.h"
#include "device/QVB7InterruptType.h"
#include "device/QVB7RP188.h"
#include "device/QVB7Register.h"
#include "platform/sync.h"
#include "streams/StreamsAncillaryParam.h"
#include "streams/StreamsBlipParam.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDeviceQvb7.h"
#include "streams/StreamsFourcc.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXTimeCode.h"
#include "system/VYXVideoFormat.h"

namespace {

namespace P = StreamsDeviceParam;
namespace I = StreamsVideoImageParam;
namespace B = StreamsBlipParam;
namespace A = StreamsAncillaryParam;

// The test against this is strict: a flipped image exactly 2048 wide still goes through the ring
// transfer's own bottom-up mode, and only wider ones take the line-by-line path.
constexpr std::uint32_t kWideFlipWidth = 2048;
constexpr std::uint32_t kLineDmaEngine = 7;
constexpr std::uint32_t kRs422ByteReady = 0x10;
// Bit 17, so reading the register with this mask and a shift of 17 gives 0 or 1, while masking the
// status word gives 0 or 0x20000. Callers may only test for nonzero.
constexpr std::uint32_t kRp188PresentBit = 0x20000;
constexpr std::uint32_t kRs422WaitMs = 5;
constexpr std::int64_t kAudioRate = 48000;
constexpr std::int32_t kAudioSampleBytes = 4;

bool IsRunningState(std::uint32_t state) { return state == 1 || state == 2 || state == 3 || state == 5; }

// The RP188 format code of an image's rate (rounded to whole frames) and drop-frame flag.
std::uint32_t Rp188FormatOf(const VYXTimeBase& time_base, bool drop) {
  // Rounding lets fractional rates share the whole-number codes: 29.97 + 0.5 truncates to 30 and
  // 23.98 + 0.5 to 24. A rate outside the cases below, such as 48, gets the no-format code.
  const auto rate = static_cast<std::int32_t>(time_base.GetFramesPerSecond() + 0.5f);
  switch (rate) {
    case 24: return kRP188Format24;
    case 25: return kRP188Format25;
    case 30: return drop ? kRP188Format30Drop : kRP188Format30;
    case 50: return kRP188Format50;
    case 60: return drop ? kRP188Format60Drop : kRP188Format60;
    default: return kRP188FormatNone;
  }
}

// The frame-buffer format of an image's four-character code; 23 when it has none.
QVB7FrameBufferFormat FrameBufferFormatOfCode(std::uint32_t code) {
  return FrameBufferFormatOfId(StreamsFourcc(code).GetPixelFormat());
}

// Samples of audio frame `frame` at 48 kHz: the frames' cadence at the time base's rate.
std::uint64_t AudioSamples(std::uint64_t frame, const VYXTimeBase& time_base) {
  // The count is the difference of two running totals, so rounding never accumulates. With scale
  // 30000 and duration 1001 a frame is 1601.6 samples: frames 0 to 4 give 1601, 1602, 1601, 1602
  // and 1602, together exactly 8008. A zero scale gives 0 samples instead of a division by zero.
  const auto scale = static_cast<std::uint64_t>(time_base.GetFrameTimeScale());
  if (scale == 0) return 0;
  const std::uint64_t per_frame = static_cast<std::uint64_t>(time_base.GetFrameDuration()) * kAudioRate;
  return ((frame + 1) * per_frame) / scale - (frame * per_frame) / scale;
}

// The extra picture lines of a format's VANC raster; 0 when it has none.
std::int32_t VancLinesOf(QVB7VideoFormat format, QVB7FrameBufferFormat fbf) {
  const QVB7Standard standard = VideoFormatToStandard(format);
  const QVB7FormatDescriptor with = GetFormatDescriptor(standard, fbf, true, Is2KVideoFormat(format), false);
  const QVB7FormatDescriptor without = GetFormatDescriptor(standard, fbf, false, Is2KVideoFormat(format), false);
  // Compared before subtracting, so a VANC raster that is no taller gives 0 and never a wrapped or
  // negative count.
  return with.lines > without.lines ? static_cast<std::int32_t>(with.lines - without.lines) : 0;
}

}  // namespace

std::int32_t StreamsDeviceQvb7::Read(StreamsBase* data) {
  if (StreamsCast<StreamsDataBuffer>(data) != nullptr) {
    return ReceiveSerial(data);
  }
  auto prepare_and_capture = [this](StreamsDataFrame* frame) {
    // The prepare step replaces each blip's count with the prepared size, which a buffer the
    // caller keeps across the reset may not hold.
    const StreamsBlipCapacities capacities(frame);
    const std::int32_t status = PrepareFrame(frame);
    if (status != StreamsStatus::Ok) return status;
    capacities.Limit(frame);
    return TransferFrame(frame, false);
  };
  if (StreamsDataFrame* frame = StreamsCast<StreamsDataFrame>(data)) {
    return prepare_and_capture(frame);
  }
  if (IsFrameItem(data)) {
    return OnWrappedItem(static_cast<StreamsData*>(data), prepare_and_capture);
  }
  return StreamsStatus::NotSupported;
}

StreamsBlipCapacities::StreamsBlipCapacities(StreamsDataFrame* frame) {
  for (std::uint32_t k = 0; frame != nullptr && k < capacity_.size(); ++k) {
    StreamsData* item = frame->GetItem(k);
    if (item == nullptr || !item->IsName(StreamsKindName::DataBlip)) continue;
    capacity_[k] = item->ParamAsInt64(B::Buffer) != 0 ? std::max<std::int64_t>(item->ParamAsInt64(B::ByteCount), 0) : 0;
  }
}

void StreamsBlipCapacities::Limit(StreamsDataFrame* frame) const {
  for (std::uint32_t k = 0; frame != nullptr && k < capacity_.size(); ++k) {
    StreamsData* item = frame->GetItem(k);
    if (item == nullptr || !item->IsName(StreamsKindName::DataBlip)) continue;
    if (item->ParamAsInt64(B::ByteCount) > capacity_[k]) item->SetParam(B::ByteCount, capacity_[k]);
  }
}

std::int32_t StreamsDeviceQvb7::ReceiveSerial(StreamsBase* data) { return ReceiveSerialOn(table_->rs422.get(), data); }

std::int32_t ReceiveSerialOn(CQVB7Card* port, StreamsBase* data) {
  StreamsDataBuffer* buffer = nullptr;
  std::uint8_t* bytes = nullptr;
  std::int64_t length = 0;
  if (const std::int32_t status = SerialBufferOf(port, data, &buffer, &bytes, &length); status != StreamsStatus::Ok) {
    return status;
  }
  auto read = [port](std::uint32_t reg, std::uint32_t* value) {
    *value = 0;
    return port->ReadRegister(reg, value, kWholeRegister, 0);
  };
  // Only an interrupt from now on counts: a signal left from bytes that are already waiting
  // would end the first wait at once with nothing new.
  const plat::HANDLE event = port->GetInterruptEventHandle(kQVB7InterruptRS422Receive);
  plat::ResetEvent(event);
  std::int64_t n = 0;
  bool failed = false;
  // Ends when length bytes are in, when a wait passes (or an interrupt comes) without a
  // byte, or at the first read that fails.
  while (n < length && !failed) {
    std::uint32_t status = 0;
    if (!read(RegRS422Control, &status)) {
      failed = true;
      break;
    }
    // The ready bit is polled before any wait. Bytes that arrived before the event was reset are
    // found here, since their interrupt will no longer wake the wait.
    if ((status & kRs422ByteReady) == 0) {
      // Without a subscription to interrupt 15 there is no event to wait on: the wait fails
      // at once rather than sleeping.
      if (event == nullptr || !port->WaitForRS422Interrupt(kRs422WaitMs) || !read(RegRS422Control, &status)) {
        break;
      }
      if ((status & kRs422ByteReady) == 0) {
        break;  // the interrupt brought no byte
      }
    }
    // Drains what is waiting without going back to the wait. The length test stands beside the
    // ready bit so that no byte is taken from the port once the buffer is full.
    while ((status & kRs422ByteReady) != 0 && n < length) {
      std::uint32_t byte = 0;
      if (!read(RegRS422Receive, &byte)) {
        failed = true;
        break;
      }
      bytes[n++] = static_cast<std::uint8_t>(byte);
      // The control register is read again after each byte to learn whether another one waits;
      // this is skipped after the last byte that fits.
      if (n < length && !read(RegRS422Control, &status)) {
        failed = true;
        break;
      }
    }
  }
  // The count is written on every way out of the loop, so a short receive shows up here and not in
  // the status. Three bytes followed by a failed read give Ok with a count of 3; only a failure
  // before the first byte is answered as DeviceFailed.
  buffer->SetParam(StreamsBufferParam::DoneCount, n);
  return failed && n == 0 ? StreamsStatus::DeviceFailed : StreamsStatus::Ok;
}

std::int32_t StreamsDeviceQvb7::PrepareFrame(StreamsDataFrame* frame) {
  // The formats come from the first capture card alone, even when a second channel runs. Without
  // that card the answer is NotSupported.
  return PrepareFrameOnCard(table_->capture1.get(), Settings(), frame, true);
}

void StreamsPixelAspect(std::int32_t width, std::int32_t height, std::int32_t* x, std::int32_t* y) {
  std::int32_t display_width = width;
  std::int32_t display_height = height;
  bool found = false;
  // There is no early exit, because the last matching row must win. For 1440x1080 this pass yields
  // the display size 1920x1080; the second pass then looks up that size and takes its 1:1, not the
  // 4:3 of the 1440 row. For 720x480 the display size is 720x486, which gives 10:11.
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    if (row.width == width && row.height == height) {
      found = true;
      display_width = row.display_width;
      display_height = row.display_height;
    }
  }
  *x = 1;
  *y = 1;
  if (!found) return;
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    if (row.width == display_width && row.height == display_height && row.widescreen == 0) {
      *x = row.numerator;
      *y = row.denominator;
    }
  }
}

std::int32_t PrepareFrameOnCard(CQVB7Card* card, StreamsDataDevice& settings, StreamsDataFrame* frame,
                                bool allow_vanc) {
  const std::uint32_t count = frame != nullptr ? frame->GetItemCount() : 0;
  if (count == 0 || card == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // Neither format read has its answer checked. The start values are there for a read that writes
  // nothing, and a format without a frame size is caught later through a data size of 0.
  QVB7FrameBufferFormat fbf = kQVB7FrameBufferFormatEnd;
  card->GetFrameBufferFormat(kQVB7Channel1, &fbf);
  QVB7VideoFormat vf = static_cast<QVB7VideoFormat>(0);
  card->GetVideoFormat(&vf);

  const auto pixel_id = static_cast<std::int32_t>(VYXPixelFormatQvb7::FromQvb7(fbf));
  const VYXVideoFormat video(VYXVideoFormatQvb7::FromQvb7(vf));
  std::int32_t width = video.GetWidth();
  const std::int32_t height = video.GetHeight();

  // VANC lines only where the channel set-up turns VANC on: the flag on the 1080
  // interlaced or segmented standard, for a node whose set-up does.
  const bool vanc = allow_vanc && (settings.ParamAsInt64(P::Flags) & StreamsDeviceFlags::Vanc) != 0 &&
                    VideoFormatToStandard(vf) == kQVB7Standard1080i;
  const std::int32_t vanc_lines = vanc ? VancLinesOf(vf, fbf) : 0;

  const std::int32_t raster_mode = settings.ParamAsInt(P::RasterMode);
  std::int32_t scaled = width;
  // The scaled width has to be settled here, because the row bytes, the aspect lookup and the
  // image's width parameter below all use it. Without a scaling for this raster mode the format's
  // own width stays.
  if (VYXPixelFormat::QueryScaledWidth(raster_mode, width, &scaled)) {
    width = scaled;
  }
  StreamsFourcc fourcc;
  fourcc.SetFromPixelFormat(pixel_id);
  const std::int32_t row_bytes = fourcc.GetRowBytes(width);

  std::int32_t x = 1;
  std::int32_t y = 1;
  StreamsPixelAspect(width, height, &x, &y);
  // The query writes into copies, so the table's aspect stands when the raster mode has none of
  // its own.
  std::int32_t ax = x;
  std::int32_t ay = y;
  if (VYXPixelFormat::QueryPixelAspect(raster_mode, x, y, &ax, &ay)) {
    x = ax;
    y = ay;
  }
  StreamsRect aspect;
  aspect.SetWidth(x);
  aspect.SetHeight(y);

  VYXTimeBase time_base;
  video.GetTimeBase(&time_base);
  std::uint32_t channels = 0;
  card->GetAudioChannelCount(&channels, kQVB7Channel1);
  const std::uint32_t data_size = GetVideoFrameSizeAligned(vf, fbf, vanc, false);

  // This stays the answer when the frame holds neither an image nor a blip; ancillary items are
  // passed over here and do not count as described.
  std::int32_t result = StreamsStatus::NotSupported;
  bool unreadable = false;
  for (std::uint32_t k = 0; k < count; ++k) {
    StreamsData* item = frame->GetItem(k);
    if (item == nullptr) continue;
    if (item->IsName(StreamsKindName::DataVideoImage)) {
      // Read before the reset and put back after it, so the caller's value survives the new
      // description.
      const std::int64_t user_value = item->ParamAsInt64(I::UserValue);
      item->Reset();
      item->SetParam(I::Width, width);
      // The height includes the VANC lines, so the transfer's row bytes x height check covers the
      // whole raster; the VancLines parameter tells the reader how many of the lines are extra.
      item->SetParam(I::Height, height + vanc_lines);
      item->SetParam(I::Fourcc, fourcc.GetFourcc());
      item->SetParam(I::RowBytes, row_bytes);
      item->SetParam(I::UserValue, user_value);
      item->SetParam(I::Flip, 0);
      item->SetTimeBaseParam(I::TimeBase, time_base);
      item->SetParam(I::DataSize, data_size);
      item->SetParam(I::ScanType, video.GetRow().scan);
      item->SetRectParam(I::AspectRect, aspect);
      item->SetParam(I::VancLines, vanc_lines);
      unreadable = unreadable || data_size == 0;  // an unreadable format: no frame to transfer into
      result = StreamsStatus::Ok;
    } else if (item->IsName(StreamsKindName::DataBlip)) {
      // The frame number has to be saved across the reset as well: it selects the frame's place in
      // the sample cadence.
      const std::uint64_t number = item->ParamAsUInt(B::FrameNumber);
      const std::uint64_t samples = AudioSamples(number, time_base);
      item->Reset();
      item->SetParam(B::FrameNumber, static_cast<std::int64_t>(number));
      // A capacity, twice what the frame's samples fill: 8 channels x 1602 samples x 4 bytes is
      // 51264, doubled to 102528. A capture later replaces it with the byte count the transfer
      // reports.
      item->SetParam(B::ByteCount, static_cast<std::int64_t>(std::uint64_t{channels} * samples * kAudioSampleBytes * 2));
      item->SetTimeBaseParam(B::TimeBase, time_base);
      VYXAudioBase format;
      format.sample_rate = static_cast<std::int32_t>(kAudioRate);
      format.bytes_per_sample = kAudioSampleBytes;
      format.channel_count = static_cast<std::int32_t>(channels);
      format.value5 = 1;
      item->SetAudioParam(B::AudioFormat, format);
      result = StreamsStatus::Ok;
    }
  }
  // An unreadable format outweighs items that were described successfully, so Read stops before
  // the transfer.
  return unreadable ? StreamsStatus::DeviceFailed : result;
}

std::int32_t StreamsDeviceQvb7::TransferFrame(StreamsDataFrame* frame, bool output) {
  const std::int64_t flags = Settings().ParamAsInt64(P::Flags);
  CQVB7Card* const cards[2] = {table_->capture1.get(),
                               (flags & StreamsDeviceFlags::SecondChannel) != 0 ? table_->capture2.get() : nullptr};
  return TransferFrameOnCards(cards, frame, output, flags, StreamsFrameTransferRules{});
}

std::int32_t TransferFrameOnCards(CQVB7Card* const cards[2], StreamsDataFrame* frame, bool output, std::int64_t flags,
                                  const StreamsFrameTransferRules& rules) {
  if (cards[0] == nullptr) {
    return StreamsStatus::NotSupported;
  }
  // Channel specs follow from direction and index: playout uses 0 and 1, capture 2 and 3.
  const std::uint32_t base = output ? 0 : 2;
  QVB7FrameRingStatus ring{};
  // Only the first card's ring is asked; its state and fill level decide for both channels.
  if (!cards[0]->GetFrameRingStatus(static_cast<QVB7ChannelSpec>(base), &ring) ||
      !(IsRunningState(ring.state) && (rules.accept_state1 || ring.state != 1))) {
    return StreamsStatus::DeviceFailed;
  }
  // Playout needs room: fewer frames waiting than the ring's span. The card's answer is
  // compared in signed 64 bits, so a last frame below the first (no span) reads as full.
  const std::int64_t span = std::int64_t{ring.lastFrame} - std::int64_t{ring.firstFrame};
  // Capture wants at least two frames in the ring. For playout with first frame 0 and last frame 6
  // the span is 6: a level of 5 goes ahead, a level of 6 is NotReady.
  if (output ? std::int64_t{ring.bufferLevel} >= span : ring.bufferLevel < 2) {
    return StreamsStatus::NotReady;
  }
  const std::uint32_t count = frame != nullptr ? frame->GetItemCount() : 0;
  if (count == 0) {
    return StreamsStatus::NotSupported;
  }
  StreamsData* images[2] = {nullptr, nullptr};
  StreamsData* blip = nullptr;
  StreamsData* ancillary = nullptr;
  for (std::uint32_t k = 0; k < count; ++k) {
    StreamsData* item = frame->GetItem(k);
    if (item == nullptr) continue;
    if (item->IsName(StreamsKindName::DataVideoImage)) {
      // The first image serves channel 0 and the last one channel 1. A lone image fills both
      // slots, so once images[0] is set images[1] is never null, which the channel loop relies on.
      if (images[0] == nullptr) images[0] = item;
      images[1] = item;
    } else if (item->IsName(StreamsKindName::DataBlip)) {
      blip = item;
    } else if (item->IsName(StreamsKindName::DataAncillary)) {
      ancillary = item;
    }
  }
  if (images[0] == nullptr) {
    return StreamsStatus::NoImage;
  }
  const bool timecode = (flags & StreamsDeviceFlags::Timecode) != 0;
  // The blip's capacity as handed in: the record asks for at most that, and the write-back
  // reports at most that. A blip without a buffer asks for none.
  const std::int64_t audio_buffer = blip != nullptr ? blip->ParamAsInt64(B::Buffer) : 0;
  // Clamped because the record's size field has 32 bits; a negative count becomes 0. It is taken
  // once, before the loop, since the write-back changes ByteCount and a second channel would
  // otherwise see the first one's result as its capacity.
  const std::int64_t audio_capacity =
      audio_buffer != 0 ? std::clamp<std::int64_t>(blip->ParamAsInt64(B::ByteCount), 0, UINT32_MAX) : 0;

  std::int32_t result = StreamsStatus::NotSupported;
  // A failing channel does not stop the other one, but it turns the final answer into DeviceFailed
  // even if the other succeeded.
  bool failed = false;
  for (int j = 0; j < 2; ++j) {
    CQVB7Card* component = cards[j];
    if (component == nullptr) continue;
    StreamsData* image = images[j];
    const std::int64_t width = image->ParamAsInt64(I::Width);
    const std::int64_t height = image->ParamAsInt64(I::Height);
    const std::int64_t row_bytes = image->ParamAsInt64(I::RowBytes);
    const std::int64_t data_size = image->ParamAsInt64(I::DataSize);
    const std::int64_t pixels = image->ParamAsInt64(I::DataPointer);
    const bool flip = image->ParamAsInt64(I::Flip) != 0;
    // The driver moves row bytes x height bytes: they must lie inside the image's data.
    if (height < 1 || row_bytes < 1 || pixels == 0 || data_size <= 0 || row_bytes * height > data_size ||
        row_bytes > UINT32_MAX) {
      failed = true;
      continue;
    }
    const bool wide_flip = rules.wide_flip && width > kWideFlipWidth && flip;
    const std::int64_t last_line = row_bytes * (height - 1);

    QVB7FrameRingTransfer record{};
    QVB7FrameRingTransferStatus status{};
    record.channelSpec = base + static_cast<std::uint32_t>(j);
    // For a wide flip the record points at the image's last line and the size shrinks to what lies
    // behind that point. With 2160 lines of 10240 bytes the start moves by 10240 x 2159 = 22108160
    // bytes.
    record.videoBuffer = static_cast<std::uint64_t>(pixels + (wide_flip ? last_line : 0));
    record.videoBufferSize = static_cast<std::uint32_t>(data_size - (wide_flip ? last_line : 0));
    if (blip != nullptr) {
      record.audioBuffer = static_cast<std::uint64_t>(audio_buffer);
      record.audioBufferSize = static_cast<std::uint32_t>(audio_capacity);
      record.audioValue = blip->ParamAsUInt(B::Value8);
    }
    record.field44 = 1;
    if (timecode) {
      VYXTimeBase time_base;
      image->GetTimeBaseParam(I::TimeBase, &time_base);
      const bool drop = image->ParamAsInt64(I::DropFrame) != 0;
      const CRP188 words(image->ParamAsUInt(I::Timecode), Rp188FormatOf(time_base, drop));
      words.GetRP188Words(&record.rp188);
    }
    record.field60 = 0xFFFFFFFF;
    record.frameValue = static_cast<std::uint32_t>(frame->GetExtra1());
    record.field72 = 1;
    record.frameBufferFormat = static_cast<std::uint32_t>(FrameBufferFormatOfCode(image->ParamAsUInt(I::Fourcc)));
    // Set only for flips the ring transfer does itself; a wide flip is already turned by the start
    // pointer and the line loop, and setting it there too would mix both methods.
    record.bottomUp = flip && !wide_flip ? 1 : 0;
    record.field148 = 1;
    record.rowBytes = static_cast<std::uint32_t>(row_bytes);
    // A wide flip moves a single line through the ring; the DMA loop brings the others.
    record.byteCount = static_cast<std::uint32_t>(wide_flip ? row_bytes : data_size);

    if (!component->TransferFrameRing(&record, &status)) {
      failed = true;  // nothing of this channel is written back from a zeroed status
      continue;
    }
    if (wide_flip) {
      // The transfer put the frame's first line into the image's last line; every further
      // line goes by its own DMA, from the bottom up.
      auto* host = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(pixels));
      bool lines_ok = true;
      for (std::int64_t k = 1; k < height && lines_ok; ++k) {
        std::uint8_t* line = host + row_bytes * (height - 1 - k);
        const auto offset = static_cast<std::uint32_t>(row_bytes * k);
        const auto bytes = static_cast<std::uint32_t>(row_bytes);
        lines_ok = output ? component->DmaWrite(kLineDmaEngine, status.frameNumber, line, offset, bytes, true)
                          : component->DmaRead(kLineDmaEngine, status.frameNumber, line, offset, bytes, true);
      }
      if (!lines_ok) {
        failed = true;
        continue;
      }
    }
    result = StreamsStatus::Ok;
    if (output) continue;

    std::uint32_t frame_timecode = 0;
    bool drop = false;
    std::uint32_t present = 0;
    if (rules.timecode_from_dbb) {
      present = status.rp188.DBB & kRp188PresentBit;
    } else if (!component->ReadRegister(RegRP188InOut1DBB, &present, kRp188PresentBit, 17)) {
      // A failed read counts as no timecode, and the image then gets timecode 0 without
      // drop-frame, replacing whatever it held.
      present = 0;
    }
    if (present != 0) {
      VYXTimeBase time_base;
      image->GetTimeBaseParam(I::TimeBase, &time_base);
      // Generic because the two timecode classes are used through the same two calls; the rules
      // choose which one decodes the words.
      auto frame_of = [&](auto code) {
        code.SetRP188(status.rp188.DBB, status.rp188.Low, status.rp188.High, time_base);
        return code.GetFrame();
      };
      frame_timecode = rules.timecode_from_dbb ? frame_of(VYXTimeCode2{}) : frame_of(VYXTimeCode{});
      drop = VYXTimeCode2::IsRP188DropFrame(status.rp188.Low);
    }
    image->SetParam(I::Timecode, frame_timecode);
    image->SetParam(I::DropFrame, drop ? 1 : 0);
    image->SetParam(I::CaptureTime, (rules.capture_time_88 ? status.frameTime88 : status.frameTime) / 10);
    image->SetParam(I::DataSize, row_bytes * height);  // never above the prepared size
    if (blip != nullptr) {
      // Limited to the capacity handed in, so a reader never goes past the buffer. When two
      // channels capture, both use the same blip and the second one's count remains.
      blip->SetParam(B::ByteCount, std::min<std::int64_t>(status.audioBytes, audio_capacity));
    }
    if (ancillary != nullptr && rules.ancillary) {
      ancillary->SetParam(A::Timecode, frame_timecode);
      ancillary->SetParam(A::DropFrame, drop ? 1 : 0);
    }
  }
  return failed ? StreamsStatus::DeviceFailed : result;
}
