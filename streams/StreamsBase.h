// The root of every Streams object: its kind name, the performance-logging switch and the
// two exchange entry points shared by nodes and data objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "streams/StreamsStatus.h"

class StreamsBase {
 public:
  static constexpr std::size_t kNameCapacity = 260;  // with the terminating NUL

  virtual ~StreamsBase() = default;

  // Stores at most kNameCapacity - 1 characters; a null name stores the empty name.
  virtual void SetName(const char* name);
  // Copies min(length, size - 1) characters and a NUL; size 0 or less writes nothing.
  virtual void GetName(char* buffer, std::int32_t size) const;
  virtual bool IsSameKindPtr(const StreamsBase* other) const;
  virtual bool IsSameKind(const StreamsBase& other) const;
  virtual bool IsName(const char* name) const;
  // An empty text always occurs; a null text never does.
  virtual bool NameContains(const char* text) const;
  virtual bool Is64Bit() const;
  virtual bool ReservedFalse() const;
  virtual bool ReservedTrue() const;
  // Fill target from this object / take source into this object.
  virtual std::int32_t GetData(StreamsBase* target);
  virtual std::int32_t SetData(StreamsBase* source);
  virtual bool GetPerformanceLogging() const;
  virtual void SetPerformanceLogging(bool on);
  virtual void ReservedHook();

  // The kind name itself, NUL-terminated.
  const char* Name() const { return name_; }

 protected:
  // Only the directly derived classes build the root: empty name, switch off.
  StreamsBase() = default;
  StreamsBase(const StreamsBase&) = default;
  StreamsBase& operator=(const StreamsBase&) = default;

 private:
  char name_[kNameCapacity] = {};
  bool performance_logging_ = false;
};

// The one checked down-cast of the library: `object` as a T when T's kind test accepts its
// kind name, else null. Every Streams class provides `static bool IsKindOf(const StreamsBase&)`.
template <class T>
T* StreamsCast(StreamsBase* object) {
  static_assert(std::is_base_of_v<StreamsBase, T>);
  return object != nullptr && T::IsKindOf(*object) ? static_cast<T*>(object) : nullptr;
}

template <class T>
const T* StreamsCast(const StreamsBase* object) {
  static_assert(std::is_base_of_v<StreamsBase, T>);
  return object != nullptr && T::IsKindOf(*object) ? static_cast<const T*>(object) : nullptr;
}
