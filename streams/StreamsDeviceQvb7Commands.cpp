// The capture device's writes: control commands with their frame waits, the playout set-up,
// playout of frames and items, and the serial transmit.
#include "device/QVB7InterruptType.h"
#include "device/QVB7Register.h"
#include "platform/sync.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDeviceQvb7.h"
#include "system/VYXVideoFormat.h"

namespace {

namespace P = StreamsDeviceParam;

}  // namespace

bool WaitForCardFrame(CQVB7Card* card) {
  // Only an interrupt after this point ends the wait.
  plat::ResetEvent(card->GetInterruptEventHandle(kQVB7InterruptVertical));
  QVB7VideoFormat format = static_cast<QVB7VideoFormat>(0);
  card->GetVideoFormat(&format);
  const VYXVideoFormat video(VYXVideoFormatQvb7::FromQvb7(format));
  if (video.GetRow().scan != kVYXScanProgressive || video.GetRow().psf) {
    return card->WaitForFieldID(0);
  }
  return card->WaitForVerticalInterrupt();
}

std::int32_t StreamsDeviceQvb7::Write(StreamsBase* data) {
  if (StreamsDataControl* control = StreamsCast<StreamsDataControl>(data)) {
    // The whole stored value: a negative command is an unlisted one.
    return Command(control->ParamAsInt64(StreamsControlParam::Command));
  }
  if (StreamsCast<StreamsDataBuffer>(data) != nullptr) {
    return TransmitSerial(data);
  }
  auto play_out = [this](StreamsDataFrame* frame) { return TransferFrame(frame, true); };
  if (IsFrameItem(data)) {
    return OnWrappedItem(static_cast<StreamsData*>(data), play_out);
  }
  if (StreamsDataFrame* frame = StreamsCast<StreamsDataFrame>(data)) {
    return play_out(frame);
  }
  return StreamsDevice::Write(data);
}

std::int32_t StreamsDeviceQvb7::Command(std::int64_t command) {
  namespace C = StreamsControlCommand;
  StreamsDeviceQvb7CardTable& t = *table_;
  CQVB7CardComponent* channels[2] = {t.capture1.get(), t.capture2.get()};
  // The operation on each present channel, 1 then 2; 7 when the card refuses one.
  auto on_channels = [&](auto operation) {
    bool ok = true;
    for (CQVB7CardComponent* c : channels) {
      if (c != nullptr && !operation(c)) ok = false;
    }
    return ok ? StreamsStatus::Ok : StreamsStatus::DeviceFailed;
  };
  auto wait_second = [&] {
    if (t.capture2) WaitForCardFrame(t.capture2.get());
  };
  auto wait_on = [](CQVB7CardComponent* card) {
    if (card == nullptr) return StreamsStatus::DeviceFailed;
    WaitForCardFrame(card);
    return StreamsStatus::Ok;
  };
  auto pause = [&](bool flag) {
    wait_second();
    return on_channels([flag](CQVB7CardComponent* c) { return c->PauseFrameRing(c->channel_spec(), flag); });
  };
  if (command < INT32_MIN || command > INT32_MAX) {
    return StreamsStatus::NotSupported;
  }
  switch (static_cast<std::int32_t>(command)) {
    case C::Start:
      wait_second();
      return on_channels([](CQVB7CardComponent* c) { return c->StartFrameRing(c->channel_spec()); });
    case C::Pause:
    case C::PauseAlternate:
      return pause(false);
    case C::PauseFlagged:
      return pause(true);
    case C::Stop:
      wait_second();
      return on_channels([](CQVB7CardComponent* c) {
        const bool stopped = c->StopFrameRing(c->channel_spec());
        return c->FlushFrameRing(c->channel_spec()) && stopped;
      });
    case C::Flush:
      return on_channels([](CQVB7CardComponent* c) { return c->FlushFrameRing(c->channel_spec()); });
    case C::WaitFrameCard1: return wait_on(t.component1.get());
    case C::WaitFrameCard2: return wait_on(t.component2.get());
    case C::WaitFrameCard3: return wait_on(t.component3.get());
    case C::SetupPlayout2:
    case C::SetupPlayout3:
    case C::SetupPlayoutN: {
      // The buffer frames are read for all three; 39 and 40 take their own counts.
      const std::uint32_t buffer_frames = Settings().ParamAsUInt(P::BufferFrames);
      return SetupPlayout(command == C::SetupPlayout2 ? 2 : command == C::SetupPlayout3 ? 3 : buffer_frames);
    }
    default:
      return StreamsStatus::NotSupported;  // as the base node's write answers a control message
  }
}

std::int32_t StreamsDeviceQvb7::SetupPlayout(std::uint32_t frames) {
  StreamsDeviceQvb7CardTable& t = *table_;
  StreamsDataDevice& settings = Settings();
  const std::int64_t flags = settings.ParamAsInt64(P::Flags);
  if (t.capture1 == nullptr) {
    return StreamsStatus::Ok;
  }
  const QVB7FrameBufferFormat fbf = t.capture1->FrameBufferFormatFromSettings(settings);
  const QVB7VideoFormat vf = t.capture1->VideoFormatFromSettings(settings);
  bool ok = true;
  for (int j = 0; j < 2; ++j) {
    CQVB7CardComponent* c = j == 0 ? t.capture1.get() : t.capture2.get();
    if (c == nullptr) continue;
    // The capture ring the component ran stops before its channel becomes a playout one.
    c->StopFrameRing(c->channel_spec());
    ok = c->SetupFrameRing(flags, j == 1, vf, fbf, 0, frames) && ok;
  }
  return ok ? StreamsStatus::Ok : StreamsStatus::DeviceFailed;
}

std::int32_t StreamsDeviceQvb7::TransmitSerial(StreamsBase* data) { return TransmitSerialOn(table_->rs422.get(), data); }

std::int32_t TransmitSerialOn(CQVB7Card* port, StreamsBase* data) {
  StreamsDataBuffer* buffer = nullptr;
  std::uint8_t* bytes = nullptr;
  std::int64_t length = 0;
  if (const std::int32_t status = SerialBufferOf(port, data, &buffer, &bytes, &length); status != StreamsStatus::Ok) {
    return status;
  }
  std::int64_t sent = 0;
  // Stops at the first byte the port does not take: the count is what really went out.
  while (sent < length && port->WriteRegister(RegRS422Transmit, bytes[sent], kWholeRegister, 0)) {
    ++sent;
  }
  buffer->SetParam(StreamsBufferParam::DoneCount, sent);
  return length > 0 && sent == 0 ? StreamsStatus::DeviceFailed : StreamsStatus::Ok;
}
