// The device base node: its embedded settings and features exchanged through SetData and
// GetData, the kinds it refuses, and the default answers of the device operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDevice.h"
#include "tests/streams/LogSink.h"

namespace {

namespace D = StreamsDeviceParam;
namespace F = StreamsFeaturesParam;

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNo = StreamsStatus::NotSupported;

TEST(StreamsDeviceTest, ANewNodeHasDefaultSettingsAndEmptyFeatures) {
  StreamsDevice node;
  EXPECT_STREQ(node.Name(), "StreamsDevice");
  EXPECT_NE(StreamsCast<StreamsLib>(&node), nullptr);
  EXPECT_NE(StreamsCast<StreamsDevice>(&node), nullptr);

  StreamsDataDevice settings;
  // Both values differ from the defaults, so GetData must overwrite them: 5 becomes -1, which
  // stands for no board chosen, and 2 becomes 8.
  settings.SetParam(D::BoardIndex, 5);
  settings.SetParam(D::BufferFrames, 2);
  EXPECT_EQ(node.GetData(&settings), kOk);
  EXPECT_EQ(settings.ParamAsInt(D::BoardIndex), -1);
  EXPECT_EQ(settings.ParamAsInt(D::BufferFrames), 8);
  EXPECT_EQ(settings.ParamAsInt(D::CardMask), 0);

  StreamsDataDeviceFeatures features;
  // Writing index 2 makes the list three entries long. The node's empty features must replace it
  // and bring the count back to 0.
  features.SetIndexedParam(F::VideoFormats, 3, 2);
  EXPECT_EQ(node.GetData(&features), kOk);
  EXPECT_EQ(features.ParamAsInt(F::VideoFormatCount), 0);
}

TEST(StreamsDeviceTest, SettingsAndFeaturesGoInAndComeBack) {
  StreamsDevice node;
  StreamsDataDevice in;
  in.SetParam(D::BoardIndex, 1);
  in.SetParam(D::CardMask, 62);
  in.SetParam(D::AppSignature, 0x3842494D);
  in.SetParam(D::Direction, 2);
  in.SetParam(D::Flags, 1);
  in.SetParam(D::BufferFrames, 4);
  EXPECT_EQ(node.SetData(&in), kOk);
  // The caller's object changes after SetData, and the 62 read back below shows that the node
  // neither kept a pointer to it nor follows it.
  in.SetParam(D::CardMask, 0);  // the node holds its own copy

  StreamsDataDevice out;
  EXPECT_EQ(node.GetData(&out), kOk);
  EXPECT_EQ(out.ParamAsInt(D::BoardIndex), 1);
  EXPECT_EQ(out.ParamAsInt(D::CardMask), 62);
  EXPECT_EQ(out.ParamAsUInt(D::AppSignature), 0x3842494Du);
  EXPECT_EQ(out.ParamAsInt(D::Direction), 2);
  EXPECT_EQ(out.ParamAsInt(D::Flags), 1);
  EXPECT_EQ(out.ParamAsInt(D::BufferFrames), 4);

  StreamsDataDeviceFeatures f;
  f.SetPath(F::DeviceName, StreamsPath(u"MERVA 3G - 0"));
  // Only index 1 is written, yet the count read back is 2: it is the highest index used plus one,
  // not the number of writes.
  f.SetIndexedParam(F::PixelFormats, 12, 1);
  f.SetParam(F::Capabilities, 0x42);
  EXPECT_EQ(node.SetData(&f), kOk);
  StreamsDataDeviceFeatures g;
  EXPECT_EQ(node.GetData(&g), kOk);
  StreamsPath name;
  g.GetPathParam(F::DeviceName, &name);
  EXPECT_EQ(name, StreamsPath(u"MERVA 3G - 0"));
  EXPECT_EQ(g.ParamAsInt(F::PixelFormatCount), 2);
  EXPECT_EQ(g.ParamAsInt(F::Capabilities), 0x42);
}

TEST(StreamsDeviceTest, OtherKindsAreRefusedAndChangeNothing) {
  StreamsDevice node;
  StreamsDataVideoImage image;
  StreamsDataControl control(1, 7);
  StreamsDataBuffer buffer;
  StreamsDevice other;
  // The element type is spelled out because the addresses have different types, from which no
  // common one can be deduced. Another device node is refused too, although it holds settings of
  // its own, and so is a null pointer.
  for (StreamsBase* data : std::initializer_list<StreamsBase*>{&image, &control, &buffer, &other, nullptr}) {
    EXPECT_EQ(node.SetData(data), kNo);
    EXPECT_EQ(node.GetData(data), kNo);
  }
  // After all the refused calls the node's own settings still hold their default.
  StreamsDataDevice out;
  node.GetData(&out);
  EXPECT_EQ(out.ParamAsInt(D::BoardIndex), -1);
}

TEST(StreamsDeviceTest, DeviceOperationsAnswerTheirDefaults) {
  StreamsDevice node;
  LogSink sink;
  // The sink is linked so that it receives the lines the node logs on open and close.
  node.SetLink(&sink, 0);
  // The base node has no board behind it, so opening only logs the node's name and succeeds.
  EXPECT_EQ(node.OpenDevice(true), kOk);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"Open: StreamsDevice\n"});
  // The base setters keep nothing: the getters below answer 0 although 30 and 12 were just passed
  // in. A device that has formats must override both sides.
  node.SetVideoFormat(30);
  node.SetPixelFormat(12);
  EXPECT_EQ(node.GetVideoFormat(), 0);
  EXPECT_EQ(node.GetPixelFormat(), 0);
  EXPECT_EQ(node.GetInputVideoFormat(), 0);
  EXPECT_EQ(node.GetDefaultPixelFormat(), 0);
  EXPECT_FALSE(node.IsVReg10367Clear());

  StreamsDataVideoImage image;
  EXPECT_EQ(node.Read(&image), kNo);
  EXPECT_EQ(node.Write(&image), kNo);
  EXPECT_EQ(node.Close(), kOk);
  EXPECT_EQ(sink.lines.back(), "Close: StreamsDevice\n");
  // The sink is declared after the node and so is destroyed first; the link is cut here so that
  // the node doesn't outlive it with a pointer to a dead object.
  node.ClearLink(0);
}

}  // namespace
