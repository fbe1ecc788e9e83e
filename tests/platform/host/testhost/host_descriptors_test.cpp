// The test host's descriptor model, driven through its reader and writer tables as a module
// drives them: values in order, lists of objects, expected keys, faults and bad handles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/host/testhost/demanding_host.h"

namespace {

using namespace plat::host;
using testhost::Descriptor;
using testhost::DescriptorItem;
using testhost::DescriptorObject;

// Two item keys that the tests reuse freely, a key for lists, a class for the objects in them, and
// a unit for measured values.
constexpr ResType kA = FourCC("aaaa");
constexpr ResType kB = FourCC("bbbb");
constexpr ResType kList = FourCC("list");
constexpr ResType kClass = FourCC("clss");
constexpr ResType kUnit = FourCC("#Pxl");

// The smallest useful object: one unit value. Giving each object its own number lets a test tell
// which one came back.
Descriptor Inner(double rows) { return Descriptor{{DescriptorItem::UnitFloat(kA, kUnit, rows)}}; }

// Gives each test a fresh host and the two procedure tables of its descriptor model. Handles come
// from host.handles(), so the leak counts and complaints of the same host cover what the tests do
// with them.
class HostDescriptorsTest : public ::testing::Test {
 protected:
  // A test that provokes complaints on purpose has to clear them before it ends, or it fails here.
  // The message calls front() only when the check fails, so an empty list is not touched.
  void TearDown() override {
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
  // Must stay the first member: the references below are bound from it, and members are
  // initialised in the order they are declared.
  testhost::DemandingHost host;
  testhost::HostDescriptors& model = host.descriptors();
  const ReadDescriptorProcs& read = model.read_procs();
  const WriteDescriptorProcs& write = model.write_procs();
};

// Takes one descriptor round the full path: written item by item, closed into a handle, loaded and
// compared as a whole, then read back item by item. Keys kA and kB are used more than once, which
// shows that items are kept in sequence and not merged by key.
TEST_F(HostDescriptorsTest, WrittenValuesReadBackInOrderThroughAMovingHandle) {
  PIWriteDescriptor writer = write.openWriteDescriptorProc();
  ASSERT_NE(writer, nullptr);
  // The float puts take a pointer to the value, so the numbers need variables of their own.
  const double number = 2.5;
  const double rows = 480;
  EXPECT_EQ(write.putIntegerProc(writer, kA, -7), noErr);
  EXPECT_EQ(write.putFloatProc(writer, kB, &number), noErr);
  EXPECT_EQ(write.putUnitFloatProc(writer, kA, kUnit, &rows), noErr);
  EXPECT_EQ(write.putBooleanProc(writer, kB, 1), noErr);
  EXPECT_EQ(write.putEnumeratedProc(writer, kA, FourCC("grmT"), FourCC("gryS")), noErr);
  // Announces the list and its length first; the two objects put under the same key then fill it
  // and do not become items of their own.
  EXPECT_EQ(write.putCountProc(writer, kList, 2), noErr);
  for (double value : {10.0, 20.0}) {
    Handle object = model.Store(Inner(value));
    EXPECT_EQ(write.putObjectProc(writer, kList, kClass, object), noErr);
    host.handles().Dispose(object);  // the host keeps a copy
  }
  // Closing ends the writer and passes a new handle to the caller, who has to dispose it.
  Handle descriptor = nullptr;
  EXPECT_EQ(write.closeWriteDescriptorProc(writer, &descriptor), noErr);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(model.open_writers(), 0);

  // Load decodes the handle into a plain value, so the whole content, order included, can be
  // compared at once before the reader is tried.
  Descriptor stored;
  ASSERT_TRUE(model.Load(descriptor, &stored));
  const Descriptor expected{{DescriptorItem::Integer(kA, -7), DescriptorItem::Float(kB, 2.5),
                             DescriptorItem::UnitFloat(kA, kUnit, 480), DescriptorItem::Bool(kB, true),
                             DescriptorItem::Enumerated(kA, FourCC("grmT"), FourCC("gryS")),
                             DescriptorItem::List(kList, 2, {DescriptorObject{kClass, Inner(10)},
                                                             DescriptorObject{kClass, Inner(20)}})}};
  EXPECT_EQ(stored, expected);

  // Its handle moves whenever it is unlocked; the reader reads what it holds.
  const char* before = *descriptor;
  host.handles().Lock(descriptor);
  host.handles().Unlock(descriptor);
  EXPECT_NE(*descriptor, before);

  PIReadDescriptor reader = read.openReadDescriptorProc(descriptor, nullptr);
  ASSERT_NE(reader, nullptr);
  DescriptorKeyID key = 0;
  DescriptorTypeID type = 0;
  int32 flags = -1;
  int32 integer = 0;
  // getKeyProc steps to the next item and tells its key and type; the get calls that follow work
  // on that item until the next step.
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(key, kA);
  EXPECT_EQ(type, testhost::kTypeInteger);
  EXPECT_EQ(read.getIntegerProc(reader, &integer), noErr);
  EXPECT_EQ(integer, -7);
  Boolean boolean = 0;
  // Asking for the wrong type gives an error code but no complaint, since TearDown still expects
  // an empty list.
  EXPECT_EQ(read.getBooleanProc(reader, &boolean), paramErr);  // not this item's type
  // An item whose value was not fetched does not hold the reader up.
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));  // the float, passed over
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  const double minimum = 1, maximum = 300;
  DescriptorUnitID unit = 0;
  double value = 0;
  // The stored 480 lies above the maximum of 300, so the call returns 300 and still reports noErr.
  EXPECT_EQ(read.getPinnedUnitFloatProc(reader, &minimum, &maximum, &unit, &value), noErr);
  EXPECT_EQ(value, 300);  // pinned, as a host pins
  EXPECT_EQ(unit, kUnit);
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(read.getBooleanProc(reader, &boolean), noErr);
  EXPECT_EQ(boolean, 1);
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  DescriptorEnumID enumerated = 0;
  EXPECT_EQ(read.getEnumeratedProc(reader, &enumerated), noErr);
  // Only the value of the enumeration comes back here; its type, grmT, is not part of this call.
  EXPECT_EQ(enumerated, FourCC("gryS"));
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(key, kList);
  uint32 count = 0;
  EXPECT_EQ(read.getCountProc(reader, &count), noErr);
  EXPECT_EQ(count, 2u);
  // The list gives its objects one by one, each in a new handle of the module's.
  for (double want : {10.0, 20.0}) {
    DescriptorClassID class_id = 0;
    Handle object = nullptr;
    EXPECT_EQ(read.getObjectProc(reader, &class_id, &object), noErr);
    EXPECT_EQ(class_id, kClass);
    Descriptor inner;
    ASSERT_TRUE(model.Load(object, &inner));
    EXPECT_EQ(inner, Inner(want));
    host.handles().Dispose(object);
  }
  Handle none = nullptr;
  DescriptorClassID class_id = 0;
  // The list held two objects, so a third request fails and leaves the handle null, with nothing
  // to dispose.
  EXPECT_EQ(read.getObjectProc(reader, &class_id, &none), paramErr);
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(read.closeReadDescriptorProc(reader), noErr);
  EXPECT_EQ(model.open_readers(), 0);
  host.handles().Dispose(descriptor);
  // The two objects made for writing, the two handed out in reading and the descriptor itself are
  // all disposed by now; any other count means a leak.
  EXPECT_EQ(host.handles().live(), 0);
}

// The caller's own key array is the working list: the reader puts 0 over a key it meets, and what
// is left at close decides the result. The descriptor holds kB before kA while the first case asks
// for kA first, so the order of the two does not matter.
TEST_F(HostDescriptorsTest, ExpectedKeysAreClearedAndAMissingOneIsReportedAtClose) {
  Handle descriptor = model.Store(Descriptor{{DescriptorItem::Integer(kB, 1), DescriptorItem::Integer(kA, 2)}});
  struct Case {
    std::vector<DescriptorKeyID> keys;  // ended by 0
    OSErr close;
  } cases[] = {
      {{kA, kB, 0}, noErr},
      {{kA, kList, 0}, errMissingParameter},
      {{0}, noErr},
  };
  // Taken by reference without const because the reader writes into c.keys.
  for (Case& c : cases) {
    PIReadDescriptor reader = read.openReadDescriptorProc(descriptor, c.keys.data());
    ASSERT_NE(reader, nullptr);
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32 flags = 0;
    // The loop body is empty on purpose: stepping over the items is what marks their keys as
    // found, with no value fetched.
    while (read.getKeyProc(reader, &key, &type, &flags)) {
    }
    EXPECT_EQ(read.closeReadDescriptorProc(reader), c.close);
    // Stops short of the closing 0, so the case with an empty list checks no keys. A kA or kB
    // still in place would make the two sides differ.
    for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) {
      EXPECT_EQ(c.keys[i] == 0, c.keys[i] != kList) << i;  // found keys are overwritten with 0
    }
  }
  host.handles().Dispose(descriptor);
}

// With pin_values off the host returns what is stored, even outside the limits passed in, and
// still says noErr. A module then has to apply its own range: 40000 comes back although the
// maximum is 30000.
TEST_F(HostDescriptorsTest, PinningCanBeLeftToTheModule) {
  model.pin_values = false;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Handle descriptor = model.Store(
      Descriptor{{DescriptorItem::UnitFloat(kA, kUnit, 40000), DescriptorItem::UnitFloat(kB, kUnit, nan)}});
  PIReadDescriptor reader = read.openReadDescriptorProc(descriptor, nullptr);
  const double minimum = 1, maximum = 30000;
  DescriptorKeyID key = 0;
  DescriptorTypeID type = 0;
  int32 flags = 0;
  double value = 0;
  DescriptorUnitID unit = 0;
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(read.getPinnedUnitFloatProc(reader, &minimum, &maximum, &unit, &value), noErr);
  EXPECT_EQ(value, 40000);
  ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
  EXPECT_EQ(read.getPinnedUnitFloatProc(reader, &minimum, &maximum, &unit, &value), noErr);
  // A NaN never compares equal, not even to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(read.closeReadDescriptorProc(reader), noErr);
  host.handles().Dispose(descriptor);
}

// One put is let through and later ones return put_error, whatever kind of put they are. The
// writer stays usable: it can still be closed, and gives a valid descriptor with the one item that
// was accepted.
TEST_F(HostDescriptorsTest, PutsFailAfterTheSetNumberAndStoreNothing) {
  model.fail_puts_after = 1;
  model.put_error = memFullErr;
  PIWriteDescriptor writer = write.openWriteDescriptorProc();
  EXPECT_EQ(write.putIntegerProc(writer, kA, 1), noErr);
  EXPECT_EQ(write.putIntegerProc(writer, kB, 2), memFullErr);
  Handle object = model.Store(Inner(5));
  EXPECT_EQ(write.putObjectProc(writer, kList, kClass, object), memFullErr);
  // The failed put did not take the object over, so its handle is still disposed here.
  host.handles().Dispose(object);
  Handle descriptor = nullptr;
  EXPECT_EQ(write.closeWriteDescriptorProc(writer, &descriptor), noErr);
  Descriptor stored;
  ASSERT_TRUE(model.Load(descriptor, &stored));
  EXPECT_EQ(stored, (Descriptor{{DescriptorItem::Integer(kA, 1)}}));
  // Counts accepted puts only: three were tried, one was stored. Making the object with Store does
  // not count as a put.
  EXPECT_EQ(model.puts(), 1);
  host.handles().Dispose(descriptor);
}

TEST_F(HostDescriptorsTest, UnknownTokensAndHandlesThatHoldNoDescriptorAreRefused) {
  // Bytes a module could hand over as an object: each is refused, none is read past its end.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                                              // no item count
      {1, 0, 0},                                       // a cut count
      {1, 0, 0, 0, 'a', 'a', 'a', 'a'},                // a key without a type
      {1, 0, 0, 0, 'a', 'a', 'a', 'a', 'x', 'x', 'x', 'x'},  // an unknown type
      {1, 0, 0, 0, 'g', 'n', 'o', 'l', 'a', 'a', 'a', 'a', 7},  // an integer cut short
      {0, 0, 0, 0, 9},                                 // bytes after the descriptor
      {1, 0, 0, 0, 'a', 'a', 'a', 'a', 's', 'L', 'l', 'V', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},  // objects promised
  };
  PIWriteDescriptor writer = write.openWriteDescriptorProc();
  // Running total of expected complaints, compared after each handle so that a missing one shows
  // at the entry that caused it.
  std::size_t complaints = 0;
  for (const auto& bytes : bad) {
    Handle handle = host.handles().New(static_cast<int32>(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    EXPECT_EQ(read.openReadDescriptorProc(handle, nullptr), nullptr);
    EXPECT_EQ(write.putObjectProc(writer, kList, kClass, handle), paramErr);
    host.handles().Dispose(handle);
    // One complaint from the reader and one from the writer, as the same handle was offered to
    // both. Seven entries make 14.
    complaints += 2;
    EXPECT_EQ(model.complaints.size(), complaints);
  }
  // Its address is a real, non-null pointer that neither table ever gave out, so a check for null
  // alone would let it through.
  static int not_a_token = 0;
  EXPECT_EQ(read.closeReadDescriptorProc(reinterpret_cast<PIReadDescriptor>(&not_a_token)), paramErr);
  EXPECT_EQ(write.putIntegerProc(reinterpret_cast<PIWriteDescriptor>(&not_a_token), kA, 1), paramErr);
  EXPECT_EQ(model.complaints.size(), complaints + 2);
  Handle descriptor = nullptr;
  // The writer is still open after the refused puts; it is closed and its result disposed so that
  // nothing stays behind.
  write.closeWriteDescriptorProc(writer, &descriptor);
  host.handles().Dispose(descriptor);
  // These complaints were provoked, so they are removed before TearDown looks at the list.
  model.complaints.clear();
}

// Sets up one leftover of each kind, checks the report, then clears them and expects an empty
// report again.
TEST_F(HostDescriptorsTest, OutstandingNamesWhatTheModuleStillHolds) {
  const Descriptor initial{{DescriptorItem::Integer(kA, 1)}};
  host.OfferDescriptors(&initial, 1);
  EXPECT_TRUE(host.Outstanding().empty());  // the descriptor is the host's
  PIReadDescriptor reader = read.openReadDescriptorProc(host.descriptor_parameters().descriptor, nullptr);
  PIWriteDescriptor writer = write.openWriteDescriptorProc();
  Handle extra = host.handles().New(4);
  BufferID buffer = nullptr;
  host.buffers().Allocate(16, &buffer);
  // Compared as a vector, so the order of the lines counts too. Only extra is a module handle at
  // this point; the offered descriptor is not counted.
  EXPECT_EQ(host.Outstanding(), (std::vector<std::string>{"1 buffers not freed", "1 handles not disposed",
                                                          "1 readers open", "1 writers open"}));
  read.closeReadDescriptorProc(reader);
  // Closing the writer swaps one leftover for another: the new handle must be disposed as well.
  Handle written = nullptr;
  write.closeWriteDescriptorProc(writer, &written);
  host.handles().Dispose(written);
  host.handles().Dispose(extra);
  host.buffers().Free(buffer);
  EXPECT_TRUE(host.Outstanding().empty());
}

}  // namespace
