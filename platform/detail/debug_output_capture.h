// The capture of debugger output for tests (platform/sync.h). Internal to the platform layer.
#pragma once

namespace plat::debug_output_test::detail {

// Records `text` and answers true while a capture runs; answers false otherwise.
bool Capture(const char* text);

}  // namespace plat::debug_output_test::detail
