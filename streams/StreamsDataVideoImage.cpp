/*
 * Holds one picture: a pixel buffer, an auxiliary buffer and the values that describe them,
 * reached by id. The pixels start at an aligned data base inside the allocation plus a data
 * offset, and the size and offset setters keep that range within the allocation. Setting the size
 * puts the offset back to 0, so a caller sets the size first and the offset second. CopyParam and
 * CopyParams work through ids and the StreamsData interface, while CopyData copies directly
 * between two image records.
 */
#include "streams/StreamsDataVideoImage.h"

#include <cstring>

namespace P = StreamsVideoImageParam;

namespace {

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNotSupported = StreamsStatus::NotSupported;

// GetParam can only hand out 64-bit integers, so addresses travel in that form; CopyBytes turns
// them back into pointers.
std::int64_t Address(const void* pointer) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pointer)); }

}  // namespace

StreamsDataVideoImage::StreamsDataVideoImage() { Setup(); }

StreamsDataVideoImage::~StreamsDataVideoImage() = default;

// The record must exist before ResetValues, which writes through it.
void StreamsDataVideoImage::Setup() {
  record_ = std::make_unique<StreamsDataVideoImageRecord>();
  SetName(StreamsKindName::DataVideoImage);
  ResetValues();
}

void StreamsDataVideoImage::ResetValues() {
  StreamsDataVideoImageRecord& r = *record_;
  r.pixels.SetSize(0);  // a capacity is never below 0: the allocation and alignment stay
  r.aux.SetSize(0);
  r.picture = StreamsRect();
  r.fourcc.SetFourcc(0);
  r.row_bytes = 0;
  r.user_value = 0;
  r.timecode = 0;
  r.flip = false;
  r.time_base = VYXTimeBase();
  r.scan_type = 0;
  r.value13 = 0;
  r.value14 = 0;
  r.aspect = StreamsRect(0, 0, 1, 1);
  r.capture_time = 0;
  r.vanc_lines = 0;
  r.drop_frame = false;
  r.data_offset = 0;
}

// The step from the allocation start is 1 to the alignment, never 0. With alignment 16, a start at
// 100 steps 12 to 112, and a start at 96, already aligned, steps a full 16 to 112 as well. The
// alignment must not be 0, as it is the divisor.
std::uint8_t* StreamsDataVideoImage::DataBase() const {
  std::uint8_t* start = record_->pixels.Data();
  if (start == nullptr) return nullptr;
  const std::uintptr_t alignment = record_->pixels.Alignment();
  return start + (alignment - reinterpret_cast<std::uintptr_t>(start) % alignment);
}

// Counts the bytes usable from the data base on: a capacity of 1000 with a step of 12 leaves 988.
// A capacity no larger than the step gives 0 instead of wrapping around.
std::uint64_t StreamsDataVideoImage::RoomFromDataBase() const {
  const std::uint8_t* base = DataBase();
  if (base == nullptr) return 0;
  const auto step = static_cast<std::uint64_t>(base - record_->pixels.Data());
  const std::uint64_t capacity = record_->pixels.Capacity();
  return capacity > step ? capacity - step : 0;
}

// The size decides, not the allocation: after a reset the buffer may still be there, yet the
// address is null.
std::uint8_t* StreamsDataVideoImage::PixelAddress() const {
  if (record_->pixels.Size() == 0) return nullptr;
  return DataBase() + record_->data_offset;
}

std::int32_t StreamsDataVideoImage::SetDataSize(std::int64_t value) {
  if (!WithinSizeLimit(value, P::kMaxDataSize)) return StreamsStatus::SizeLimit;
  // The offset goes first: should the allocation fail, the empty buffer and the offset
  // still agree.
  record_->data_offset = 0;
  record_->pixels.SetSizeAligned(static_cast<std::uint32_t>(value));
  return kOk;
}

std::int32_t StreamsDataVideoImage::SetDataOffset(std::int64_t value) {
  // The pixels run from the data base plus the offset for the data size: both must stay
  // inside the allocation, so that no reader of the pixel address leaves it.
  if (value < 0 || static_cast<std::uint64_t>(value) + record_->pixels.Size() > RoomFromDataBase()) {
    return StreamsStatus::OutOfRange;
  }
  record_->data_offset = value;
  return kOk;
}

// The rectangles, like the time base, have typed access only; SetParam and GetParam refuse their
// ids.
std::int32_t StreamsDataVideoImage::SetRectParam(std::int32_t id, StreamsRect value) {
  if (id == P::PictureRect) {
    record_->picture = value;
  } else if (id == P::AspectRect) {
    record_->aspect = value;
  } else {
    return kNotSupported;
  }
  return kOk;
}

std::int32_t StreamsDataVideoImage::SetTimeBaseParam(std::int32_t id, VYXTimeBase value) {
  if (id != P::TimeBase) return kNotSupported;
  record_->time_base = value;
  return kOk;
}

std::int32_t StreamsDataVideoImage::GetTimeBaseParam(std::int32_t id, VYXTimeBase* out) {
  if (id != P::TimeBase || out == nullptr) return kNotSupported;
  *out = record_->time_base;
  return kOk;
}

std::int32_t StreamsDataVideoImage::GetRectParam(std::int32_t id, StreamsRect* out) {
  if (out == nullptr) return kNotSupported;
  if (id == P::PictureRect) {
    *out = record_->picture;
  } else if (id == P::AspectRect) {
    *out = record_->aspect;
  } else {
    return kNotSupported;
  }
  return kOk;
}

std::int32_t StreamsDataVideoImage::SetParam(std::int32_t id, std::int64_t value) {
  StreamsDataVideoImageRecord& r = *record_;
  switch (id) {
    case P::TimeStamp:
      return StreamsData::SetParam(id, value);
    // Width and height have no fields of their own: they change the picture rectangle, so a later
    // read of the rectangle shows them.
    case P::Width:
      r.picture.SetWidth(Low32(value));
      return kOk;
    case P::Height:
      r.picture.SetHeight(Low32(value));
      return kOk;
    case P::Fourcc:
      r.fourcc.SetFourcc(LowU32(value));
      return kOk;
    case P::RowBytes:
      r.row_bytes = Low32(value);
      return kOk;
    case P::UserValue:
      r.user_value = value;
      return kOk;
    case P::Flip:
      r.flip = value != 0;
      return kOk;
    case P::DataSize:
      return SetDataSize(value);
    case P::ScanType:
      return StoreInRange(r.scan_type, value, 0, 2);
    case P::Timecode:
      r.timecode = value;
      return kOk;
    case P::Value13:
      r.value13 = Low32(value);
      return kOk;
    case P::Value14:
      r.value14 = value;
      return kOk;
    // The auxiliary buffer has no aligned base and no offset, so setting its size is all there is
    // to do.
    case P::AuxSize:
      if (!WithinSizeLimit(value, P::kMaxAuxSize)) return StreamsStatus::SizeLimit;
      r.aux.SetSize(static_cast<std::uint32_t>(value));
      return kOk;
    case P::CaptureTime:
      r.capture_time = value;
      return kOk;
    case P::VancLines:
      r.vanc_lines = LowU32(value);
      return kOk;
    case P::DropFrame:
      r.drop_frame = value != 0;
      return kOk;
    case P::DataOffset:
      return SetDataOffset(value);
    default:  // the typed and read-only ids, and every id the image does not have
      return kNotSupported;
  }
}

std::int32_t StreamsDataVideoImage::GetParam(std::int32_t id, std::int64_t* out) {
  if (out == nullptr) return kNotSupported;
  const StreamsDataVideoImageRecord& r = *record_;
  switch (id) {
    case P::TimeStamp:
      return StreamsData::GetParam(id, out);
    case P::Width:
      *out = r.picture.Width();  // exact: the 32-bit difference of the corners could overflow
      return kOk;
    case P::Height:
      *out = r.picture.Height();
      return kOk;
    case P::Fourcc:
      *out = r.fourcc.GetFourcc();
      return kOk;
    case P::RowBytes:
      *out = r.row_bytes;
      return kOk;
    case P::UserValue:
      *out = r.user_value;
      return kOk;
    case P::Flip:
      *out = r.flip ? 1 : 0;
      return kOk;
    // The address holds only for the current size and offset; read it again after either changes.
    case P::DataPointer:
      *out = Address(PixelAddress());
      return kOk;
    case P::DataSize:
      *out = r.pixels.Size();
      return kOk;
    case P::ScanType:
      *out = r.scan_type;
      return kOk;
    case P::Timecode:
      *out = r.timecode;
      return kOk;
    case P::Value13:
      *out = r.value13;
      return kOk;
    case P::Value14:
      *out = r.value14;
      return kOk;
    case P::AuxSize:
      *out = r.aux.Size();
      return kOk;
    case P::AuxPointer:
      *out = r.aux.Size() == 0 ? 0 : Address(r.aux.Data());
      return kOk;
    case P::CaptureTime:
      *out = r.capture_time;
      return kOk;
    case P::VancLines:
      *out = r.vanc_lines;
      return kOk;
    case P::DropFrame:
      *out = r.drop_frame ? 1 : 0;
      return kOk;
    case P::DataBase:
      *out = r.pixels.Size() == 0 ? 0 : Address(DataBase());
      return kOk;
    case P::DataOffset:
      *out = r.data_offset;
      return kOk;
    // Reports the whole allocation, the alignment step included, so it exceeds the room that
    // SetDataOffset checks against.
    case P::Capacity:
      *out = r.pixels.Capacity();
      return kOk;
    default:
      return kNotSupported;
  }
}

// Works for both buffers, the ids choosing which one. The destination is sized before its address
// is read, because sizing can move the buffer and, for the pixels, clears the offset.
std::int32_t StreamsDataVideoImage::CopyBytes(StreamsDataVideoImage* src, StreamsDataVideoImage* dst,
                                              std::int32_t size_id, std::int32_t pointer_id) {
  const std::uint32_t n = src->ParamAsUInt(size_id);
  const std::int32_t sized = dst->SetParam(size_id, n);
  std::int64_t from = 0;
  std::int64_t to = 0;
  src->SetLastStatus(src->GetParam(pointer_id, &from));
  dst->SetLastStatus(dst->GetParam(pointer_id, &to));
  // Both images hold n bytes at their addresses: the source's offset was checked against
  // its allocation, and the destination has just been sized to n with offset 0.
  if (sized == kOk && from != 0 && to != 0) {
    std::memcpy(reinterpret_cast<void*>(static_cast<std::intptr_t>(to)),
                reinterpret_cast<const void*>(static_cast<std::intptr_t>(from)), n);
  }
  return kOk;
}

std::int32_t StreamsDataVideoImage::CopyParam(StreamsData* src, StreamsData* dst, std::int32_t id) {
  if (src == nullptr || dst == nullptr) return kNotSupported;
  // Onto itself every value is already in place; sizing a buffer again would only move the
  // pixel address back onto the data base (and the bytes would be copied onto themselves).
  if (src == dst && (id == P::DataSize || id == P::DataPointer || id == P::AuxSize || id == P::AuxPointer)) {
    return kOk;
  }
  switch (id) {
    // Typed values go through the typed accessors, so neither side has to be an image here.
    case P::PictureRect:
    case P::AspectRect:
      dst->SetRectParam(id, src->ParamAsRect(id));
      return kOk;
    case P::TimeBase:
      dst->SetTimeBaseParam(id, src->ParamAsTimeBase(id));
      return kOk;
    case P::DataPointer:
    case P::AuxPointer: {
      // Bytes are copied through addresses, so only between two images.
      auto* from = StreamsCast<StreamsDataVideoImage>(src);
      auto* to = StreamsCast<StreamsDataVideoImage>(dst);
      if (from == nullptr || to == nullptr) return kNotSupported;
      return id == P::DataPointer ? CopyBytes(from, to, P::DataSize, P::DataPointer)
                                  : CopyBytes(from, to, P::AuxSize, P::AuxPointer);
    }
    // The data base is an address in the image's own allocation and cannot be carried over, so the
    // id is accepted with nothing done.
    case P::DataBase:
      return kOk;
    case P::Capacity:
      return kNotSupported;
    default:
      break;
  }
  if (id < P::TimeStamp || id > P::DataOffset) return kNotSupported;
  // The remaining ids are plain values, read as 64 bits and written under the same id. A failed
  // read returns its status and leaves dst untouched; the read status is also kept in src.
  std::int64_t value = 0;
  const std::int32_t read = src->GetParam(id, &value);
  src->SetLastStatus(read);
  if (read != kOk) return read;
  return dst->SetParam(id, value);
}

// The statuses inside the loop are dropped, as some ids, the capacity for one, always answer
// NotSupported. The answer is that of the time stamp alone.
std::int32_t StreamsDataVideoImage::CopyParams(StreamsData* src, StreamsData* dst) {
  // The pixels come before the size is written again, and the offset last.
  for (std::int32_t id = P::Width; id <= P::Capacity; ++id) CopyParam(src, dst, id);
  return CopyParam(src, dst, P::TimeStamp);
}

std::int32_t StreamsDataVideoImage::CopyUserValue(StreamsData* src, StreamsData* dst) {
  return CopyParam(src, dst, P::UserValue);
}

// Keeps the record and its allocations, where Setup would build a new record.
std::int32_t StreamsDataVideoImage::Reset() {
  StreamsData::Reset();
  ResetValues();
  return kOk;
}

std::int32_t StreamsDataVideoImage::CopyData(const StreamsData* src, StreamsData* dst) {
  const auto* from_image = StreamsCast<const StreamsDataVideoImage>(src);
  auto* to_image = StreamsCast<StreamsDataVideoImage>(dst);
  if (from_image == nullptr || to_image == nullptr) return kNotSupported;
  const std::int32_t stamped = StreamsData::CopyData(src, dst);
  // A copy onto itself must stop here: the steps below release the destination's buffers before
  // reading the source's.
  if (stamped != kOk || from_image == to_image) return stamped;

  const StreamsDataVideoImageRecord& from = *from_image->record_;
  StreamsDataVideoImageRecord& to = *to_image->record_;
  // The copy carries the picture, the size bytes at the pixel address, and puts it on its
  // own data base: the copy reads the same pixels and the same size.
  to.data_offset = 0;
  to.pixels.Release();
  // For a source of 800 bytes at offset 188, the bytes from 188 to 987 past its data base land at
  // offset 0 here. The destination's base is taken after the sizing, which decides where it lies.
  // An empty source is skipped, since its pixel address is null.
  if (const std::uint32_t size = from.pixels.Size(); size != 0) {
    to.pixels.SetSizeAligned(size);
    std::memcpy(to_image->DataBase(), from_image->PixelAddress(), size);
  }
  // Fields are copied one by one because the buffers need the steps around them, so a field added
  // to the record needs a line here and in ResetValues.
  to.picture = from.picture;
  to.fourcc = from.fourcc;
  to.row_bytes = from.row_bytes;
  to.user_value = from.user_value;
  to.timecode = from.timecode;
  to.flip = from.flip;
  to.time_base = from.time_base;
  to.scan_type = from.scan_type;
  to.value13 = from.value13;
  to.value14 = from.value14;
  to.aux.Release();
  // Copied from the start of the buffer, as the auxiliary bytes have no offset; an empty source
  // leaves the destination released.
  if (const std::uint32_t size = from.aux.Size(); size != 0) {
    to.aux.SetSize(size);
    std::memcpy(to.aux.Data(), from.aux.Data(), size);
  }
  to.aspect = from.aspect;
  to.capture_time = from.capture_time;
  to.vanc_lines = from.vanc_lines;
  to.drop_frame = from.drop_frame;
  return kOk;
}
