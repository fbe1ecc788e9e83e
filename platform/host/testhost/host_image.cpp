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

bool HostImage::Describe(const AcquireRecord& r) {
  described_ = false;
  const bool wide = r.PluginUsing32BitCoordinates != 0;
  width_ = wide ? r.imageSize32.h : r.imageSize.h;
  height_ = wide ? r.imageSize32.v : r.imageSize.v;
  planes_ = r.planes;
  mode_ = r.imageMode;
  std::string why;
  if (r.depth != 8) why = "depth " + std::to_string(r.depth) + " (the host takes 8)";
  if (mode_ != plugInModeGrayScale && mode_ != plugInModeRGBColor) why = "image mode " + std::to_string(mode_);
  if (planes_ < 1 || planes_ > 4) why = "planes " + std::to_string(planes_);
  if (width_ <= 0 || height_ <= 0) why = "size " + std::to_string(width_) + " x " + std::to_string(height_);
  if (why.empty() && std::int64_t{width_} * height_ * planes_ > kMaxImageBytes) why = "image too large";
  if (!why.empty()) {
    complaints.push_back("image description: " + why);
    return false;
  }
  pixels_.assign(static_cast<std::size_t>(std::int64_t{width_} * height_ * planes_), 0);
  described_ = true;
  return true;
}

OSErr HostImage::Advance(const AcquireRecord& r, const HostBuffers& buffers) {
  if (!described_ && !Describe(r)) return Refuse("no usable image description");
  if (r.wantReadBack != 0 && r.canReadBack == 0) return Refuse("read-back asked for, but not offered");
  if (r.data == nullptr) return Refuse("no data");

  const bool wide = r.PluginUsing32BitCoordinates != 0;
  const VRect rect = wide ? r.theRect32 : VRect{r.theRect.top, r.theRect.left, r.theRect.bottom, r.theRect.right};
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
  if (r.planeBytes != 1) return Refuse("plane bytes " + std::to_string(r.planeBytes) + " at depth 8");
  if (r.colBytes < planes * r.planeBytes) return Refuse("column bytes " + std::to_string(r.colBytes));
  const std::int64_t columns = std::int64_t{rect.right} - rect.left;
  const std::int64_t rows = std::int64_t{rect.bottom} - rect.top;
  if (r.rowBytes < columns * r.colBytes) return Refuse("row bytes " + std::to_string(r.rowBytes));

  const std::int64_t span = (rows - 1) * r.rowBytes + (columns - 1) * r.colBytes + (planes - 1) * r.planeBytes + 1;
  switch (buffers.Classify(r.data, span)) {
    case HostBuffers::Range::kOverruns: return Refuse("data runs past the end of its buffer");
    case HostBuffers::Range::kUnlocked: return Refuse("data in a buffer that is not locked");
    default: break;
  }

  const auto* data = static_cast<const std::uint8_t*>(r.data);
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = data + y * r.rowBytes;
    std::uint8_t* out = pixels_.data() + ((rect.top + y) * width_ + rect.left) * planes_ + r.loPlane;
    for (std::int64_t x = 0; x < columns; ++x) {
      for (int p = 0; p < planes; ++p) out[x * planes_ + p] = row[x * r.colBytes + p * r.planeBytes];
    }
  }
  ++deliveries_;
  return noErr;
}

}  // namespace testhost
