// The module's compiled resource file (.res), as windres wrote it from VYXCapture.rc.
#pragma once

#include <cstddef>

namespace vyx::resources {

extern const unsigned char kCompiledResources[];
extern const std::size_t kCompiledResourcesSize;

}  // namespace vyx::resources
