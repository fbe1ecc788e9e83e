// The current process id.
#pragma once

#include <cstdint>

// Passes the process id query to a separate implementation class, keeping no state.
class VYXProcessImpl {
 public:
  static std::uint32_t GetPid();
};

class VYXProcess {
 public:
  static std::uint32_t GetPid() { return VYXProcessImpl::GetPid(); }
};
