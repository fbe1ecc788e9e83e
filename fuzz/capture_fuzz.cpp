// A libFuzzer target over the capture device node's frame path on the simulated machine: the
// input chooses the board's signals and format, the node's flags (audio and timecode among
// them), raster mode, pixel and video format and ring size, opens the node and starts it,
// then runs a script of steps: reads through Read (a frame, or one item alone), the prepare
// step with the caller's own sizes and then the transfer, changes of the card (forced ring
// states, levels and frame ranges, register values, refused transfers and requests, failing
// register reads and DMAs, formats and audio channel counts), control commands and the
// passing of virtual time.
//
// The caller's buffers are heap blocks of exactly the size the caller says: an image of the
// caller's own kind allocates exactly its DataSize, and an audio block owns a buffer of
// exactly its stated size, which it keeps across Reset as a caller's block may. A write past
// either is an AddressSanitizer report. Beside the sanitizers it checks that a capture that
// answers 0 reports no more audio bytes than the block's buffer holds.
//
// Input: 10 header bytes (signal of input 1, board format, signal of input 2, flags, card
// mask, raster mode, pixel format, video format, ring frames, milliseconds to run after the
// start), then steps of one selector byte and their arguments; past the input's end every
// byte reads 0.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/clock.h"
#include "platform/sim/driver/input.h"
#include "platform/sim/driver/machine.h"
#include "streams/StreamsBlipParam.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDeviceQvb7.h"

namespace {

namespace D = StreamsDeviceParam;
namespace I = StreamsVideoImageParam;
namespace B = StreamsBlipParam;

constexpr plat::sim::BoardKey kBoard{8, 0};
constexpr int kMaxSteps = 48;
// The largest image buffer a caller hands in (the board's largest frame fits).
constexpr std::int64_t kMaxImageBytes = std::int64_t{64} << 20;

// A signal the machine text names: 0 is no signal, then the receivers' signals in order.
const char* SignalOf(std::uint8_t byte) {
  const std::span<const plat::sim::WireFormat> signals = plat::sim::WireFormats();
  const std::size_t index = byte % (signals.size() + 1);
  return index == 0 ? "none" : signals[index - 1].name;
}

// An image that a caller builds itself: its pixel buffer is a heap block of exactly the
// DataSize last set, so the sanitizer sees any byte moved past it.
class CallerImage final : public StreamsData {
 public:
  CallerImage() { SetName(StreamsKindName::DataVideoImage); }
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override {
    if (id == 0) return StreamsData::SetParam(id, value);
    if (id == I::DataPointer) return StreamsStatus::NotSupported;
    if (id == I::DataSize) {
      if (value < 0 || value > kMaxImageBytes) return StreamsStatus::OutOfRange;
      pixels_.reset(value > 0 ? new std::uint8_t[static_cast<std::size_t>(value)] : nullptr);
    }
    values_[id] = value;
    return StreamsStatus::Ok;
  }
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override {
    if (id == 0) return StreamsData::GetParam(id, out);
    if (out == nullptr) return StreamsStatus::NotSupported;
    if (id == I::DataPointer) {
      *out = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pixels_.get()));
      return StreamsStatus::Ok;
    }
    const auto it = values_.find(id);
    *out = it != values_.end() ? it->second : 0;
    return StreamsStatus::Ok;
  }
  std::int32_t SetTimeBaseParam(std::int32_t id, VYXTimeBase value) override {
    if (id != I::TimeBase) return StreamsStatus::NotSupported;
    time_base_ = value;
    return StreamsStatus::Ok;
  }
  std::int32_t GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) override {
    if (id != I::TimeBase || out == nullptr) return StreamsStatus::NotSupported;
    *out = time_base_;
    return StreamsStatus::Ok;
  }
  std::int32_t SetRectParam(std::int32_t, StreamsRect) override { return StreamsStatus::Ok; }
  std::int32_t Reset() override {
    values_.clear();
    pixels_.reset();
    time_base_ = VYXTimeBase{};
    return StreamsData::Reset();
  }

 private:
  std::map<std::int32_t, std::int64_t> values_;
  std::unique_ptr<std::uint8_t[]> pixels_;
  VYXTimeBase time_base_;
};

// An audio block of a caller: a buffer of exactly `size` bytes (none for 0), which it keeps
// across Reset when `keeps_buffer` (a block that owns its buffer), or forgets there as a
// plain store of values does.
class CallerBlip final : public StreamsData {
 public:
  CallerBlip(std::size_t size, bool keeps_buffer) : size_(size), keeps_buffer_(keeps_buffer) {
    SetName(StreamsKindName::DataBlip);
    if (size > 0) buffer_.reset(new std::uint8_t[size]);
    SetBuffer();
    values_[B::ByteCount] = static_cast<std::int64_t>(size);
  }
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override {
    if (id == 0) return StreamsData::SetParam(id, value);
    if (id != B::Buffer && id != B::ByteCount && id != B::FrameNumber && id != B::Value8) {
      return StreamsStatus::NotSupported;
    }
    values_[id] = value;
    return StreamsStatus::Ok;
  }
  std::int32_t GetParam(std::int32_t id, std::int64_t* out) override {
    if (id == 0) return StreamsData::GetParam(id, out);
    const auto it = values_.find(id);
    if (it == values_.end() || out == nullptr) return StreamsStatus::NotSupported;
    *out = it->second;
    return StreamsStatus::Ok;
  }
  std::int32_t SetAudioParam(std::int32_t id, VYXAudioBase) override {
    return id == B::AudioFormat ? StreamsStatus::Ok : StreamsStatus::NotSupported;
  }
  std::int32_t SetTimeBaseParam(std::int32_t id, VYXTimeBase) override {
    return id == B::TimeBase ? StreamsStatus::Ok : StreamsStatus::NotSupported;
  }
  std::int32_t Reset() override {
    values_[B::ByteCount] = 0;
    values_[B::FrameNumber] = 0;
    values_[B::Value8] = 0;
    values_[B::Buffer] = 0;
    if (keeps_buffer_) SetBuffer();
    return StreamsData::Reset();
  }
  std::size_t size() const { return size_; }
  bool HasOwnBuffer() const { return size_ > 0 && values_.at(B::Buffer) == Address(); }

 private:
  std::int64_t Address() const { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(buffer_.get())); }
  void SetBuffer() { values_[B::Buffer] = Address(); }

  std::size_t size_;
  bool keeps_buffer_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::map<std::int32_t, std::int64_t> values_;
};

class CallerAncillary final : public StreamsData {
 public:
  CallerAncillary() { SetName(StreamsKindName::DataAncillary); }
  std::int32_t SetParam(std::int32_t id, std::int64_t value) override {
    return id == 0 ? StreamsData::SetParam(id, value) : StreamsStatus::Ok;
  }
};

// The items of one read: up to two images (the library's own or a caller's), a blip, an
// ancillary item, all borrowed by the frame.
struct Items {
  std::vector<std::unique_ptr<StreamsData>> images;
  std::unique_ptr<CallerBlip> blip;
  std::unique_ptr<CallerAncillary> ancillary;
  StreamsDataFrame frame;

  explicit Items(FuzzInput& in) {
    const std::uint8_t shape = in.Byte();
    for (int k = 0; k < (shape & 3) && k < 2; ++k) {
      if ((shape >> (2 + k)) & 1) {
        images.push_back(std::make_unique<CallerImage>());
      } else {
        images.push_back(std::make_unique<StreamsDataVideoImage>());
      }
    }
    if (shape & 16) {
      // A buffer of the caller's size, mostly whole samples (the driver takes multiples of 4).
      std::size_t size = in.Half();
      if ((shape & 64) == 0) size &= ~std::size_t{3};
      if (in.Byte() & 1) size *= 4;
      blip = std::make_unique<CallerBlip>(size, (shape & 128) == 0);
      blip->SetParam(B::FrameNumber, in.Byte());
      blip->SetParam(B::Value8, in.Byte() & 3);
    }
    if (shape & 32) ancillary = std::make_unique<CallerAncillary>();
    // The blip goes first or last among the items.
    const bool blip_first = (in.Byte() & 1) != 0;
    if (blip && blip_first) frame.AddItem(blip.get(), true);
    for (auto& image : images) frame.AddItem(image.get(), true);
    if (ancillary) frame.AddItem(ancillary.get(), true);
    if (blip && !blip_first) frame.AddItem(blip.get(), true);
  }

  // The caller sizes its items after the prepare step: a caller's image takes the data size
  // it says (and may change its geometry and flip), the blip its buffer and that buffer's
  // size.
  void SizeAfterPrepare(FuzzInput& in) {
    for (auto& image : images) {
      const std::uint8_t edit = in.Byte();
      if (edit & 1) image->SetParam(I::Flip, 1);
      if (edit & 2) image->SetParam(I::Width, in.Half());
      if (edit & 4) image->SetParam(I::Height, in.Half() % 2400);
      if (edit & 8) image->SetParam(I::RowBytes, in.Half() * 4);
      if (edit & 16) {
        const std::int64_t rows = image->ParamAsInt64(I::RowBytes) * image->ParamAsInt64(I::Height);
        // Exactly the rows, a little less, or any size up to the prepared one.
        const std::int64_t size = (edit & 32)   ? rows - (in.Byte() % 8)
                                  : (edit & 64) ? std::min<std::int64_t>(rows, in.Word() % kMaxImageBytes)
                                                : rows;
        image->SetParam(I::DataSize, size);
      }
    }
    if (blip) {
      blip->SetParam(B::Buffer, blip->size() > 0 ? blip->ParamAsInt64(B::Buffer) : 0);
      blip->SetParam(B::ByteCount, static_cast<std::int64_t>(blip->size()));
    }
  }

  // A capture that answered 0 reports at most the bytes the blip's buffer holds.
  void CheckAudio(std::int32_t answer) {
    if (answer != StreamsStatus::Ok || !blip) return;
    const std::int64_t count = blip->ParamAsInt64(B::ByteCount);
    const std::int64_t room = blip->HasOwnBuffer() ? static_cast<std::int64_t>(blip->size()) : 0;
    if (count < 0 || count > room) FUZZ_FAIL("audio byte count beyond the buffer");
  }
};

void Control(StreamsDeviceQvb7& node, std::int32_t command) {
  StreamsDataControl control(StreamsControlParam::Command, command);
  node.Write(&control);
}

void EditRings(const std::function<void(plat::sim::FrameRings&)>& edit) {
  plat::sim::Machine::Get().EditBoard(kBoard, [&](plat::sim::Board& board) { edit(board.frame_rings()); });
}

// Registers whose values the capture path reads, or whose change moves the board.
constexpr std::uint32_t kRegisters[] = {0, 1, 5, 24, 29, 22, 232, 10260, 10273, 10121};
constexpr std::uint32_t kRequestIds[] = {0, 5, 6, 7, 9};
constexpr std::int32_t kCommands[] = {StreamsControlCommand::Start, StreamsControlCommand::Stop,
                                      StreamsControlCommand::Pause, StreamsControlCommand::Flush};

void Step(FuzzInput& in, StreamsDeviceQvb7& node) {
  plat::sim::Machine& machine = plat::sim::Machine::Get();
  CQVB7CardComponent* card = node.Table().capture1.get();
  switch (in.Byte() % 14) {
    case 0:
    case 1: {  // a read of a frame
      Items items(in);
      items.CheckAudio(node.Read(&items.frame));
      break;
    }
    case 2: {  // a read of one item alone
      Items items(in);
      StreamsData* item = items.frame.GetItem(in.Byte() % 4);
      if (item != nullptr) node.Read(item);
      break;
    }
    case 3:
    case 4: {  // the prepare step, the caller's sizes, the transfer
      Items items(in);
      if (node.PrepareFrame(&items.frame) != StreamsStatus::Ok && (in.Byte() & 1) == 0) break;
      items.SizeAfterPrepare(in);
      items.CheckAudio(node.TransferFrame(&items.frame, false));
      break;
    }
    case 5: {
      const std::uint32_t spec = 2 + (in.Byte() & 1);
      const std::uint32_t state = in.Byte() % 8;
      const std::uint32_t level = in.Byte() % 8;
      EditRings([&](plat::sim::FrameRings& rings) { rings.ForceStatus(spec, state, level); });
      break;
    }
    case 6: {
      const std::uint32_t spec = 2 + (in.Byte() & 1);
      const std::uint32_t first = in.Word();
      const std::uint32_t last = in.Word();
      EditRings([&](plat::sim::FrameRings& rings) { rings.ForceRange(spec, first, last); });
      break;
    }
    case 7:
      machine.ClearFaults();
      EditRings([](plat::sim::FrameRings& rings) { rings.ClearFaults(); });
      break;
    case 8: {
      const std::uint32_t reg = kRegisters[in.Byte() % std::size(kRegisters)];
      machine.SetRegister(kBoard, reg, in.Word());
      break;
    }
    case 9: {
      const std::uint32_t spec = 2 + (in.Byte() & 1);
      const int count = static_cast<std::int8_t>(in.Byte()) % 4;
      EditRings([&](plat::sim::FrameRings& rings) { rings.RefuseTransfers(spec, count); });
      break;
    }
    case 10: {
      const std::uint8_t what = in.Byte();
      const int count = 1 + in.Byte() % 3;
      if (what & 1) {
        machine.RefuseRequests(kRequestIds[(what >> 1) % std::size(kRequestIds)], count);
      } else if (what & 2) {
        machine.FailRegisterRead(kBoard, kRegisters[(what >> 2) % std::size(kRegisters)], count);
      } else {
        machine.FailDmaAfter(kBoard, in.Byte() % 8, count);
      }
      break;
    }
    case 11: {
      const std::uint8_t what = in.Byte();
      const std::uint8_t value = in.Byte();
      if (card == nullptr) break;
      if (what % 3 == 0) {
        card->SetVideoFormat(static_cast<QVB7VideoFormat>(value));
      } else if (what % 3 == 1) {
        card->SetFrameBufferFormat(kQVB7Channel1, static_cast<QVB7FrameBufferFormat>(value % 32));
      } else {
        constexpr std::uint32_t kChannels[] = {6, 8, 16, 0, 2};
        card->SetAudioChannelCount(kChannels[value % std::size(kChannels)], kQVB7Channel1);
      }
      break;
    }
    case 12:
      Control(node, kCommands[in.Byte() % std::size(kCommands)]);
      break;
    case 13:
      plat::Sleep(in.Byte() % 128);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  plat::sim::Machine& machine = plat::sim::Machine::Get();
  machine.SetLogging(false);
  const char* signal = SignalOf(in.Byte());
  const std::uint8_t format = in.Byte();
  const char* signal2 = SignalOf(in.Byte());
  std::string text = std::string("signal=") + signal + ",signal2=" + signal2;
  // Format 0: the board's reset format (1080i 59.94); a format needs a signal name.
  if (format != 0 && std::string_view(SignalOf(format)) != "none") text += std::string(",format=") + SignalOf(format);
  if (!machine.Configure(text)) FUZZ_FAIL("machine text refused");

  const std::uint8_t flags_byte = in.Byte();
  const std::int64_t flags = (flags_byte & 0x0F) | ((flags_byte & 0x10) != 0 ? StreamsDeviceFlags::Vanc : 0);
  const std::uint8_t mask_byte = in.Byte();
  // Mostly the plug-in's cards (62); else any mask, the capture components among them.
  const std::int64_t mask = (mask_byte & 0x80) != 0 ? (mask_byte & 0x7F) | StreamsCardMask::Capture : 62;
  const std::uint8_t raster = in.Byte();
  const std::uint8_t pixel = in.Byte();
  const std::uint8_t video = in.Byte();
  const std::uint8_t frames = in.Byte();
  const std::uint8_t run_ms = in.Byte();

  StreamsDataDevice settings;
  settings.SetParam(D::BoardIndex, 0);
  settings.SetParam(D::CardMask, mask);
  settings.SetParam(D::AppSignature, 0x3842494D);  // "8BIM"
  settings.SetParam(D::Direction, StreamsDirection::Capture);
  settings.SetParam(D::Flags, flags);
  settings.SetParam(D::RasterMode, raster % 6);
  settings.SetParam(D::PixelFormat, (pixel & 0x80) != 0 ? pixel % 31 : 0);
  settings.SetParam(D::VideoFormat, (video & 0x80) != 0 ? video % 78 : 0);
  if (frames != 0) settings.SetParam(D::BufferFrames, frames % 16);

  {
    StreamsDeviceQvb7 node;
    node.SetData(&settings);
    node.OpenDevice(false);
    Control(node, StreamsControlCommand::Start);
    plat::Sleep(run_ms);
    for (int k = 0; k < kMaxSteps && !in.Empty(); ++k) Step(in, node);
    node.Close();
  }
  machine.ClearFaults();
  return 0;
}
