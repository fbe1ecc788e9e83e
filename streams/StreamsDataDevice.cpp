/*
 * Keeps a device's settings and the values reported back for it in one record, reached through
 * numeric ids. SetParam and GetParam switch over the same ids and hand an id they do not list, the
 * time stamp among them, to StreamsData. Init builds the record from the constructor, and the
 * other methods use it without a null test. GetFrameRate derives its answer from the stored video
 * format.
 */
#include "streams/StreamsDataDevice.h"

#include "system/VYXVideoFormat.h"

namespace P = StreamsDeviceParam;

StreamsDataDevice::StreamsDataDevice() { Init(); }

// Replaces the whole record, so a reference taken earlier from Record() dangles after a second
// call.
void StreamsDataDevice::Init() {
  SetName(StreamsKindName::DataDevice);
  record_ = std::make_unique<StreamsDataDeviceRecord>();
}

std::int32_t StreamsDataDevice::SetParam(std::int32_t id, std::int64_t value) {
  StreamsDataDeviceRecord& r = *record_;
  switch (id) {
    case P::BoardIndex: r.board_index = Low32(value); break;
    case P::CardMask: r.card_mask = value; break;
    case P::AppSignature: r.app_signature = LowU32(value); break;
    case P::Direction: r.direction = Low32(value); break;
    case P::Flags: r.flags = value; break;
    // The two formats go through StoreInRange with their bounds, and its status is the answer; the
    // other fields here take what they are given and answer Ok.
    case P::PixelFormat: return StoreInRange(r.pixel_format, value, 0, P::kMaxPixelFormat);
    case P::VideoFormat: return StoreInRange(r.video_format, value, 0, P::kMaxVideoFormat);
    case P::FramesProcessed: r.frames_processed = LowU32(value); break;
    case P::FramesDropped: r.frames_dropped = LowU32(value); break;
    case P::BufferLevel: r.buffer_level = LowU32(value); break;
    case P::FrameCount: r.frame_count = LowU32(value); break;
    case P::VReg10367Clear: r.vreg10367_clear = Low32(value); break;
    case P::DefaultPixelKind: r.default_pixel_kind = Low32(value); break;
    case P::InputVideoFormat: r.input_video_format = Low32(value); break;
    case P::VReg10169: r.vreg10169 = Low32(value); break;
    case P::FormatVariant: r.format_variant = Low32(value); break;
    // Any nonzero value counts as set, so 256 reads back as 1.
    case P::VReg10121Set: r.vreg10121_set = value != 0; break;
    case P::RasterMode: r.raster_mode = Low32(value); break;
    case P::BufferFrames: r.buffer_frames = LowU32(value); break;
    default: return StreamsData::SetParam(id, value);
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDevice::GetParam(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) {
    return StreamsStatus::NotSupported;
  }
  const StreamsDataDeviceRecord& r = *record_;
  switch (id) {
    // Signed fields widen with their sign and unsigned ones without: a board index of -1 reads as
    // -1, a frame count of 0xFFFFFFFF as 4294967295.
    case P::BoardIndex: *out = r.board_index; break;
    case P::CardMask: *out = r.card_mask; break;
    case P::AppSignature: *out = r.app_signature; break;
    case P::Direction: *out = r.direction; break;
    case P::Flags: *out = r.flags; break;
    case P::PixelFormat: *out = r.pixel_format; break;
    case P::VideoFormat: *out = r.video_format; break;
    case P::FramesProcessed: *out = r.frames_processed; break;
    case P::FramesDropped: *out = r.frames_dropped; break;
    case P::BufferLevel: *out = r.buffer_level; break;
    case P::FrameCount: *out = r.frame_count; break;
    case P::VReg10367Clear: *out = r.vreg10367_clear; break;
    case P::DefaultPixelKind: *out = r.default_pixel_kind; break;
    case P::InputVideoFormat: *out = r.input_video_format; break;
    case P::VReg10169: *out = r.vreg10169; break;
    case P::FormatVariant: *out = r.format_variant; break;
    case P::VReg10121Set: *out = r.vreg10121_set ? 1 : 0; break;
    case P::RasterMode: *out = r.raster_mode; break;
    case P::BufferFrames: *out = r.buffer_frames; break;
    default: return StreamsData::GetParam(id, out);
  }
  return StreamsStatus::Ok;
}

std::int32_t StreamsDataDevice::CopyData(const StreamsData* src, StreamsData* dst) {
  const StreamsDataDevice* from = StreamsCast<StreamsDataDevice>(src);
  StreamsDataDevice* to = StreamsCast<StreamsDataDevice>(dst);
  // Both casts are tested before anything is written, so a refused copy leaves dst unchanged.
  if (from == nullptr || to == nullptr) {
    return StreamsStatus::NotSupported;
  }
  StreamsData::CopyData(src, dst);
  *to->record_ = *from->record_;
  return StreamsStatus::Ok;
}

VYXTimeBase StreamsDataDevice::GetFrameRate() {
  const std::int32_t index = record_->video_format;
  // The index is checked again before the lookup: 77 is used as it is, 78 or -1 falls back to
  // format 0.
  const VYXVideoFormat format(index >= 0 && index <= P::kMaxVideoFormat ? index : 0);
  VYXTimeBase time_base;
  format.GetTimeBase(&time_base);
  return time_base;
}
