/*
 * Fills colour-service requests and passes them to the host's callback, carrying four 16-bit
 * components each way. ColorConvert and ColorPick both start from ColorServicesRequestInit,
 * override the fields they need and work on the components inside the request. The caller's colour
 * is therefore overwritten after a successful answer and keeps its old value on an error. The
 * remaining functions set, copy or rescale components without the host.
 */
#include "plugin/ColorServices.h"

#include "plugin/HostChecks.h"

using namespace plat::host;

namespace {

// Drops the sign before shifting: 0xFF00 is negative as int16, and shifting it right by 8 directly
// would give 0xFFFF instead of 0x00FF.
uint16 Bits(int16 component) { return static_cast<uint16>(component); }

}  // namespace

OSErr ColorServicesRequestInit(ColorServicesInfo* request) {
  if (request == nullptr) return errMissingParameter;
  *request = ColorServicesInfo{};
  request->infoSize = static_cast<int32>(sizeof(ColorServicesInfo));
  request->selector = kColorServicesConvertColor;
  request->sourceSpace = kColorSpaceRGB;
  request->resultSpace = kColorSpaceChosen;
  return noErr;
}

OSErr ColorSetComponents(int16* color, int16 c0, int16 c1, int16 c2, int16 c3) {
  if (color == nullptr) return errMissingParameter;
  color[0] = c0;
  color[1] = c1;
  color[2] = c2;
  color[3] = c3;
  return noErr;
}

OSErr ColorCopy(int16* to, const int16* from) {
  if (to == nullptr || from == nullptr) return errMissingParameter;
  for (int i = 0; i < 4; ++i) to[i] = from[i];
  return noErr;
}

void ColorTo16Bit(int16* color) {
  if (color == nullptr) return;
  // 0x00FF becomes 0xFF00, not 0xFFFF; bits above the low byte are cut off, so 0x1234 gives
  // 0x3400.
  for (int i = 0; i < 4; ++i) color[i] = static_cast<int16>(static_cast<uint16>(Bits(color[i]) << 8));
}

void ColorTo8Bit(int16* color) {
  if (color == nullptr) return;
  for (int i = 0; i < 4; ++i) color[i] = static_cast<int16>(Bits(color[i]) >> 8);
}

OSErr ColorConvert(ColorServicesProc services, int16 source_space, int16 result_space, int16* color) {
  if (!ColorServicesAvailable(services)) return errPlugInHostInsufficient;
  if (color == nullptr) return errMissingParameter;
  ColorServicesInfo request;
  ColorServicesRequestInit(&request);
  request.selector = kColorServicesConvertColor;
  request.sourceSpace = source_space;
  request.resultSpace = result_space;
  ColorCopy(request.colorComponents, color);
  const OSErr error = services(&request);
  if (error == noErr) ColorCopy(color, request.colorComponents);
  return error;
}

OSErr ColorPick(ColorServicesProc services, const unsigned char* prompt, int16* space, int16* color) {
  if (!ColorServicesAvailable(services)) return errPlugInHostInsufficient;
  if (color == nullptr || space == nullptr) return errMissingParameter;
  ColorServicesInfo request;
  ColorServicesRequestInit(&request);
  request.selector = kColorServicesChooseColor;
  // resultSpace keeps the kColorSpaceChosen set by the init, and the host's answer is read back
  // from that same field.
  request.sourceSpace = *space;
  request.selectorParameter.pickerPrompt = const_cast<unsigned char*>(prompt);
  ColorCopy(request.colorComponents, color);
  const OSErr error = services(&request);
  if (error == noErr) {
    ColorCopy(color, request.colorComponents);
    *space = request.resultSpace;
  }
  return error;
}
