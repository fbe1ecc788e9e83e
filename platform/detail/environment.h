// An environment variable's value as text, read through GetEnvironmentVariableA so that the
// stand-ins see what SetEnvironmentVariableA set in both builds. Internal to the platform
// layer.
#pragma once

#include <string>

namespace plat::detail {

// The value of the variable; false (and an empty text) when it is not set.
bool EnvironmentValue(const char* name, std::string* value);

}  // namespace plat::detail
