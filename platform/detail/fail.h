// The shape of every failure of the boundary: set the last error, answer the failure value.
// Internal to the platform layer.
#pragma once

#include "platform/types.h"

namespace plat::detail {

template <class T>
T Fail(DWORD error, T answer) {
  SetLastError(error);
  return answer;
}

}  // namespace plat::detail
