#include "plugin/AcquireSelectors.h"

#include <cstring>
#include <limits>
#include <memory>

#include "plugin/BufferWrappers.h"
#include "plugin/HostChecks.h"
#include "plugin/Numbers.h"
#include "plugin/ParameterDialog.h"
#include "plugin/ScriptingParameters.h"
#include "streams/StreamsCreateDevice.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataDevice.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDevice.h"
#include "streams/StreamsFourcc.h"
#include "streams/StreamsImageConv.h"
#include "streams/StreamsStatus.h"
#include "system/VYXSystemTime.h"
#include "system/VYXVideoFormat.h"

using namespace plat::host;

namespace {

// The settings Start hands the device: board 0 claimed as '8BIM', component cards 1 and 2,
// owner, status and capture (62), capture direction, video only, v210, the card's format.
constexpr std::int64_t kAppSignature = FourccCode("8BIM");
constexpr std::int64_t kBoardIndex = 0;
constexpr std::int64_t kCardMask = StreamsCardMask::Component1 | StreamsCardMask::Component2 | StreamsCardMask::Owner |
                                   StreamsCardMask::Status | StreamsCardMask::Capture;
constexpr std::int64_t kDirectionCapture = StreamsDirection::Capture;
constexpr std::int64_t kFlagsVideo = StreamsDeviceFlags::Video;
constexpr std::int64_t kPixelFormatV210 = 1;
constexpr std::int64_t kVideoFormatFromCard = 0;

constexpr std::int16_t kImageDepth = 8;
constexpr std::int16_t kImagePlanes = 4;  // R, G, B, A interleaved, a byte each
constexpr std::int16_t kImageDpi = 72;

constexpr AcquireDeviceSource kFactorySource{StreamsGetNumDevices, StreamsCreateDevice};

const AcquireDeviceSource* gDeviceSource = nullptr;

const AcquireDeviceSource& DeviceSource() {
  return gDeviceSource != nullptr ? *gDeviceSource : DefaultAcquireDeviceSource();
}

// Sends the stop command, closes the device and deletes it.
void CloseDevice(std::unique_ptr<StreamsDevice> device, bool stop) {
  if (device == nullptr) return;
  if (stop) {
    StreamsDataControl command(StreamsControlParam::Command, StreamsControlCommand::Stop);
    device->Write(&command);
  }
  device->Close();
}

// The device Start left in the globals, stopped, closed and deleted; the globals forget it
// and the frame size it described.
void ReleaseDevice(PluginGlobals* globals) {
  std::unique_ptr<StreamsDevice> device(globals->device);
  globals->device = nullptr;
  globals->frameWidth = 0;
  globals->frameHeight = 0;
  CloseDevice(std::move(device), true);
}

// A host buffer that is unlocked and freed whatever way the handler leaves.
class HostBuffer {
 public:
  explicit HostBuffer(const BufferProcs* procs) : procs_(procs) {}
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;
  ~HostBuffer() {
    if (id_ == nullptr) return;
    if (address_ != nullptr) BufferUnlock(procs_, id_);
    BufferFree(procs_, id_);
  }
  // One buffer of `rows` rows of `row_bytes`: noErr, or the host's error (memFullErr when
  // the space does not hold the whole frame).
  OSErr Allocate(std::int32_t row_bytes, std::int32_t rows) {
    std::int32_t granted = 0;
    const OSErr error = BufferAllocateRows(procs_, row_bytes, rows, rows, 1, &granted, &id_);
    if (error != noErr) return error;
    return id_ != nullptr && granted == rows ? noErr : memFullErr;
  }
  void* Lock() {
    address_ = BufferLock(procs_, id_, false);
    return address_;
  }

 private:
  const BufferProcs* procs_;
  BufferID id_ = nullptr;
  void* address_ = nullptr;
};

// Reads one frame into `image`: a read, then the pause, again while the device answers
// "not ready", ten reads at most. Answers the last read's status.
std::int32_t ReadFrame(StreamsDevice* device, StreamsDataVideoImage* image) {
  std::int32_t status = StreamsStatus::NotReady;
  for (int read = 0; read < kMaxFrameReads && status == StreamsStatus::NotReady; ++read) {
    status = device->Read(image);
    SleepMilliseconds(kReadPauseMs);
  }
  return status;
}

// The converted frame's geometry, checked against the size Start described and against
// the image's own bytes (in 64 bits) before anything is copied.
struct FrameGeometry {
  const std::uint8_t* pixels;
  std::int32_t width;
  std::int32_t rows;
  std::int32_t row_bytes;
};

bool CheckFrame(StreamsDataVideoImage* image, const PluginGlobals& globals, FrameGeometry* frame) {
  const std::int64_t address = image->ParamAsInt64(StreamsVideoImageParam::DataPointer);
  const std::int64_t size = image->ParamAsInt64(StreamsVideoImageParam::DataSize);
  const std::int64_t width = image->ParamAsInt64(StreamsVideoImageParam::Width);
  const std::int64_t height = image->ParamAsInt64(StreamsVideoImageParam::Height);
  const std::int64_t row_bytes = image->ParamAsInt64(StreamsVideoImageParam::RowBytes);
  if (address == 0 || size <= 0) return false;
  if (width != globals.frameWidth || height != globals.frameHeight || width <= 0 || height <= 0) return false;
  if (row_bytes < width * kImagePlanes || row_bytes > std::numeric_limits<std::int32_t>::max()) return false;
  // Both factors are below 2^31, so the product fits.
  const std::int64_t bytes = height * row_bytes;
  if (bytes > size || bytes > std::numeric_limits<std::int32_t>::max()) return false;
  frame->pixels = reinterpret_cast<const std::uint8_t*>(static_cast<std::intptr_t>(address));
  frame->width = static_cast<std::int32_t>(width);
  frame->rows = static_cast<std::int32_t>(height);
  frame->row_bytes = static_cast<std::int32_t>(row_bytes);
  return true;
}

// The converter, open for one frame and closed whatever way the handler leaves.
class OpenConverter {
 public:
  OpenConverter() { converter_.Open(); }
  OpenConverter(const OpenConverter&) = delete;
  OpenConverter& operator=(const OpenConverter&) = delete;
  ~OpenConverter() { converter_.Close(); }
  std::int32_t Convert(StreamsDataVideoImage* source, StreamsDataVideoImage* destination) {
    return converter_.Convert(source, destination);
  }

 private:
  StreamsImageConv converter_;
};

// Hands the frame to the host in one advance: the host's answer, memFullErr when it has no
// buffer for the whole frame or cannot lock it.
OSErr Deliver(AcquireRecord* params, const FrameGeometry& frame) {
  HostBuffer buffer(params->bufferProcs);
  const OSErr error = buffer.Allocate(frame.row_bytes, frame.rows);
  if (error != noErr) return error;
  void* data = buffer.Lock();
  if (data == nullptr) return memFullErr;
  std::memcpy(data, frame.pixels, static_cast<std::size_t>(std::int64_t{frame.rows} * frame.row_bytes));
  params->data = data;
  params->theRect32 = VRect{0, 0, frame.rows, frame.width};
  params->loPlane = 0;
  params->hiPlane = kImagePlanes - 1;
  params->colBytes = kImagePlanes;
  params->rowBytes = frame.row_bytes;
  params->planeBytes = 1;
  params->wantReadBack = 0;
  const OSErr answer = params->advanceState();
  params->data = nullptr;
  return answer;
}

}  // namespace

const AcquireDeviceSource& DefaultAcquireDeviceSource() { return kFactorySource; }

const AcquireDeviceSource* SetAcquireDeviceSource(const AcquireDeviceSource* source) {
  const AcquireDeviceSource* previous = gDeviceSource;
  gDeviceSource = source;
  return previous;
}

void OnPrepare(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  params->maxData = 0;
  if (!RequireBufferProcs(params->bufferProcs)) *globals->result = userCanceledErr;
  params->wantFinalize = 1;
  BeginDescriptorPlayback(globals);
}

void OnStart(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  if (!RequireBufferProcs(params->bufferProcs)) {
    *globals->result = userCanceledErr;
    return;
  }
  globals->importAgain = 0;
  params->acquireAgain = 0;
  // A Start without a Finish after the last one: that device goes first.
  ReleaseDevice(globals);

  const AcquireDeviceSource& source = DeviceSource();
  if (source.count() == 0) {
    *globals->result = ioErr;
    return;
  }
  std::unique_ptr<StreamsDevice> device(source.create(kBoardIndex, false));
  if (device == nullptr) {
    *globals->result = ioErr;
    return;
  }

  StreamsDataDevice settings;
  settings.SetParam(StreamsDeviceParam::AppSignature, kAppSignature);
  settings.SetParam(StreamsDeviceParam::BoardIndex, kBoardIndex);
  settings.SetParam(StreamsDeviceParam::CardMask, kCardMask);
  settings.SetParam(StreamsDeviceParam::Direction, kDirectionCapture);
  settings.SetParam(StreamsDeviceParam::Flags, kFlagsVideo);
  settings.SetParam(StreamsDeviceParam::PixelFormat, kPixelFormatV210);
  settings.SetParam(StreamsDeviceParam::VideoFormat, kVideoFormatFromCard);
  device->SetData(&settings);
  // A board that does not open, or that another application owns, is an error for the
  // user, not a device to go on with.
  if (device->OpenDevice(true) != StreamsStatus::Ok) {
    CloseDevice(std::move(device), false);
    *globals->result = ioErr;
    return;
  }
  SleepMilliseconds(kOpenSettleMs);
  StreamsDataControl start(StreamsControlParam::Command, StreamsControlCommand::Start);
  if (device->Write(&start) != StreamsStatus::Ok) {
    CloseDevice(std::move(device), true);
    *globals->result = ioErr;
    return;
  }

  // The format the card detected; none (format 0, a 1 x 1 picture) is no frame to describe.
  const std::int32_t status = device->GetData(&settings);
  const std::int32_t video_format = status == StreamsStatus::Ok ? settings.ParamAsInt(StreamsDeviceParam::VideoFormat) : 0;
  const VYXVideoFormat format(video_format);
  if (format.GetIndex() == 0) {
    CloseDevice(std::move(device), true);
    *globals->result = ioErr;
    return;
  }
  const std::int32_t width = format.GetWidth();
  const std::int32_t height = format.GetHeight();

  params->imageMode = plugInModeRGBColor;
  params->imageSize = Point{static_cast<int16>(height), static_cast<int16>(width)};
  params->depth = kImageDepth;
  params->imageHRes = FixedRatio(kImageDpi, 1);
  params->imageVRes = FixedRatio(kImageDpi, 1);
  params->planes = kImagePlanes;
  if (globals->alphaOptionAvailable) params->isFirstAlphaTransparency = globals->alphaIsTransparency;
  params->PluginUsing32BitCoordinates = 1;
  params->theRect32 = VRect{0, 0, height, width};
  params->imageSize32 = VPoint{height, width};
  params->canTranspose = 0;
  params->rowBytes = RowBytesB48r(width);
  params->data = nullptr;

  globals->importAgain = 1;
  globals->frameWidth = width;
  globals->frameHeight = height;
  globals->device = device.release();
}

void OnContinue(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  params->data = nullptr;
  if (globals->device == nullptr) {
    *globals->result = ioErr;
    return;
  }
  if (!RequireAdvanceState(params->advanceState)) {
    *globals->result = userCanceledErr;
    return;
  }

  StreamsDataVideoImage capture;
  if (ReadFrame(globals->device, &capture) != StreamsStatus::Ok) {
    *globals->result = ioErr;
    return;
  }

  *globals->result = DeliverCapturedFrame(globals, &capture);
}

OSErr DeliverCapturedFrame(PluginGlobals* globals, StreamsDataVideoImage* capture) {
  OpenConverter converter;
  StreamsDataVideoImage output;
  output.SetParam(StreamsVideoImageParam::Fourcc, FourccCode("RGBA"));
  FrameGeometry frame{};
  if (converter.Convert(capture, &output) != StreamsStatus::Ok || !CheckFrame(&output, *globals, &frame)) {
    return ioErr;
  }
  return Deliver(globals->params, frame);
}

void OnFinish(PluginGlobals* globals) { ReleaseDevice(globals); }

void OnFinalize(PluginGlobals* globals) {
  // A host that ends the acquire without Finish still gets its board back: stopped, closed
  // and free for the next application. After a Finish there is no device left.
  ReleaseDevice(globals);
  globals->showDialog = 0;
  DestroyParameterDialog(globals);
  // The reader Prepare opened is done with.
  if (globals->descriptorReader != nullptr) EndDescriptorPlayback(globals);
  FlushRecordedDescriptors(globals);
}
