/*
 * Checks the color request wrappers against a fake host callback. The callback saves the request
 * it receives and then alters the components and the result space, so a test can verify both what
 * was sent and what was copied back to the caller.
 */
#include <gtest/gtest.h>

#include "plugin/ColorServices.h"

namespace {

using namespace plat::host;

ColorServicesInfo gSeen;
// The copy is taken before the changes, so gSeen holds the request as sent.
OSErr Answer(ColorServicesInfo* info) {
  gSeen = *info;
  for (int16& component : info->colorComponents) component = static_cast<int16>(component + 1);
  info->resultSpace = 4;
  return noErr;
}

TEST(ColorServices, RequestDefaults) {
  ColorServicesInfo request;
  EXPECT_EQ(ColorServicesRequestInit(&request), noErr);
  EXPECT_EQ(request.infoSize, 56);  // the host's size of the request
  EXPECT_EQ(request.selector, 1);
  EXPECT_EQ(request.sourceSpace, 0);
  EXPECT_EQ(request.resultSpace, -1);
  EXPECT_EQ(request.selectorParameter.pickerPrompt, nullptr);
  EXPECT_EQ(ColorServicesRequestInit(nullptr), errMissingParameter);
}

// The array is converted in place and carries over between calls: color[0] goes from 10 to 11 in
// the conversion and to 12 in the pick. The space passed to ColorPick is both input and output,
// here 2 in and 4 out.
TEST(ColorServices, ConvertAndPickGoThroughTheCallback) {
  int16 color[4] = {10, 20, 30, 40};
  EXPECT_EQ(ColorConvert(Answer, 0, 3, color), noErr);
  EXPECT_EQ(gSeen.selector, kColorServicesConvertColor);
  EXPECT_EQ(gSeen.sourceSpace, 0);
  EXPECT_EQ(gSeen.resultSpace, 3);
  EXPECT_EQ(color[3], 41);

  const unsigned char prompt[] = "\x04Pick";
  int16 space = 2;
  EXPECT_EQ(ColorPick(Answer, prompt, &space, color), noErr);
  EXPECT_EQ(gSeen.selector, kColorServicesChooseColor);
  EXPECT_EQ(gSeen.sourceSpace, 2);
  // The same pointer reaches the host, so the prompt must stay valid during the call.
  EXPECT_EQ(gSeen.selectorParameter.pickerPrompt, prompt);
  EXPECT_EQ(space, 4);
  EXPECT_EQ(color[0], 12);

  EXPECT_EQ(ColorConvert(nullptr, 0, 3, color), errPlugInHostInsufficient);
  EXPECT_EQ(ColorPick(nullptr, prompt, &space, color), errPlugInHostInsufficient);
  EXPECT_EQ(ColorConvert(Answer, 0, 3, nullptr), errMissingParameter);
  EXPECT_EQ(ColorPick(Answer, prompt, nullptr, color), errMissingParameter);
}

// Widening multiplies by 256, so 255 becomes 0xFF00 and not 0xFFFF. The value 128 becomes 0x8000,
// which is negative in an int16; narrowing has to treat it as unsigned to give 128 again.
TEST(ColorServices, ComponentWidths) {
  int16 color[4];
  ColorSetComponents(color, 1, 128, 255, 0);
  ColorTo16Bit(color);
  EXPECT_EQ(static_cast<uint16>(color[1]), 0x8000);
  EXPECT_EQ(static_cast<uint16>(color[2]), 0xFF00);
  ColorTo8Bit(color);
  EXPECT_EQ(color[0], 1);
  EXPECT_EQ(color[1], 128);
  EXPECT_EQ(color[2], 255);
  int16 copy[4];
  EXPECT_EQ(ColorCopy(copy, color), noErr);
  EXPECT_EQ(copy[2], 255);
  EXPECT_EQ(ColorCopy(nullptr, color), errMissingParameter);
}

}  // namespace
