// The compiled resources of an image (the executable or a loaded module) as the POSIX
// resource functions see them: each image that links its .res file registers the bytes
// here, and FindResourceA answers for the image that contains them.
#pragma once

#include <cstddef>

namespace plat {

// `bytes` must stay valid until unregistered (they live in the image itself).
void RegisterEmbeddedResources(const void* bytes, std::size_t size);
void UnregisterEmbeddedResources(const void* bytes);

}  // namespace plat
