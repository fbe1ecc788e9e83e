// The device factory: the boards counted anew by the scanner, the capture or single-card
// node for an index below the count, and no node past it.
#include <gtest/gtest.h>

#include "streams/StreamsCreateDevice.h"
#include "tests/streams/CaptureDeviceFixture.h"

namespace {

namespace D = StreamsDeviceParam;

class FactoryTest : public CaptureDeviceTest {};

TEST_F(FactoryTest, CountsTheBoardsAndMakesEitherNode) {
  ASSERT_TRUE(machine().Configure("boards=0"));
  EXPECT_EQ(StreamsGetNumDevices(), 0u);
  EXPECT_EQ(StreamsCreateDevice(0, false), nullptr);
  ASSERT_TRUE(machine().Configure("boards=2"));
  EXPECT_EQ(StreamsGetNumDevices(), 2u);
  std::unique_ptr<StreamsDevice> node(StreamsCreateDevice(1, false));
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->Name(), "StreamsDeviceQvb7");
  StreamsDataDevice settings;
  node->GetData(&settings);
  EXPECT_EQ(settings.ParamAsInt(D::BoardIndex), -1);  // the index is not stored
  EXPECT_EQ(StreamsCreateDevice(2, false), nullptr);
  EXPECT_EQ(StreamsCreateDevice(0xFFFFFFFFu, false), nullptr);
  std::unique_ptr<StreamsDevice> single(StreamsCreateDevice(1, true));
  ASSERT_NE(single, nullptr);
  EXPECT_STREQ(single->Name(), "StreamsDevice2Qvb7");
  EXPECT_EQ(StreamsCreateDevice(2, true), nullptr);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

}  // namespace
