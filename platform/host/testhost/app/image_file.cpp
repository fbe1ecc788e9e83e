#include "platform/host/testhost/app/image_file.h"

#include <cstdio>
#include <limits>
#include <memory>

// The encoder's functions stay private to this file; it writes through a callback, so it
// needs no file functions of its own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace testhost {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(std::int32_t width, std::int32_t height, int planes,
                                    const std::vector<std::uint8_t>& samples) {
  if (width <= 0 || height <= 0 || planes < 1 || planes > 4) return {};
  const std::int64_t row_bytes = static_cast<std::int64_t>(width) * planes;
  // The encoder counts in int, a filtered row included (one byte more than the row).
  if (row_bytes >= std::numeric_limits<int>::max() ||
      static_cast<std::uint64_t>(row_bytes) * static_cast<std::uint64_t>(height) > samples.size()) {
    return {};
  }
  std::vector<std::uint8_t> png;
  if (stbi_write_png_to_func(Append, &png, width, height, planes, samples.data(), static_cast<int>(row_bytes)) == 0) {
    return {};
  }
  return png;
}

std::string WriteImageFile(const HostImage& image, const std::string& path) {
  if (!image.described()) return "no image to write";
  const std::vector<std::uint8_t> png = EncodePng(image.width(), image.height(), image.planes(), image.pixels());
  if (png.empty()) return "the image cannot be written as PNG";
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot open " + path;
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size() || std::fflush(file.get()) != 0) {
    return "write failed";
  }
  return {};
}

}  // namespace testhost
