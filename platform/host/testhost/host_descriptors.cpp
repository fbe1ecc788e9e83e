/*
 * Keeps descriptors as flat bytes in host handles and lets a module read and write them through
 * two tables of plain functions. Those functions carry no context, so they reach the object
 * through one global pointer set by the constructor. Opening a reader decodes a handle into a
 * private copy that getKey then walks; a writer collects items in memory and turns them into a new
 * handle when it closes. Readers and writers are known by their addresses, which are looked up
 * before use, so an unknown token is reported rather than followed.
 */
#include "platform/host/testhost/host_descriptors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testhost {

using namespace plat::host;

namespace {

// The object behind the tables' functions. The last one constructed takes over, and it has to be
// alive whenever a table entry that uses Host() is called, since Host() dereferences this without
// a test.
HostDescriptors* gActive = nullptr;

HostDescriptors& Host() { return *gActive; }

// The bytes of a descriptor in its handle: an item count, then per item its key and type
// and the value; a list's objects and an object follow as class code and descriptor.
class ByteWriter {
 public:
  // Appends the raw bytes of the value in the machine's own byte order and without padding between
  // values. The write position is an offset because resize may move the storage.
  template <class T>
  void Put(T value) {
    const auto at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }
  std::vector<char> bytes;
};

// Reads back what ByteWriter wrote, in the same order and with the same types. A Get that would
// pass the end fails and leaves both the value and the position alone.
class ByteReader {
 public:
  ByteReader(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  template <class T>
  bool Get(T& value) {
    // The position never exceeds the size, so this subtraction cannot wrap; adding the value's
    // size to the position instead would need its own overflow check.
    if (size_ - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_ + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool AtEnd() const { return at_ == size_; }

 private:
  const char* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Encode(ByteWriter& out, const Descriptor& descriptor);

void EncodeObject(ByteWriter& out, const DescriptorObject& object) {
  out.Put(object.class_id);
  Encode(out, object.descriptor);
}

// Has to stay in step with Decode, field for field, as the bytes carry no lengths by which a
// reader could skip an item. An empty descriptor is just a count of 0.
void Encode(ByteWriter& out, const Descriptor& descriptor) {
  out.Put(static_cast<uint32>(descriptor.items.size()));
  for (const DescriptorItem& item : descriptor.items) {
    out.Put(item.key);
    out.Put(item.type);
    switch (item.type) {
      case kTypeInteger: out.Put(item.integer); break;
      case kTypeFloat: out.Put(item.number); break;
      case kTypeUnitFloat: out.Put(item.unit), out.Put(item.number); break;
      case kTypeBoolean: out.Put(static_cast<uint8>(item.boolean ? 1 : 0)); break;
      case kTypeEnumerated: out.Put(item.enum_type), out.Put(item.enum_value); break;
      case kTypeList:
        // The announced count and the number of objects really held are written separately, so a
        // list announced as 3 that received 2 objects reads back exactly so.
        out.Put(item.count);
        out.Put(static_cast<uint32>(item.objects.size()));
        for (const DescriptorObject& object : item.objects) EncodeObject(out, object);
        break;
      // Needs at least one object in the item, which DescriptorItem::Object and Decode both
      // provide.
      case kTypeObject: EncodeObject(out, item.objects.front()); break;
      default: break;
    }
  }
}

// Bounded by the bytes and by nesting, since a module can hand any handle back.
constexpr int kMaxDepth = 8;

bool Decode(ByteReader& in, Descriptor& descriptor, int depth);

// The depth grows here, once per nested object, whether it stands alone or in a list. The
// outermost descriptor is at depth 0, so depth 8 is still read and depth 9 is refused.
bool DecodeObject(ByteReader& in, DescriptorObject& object, int depth) {
  return in.Get(object.class_id) && Decode(in, object.descriptor, depth + 1);
}

// Returns false as soon as anything does not fit, possibly with some items already added to the
// result; Load therefore decodes into a local and passes it on only after success.
bool Decode(ByteReader& in, Descriptor& descriptor, int depth) {
  uint32 count = 0;
  if (depth > kMaxDepth || !in.Get(count)) return false;
  descriptor.items.clear();
  // The count comes from the handle and is not used to reserve memory. A huge count over a few
  // bytes simply ends at the first Get that runs dry.
  for (uint32 i = 0; i < count; ++i) {
    // A fresh item each round, so that fields its type does not use keep their initial values and
    // a decoded item can equal one built by the factory functions.
    DescriptorItem item;
    if (!in.Get(item.key) || !in.Get(item.type)) return false;
    bool ok = true;
    switch (item.type) {
      case kTypeInteger: ok = in.Get(item.integer); break;
      case kTypeFloat: ok = in.Get(item.number); break;
      case kTypeUnitFloat: ok = in.Get(item.unit) && in.Get(item.number); break;
      case kTypeBoolean: {
        uint8 value = 0;
        ok = in.Get(value);
        item.boolean = value != 0;
        break;
      }
      case kTypeEnumerated: ok = in.Get(item.enum_type) && in.Get(item.enum_value); break;
      case kTypeList: {
        uint32 objects = 0;
        ok = in.Get(item.count) && in.Get(objects);
        for (uint32 j = 0; ok && j < objects; ++j) {
          DescriptorObject object;
          ok = DecodeObject(in, object, depth);
          item.objects.push_back(std::move(object));
        }
        break;
      }
      case kTypeObject: {
        DescriptorObject object;
        ok = DecodeObject(in, object, depth);
        item.objects.push_back(std::move(object));
        break;
      }
      // The length of an unknown type's value is unknown too, so there is no way to find the next
      // item and the whole descriptor is refused.
      default: ok = false; break;
    }
    if (!ok) return false;
    descriptor.items.push_back(std::move(item));
  }
  return true;
}

DescriptorItem Item(ResType key, ResType type) {
  DescriptorItem item;
  item.key = key;
  item.type = type;
  return item;
}

// The tables' entries.
PIReadDescriptor OpenRead(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys) {
  return Host().OpenRead(descriptor, keys);
}
OSErr CloseRead(PIReadDescriptor token) { return Host().CloseRead(token); }
// Declared ahead of its definition because the body needs the fields of Reader, which is defined
// further down.
Boolean GetKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type, int32* flags);

// Shared ending of the get calls: no suitable item gives paramErr and leaves the output alone,
// while a null output is accepted and only skips the store. The value argument is evaluated before
// the call, so callers must guard their own access to a null item.
template <class T>
OSErr Answer(const DescriptorItem* item, T* out, T value) {
  if (item == nullptr) return paramErr;
  if (out != nullptr) *out = value;
  return noErr;
}

OSErr GetInteger(PIReadDescriptor token, int32* value) {
  const DescriptorItem* item = Host().Current(token, "get integer", {kTypeInteger});
  return Answer(item, value, item != nullptr ? item->integer : 0);
}
OSErr GetFloat(PIReadDescriptor token, double* value) {
  // Accepts more than plain floats: a unit float answers its number without the unit, and an
  // integer is widened, so a stored 3 reads as 3.0.
  const DescriptorItem* item = Host().Current(token, "get float", {kTypeFloat, kTypeUnitFloat, kTypeInteger});
  return Answer(item, value, item == nullptr ? 0.0 : item->type == kTypeInteger ? item->integer : item->number);
}
OSErr GetUnitFloat(PIReadDescriptor token, DescriptorUnitID* unit, double* value) {
  const DescriptorItem* item = Host().Current(token, "get unit float", {kTypeUnitFloat});
  if (item != nullptr && unit != nullptr) *unit = item->unit;
  return Answer(item, value, item != nullptr ? item->number : 0.0);
}
OSErr GetBoolean(PIReadDescriptor token, Boolean* value) {
  const DescriptorItem* item = Host().Current(token, "get Boolean", {kTypeBoolean});
  return Answer(item, value, static_cast<Boolean>(item != nullptr && item->boolean ? 1 : 0));
}
OSErr GetEnumerated(PIReadDescriptor token, DescriptorEnumID* value) {
  const DescriptorItem* item = Host().Current(token, "get enumerated", {kTypeEnumerated});
  // Only the value is answered. The enumeration's own type is stored with the item, but this call
  // has no output for it.
  return Answer(item, value, item != nullptr ? item->enum_value : 0);
}
OSErr GetObject(PIReadDescriptor token, DescriptorClassID* class_id, PIDescriptorHandle* object);
OSErr GetCount(PIReadDescriptor token, uint32* count) {
  const DescriptorItem* item = Host().Current(token, "get count", {kTypeList});
  // Answers the count announced by the writer, not the number of objects that followed it.
  return Answer(item, count, item != nullptr ? item->count : 0);
}
// Like GetFloat in the types it takes, but the result can be limited to the caller's range.
OSErr GetPinnedUnitFloat(PIReadDescriptor token, const double* minimum, const double* maximum,
                         DescriptorUnitID* unit, double* value) {
  const DescriptorItem* item =
      Host().Current(token, "get pinned unit float", {kTypeUnitFloat, kTypeFloat, kTypeInteger});
  if (item == nullptr || value == nullptr) return paramErr;
  double stored = item->type == kTypeInteger ? item->integer : item->number;
  // Both limits must be given for pinning to happen. With 0 and 100 a stored 120 answers 100; with
  // pin_values off it answers 120, which lets a test see whether the module checks the range
  // itself. A NaN fails both comparisons and passes through.
  if (Host().pin_values && minimum != nullptr && maximum != nullptr) {
    if (stored < *minimum) stored = *minimum;
    if (stored > *maximum) stored = *maximum;
  }
  // For a plain float or an integer there is no unit to report, so the caller's variable keeps
  // what it held.
  if (unit != nullptr && item->type == kTypeUnitFloat) *unit = item->unit;
  *value = stored;
  return noErr;
}
// Entries the module never calls: present, as a host's are, and refusing.
OSErr NoText(PIReadDescriptor, Handle*) { return paramErr; }
OSErr NoClass(PIReadDescriptor, DescriptorClassID*) { return paramErr; }
OSErr NoReference(PIReadDescriptor, void*) { return paramErr; }
OSErr NoString(PIReadDescriptor, unsigned char*) { return paramErr; }
OSErr NoPinnedInteger(PIReadDescriptor, int32, int32, int32*) { return paramErr; }
OSErr NoPinnedFloat(PIReadDescriptor, const double*, const double*, double*) { return paramErr; }

PIWriteDescriptor OpenWrite() { return Host().OpenWrite(); }
OSErr CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* descriptor) {
  return Host().CloseWrite(token, descriptor);
}
OSErr PutInteger(PIWriteDescriptor token, DescriptorKeyID key, int32 value) {
  return Host().Put(token, "put integer", DescriptorItem::Integer(key, value));
}
OSErr PutFloat(PIWriteDescriptor token, DescriptorKeyID key, const double* value) {
  // Tested before the writer is looked up, because building the item already reads through the
  // pointer.
  if (value == nullptr) return paramErr;
  return Host().Put(token, "put float", DescriptorItem::Float(key, *value));
}
OSErr PutUnitFloat(PIWriteDescriptor token, DescriptorKeyID key, DescriptorUnitID unit, const double* value) {
  if (value == nullptr) return paramErr;
  return Host().Put(token, "put unit float", DescriptorItem::UnitFloat(key, unit, *value));
}
OSErr PutBoolean(PIWriteDescriptor token, DescriptorKeyID key, Boolean value) {
  // Any non-zero byte counts as true and GetBoolean answers 1 for it, so a written 5 comes back as
  // 1.
  return Host().Put(token, "put Boolean", DescriptorItem::Bool(key, value != 0));
}
OSErr PutEnumerated(PIWriteDescriptor token, DescriptorKeyID key, DescriptorEnumTypeID type,
                    DescriptorEnumID value) {
  return Host().Put(token, "put enumerated", DescriptorItem::Enumerated(key, type, value));
}
OSErr PutObject(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID class_id, PIDescriptorHandle object) {
  return Host().PutObject(token, key, class_id, object);
}
OSErr PutCount(PIWriteDescriptor token, DescriptorKeyID key, uint32 count) {
  // Starts a list without objects; the PutObject calls that follow directly under the same key
  // fill it.
  return Host().Put(token, "put count", DescriptorItem::List(key, count, {}));
}
OSErr NoPutHandle(PIWriteDescriptor, DescriptorKeyID, Handle) { return paramErr; }
OSErr NoPutType(PIWriteDescriptor, DescriptorKeyID, DescriptorTypeID) { return paramErr; }
OSErr NoPutReference(PIWriteDescriptor, DescriptorKeyID, const void*) { return paramErr; }
OSErr NoPutString(PIWriteDescriptor, DescriptorKeyID, const unsigned char*) { return paramErr; }
OSErr NoPutScopedObject(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID, PIDescriptorHandle) {
  return paramErr;
}

}  // namespace

DescriptorItem DescriptorItem::Integer(ResType key, int32 value) {
  DescriptorItem item = Item(key, kTypeInteger);
  item.integer = value;
  return item;
}
DescriptorItem DescriptorItem::Float(ResType key, double value) {
  DescriptorItem item = Item(key, kTypeFloat);
  item.number = value;
  return item;
}
DescriptorItem DescriptorItem::UnitFloat(ResType key, ResType unit, double value) {
  DescriptorItem item = Item(key, kTypeUnitFloat);
  item.unit = unit;
  item.number = value;
  return item;
}
DescriptorItem DescriptorItem::Bool(ResType key, bool value) {
  DescriptorItem item = Item(key, kTypeBoolean);
  item.boolean = value;
  return item;
}
DescriptorItem DescriptorItem::Enumerated(ResType key, ResType type, ResType value) {
  DescriptorItem item = Item(key, kTypeEnumerated);
  item.enum_type = type;
  item.enum_value = value;
  return item;
}
DescriptorItem DescriptorItem::List(ResType key, uint32 count, std::vector<DescriptorObject> objects) {
  DescriptorItem item = Item(key, kTypeList);
  item.count = count;
  item.objects = std::move(objects);
  return item;
}
DescriptorItem DescriptorItem::Object(ResType key, DescriptorObject object) {
  DescriptorItem item = Item(key, kTypeObject);
  item.objects.push_back(std::move(object));
  return item;
}

// Compares all fields, including those the type does not use, so both sides must have left these
// at their initial values. Comparing the number by its bits also makes 0.0 and -0.0 different.
bool DescriptorItem::operator==(const DescriptorItem& other) const {
  // NaN compares by its bits, so that a stored NaN equals itself.
  const bool same_number = std::memcmp(&number, &other.number, sizeof number) == 0;
  return key == other.key && type == other.type && integer == other.integer && same_number &&
         unit == other.unit && boolean == other.boolean && enum_type == other.enum_type &&
         enum_value == other.enum_value && count == other.count && objects == other.objects;
}

// A reader walks the items in order; the value calls read the item getKey answered last.
// A list answers its objects one by one.
struct HostDescriptors::Reader {
  Descriptor descriptor;
  std::size_t next = 0;             // the item getKey answers next
  const DescriptorItem* current = nullptr;
  std::size_t next_object = 0;      // of the current list
  DescriptorKeyID* expected = nullptr;  // the caller's key list, cleared as keys are found
  std::size_t expected_count = 0;
};

struct HostDescriptors::Writer {
  Descriptor descriptor;
};

// Fills both tables by position, so the order of the entries must match the order of the struct
// members. The handles object is kept by reference and must outlive this one.
HostDescriptors::HostDescriptors(HostHandles& handles) : handles_(handles) {
  gActive = this;
  read_procs_ = ReadDescriptorProcs{kCurrentReadDescriptorProcsVersion,
                                    kCurrentReadDescriptorProcsCount,
                                    testhost::OpenRead,
                                    testhost::CloseRead,
                                    testhost::GetKey,
                                    GetInteger,
                                    GetFloat,
                                    GetUnitFloat,
                                    GetBoolean,
                                    NoText,
                                    NoText,
                                    GetEnumerated,
                                    NoClass,
                                    NoReference,
                                    testhost::GetObject,
                                    GetCount,
                                    NoString,
                                    NoPinnedInteger,
                                    NoPinnedFloat,
                                    GetPinnedUnitFloat};
  write_procs_ = WriteDescriptorProcs{kCurrentWriteDescriptorProcsVersion,
                                      kCurrentWriteDescriptorProcsCount,
                                      testhost::OpenWrite,
                                      testhost::CloseWrite,
                                      PutInteger,
                                      PutFloat,
                                      PutUnitFloat,
                                      PutBoolean,
                                      NoPutHandle,
                                      NoPutHandle,
                                      PutEnumerated,
                                      NoPutType,
                                      NoPutReference,
                                      testhost::PutObject,
                                      PutCount,
                                      NoPutString,
                                      NoPutType,
                                      NoPutScopedObject};
}

HostDescriptors::~HostDescriptors() {
  // Only clears the pointer if it is still this object's, so destroying an older host does not cut
  // off a newer one.
  if (gActive == this) gActive = nullptr;
}

// Encodes into a new handle that belongs to whoever receives it. Null means the handle could not
// be locked.
Handle HostDescriptors::Store(const Descriptor& descriptor) {
  ByteWriter out;
  Encode(out, descriptor);
  const auto size = static_cast<int32>(out.bytes.size());
  Handle handle = handles_.New(size);
  // The address is used only between Lock and Unlock, as the host's handles may move while
  // unlocked.
  Ptr bytes = handles_.Lock(handle);
  if (bytes == nullptr) {  // the lock fault of a test is for the module, not for the host
    handles_.Dispose(handle);
    return nullptr;
  }
  std::memcpy(bytes, out.bytes.data(), out.bytes.size());
  handles_.Unlock(handle);
  return handle;
}

// Works on a copy of the handle's bytes and writes the output only on success. Both kinds of
// failure leave a complaint, so callers need not add one.
bool HostDescriptors::Load(Handle handle, Descriptor* descriptor) {
  std::vector<char> bytes;
  if (!handles_.Contents(handle, &bytes)) {
    complaints.push_back("descriptor: a handle the host never gave");
    return false;
  }
  ByteReader in(bytes.data(), bytes.size());
  Descriptor read;
  // Leftover bytes count as failure too: a valid descriptor with even one byte behind it is
  // refused.
  if (!Decode(in, read, 0) || !in.AtEnd()) {
    complaints.push_back("descriptor: a handle that holds no descriptor");
    return false;
  }
  *descriptor = std::move(read);
  return true;
}

// The token serves only as a map key until it is found, so a stale or invented one is never
// dereferenced.
HostDescriptors::Reader* HostDescriptors::FindReader(PIReadDescriptor token, const char* call) {
  auto found = readers_.find(reinterpret_cast<Reader*>(token));
  if (found == readers_.end()) {
    complaints.push_back(std::string(call) + " with a reader the host never opened");
    return nullptr;
  }
  return found->second.get();
}

HostDescriptors::Writer* HostDescriptors::FindWriter(PIWriteDescriptor token, const char* call) {
  auto found = writers_.find(reinterpret_cast<Writer*>(token));
  if (found == writers_.end()) {
    complaints.push_back(std::string(call) + " with a writer the host never opened");
    return nullptr;
  }
  return found->second.get();
}

// A null handle answers null without a complaint, while a handle that cannot be decoded adds one
// through Load. Since the reader holds a copy, later changes to the handle do not affect it.
PIReadDescriptor HostDescriptors::OpenRead(Handle descriptor, DescriptorKeyID* keys) {
  auto reader = std::make_unique<Reader>();
  if (descriptor == nullptr || !Load(descriptor, &reader->descriptor)) return nullptr;
  // The caller's zero-terminated array is kept, not copied, and must live until CloseRead. Its
  // length is counted now because GetKey later writes zeros into it, which would look like an
  // early end.
  reader->expected = keys;
  while (keys != nullptr && keys[reader->expected_count] != 0) ++reader->expected_count;
  Reader* raw = reader.get();
  readers_.emplace(raw, std::move(reader));
  return reinterpret_cast<PIReadDescriptor>(raw);
}

OSErr HostDescriptors::CloseRead(PIReadDescriptor token) {
  Reader* reader = FindReader(token, "close reader");
  if (reader == nullptr) return paramErr;
  // An expected key that never came is reported when the reader closes.
  bool missing = false;
  // Entries still non-zero are keys that were never met. For keys A, B, C of which only B was
  // read, the array is now A, 0, C and the answer is errMissingParameter.
  for (std::size_t i = 0; i < reader->expected_count; ++i) missing = missing || reader->expected[i] != 0;
  // The reader goes in either case, so an answer about missing keys must not be followed by a
  // second close.
  readers_.erase(reader);
  return missing ? errMissingParameter : noErr;
}

// Gives the item getKey answered last if its type is among those listed. A wrong type, or no
// getKey yet, is a quiet null that callers turn into paramErr; only an unknown reader is reported.
const DescriptorItem* HostDescriptors::Current(PIReadDescriptor token, const char* call,
                                               std::initializer_list<ResType> types) {
  Reader* reader = FindReader(token, call);
  if (reader == nullptr || reader->current == nullptr) return nullptr;
  const ResType type = reader->current->type;
  return std::find(types.begin(), types.end(), type) != types.end() ? reader->current : nullptr;
}

namespace {

Boolean GetKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type, int32* flags) {
  HostDescriptors::Reader* reader = Host().FindReader(token, "get key");
  // At the end the current item stays as it was, so the value calls still read the last one.
  if (reader == nullptr || reader->next >= reader->descriptor.items.size()) return 0;
  const DescriptorItem& item = reader->descriptor.items[reader->next++];
  reader->current = &item;
  // Starts the new item's objects from the first; otherwise a second list would begin where the
  // previous one stopped.
  reader->next_object = 0;
  // Runs over the full counted length, past entries already cleared, and clears every entry equal
  // to this key if the caller listed it twice.
  for (std::size_t i = 0; i < reader->expected_count; ++i) {
    if (reader->expected[i] == item.key) reader->expected[i] = 0;
  }
  if (key != nullptr) *key = item.key;
  if (type != nullptr) *type = item.type;
  if (flags != nullptr) *flags = 0;
  return 1;
}

// Each successful call stores the object in a new handle for the caller to dispose of. A list
// advances by one object per call and answers paramErr once they are used up, as a single object
// does on a second call.
OSErr GetObject(PIReadDescriptor token, DescriptorClassID* class_id, PIDescriptorHandle* object) {
  HostDescriptors& host = Host();
  if (object != nullptr) *object = nullptr;
  const DescriptorItem* item = host.Current(token, "get object", {kTypeList, kTypeObject});
  if (item == nullptr || object == nullptr) return paramErr;
  // Current has just found this reader, so the lookup succeeds and needs no null test.
  HostDescriptors::Reader* reader = host.FindReader(token, "get object");
  if (reader->next_object >= item->objects.size()) return paramErr;
  const DescriptorObject& next = item->objects[reader->next_object++];
  if (class_id != nullptr) *class_id = next.class_id;
  *object = host.Store(next.descriptor);
  return *object != nullptr ? noErr : memFullErr;
}

}  // namespace

PIWriteDescriptor HostDescriptors::OpenWrite() {
  auto writer = std::make_unique<Writer>();
  // Taken before the move, since the unique_ptr is empty afterwards and the address is both the
  // map key and the token.
  Writer* raw = writer.get();
  writers_.emplace(raw, std::move(writer));
  return reinterpret_cast<PIWriteDescriptor>(raw);
}

// Turns the collected items into a handle that passes to the caller. The writer is erased even
// without a place for the result, so it does not count as left open as well.
OSErr HostDescriptors::CloseWrite(PIWriteDescriptor token, Handle* descriptor) {
  Writer* writer = FindWriter(token, "close writer");
  if (writer == nullptr) return paramErr;
  if (descriptor == nullptr) {
    complaints.push_back("close writer without a place for the descriptor");
  } else {
    *descriptor = Store(writer->descriptor);
  }
  writers_.erase(writer);
  return noErr;
}

OSErr HostDescriptors::Put(PIWriteDescriptor token, const char* call, DescriptorItem item) {
  Writer* writer = FindWriter(token, call);
  if (writer == nullptr) return paramErr;
  // The counter belongs to the host and runs across all writers, counting successful puts only.
  // With fail_puts_after at 2, two puts succeed and every later one answers put_error; at 0 the
  // first already fails, and a negative value turns the fault off.
  if (fail_puts_after >= 0 && puts_ >= fail_puts_after) return put_error;
  ++puts_;
  writer->descriptor.items.push_back(std::move(item));
  return noErr;
}

OSErr HostDescriptors::PutObject(PIWriteDescriptor token, ResType key, ResType class_id, Handle object) {
  Writer* writer = FindWriter(token, "put object");
  if (writer == nullptr) return paramErr;
  if (fail_puts_after >= 0 && puts_ >= fail_puts_after) return put_error;
  DescriptorObject value;
  value.class_id = class_id;
  // The object is decoded into the item, so its handle stays the caller's and can be disposed of
  // after the call. A handle that fails to load does not count as a put.
  if (!Load(object, &value.descriptor)) return paramErr;
  ++puts_;
  // An object under the key of the list just counted is the list's next item.
  std::vector<DescriptorItem>& items = writer->descriptor.items;
  // After a count under key K, two objects put under K both join that list. If an item with
  // another key comes between, the next object under K becomes an item of its own.
  if (!items.empty() && items.back().type == kTypeList && items.back().key == key) {
    items.back().objects.push_back(std::move(value));
  } else {
    items.push_back(DescriptorItem::Object(key, std::move(value)));
  }
  return noErr;
}

}  // namespace testhost
