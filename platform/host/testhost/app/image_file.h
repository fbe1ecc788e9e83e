// Writes the document the host received as a PNG file. One encoder serves both builds
// (stb_image_write), so the Linux and the Windows host write the same bytes for one image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/testhost/host_image.h"

namespace testhost {

// The PNG file of an image of 8-bit samples, `planes` per pixel (1 gray, 2 gray and alpha,
// 3 RGB, 4 RGBA), rows top to bottom without padding. Empty when the geometry is not one
// PNG can hold or the samples are fewer than it needs.
std::vector<std::uint8_t> EncodePng(std::int32_t width, std::int32_t height, int planes,
                                    const std::vector<std::uint8_t>& samples);

// Answers an empty text on success, else what went wrong.
std::string WriteImageFile(const HostImage& image, const std::string& path);

}  // namespace testhost
