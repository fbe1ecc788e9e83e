// The single-card node's writes: control commands on channel 1's ring, playout of frames and
// items, and the serial transmit.
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDevice2Qvb7.h"
#include "streams/StreamsDeviceQvb7.h"

std::int32_t StreamsDevice2Qvb7::Write(StreamsBase* data) {
  if (StreamsDataControl* control = StreamsCast<StreamsDataControl>(data)) {
    // The whole stored value: a negative command is an unlisted one.
    return Command(control->ParamAsInt64(StreamsControlParam::Command));
  }
  if (StreamsCast<StreamsDataBuffer>(data) != nullptr) {
    return TransmitSerialOn(card_, data);
  }
  // Frames and single items share this one path, since OnWrappedItem takes the same callable.
  // Unlike Read, playout runs no PrepareFrame first.
  auto play_out = [this](StreamsDataFrame* frame) { return TransferFrame(frame, true); };
  if (StreamsDeviceQvb7::IsFrameItem(data)) {
    return StreamsDeviceQvb7::OnWrappedItem(static_cast<StreamsData*>(data), play_out);
  }
  if (StreamsDataFrame* frame = StreamsCast<StreamsDataFrame>(data)) {
    return play_out(frame);
  }
  return StreamsDevice::Write(data);
}

std::int32_t StreamsDevice2Qvb7::Command(std::int64_t command) {
  namespace C = StreamsControlCommand;
  auto answer = [](bool ok) { return ok ? StreamsStatus::Ok : StreamsStatus::DeviceFailed; };
  // The range is checked before narrowing, because a value such as 0x100000000 plus a listed code
  // would otherwise be cut down to that code. Out-of-range values become -1 and end in the default
  // branch.
  const bool listed = command >= INT32_MIN && command <= INT32_MAX;
  const std::int32_t c = listed ? static_cast<std::int32_t>(command) : -1;
  // This first switch lets through only listed commands on a node with a card, so the second can
  // use card_ unchecked and its default can only mean ActiveFrameCommand. A new command needs a
  // case in both: added here alone, it would run as ActiveFrameCommand.
  switch (c) {
    case C::Start:
    case C::Pause:
    case C::PauseFlagged:
    case C::PauseAlternate:
    case C::Stop:
    case C::WaitFrameCard1:
    case C::Flush:
    case C::Configure:
    case C::ActiveFrameCommand:
      if (card_ == nullptr) return StreamsStatus::NotSupported;
      break;
    default:
      return StreamsStatus::NotSupported;  // as the base node's write answers a control message
  }
  switch (c) {
    case C::Start:
      // The outcome of this wait is dropped, so the start goes ahead either way; only
      // WaitFrameCard1 reports it.
      WaitForFrame();
      return answer(card_->StartFrameRing(record_.channel_spec));
    case C::Pause:
    case C::PauseAlternate:
    case C::PauseFlagged:
      WaitForFrame();
      return answer(card_->PauseFrameRing(record_.channel_spec, c == C::PauseFlagged));
    case C::Stop:
      WaitForFrame();
      card_->StopFrameRing(record_.channel_spec);
      // The answer is that of the flush; the stop's own result is not used.
      return answer(card_->FlushFrameRing(record_.channel_spec));
    case C::WaitFrameCard1:
      return answer(WaitForCardFrame(card_));
    case C::Flush:
      return answer(card_->FlushFrameRing(record_.channel_spec));
    case C::Configure:
      return ConfigureFromSettings();
    default: {  // C::ActiveFrameCommand
      QVB7FrameRingStatus ring{};
      card_->GetFrameRingStatus(record_.channel_spec, &ring);
      // The frame number comes from the ring in record_, but the command goes to playout 1 even
      // when record_ describes capture.
      card_->SendFrameRingCommand15(kQVB7ChannelSpecPlayout1, ring.currentFrame);
      return answer(card_->FlushFrameRing(record_.channel_spec));
    }
  }
}
