#include "platform/host/testhost/app/image_file.h"

#include <cstdio>
#include <memory>

#if defined(VYX_HAVE_PNG)
#include <png.h>
#endif

namespace testhost {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#if defined(VYX_HAVE_PNG)
std::string WritePng(const HostImage& image, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "libpng could not start";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng failed";
  }
  static constexpr int kColorTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                         PNG_COLOR_TYPE_RGB_ALPHA};
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               kColorTypes[image.planes()], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.planes());
  for (std::int32_t y = 0; y < image.height(); ++y) {
    png_write_row(png, image.pixels().data() + static_cast<std::size_t>(y) * row_bytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}
#else
std::string WritePam(const HostImage& image, std::FILE* file) {
  static constexpr const char* kTupleTypes[5] = {"", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
  std::fprintf(file, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n",
               static_cast<int>(image.width()), static_cast<int>(image.height()), image.planes(),
               kTupleTypes[image.planes()]);
  const auto& pixels = image.pixels();
  if (std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) return "write failed";
  return {};
}
#endif

}  // namespace

std::string WriteImageFile(const HostImage& image, const std::string& path) {
  if (!image.described() || image.planes() < 1 || image.planes() > 4) return "no image to write";
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot open " + path;
#if defined(VYX_HAVE_PNG)
  std::string error = WritePng(image, file.get());
#else
  std::string error = WritePam(image, file.get());
#endif
  if (error.empty() && std::fflush(file.get()) != 0) error = "write failed";
  return error;
}

}  // namespace testhost
