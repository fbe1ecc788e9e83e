/*
 * Builds a document in memory from the bands of pixels a module hands over, and refuses a call
 * whose record doesn't fit it. Describe fixes the size, mode and plane layout and allocates zeroed
 * storage; Advance calls it first if no description has been accepted yet. Advance then checks the
 * record's flags, rectangle, planes and strides, has HostBuffers classify the span of bytes it
 * will touch, and only then copies, into the store or, for a read-back, out of it. A refusal adds
 * a complaint, copies no pixels and answers paramErr.
 */
#include "platform/host/testhost/host_image.h"

#include <cstring>

namespace testhost {

using namespace plat::host;

namespace {

// The largest document the test host makes, in bytes.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 31;

}  // namespace

OSErr HostImage::Refuse(const std::string& why) {
  complaints.push_back("advance state: " + why);
  return paramErr;
}

// The checks run on after a failure and a later one overwrites `why`, so a single complaint names
// the last fault found: depth 16 with width 0 reports the size. A refused description leaves
// described_ false, and the next Advance tries again with its own record.
bool HostImage::Describe(const AcquireRecord& r) {
  // A new description is a new document.
  described_ = false;
  deliveries_ = 0;
  read_backs_ = 0;
  const bool wide = r.PluginUsing32BitCoordinates != 0;
  width_ = wide ? r.imageSize32.h : r.imageSize.h;
  height_ = wide ? r.imageSize32.v : r.imageSize.v;
  planes_ = r.planes;
  mode_ = r.imageMode;
  depth_ = r.depth;
  std::string why;
  if (depth_ == 1) {
    if (mode_ != plugInModeBitmap) why = "depth 1 in image mode " + std::to_string(mode_);
    if (planes_ != 1) why = "planes " + std::to_string(planes_) + " at depth 1";
  } else if (depth_ == 8) {
    if (mode_ != plugInModeGrayScale && mode_ != plugInModeIndexedColor && mode_ != plugInModeRGBColor) {
      why = "image mode " + std::to_string(mode_) + " at depth 8";
    }
    if (planes_ < 1 || planes_ > 4) why = "planes " + std::to_string(planes_);
  } else {
    why = "depth " + std::to_string(depth_) + " (the host takes 1 and 8)";
  }
  if (width_ <= 0 || height_ <= 0) why = "size " + std::to_string(width_) + " x " + std::to_string(height_);
  // Width 10 takes (10 + 7) / 8 = 2 bytes at depth 1, and 30 bytes at depth 8 with 3 planes.
  row_bytes_ = depth_ == 1 ? (std::int64_t{width_} + 7) / 8 : std::int64_t{width_} * planes_;
  if (why.empty() && row_bytes_ * height_ > kMaxImageBytes) why = "image too large";
  if (!why.empty()) {
    complaints.push_back("image description: " + why);
    return false;
  }
  if (mode_ == plugInModeIndexedColor) {
    std::memcpy(red_.data(), r.redLUT, red_.size());
    std::memcpy(green_.data(), r.greenLUT, green_.size());
    std::memcpy(blue_.data(), r.blueLUT, blue_.size());
  }
  pixels_.assign(static_cast<std::size_t>(row_bytes_ * height_), 0);
  described_ = true;
  return true;
}

OSErr HostImage::Advance(const AcquireRecord& r, const HostBuffers& buffers) {
  // Once a description is accepted, the size, mode and depth in later records are not read here.
  if (!described_ && !Describe(r)) return Refuse("no usable image description");
  const bool read_back = r.wantReadBack != 0;
  if (read_back && r.canReadBack == 0) return Refuse("read-back asked for, but not offered");
  if (r.data == nullptr) return Refuse("no data");

  const bool wide = r.PluginUsing32BitCoordinates != 0;
  const VRect rect = wide ? r.theRect32 : VRect{r.theRect.top, r.theRect.left, r.theRect.bottom, r.theRect.right};
  // Bottom and right are exclusive: in an image 10 wide, right may be 10, while left equal to
  // right is refused as empty.
  if (rect.top < 0 || rect.left < 0 || rect.top >= rect.bottom || rect.left >= rect.right ||
      rect.bottom > height_ || rect.right > width_) {
    return Refuse("rectangle " + std::to_string(rect.top) + "," + std::to_string(rect.left) + "," +
                  std::to_string(rect.bottom) + "," + std::to_string(rect.right) + " outside the " +
                  std::to_string(width_) + " x " + std::to_string(height_) + " image");
  }
  if (r.loPlane < 0 || r.loPlane > r.hiPlane || r.hiPlane >= planes_) {
    return Refuse("planes " + std::to_string(r.loPlane) + " to " + std::to_string(r.hiPlane) + " of " +
                  std::to_string(planes_));
  }
  const int planes = r.hiPlane - r.loPlane + 1;
  const std::int64_t columns = std::int64_t{rect.right} - rect.left;
  const std::int64_t rows = std::int64_t{rect.bottom} - rect.top;
  // The bytes of one row of the band, and the span of the whole band in the buffer.
  std::int64_t row_need = 0;
  std::int64_t span = 0;
  if (depth_ == 1) {
    // Whole bytes only: the band starts on a byte and ends on one or at the image's edge.
    if (rect.left % 8 != 0 || (rect.right % 8 != 0 && rect.right != width_)) {
      return Refuse("a depth-1 band whose edge falls inside a byte");
    }
    row_need = (columns + 7) / 8;
    if (r.rowBytes < row_need) return Refuse("row bytes " + std::to_string(r.rowBytes));
    span = (rows - 1) * r.rowBytes + row_need;
  } else {
    // One plane may come in any plane layout; several come interleaved, a byte each.
    if (planes > 1 && r.planeBytes != 1) return Refuse("plane bytes " + std::to_string(r.planeBytes) + " at depth 8");
    const std::int64_t plane_bytes = planes > 1 ? r.planeBytes : 1;
    if (r.colBytes < planes * plane_bytes) return Refuse("column bytes " + std::to_string(r.colBytes));
    if (r.rowBytes < columns * r.colBytes) return Refuse("row bytes " + std::to_string(r.rowBytes));
    // The last row counts only up to its last sample, since the buffer may end there. Two rows of
    // 10 pixels with 3 planes, colBytes 3 and rowBytes 32 span 32 + 27 + 2 + 1 = 62 bytes, not 64.
    span = (rows - 1) * r.rowBytes + (columns - 1) * r.colBytes + (planes - 1) * plane_bytes + 1;
  }
  // Has to come before the loops, which index from r.data with no further check.
  switch (buffers.Classify(r.data, span)) {
    case HostBuffers::Range::kOverruns: return Refuse("data runs past the end of its buffer");
    case HostBuffers::Range::kUnlocked: return Refuse("data in a buffer that is not locked");
    default: break;
  }

  auto* data = static_cast<std::uint8_t*>(r.data);
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* row = data + y * r.rowBytes;
    std::uint8_t* stored = pixels_.data() + (rect.top + y) * row_bytes_;
    if (depth_ == 1) {
      stored += rect.left / 8;
      if (read_back) {
        std::memcpy(row, stored, static_cast<std::size_t>(row_need));
      } else {
        std::memcpy(stored, row, static_cast<std::size_t>(row_need));
      }
      continue;
    }
    // Stored samples are interleaved over all the image's planes, even when the band brings only
    // one: with 3 planes, left 2 and loPlane 1 start at 2 * 3 + 1 = 7, and the next pixel's sample
    // is at 10.
    stored += std::int64_t{rect.left} * planes_ + r.loPlane;
    for (std::int64_t x = 0; x < columns; ++x) {
      for (int p = 0; p < planes; ++p) {
        std::uint8_t& sample = stored[x * planes_ + p];
        std::uint8_t& given = row[x * r.colBytes + p * r.planeBytes];
        if (read_back) {
          given = sample;
        } else {
          sample = given;
        }
      }
    }
  }
  // Only calls that passed the checks are counted, and a read-back does not make delivered() true.
  ++(read_back ? read_backs_ : deliveries_);
  return noErr;
}

}  // namespace testhost
