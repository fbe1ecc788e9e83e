// The root object: kind names, kind tests, the checked cast and the fixed default answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "streams/StreamsBase.h"
#include "streams/StreamsKindName.h"

namespace {

// The root is built only by derived classes; a bare one stands in for them here.
class Plain : public StreamsBase {
 public:
  // The name given here, not the C++ type, decides whether IsKindOf accepts the object. A Plain
  // built with the default empty name is therefore not a "Plain" to its own kind test.
  explicit Plain(const char* name = "") { SetName(name); }
  static bool IsKindOf(const StreamsBase& o) { return o.IsName("Plain"); }
};

// A class that widens IsName: both kind tests follow it.
class AnyName : public StreamsBase {
 public:
  // Answers true without looking at the argument or the stored name, so a false from a kind test
  // on this class must come from somewhere other than the name comparison.
  bool IsName(const char*) const override { return true; }
  static bool IsKindOf(const StreamsBase&) { return true; }
};

TEST(StreamsObjectsTest, NewObjectHasEmptyNameAndFixedAnswers) {
  Plain p;
  EXPECT_STREQ(p.Name(), "");
  EXPECT_FALSE(p.GetPerformanceLogging());
  EXPECT_TRUE(p.Is64Bit());
  EXPECT_FALSE(p.ReservedFalse());
  EXPECT_TRUE(p.ReservedTrue());
  Plain other("x");
  // The refusal does not depend on the argument: a live object and null both get NotSupported.
  EXPECT_EQ(p.GetData(&other), StreamsStatus::NotSupported);
  EXPECT_EQ(p.SetData(&other), StreamsStatus::NotSupported);
  EXPECT_EQ(p.GetData(nullptr), StreamsStatus::NotSupported);
  p.ReservedHook();
  EXPECT_STREQ(other.Name(), "x");
  p.SetPerformanceLogging(true);
  EXPECT_TRUE(p.GetPerformanceLogging());
}

// The 300 characters given are cut to the first 259. Since strlen stops there, the cut text is
// still terminated. A null name clears the stored one instead of leaving it in place.
TEST(StreamsObjectsTest, SetNameCutsAt259Characters) {
  const std::string long_name(300, 'k');
  Plain p(long_name.c_str());
  EXPECT_EQ(std::strlen(p.Name()), 259u);
  EXPECT_EQ(std::string(p.Name()), long_name.substr(0, 259));
  p.SetName(nullptr);
  EXPECT_STREQ(p.Name(), "");
}

TEST(StreamsObjectsTest, GetNameHonoursTheBufferSize) {
  Plain p(StreamsKindName::DataDevice);
  struct Case {
    std::int32_t size;
    const char* expect;  // null: buffer untouched
  };
  // The size counts the terminator: 8 leaves room for the seven letters of "Streams" and the zero,
  // and 1 for the zero alone. With 0 or less there is no room even for that, so nothing may be
  // written.
  const Case cases[] = {{-1, nullptr}, {0, nullptr}, {1, ""}, {8, "Streams"}, {64, "StreamsDataDevice"}};
  for (const Case& c : cases) {
    char buffer[64];
    // The known fill byte makes an untouched buffer recognisable; without it buffer[0] would hold
    // an indeterminate value.
    std::memset(buffer, '#', sizeof buffer);
    p.GetName(buffer, c.size);
    if (c.expect == nullptr) {
      EXPECT_EQ(buffer[0], '#') << c.size;
    } else {
      EXPECT_STREQ(buffer, c.expect) << c.size;
    }
  }
  p.GetName(nullptr, 10);  // nothing to write into
}

TEST(StreamsObjectsTest, KindTests) {
  Plain a(StreamsKindName::DataFrame);
  Plain b(StreamsKindName::DataFrame);
  Plain c(StreamsKindName::DataBuffer);
  Plain empty;
  EXPECT_TRUE(a.IsName("StreamsDataFrame"));
  EXPECT_FALSE(a.IsName("streamsdataframe"));
  // IsName compares the whole name and its case, so a leading part does not match. NameContains
  // below is the substring test, which is why an empty string matches there but here matches just
  // an empty name.
  EXPECT_FALSE(a.IsName("StreamsData"));
  EXPECT_FALSE(a.IsName(""));
  EXPECT_TRUE(empty.IsName(""));
  EXPECT_FALSE(a.IsName(nullptr));
  EXPECT_TRUE(a.IsSameKind(b));
  EXPECT_FALSE(a.IsSameKind(c));
  EXPECT_TRUE(a.IsSameKindPtr(&b));
  EXPECT_FALSE(a.IsSameKindPtr(nullptr));
  EXPECT_TRUE(a.NameContains("DataFr"));
  EXPECT_TRUE(a.NameContains(""));
  EXPECT_TRUE(empty.NameContains(""));
  EXPECT_FALSE(a.NameContains("Buffer"));
  EXPECT_FALSE(a.NameContains(nullptr));
}

TEST(StreamsObjectsTest, OverriddenIsNameChangesBothKindTests) {
  AnyName any;
  Plain other("whatever");
  EXPECT_TRUE(any.IsSameKind(other));
  EXPECT_TRUE(any.IsSameKindPtr(&other));
  // AnyName says yes to whatever name it is asked about, so this false must come from a check of
  // the pointer itself.
  EXPECT_FALSE(any.IsSameKindPtr(nullptr));
}

TEST(StreamsObjectsTest, CheckedCastFollowsTheKindName) {
  Plain right("Plain");
  Plain wrong("Other");
  StreamsBase* as_base = &right;
  EXPECT_EQ(StreamsCast<Plain>(as_base), &right);
  // The object really is a Plain in C++, but its name is "Other", so the cast gives null. A class
  // that sets the wrong name cannot be reached through StreamsCast.
  EXPECT_EQ(StreamsCast<Plain>(static_cast<StreamsBase*>(&wrong)), nullptr);
  EXPECT_EQ(StreamsCast<Plain>(static_cast<StreamsBase*>(nullptr)), nullptr);
  const StreamsBase* as_const = &right;
  EXPECT_EQ(StreamsCast<Plain>(as_const), &right);
}

TEST(StreamsObjectsTest, KindFamilies) {
  for (const char* name : {StreamsKindName::Data, StreamsKindName::DataDevice, StreamsKindName::DataControl,
                           StreamsKindName::DataVideoImage, StreamsKindName::DataFrame, StreamsKindName::DataBuffer,
                           StreamsKindName::DataDeviceFeatures, StreamsKindName::DataBlip,
                           StreamsKindName::DataAncillary, StreamsKindName::DataStamp}) {
    EXPECT_TRUE(StreamsKindName::IsDataKind(name)) << name;
    EXPECT_FALSE(StreamsKindName::IsNodeKind(name)) << name;
  }
  for (const char* name : {StreamsKindName::Lib, StreamsKindName::Device, StreamsKindName::DeviceQvb7,
                           StreamsKindName::Device2Qvb7}) {
    EXPECT_TRUE(StreamsKindName::IsNodeKind(name)) << name;
    EXPECT_FALSE(StreamsKindName::IsDataKind(name)) << name;
  }
  // The two families do not complement each other: an empty name belongs to neither, so a false
  // from one test does not imply a true from the other.
  EXPECT_FALSE(StreamsKindName::IsDataKind(""));
  EXPECT_FALSE(StreamsKindName::IsNodeKind(""));
}

}  // namespace
