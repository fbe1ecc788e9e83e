// The capture device's reports: the settings with the board's present state, the ring's
// stamp, and the features the open gathers.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "device/BoardCapabilities.h"
#include "device/CQVB7DeviceScanner.h"
#include "device/QVB7Register.h"
#include "streams/StreamsDeviceQvb7.h"
#include "streams/StreamsStampParam.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXVideoFormat.h"

namespace {

namespace P = StreamsDeviceParam;
namespace F = StreamsFeaturesParam;

// These numbers are used as register addresses and reach the card unchanged through ReadWhole, so
// a wrong value would silently read some other register.
constexpr std::uint32_t kVReg10121 = 10121;
constexpr std::uint32_t kVReg10169 = 10169;
constexpr std::uint32_t kVRegDefaultPixelKind = 10269;
constexpr std::uint32_t kVRegInputVideoFormat = 10273;
constexpr std::uint32_t kVReg10367 = 10367;
// This is the last format tried, not a count: the feature loop runs with <= and so tests 23
// formats, 0 to 22.
constexpr std::int32_t kLastFrameBufferFormat = 22;

// The result of ReadRegister is not looked at. The preset is therefore the answer whenever the
// read leaves value untouched, and each caller picks the one that suits its own test.
std::uint32_t ReadWhole(CQVB7Card* card, std::uint32_t reg, std::uint32_t preset) {
  std::uint32_t value = preset;
  card->ReadRegister(reg, &value, kWholeRegister, 0);
  return value;
}

// Register 10269's default pixel kind: 10-bit RGB 3, 8-bit YCbCr 1, 8-bit RGBA 2, else
// 10-bit YCbCr 0.
std::int32_t DefaultPixelKindOf(std::uint32_t value) {
  switch (value) {
    case 1: return 3;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// The frames from the ring's first to its last, worked out in signed 64 bits over the card's
// answer: a last frame below the first counts none, and a span wider than the 32-bit field
// stops at its top instead of wrapping.
std::uint32_t FrameCountOf(const QVB7FrameRingStatus& ring) {
  const std::int64_t count = std::int64_t{ring.lastFrame} - std::int64_t{ring.firstFrame} + 1;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The identifier text as a wide string by the process's multibyte conversion; byte by byte
// where that conversion refuses it.
StreamsPath WideName(const char* text) {
  // The zeroed array has room for 63 characters and a terminator. Since mbstowcs is limited to 63,
  // longer text is cut there.
  wchar_t wide[64] = {};
  std::u16string name;
  const std::size_t n = std::mbstowcs(wide, text, 63);
  if (n == static_cast<std::size_t>(-1)) {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9. This path runs to the NUL and does not have the 63-character limit.
    for (const char* c = text; *c != '\0'; ++c) name.push_back(static_cast<unsigned char>(*c));
  } else {
    for (std::size_t i = 0; i < n; ++i) name.push_back(static_cast<char16_t>(wide[i]));
  }
  return StreamsPath(name.c_str());
}

}  // namespace

// Picks the report by the kind of object passed in, which is filled in place. Whatever is neither
// a settings object nor a stamp goes to the base class.
std::int32_t StreamsDeviceQvb7::GetData(StreamsBase* data) {
  if (StreamsDataDevice* settings = StreamsCast<StreamsDataDevice>(data)) {
    return ReportSettings(settings);
  }
  // The null test has to come first because IsName is called through the pointer.
  if (data != nullptr && data->IsName(StreamsKindName::DataStamp)) {
    return ReportStamp(static_cast<StreamsData*>(data));
  }
  return StreamsDevice::GetData(data);
}

// The ring is the one capture1 runs on, or playout channel 1 when there is no capture1, but the
// reads themselves go through the status card of the table.
std::int32_t StreamsDeviceQvb7::ReportSettings(StreamsDataDevice* out) {
  const QVB7ChannelSpec spec = table_->capture1 ? table_->capture1->channel_spec() : kQVB7ChannelSpecPlayout1;
  return ReportBoardState(table_->status.get(), *this, out, spec, true, StreamsStatus::DeviceFailed);
}

std::int32_t ReportBoardState(CQVB7Card* card, StreamsDevice& node, StreamsDataDevice* out, QVB7ChannelSpec spec,
                              bool fold_variants, std::int32_t no_card) {
  if (card == nullptr) {
    return no_card;
  }
  QVB7VideoFormat format = static_cast<QVB7VideoFormat>(0);
  if (!card->GetVideoFormat(&format)) {
    return StreamsStatus::DeviceFailed;  // the caller's object is left as it was
  }
  node.StreamsDevice::GetData(out);
  out->SetParam(P::VideoFormat, VideoIdOf(format));
  QVB7FrameBufferFormat fbf = kQVB7FrameBufferFormatEnd;
  card->GetFrameBufferFormat(kQVB7Channel1, &fbf);
  out->SetParam(P::PixelFormat, VYXPixelFormatQvb7::FromQvb7(fbf));
  out->SetParam(P::VReg10367Clear, ReadWhole(card, kVReg10367, 1) == 0 ? 1 : 0);
  out->SetParam(P::DefaultPixelKind, DefaultPixelKindOf(ReadWhole(card, kVRegDefaultPixelKind, 0)));
  // 10121 before the input format, and the input format before its variant; the form that
  // does not fold reads and writes neither 10121 nor the variant.
  if (fold_variants) out->SetParam(P::VReg10121Set, ReadWhole(card, kVReg10121, 0) != 0 ? 1 : 0);
  auto input = static_cast<QVB7VideoFormat>(ReadWhole(card, kVRegInputVideoFormat, 0));
  const std::int32_t variant = fold_variants ? FoldVideoFormatVariant(&input) : 0;
  out->SetParam(P::InputVideoFormat, VideoIdOf(input));
  if (fold_variants) out->SetParam(P::FormatVariant, variant);
  out->SetParam(P::VReg10169, ReadWhole(card, kVReg10169, 0));
  QVB7FrameRingStatus ring{};
  card->GetFrameRingStatus(spec, &ring);
  out->SetParam(P::FramesProcessed, ring.framesProcessed);
  out->SetParam(P::FramesDropped, ring.framesDropped);
  out->SetParam(P::BufferLevel, ring.bufferLevel);
  out->SetParam(P::FrameCount, FrameCountOf(ring));
  return StreamsStatus::Ok;
}

std::int32_t StreamsDeviceQvb7::ReportStamp(StreamsData* out) {
  const QVB7ChannelSpec spec = table_->capture1 ? table_->capture1->channel_spec() : kQVB7ChannelSpecPlayout1;
  return ReportRingStamp(table_->status.get(), spec, out, StreamsStatus::DeviceFailed);
}

// Reads the ring status before the stamp, because the stamp is requested for the status's
// currentFrame.
std::int32_t ReportRingStamp(CQVB7Card* card, QVB7ChannelSpec spec, StreamsData* out, std::int32_t no_card) {
  if (card == nullptr) {
    return no_card;
  }
  QVB7FrameRingStatus ring{};
  card->GetFrameRingStatus(spec, &ring);
  std::int32_t state = 0;
  // Renumbers the ring state for the stamp: 3 becomes 2, 4 becomes 3 and 5 becomes 1. Any other
  // state, including that of a zeroed status, is reported as 0.
  switch (ring.state) {
    case 3: state = 2; break;
    case 4: state = 3; break;
    case 5: state = 1; break;
    default: break;
  }
  out->SetParam(StreamsStampParam::State, state);
  QVB7FrameStamp stamp{};
  card->GetFrameStamp(spec, ring.currentFrame, &stamp);
  out->SetParam(StreamsStampParam::FrameStamp, stamp.value124);
  return StreamsStatus::Ok;
}

// The card argument is unused; the board is found again through the node's BoardIndex setting.
std::int32_t StreamsDeviceQvb7::GetFeatures(CQVB7Card*) { return FillBoardFeatures(*this); }

// Looks the board up among the scanned ones and passes its record to the overload below. An index
// with no scanned board returns before the node's features are touched.
std::int32_t FillBoardFeatures(StreamsDevice& node) {
  QVB7DeviceInfo info;
  if (!ScannedBoard(node.Settings().ParamAsInt(P::BoardIndex), &info)) {
    return StreamsStatus::NotSupported;
  }
  return FillBoardFeatures(node, info);
}

// Derives the features from the board's id and identifier text alone, without reading a register,
// so it needs no open card.
std::int32_t FillBoardFeatures(StreamsDevice& node, const QVB7DeviceInfo& info) {
  const QVB7BoardID board = info.boardID;
  StreamsDataDeviceFeatures& features = node.Features();
  // The lists are rewritten from index 0, so entries of an earlier, longer fill would remain
  // behind the new ones without this.
  features.ClearLists();
  features.SetPath(F::DeviceName, WideName(info.deviceIdentifier));
  std::uint32_t n = 0;
  // Every format of the card's table, the 2K and four-frame ones above 106 included.
  for (std::int32_t q = 1; q < kQVB7FormatEnd; ++q) {
    const auto format = static_cast<QVB7VideoFormat>(q);
    // Id 0 serves as "leave out", both for a format the board lacks and for one that has no id.
    // Since n advances only on a store, the list has no gaps: if 1 and 3 qualify and 2 does not,
    // they take places 0 and 1.
    const std::int32_t id = BoardSupportsVideoFormat(board, format) ? VideoIdOf(format) : 0;
    if (id != 0) features.SetIndexedParam(F::VideoFormats, id, n++);
  }
  n = 0;
  for (std::int32_t f = 0; f <= kLastFrameBufferFormat; ++f) {
    const auto format = static_cast<QVB7FrameBufferFormat>(f);
    // Unlike the video list, this one starts at format 0 and stores every supported format,
    // whatever its translated id is.
    if (BoardSupportsFrameBufferFormat(board, format)) {
      features.SetIndexedParam(F::PixelFormats, VYXPixelFormatQvb7::FromQvb7(format), n++);
    }
  }
  namespace C = StreamsDeviceCapability;
  std::int64_t bits = C::Always;
  if (BoardFeatureBit0(board)) bits |= C::FeatureBit0;
  // One board flag sets two capability bits, so both are present or both absent.
  if (BoardCapabilityFlag21(board)) bits |= C::CapabilityFlag21 | C::CapabilityFlag21Copy;
  if (BoardSupportsQuadFrame(board)) bits |= C::QuadFrame;
  if (BoardFeatureBit6(board)) bits |= C::FeatureBit6;
  features.SetParam(F::Capabilities, bits);
  VYXAudioBase audio;
  audio.sample_rate = 48000;
  audio.bytes_per_sample = 4;
  // Only the channel count depends on the board; the other audio values are fixed.
  audio.channel_count = static_cast<std::int32_t>(BoardMaxAudioChannels(board));
  audio.value5 = 1;
  features.SetAudioParam(F::AudioFormat, audio);
  return StreamsStatus::Ok;
}
