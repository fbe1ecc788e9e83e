/*
 * Keeps an object's name in a fixed buffer, which the comparison methods read directly, and
 * supplies default answers for the queries and data exchange.
 */
#include "streams/StreamsBase.h"

#include <algorithm>
#include <cstring>

// Null stores an empty name; longer text is cut to kNameCapacity - 1 bytes, leaving room for the
// terminator.
void StreamsBase::SetName(const char* name) {
  std::size_t length = 0;
  if (name != nullptr) {
    while (length < kNameCapacity - 1 && name[length] != '\0') {
      ++length;
    }
    std::memcpy(name_, name, length);
  }
  name_[length] = '\0';
}

void StreamsBase::GetName(char* buffer, std::int32_t size) const {
  if (buffer == nullptr || size <= 0) {
    return;
  }
  // The size check above keeps this subtraction from wrapping; size 4 with name "Video" yields
  // "Vid" plus the terminator.
  const std::size_t length = std::min(std::strlen(name_), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, name_, length);
  buffer[length] = '\0';
}

// Both kind tests go through IsName, so a class that overrides it changes all three.
bool StreamsBase::IsSameKindPtr(const StreamsBase* other) const {
  return other != nullptr && IsName(other->name_);
}

bool StreamsBase::IsSameKind(const StreamsBase& other) const { return IsName(other.name_); }

// Exact, case-sensitive match; a name that SetName cut no longer equals its full text.
bool StreamsBase::IsName(const char* name) const {
  return name != nullptr && std::strcmp(name_, name) == 0;
}

// Empty text matches every name, since strstr finds it at the start.
bool StreamsBase::NameContains(const char* text) const {
  return text != nullptr && std::strstr(name_, text) != nullptr;
}

bool StreamsBase::Is64Bit() const { return true; }
bool StreamsBase::ReservedFalse() const { return false; }
bool StreamsBase::ReservedTrue() const { return true; }
std::int32_t StreamsBase::GetData(StreamsBase*) { return StreamsStatus::NotSupported; }
std::int32_t StreamsBase::SetData(StreamsBase*) { return StreamsStatus::NotSupported; }
bool StreamsBase::GetPerformanceLogging() const { return performance_logging_; }
void StreamsBase::SetPerformanceLogging(bool on) { performance_logging_ = on; }
void StreamsBase::ReservedHook() {}
