// The test host's scripting descriptors: ordered lists of keyed values (integers, floats,
// unit floats, Booleans, enumerations, lists with their count, objects), kept in host
// handles that move on unlock, with the reader and writer tables the module calls. Every
// reader and writer opened is counted and must be closed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/testhost/host_handles.h"

namespace testhost {

// Value types of descriptor items.
inline constexpr plat::host::ResType kTypeInteger = plat::host::FourCC("long");
inline constexpr plat::host::ResType kTypeFloat = plat::host::FourCC("doub");
inline constexpr plat::host::ResType kTypeUnitFloat = plat::host::FourCC("UntF");
inline constexpr plat::host::ResType kTypeBoolean = plat::host::FourCC("bool");
inline constexpr plat::host::ResType kTypeEnumerated = plat::host::FourCC("enum");
inline constexpr plat::host::ResType kTypeList = plat::host::FourCC("VlLs");
inline constexpr plat::host::ResType kTypeObject = plat::host::FourCC("Objc");

struct DescriptorObject;

struct DescriptorItem {
  plat::host::ResType key = 0;
  plat::host::ResType type = 0;
  plat::host::int32 integer = 0;    // kTypeInteger
  double number = 0;                // kTypeFloat, kTypeUnitFloat
  plat::host::ResType unit = 0;     // kTypeUnitFloat
  bool boolean = false;             // kTypeBoolean
  plat::host::ResType enum_type = 0;   // kTypeEnumerated
  plat::host::ResType enum_value = 0;
  plat::host::uint32 count = 0;     // kTypeList: the count written
  std::vector<DescriptorObject> objects;  // kTypeList: its objects; kTypeObject: the one

  static DescriptorItem Integer(plat::host::ResType key, plat::host::int32 value);
  static DescriptorItem Float(plat::host::ResType key, double value);
  static DescriptorItem UnitFloat(plat::host::ResType key, plat::host::ResType unit, double value);
  static DescriptorItem Bool(plat::host::ResType key, bool value);
  static DescriptorItem Enumerated(plat::host::ResType key, plat::host::ResType type, plat::host::ResType value);
  static DescriptorItem List(plat::host::ResType key, plat::host::uint32 count, std::vector<DescriptorObject> objects);
  static DescriptorItem Object(plat::host::ResType key, DescriptorObject object);
  bool operator==(const DescriptorItem&) const;
};

struct Descriptor {
  std::vector<DescriptorItem> items;
  bool operator==(const Descriptor&) const = default;
};

struct DescriptorObject {
  plat::host::ResType class_id = 0;
  Descriptor descriptor;
  bool operator==(const DescriptorObject&) const = default;
};

class HostDescriptors {
 public:
  explicit HostDescriptors(HostHandles& handles);
  ~HostDescriptors();
  HostDescriptors(const HostDescriptors&) = delete;
  HostDescriptors& operator=(const HostDescriptors&) = delete;

  // Tables whose entries reach this host (the newest one built).
  plat::host::ReadDescriptorProcs& read_procs() { return read_procs_; }
  plat::host::WriteDescriptorProcs& write_procs() { return write_procs_; }

  // A descriptor in a new host handle, and read back from one (false, with a complaint,
  // when the handle is unknown or its bytes are no descriptor).
  plat::host::Handle Store(const Descriptor& descriptor);
  bool Load(plat::host::Handle handle, Descriptor* descriptor);

  int open_readers() const { return static_cast<int>(readers_.size()); }
  int open_writers() const { return static_cast<int>(writers_.size()); }
  int puts() const { return puts_; }

  // Faults a test sets: every put after the first `fail_puts_after` answers `put_error`
  // and stores nothing (-1: none fails).
  int fail_puts_after = -1;
  plat::host::OSErr put_error = plat::host::paramErr;
  // Pinned reads pin the stored value to the caller's range, as a host does; a host that
  // hands the value over as stored shows whether the module pins it again.
  bool pin_values = true;

  std::vector<std::string> complaints;

  struct Reader;
  struct Writer;
  Reader* FindReader(plat::host::PIReadDescriptor token, const char* call);
  Writer* FindWriter(plat::host::PIWriteDescriptor token, const char* call);
  plat::host::PIReadDescriptor OpenRead(plat::host::Handle descriptor, plat::host::DescriptorKeyID* keys);
  plat::host::OSErr CloseRead(plat::host::PIReadDescriptor token);
  plat::host::PIWriteDescriptor OpenWrite();
  plat::host::OSErr CloseWrite(plat::host::PIWriteDescriptor token, plat::host::Handle* descriptor);
  // The current item of a reader when it has one of `types`, else null.
  const DescriptorItem* Current(plat::host::PIReadDescriptor token, const char* call,
                                std::initializer_list<plat::host::ResType> types);
  // A put: counted, refused when the fault says so.
  plat::host::OSErr Put(plat::host::PIWriteDescriptor token, const char* call, DescriptorItem item);
  plat::host::OSErr PutObject(plat::host::PIWriteDescriptor token, plat::host::ResType key,
                              plat::host::ResType class_id, plat::host::Handle object);

 private:
  HostHandles& handles_;
  plat::host::ReadDescriptorProcs read_procs_{};
  plat::host::WriteDescriptorProcs write_procs_{};
  std::unordered_map<Reader*, std::unique_ptr<Reader>> readers_;
  std::unordered_map<Writer*, std::unique_ptr<Writer>> writers_;
  int puts_ = 0;
};

}  // namespace testhost
