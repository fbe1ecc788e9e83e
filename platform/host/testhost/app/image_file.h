// Writes the document the host received: PNG with libpng where the build has it, else a
// plain PAM file.
#pragma once

#include <string>

#include "platform/host/testhost/host_image.h"

namespace testhost {

// Answers an empty text on success, else what went wrong.
std::string WriteImageFile(const HostImage& image, const std::string& path);

}  // namespace testhost
