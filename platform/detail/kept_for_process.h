// Heap objects that live for the whole process and are never destroyed on purpose (so that
// code running while the process exits still finds them), marked as such for the leak
// checker. In a module that is unloaded before the process exits, the one pointer to such an
// object goes with the module's static memory, and the checker would report the object and
// what it holds as leaked. Internal to the platform layer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_DETAIL_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PLAT_DETAIL_LEAK_CHECKER 1
#endif
#endif

#if defined(PLAT_DETAIL_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace plat::detail {

// Answers `object`, which the leak checker then never reports, nor anything it reaches.
template <class T>
T* KeptForProcess(T* object) {
#if defined(PLAT_DETAIL_LEAK_CHECKER)
  __lsan_ignore_object(object);
#endif
  return object;
}

}  // namespace plat::detail
