// The single-card node's frame path and reports: the read, the prepare step and the transfer
// on channel 1 of its one card, the serial receive, and the settings, stamp and features
// reports.
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDevice2Qvb7.h"
#include "streams/StreamsDeviceQvb7.h"

std::int32_t StreamsDevice2Qvb7::Read(StreamsBase* data) {
  if (StreamsCast<StreamsDataBuffer>(data) != nullptr) {
    return ReceiveSerialOn(card_, data);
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
  if (StreamsDeviceQvb7::IsFrameItem(data)) {
    return StreamsDeviceQvb7::OnWrappedItem(static_cast<StreamsData*>(data), prepare_and_capture);
  }
  return StreamsStatus::NotSupported;
}

std::int32_t StreamsDevice2Qvb7::PrepareFrame(StreamsDataFrame* frame) {
  return PrepareFrameOnCard(card_, Settings(), frame, false);
}

std::int32_t StreamsDevice2Qvb7::TransferFrame(StreamsDataFrame* frame, bool output) {
  // Channel 1 only: the second channel's ring is never set up on this node.
  CQVB7Card* const cards[2] = {card_, nullptr};
  StreamsFrameTransferRules rules;
  rules.accept_state1 = false;
  rules.wide_flip = false;
  rules.timecode_from_dbb = true;
  rules.capture_time_88 = true;
  rules.ancillary = false;
  return TransferFrameOnCards(cards, frame, output, Settings().ParamAsInt64(StreamsDeviceParam::Flags), rules);
}

std::int32_t StreamsDevice2Qvb7::GetFeatures(CQVB7Card*) { return FillBoardFeatures(*this); }

std::int32_t StreamsDevice2Qvb7::GetData(StreamsBase* data) {
  if (StreamsDataDevice* settings = StreamsCast<StreamsDataDevice>(data)) {
    return ReportSettings(settings);
  }
  if (data != nullptr && data->IsName(StreamsKindName::DataStamp)) {
    // The node's own channel, as the settings report reads it.
    return ReportRingStamp(card_, record_.channel_spec, static_cast<StreamsData*>(data), StreamsStatus::NotSupported);
  }
  return StreamsDevice::GetData(data);
}

std::int32_t StreamsDevice2Qvb7::ReportSettings(StreamsDataDevice* out) {
  const bool capture = Settings().ParamAsInt(StreamsDeviceParam::Direction) == StreamsDirection::Capture;
  const QVB7ChannelSpec spec = capture ? kQVB7ChannelSpecCapture1 : kQVB7ChannelSpecPlayout1;
  return ReportBoardState(card_, *this, out, spec, false, StreamsStatus::NotSupported);
}
