// The capture of debugger output for tests.
#include <mutex>

#include "platform/detail/debug_output_capture.h"
#include "platform/sync.h"

namespace plat::debug_output_test {
namespace {

// Holds every mutable value of the capture behind one mutex, because debug output may come from
// any thread. StartCapture opens a session, Capture appends to it, and StopCapture closes it and
// hands over the texts.
struct Capturing {
  std::mutex lock;
  bool active = false;
  std::vector<std::string> texts;
};

Capturing& State() {
  // Deliberately never deleted, so output written during static destruction still finds a live
  // mutex.
  static Capturing* const state = new Capturing;
  return *state;
}

}  // namespace

void StartCapture() {
  Capturing& s = State();
  std::lock_guard guard(s.lock);
  s.active = true;
  s.texts.clear();
}

std::vector<std::string> StopCapture() {
  Capturing& s = State();
  std::lock_guard guard(s.lock);
  s.active = false;
  // The result is move-constructed before `guard` unlocks, so no Capture call can append midway.
  return std::move(s.texts);
}

bool detail::Capture(const char* text) {
  Capturing& s = State();
  std::lock_guard guard(s.lock);
  if (!s.active) return false;
  s.texts.emplace_back(text);
  return true;
}

}  // namespace plat::debug_output_test
