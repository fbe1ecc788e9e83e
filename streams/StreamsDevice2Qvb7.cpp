#include "streams/StreamsDevice2Qvb7.h"

#include <new>

#include "device/BoardCapabilities.h"
#include "device/QVB7Register.h"
#include "streams/CQVB7CardComponent.h"
#include "streams/StreamsDeviceQvb7.h"
#include "system/VYXDebugger.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXProcess.h"
#include "system/VYXVideoFormat.h"

namespace {

namespace P = StreamsDeviceParam;

constexpr std::uint32_t kVReg10121 = 10121;
constexpr std::uint32_t kVRegDefaultPixelKind = 10269;
constexpr std::uint32_t kVReg10272 = 10272;
constexpr std::uint32_t kVRegInputVideoFormat = 10273;
constexpr std::uint32_t kVReg10367 = 10367;
constexpr std::int32_t kLastFrame = 6;
constexpr std::int32_t kLastFrameSecondChannel = 2;

}  // namespace

StreamsDevice* CreateStreamsDevice2Qvb7() { return new StreamsDevice2Qvb7; }

StreamsDevice2Qvb7::StreamsDevice2Qvb7() { SetName(StreamsKindName::Device2Qvb7); }

// A virtual call from a destructor never reaches a further derived class, and the qualified name
// makes that plain. On a node without a card Close only resets fields and logs.
StreamsDevice2Qvb7::~StreamsDevice2Qvb7() { StreamsDevice2Qvb7::Close(); }

std::int32_t StreamsDevice2Qvb7::SetData(StreamsBase* data) { return StreamsDevice::SetData(data); }

std::uint32_t StreamsDevice2Qvb7::ReadWhole(std::uint32_t reg, std::uint32_t preset) const {
  std::uint32_t value = preset;
  if (card_ != nullptr) card_->ReadRegister(reg, &value, kWholeRegister, 0);
  return value;
}

std::int32_t StreamsDevice2Qvb7::OpenDevice(bool acquire) {
  Log("Open: %s\n", Name());
  if (acquired_ && prepared_) {
    return StreamsStatus::Ok;  // the claim held stays, with what it changed, until the close
  }
  StreamsDataDevice& settings = Settings();
  // The card opens the board the scanner's record names, as the features describe it.
  QVB7DeviceInfo info;
  if (!ScannedBoard(settings.ParamAsInt(P::BoardIndex), &info)) {
    return StreamsStatus::NotSupported;
  }
  if (card_ == nullptr) {
    card_ = new (std::nothrow) CQVB7Card(static_cast<std::uint16_t>(info.boardNumber), false,
                                         static_cast<std::uint16_t>(info.boardType), nullptr);
    if (card_ != nullptr && !card_->IsOpen()) {
      delete card_;
      card_ = nullptr;
    }
    if (card_ == nullptr) {
      return StreamsStatus::CardAllocFailed;
    }
  }
  if (!acquired_) {
    const std::uint32_t code = settings.ParamAsUInt(P::AppSignature);
    const std::uint32_t pid = VYXProcess::GetPid();
    if (code == 0 || !acquire) {
      return StreamsStatus::Ok;
    }
    if (!card_->AcquireBoardOwnership(code, pid)) {
      return StreamsStatus::OwnedElsewhere;
    }
    acquired_ = true;
    claim_code_ = code;
    claim_pid_ = pid;
    card_->GetControlMode(&saved_control_mode_);
    card_->SetControlMode(1);
    card_->SetBoardInUseFlag(1);
  }
  // A claiming open that stopped at the serial port is finished by the next open: the claim
  // and what it changed stay, and the steps after them run (again).
  if (!SetUpSerialPort(*card_, &serial_)) {
    return StreamsStatus::NotSupported;
  }
  card_->EnableVerticalInterrupt();
  card_->SubscribeVerticalInterrupt();
  prepared_ = true;
  return FillBoardFeatures(*this, info);  // from the record this open scanned
}

std::int32_t StreamsDevice2Qvb7::Close() {
  if (card_ != nullptr) {
    if (acquired_) {
      RestoreSerialPort(*card_, serial_);
      card_->StopFrameRing(record_.channel_spec);
      card_->SetControlMode(saved_control_mode_);
      card_->SetBoardInUseFlag(0);
      card_->UnsubscribeVerticalInterrupt();
      // Released with the code and process id the claim was made with.
      card_->ReleaseBoardOwnership(claim_code_, claim_pid_);
    }
    card_->Close();
    delete card_;
    card_ = nullptr;
  }
  // The claim is gone with the card: the next open starts afresh.
  acquired_ = false;
  prepared_ = false;
  serial_ = {};
  Log("Close: %s\n", Name());
  return StreamsStatus::Ok;
}

std::int32_t StreamsDevice2Qvb7::ConfigureFromSettings() {
  if (card_ == nullptr) {
    return StreamsStatus::NotSupported;
  }
  StreamsDataDevice& settings = Settings();
  std::int64_t flags = 0;
  std::int32_t mode = 0;
  if (!ChannelModeFromSettings(settings, &flags, &mode)) {
    return StreamsStatus::NotSupported;
  }
  const QVB7FrameBufferFormat fbf = FrameBufferFormatFromSettings(settings);
  const QVB7VideoFormat vf = VideoFormatFromSettings(settings);
  const bool ok = SetupFrameRing(flags, vf, fbf, mode);
  card_->SetAudioControlBit31(1, kQVB7Channel1);
  card_->SetAudioChannelCount(BoardMaxAudioChannels(card_->GetBoardID()), kQVB7Channel1);
  return ok ? StreamsStatus::Ok : StreamsStatus::DeviceFailed;
}

bool StreamsDevice2Qvb7::SetupFrameRing(std::int64_t flags, QVB7VideoFormat video_format,
                                        QVB7FrameBufferFormat frame_buffer_format, std::int32_t mode) {
  if (card_ == nullptr) {
    return false;
  }
  ReadWhole(kVReg10272, 0);
  ReadWhole(kVRegInputVideoFormat, 0);
  record_.Select(false, mode);  // always channel 1
  // No VANC: the prepare step of this node sizes images without VANC lines.
  if (!ProgramFrameRingChannel(*card_, flags, record_, false, &video_format, &frame_buffer_format)) {
    return false;
  }
  vreg10121_ = ReadWhole(kVReg10121, 0);
  card_->GetBoardID();
  QVB7FrameGeometry geometry{};
  card_->GetFrameGeometry(&geometry);
  record_.start_frame = 0;
  record_.end_frame = (flags & StreamsDeviceFlags::SecondChannel) != 0 ? kLastFrameSecondChannel : kLastFrame;
  PrintToDebugger((flags & StreamsDeviceFlags::Audio) != 0 ? "---> With Audio\n" : "---> Without Audio\n");
  return InitStoppedFrameRing(*card_, record_.channel_spec, record_.start_frame, record_.end_frame, flags);
}

// The raster mode wins over the pixel format: mode 1 gives id 10, modes 2 and 4 give id 12,
// whatever the settings hold. Otherwise an id of 0 asks the card, and only that answer is stored.
// With a default pixel kind of 2, for example, id 2 is written back, and the next call finds it
// and does not read the register.
QVB7FrameBufferFormat StreamsDevice2Qvb7::FrameBufferFormatFromSettings(StreamsDataDevice& settings) {
  std::int32_t id = settings.ParamAsInt(P::PixelFormat);
  const std::int32_t raster_mode = settings.ParamAsInt(P::RasterMode);
  if (raster_mode == 1) {
    id = 10;
  } else if (raster_mode == 2 || raster_mode == 4) {
    id = 12;
  } else if (id == 0) {
    id = GetDefaultPixelFormat();
    settings.SetParam(P::PixelFormat, id);
  }
  return FrameBufferFormatOfId(id);
}

QVB7VideoFormat StreamsDevice2Qvb7::VideoFormatFromSettings(StreamsDataDevice& settings) {
  const std::int32_t direction = settings.ParamAsInt(P::Direction);
  const std::int32_t id = settings.ParamAsInt(P::VideoFormat);
  if (id != 0) {
    return VideoFormatOfId(id);
  }
  QVB7VideoFormat present = static_cast<QVB7VideoFormat>(0);
  if (direction == StreamsDirection::Capture) {
    present = static_cast<QVB7VideoFormat>(ReadWhole(kVRegInputVideoFormat, 0));
  } else if (card_ != nullptr) {
    card_->GetVideoFormat(&present);
  }
  settings.SetParam(P::VideoFormat, VideoIdOf(present));
  return present;
}

void StreamsDevice2Qvb7::WaitForFrame() {
  if (card_ != nullptr) WaitForCardFrame(card_);
}

void StreamsDevice2Qvb7::SetVideoFormat(std::int32_t video_format) {
  if (card_ == nullptr) return;
  const QVB7VideoFormat format = VideoFormatOfId(video_format);
  // A format the board lacks is ignored without notice; a caller can compare GetVideoFormat
  // afterwards.
  if (BoardSupportsVideoFormat(card_->GetBoardID(), format)) {
    card_->SetVideoFormat(format, false, false);
  }
}

std::int32_t StreamsDevice2Qvb7::GetVideoFormat() {
  if (card_ == nullptr) return 0;
  QVB7VideoFormat format = static_cast<QVB7VideoFormat>(0);
  card_->GetVideoFormat(&format);
  return VideoIdOf(format);
}

void StreamsDevice2Qvb7::SetPixelFormat(std::int32_t pixel_format) {
  if (card_ == nullptr) return;
  const QVB7FrameBufferFormat format = FrameBufferFormatOfId(pixel_format);
  if (BoardSupportsFrameBufferFormat(card_->GetBoardID(), format)) {
    card_->SetFrameBufferFormat(record_.channel, format, true);
  }
}

std::int32_t StreamsDevice2Qvb7::GetPixelFormat() {
  if (card_ == nullptr) return 0;
  QVB7FrameBufferFormat format = kQVB7FrameBufferFormatEnd;
  card_->GetFrameBufferFormat(record_.channel, &format);
  return static_cast<std::int32_t>(VYXPixelFormatQvb7::FromQvb7(format));
}

std::int32_t StreamsDevice2Qvb7::GetInputVideoFormat() {
  if (card_ == nullptr) return 0;
  std::uint32_t value = 0;
  // Unlike ReadWhole, this looks at the status, so a failed read answers 0 and is not taken for a
  // format value.
  if (!card_->ReadRegister(kVRegInputVideoFormat, &value, kWholeRegister, 0)) return 0;
  return VideoIdOf(static_cast<QVB7VideoFormat>(value));
}

// Answers 0 only without a card or after a failed read. A register value outside 1 to 3, such as 0
// or 7, still gives a usable id, 1.
std::int32_t StreamsDevice2Qvb7::GetDefaultPixelFormat() {
  if (card_ == nullptr) return 0;
  std::uint32_t value = 0;
  if (!card_->ReadRegister(kVRegDefaultPixelKind, &value, kWholeRegister, 0)) return 0;
  switch (value) {
    case 1: return 8;  // 10-bit RGB
    case 2: return 2;  // 8-bit YCbCr
    case 3: return 4;  // 8-bit RGB
    default: return 1;  // 10-bit YCbCr
  }
}

// The preset of 1 keeps a read that delivers nothing from counting as clear.
bool StreamsDevice2Qvb7::IsVReg10367Clear() { return card_ != nullptr && ReadWhole(kVReg10367, 1) == 0; }
