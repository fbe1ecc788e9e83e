// The selectors, the About record and the acquire record the host passes to the module's
// entry point, in the host's 64-bit Windows layout: every field at the host's offset, the
// ones the module never touches included, so that the records have the host's sizes.
#pragma once

#include <cstddef>

#include "platform/host/descriptor.h"
#include "platform/host/procs.h"
#include "platform/host/suites.h"
#include "platform/host/types.h"

namespace plat::host {

// Selectors of the entry point.
inline constexpr int16 acquireSelectorAbout = 0;
inline constexpr int16 acquireSelectorStart = 1;
inline constexpr int16 acquireSelectorContinue = 2;
inline constexpr int16 acquireSelectorFinish = 3;
inline constexpr int16 acquireSelectorPrepare = 4;
inline constexpr int16 acquireSelectorFinalize = 5;

// Image modes the host knows.
inline constexpr int16 plugInModeBitmap = 0;
inline constexpr int16 plugInModeGrayScale = 1;
inline constexpr int16 plugInModeIndexedColor = 2;
inline constexpr int16 plugInModeRGBColor = 3;

// What the host's platformData points to: its first member is the host's window (a
// pointer-sized value).
struct PlatformData {
  plat::HWND hwnd;
};

// The parameter block of the About selector.
struct AboutRecord {
  PlatformData* platformData;
  SPBasicSuite* sSPBasic;
  SPPluginRef plugInRef;
  uint8 reserved[244];
};

// The parameter block of every other selector, in the host's 64-bit layout. The comments
// say who writes a field: "module" for what the module hands the host, "host" for what it
// reads; the fields without a comment the module never touches.
struct AcquireRecord {
  int32 serialNumber;
  TestAbortProc abortProc;    // host
  ProgressProc progressProc;  // host

  // Image description, written by the module at Start.
  int32 maxData;
  int16 imageMode;
  Point imageSize;
  int16 depth;
  int16 planes;
  Fixed imageHRes;
  Fixed imageVRes;
  LookUpTable redLUT;
  LookUpTable greenLUT;
  LookUpTable blueLUT;

  // One delivery, written by the module before each advanceState.
  void* data;
  Rect theRect;
  int16 loPlane;
  int16 hiPlane;
  int16 colBytes;
  int32 rowBytes;
  int32 planeBytes;

  Str255 filename;
  int16 vRefNum;
  Boolean dirty;
  ResType hostSig;
  UncalledProc hostProc;
  int32 hostModes;
  int16 planeMap[16];
  Boolean canTranspose;  // module: Start clears it
  Boolean needTranspose;
  Handle duotoneInfo;
  int32 diskSpace;
  UncalledProc spaceProc;
  PlugInMonitor monitor;

  PlatformData* platformData;    // host
  BufferProcs* bufferProcs;      // host
  ResourceProcs* resourceProcs;  // host
  UncalledProc processEvent;
  Boolean canReadBack;   // host
  Boolean wantReadBack;  // module
  Boolean acquireAgain;  // module
  Boolean canFinalize;   // host
  UncalledProc displayPixels;
  HandleProcs* handleProcs;  // host
  Boolean wantFinalize;      // module
  uint8 reserved1[3];
  ColorServicesProc colorServices;  // host
  AdvanceStateProc advanceState;    // host
  ImageServicesProcs* imageServicesProcs;
  int16 tileWidth;
  int16 tileHeight;
  Point tileOrigin;
  PropertyProcs* propertyProcs;                  // host
  PIDescriptorParameters* descriptorParameters;  // host
  uint8* errorString;                            // a 256-byte length-prefixed string
  Boolean isFirstAlphaTransparency;              // module: the alpha channel is transparency
  uint8 padding0;
  uint8 padding1;
  uint8 padding2;
  int32 maxValue;
  SPBasicSuite* sSPBasic;  // host
  SPPluginRef plugInRef;
  int32 transparentIndex;
  Handle iCCprofileData;
  int32 iCCprofileSize;
  int32 canUseICCProfiles;
  char* pushDataSource;
  int32 lutCount;
  int32 convertMode;

  // 32-bit coordinates, used when the module sets PluginUsing32BitCoordinates (an int32,
  // not a Boolean).
  int32 HostSupports32BitCoordinates;
  int32 PluginUsing32BitCoordinates;  // module
  VPoint imageSize32;                 // module
  VRect theRect32;                    // module

  int64 diskSpace64;
  uint16* unicodeFilename;
  PIChannelPortProcs* channelPortProcs;  // host
  void* documentInfo;
  uint8 reserved[100];
};

static_assert(sizeof(PlatformData) == 8 && offsetof(PlatformData, hwnd) == 0);

static_assert(sizeof(AboutRecord) == 272 && alignof(AboutRecord) == 8);
static_assert(offsetof(AboutRecord, platformData) == 0);
static_assert(offsetof(AboutRecord, sSPBasic) == 8);
static_assert(offsetof(AboutRecord, plugInRef) == 16);
static_assert(offsetof(AboutRecord, reserved) == 24);

static_assert(sizeof(AcquireRecord) == 1576 && alignof(AcquireRecord) == 8);
static_assert(offsetof(AcquireRecord, abortProc) == 8);
static_assert(offsetof(AcquireRecord, progressProc) == 16);
static_assert(offsetof(AcquireRecord, maxData) == 24);
static_assert(offsetof(AcquireRecord, imageMode) == 28);
static_assert(offsetof(AcquireRecord, imageSize) == 30);
static_assert(offsetof(AcquireRecord, depth) == 34);
static_assert(offsetof(AcquireRecord, planes) == 36);
static_assert(offsetof(AcquireRecord, imageHRes) == 40);
static_assert(offsetof(AcquireRecord, imageVRes) == 44);
static_assert(offsetof(AcquireRecord, redLUT) == 48);
static_assert(offsetof(AcquireRecord, greenLUT) == 304);
static_assert(offsetof(AcquireRecord, blueLUT) == 560);
static_assert(offsetof(AcquireRecord, data) == 816);
static_assert(offsetof(AcquireRecord, theRect) == 824);
static_assert(offsetof(AcquireRecord, loPlane) == 832);
static_assert(offsetof(AcquireRecord, hiPlane) == 834);
static_assert(offsetof(AcquireRecord, colBytes) == 836);
static_assert(offsetof(AcquireRecord, rowBytes) == 840);
static_assert(offsetof(AcquireRecord, planeBytes) == 844);
static_assert(offsetof(AcquireRecord, filename) == 848);
static_assert(offsetof(AcquireRecord, hostSig) == 1108);
static_assert(offsetof(AcquireRecord, planeMap) == 1124);
static_assert(offsetof(AcquireRecord, canTranspose) == 1156);
static_assert(offsetof(AcquireRecord, duotoneInfo) == 1160);
static_assert(offsetof(AcquireRecord, spaceProc) == 1176);
static_assert(offsetof(AcquireRecord, monitor) == 1184);
static_assert(offsetof(AcquireRecord, platformData) == 1224);
static_assert(offsetof(AcquireRecord, bufferProcs) == 1232);
static_assert(offsetof(AcquireRecord, resourceProcs) == 1240);
static_assert(offsetof(AcquireRecord, processEvent) == 1248);
static_assert(offsetof(AcquireRecord, canReadBack) == 1256);
static_assert(offsetof(AcquireRecord, wantReadBack) == 1257);
static_assert(offsetof(AcquireRecord, acquireAgain) == 1258);
static_assert(offsetof(AcquireRecord, canFinalize) == 1259);
static_assert(offsetof(AcquireRecord, displayPixels) == 1264);
static_assert(offsetof(AcquireRecord, handleProcs) == 1272);
static_assert(offsetof(AcquireRecord, wantFinalize) == 1280);
static_assert(offsetof(AcquireRecord, colorServices) == 1288);
static_assert(offsetof(AcquireRecord, advanceState) == 1296);
static_assert(offsetof(AcquireRecord, imageServicesProcs) == 1304);
static_assert(offsetof(AcquireRecord, tileOrigin) == 1316);
static_assert(offsetof(AcquireRecord, propertyProcs) == 1320);
static_assert(offsetof(AcquireRecord, descriptorParameters) == 1328);
static_assert(offsetof(AcquireRecord, errorString) == 1336);
static_assert(offsetof(AcquireRecord, isFirstAlphaTransparency) == 1344);
static_assert(offsetof(AcquireRecord, maxValue) == 1348);
static_assert(offsetof(AcquireRecord, sSPBasic) == 1352);
static_assert(offsetof(AcquireRecord, plugInRef) == 1360);
static_assert(offsetof(AcquireRecord, iCCprofileData) == 1376);
static_assert(offsetof(AcquireRecord, pushDataSource) == 1392);
static_assert(offsetof(AcquireRecord, HostSupports32BitCoordinates) == 1408);
static_assert(offsetof(AcquireRecord, PluginUsing32BitCoordinates) == 1412);
static_assert(offsetof(AcquireRecord, imageSize32) == 1416);
static_assert(offsetof(AcquireRecord, theRect32) == 1424);
static_assert(offsetof(AcquireRecord, diskSpace64) == 1440);
static_assert(offsetof(AcquireRecord, unicodeFilename) == 1448);
static_assert(offsetof(AcquireRecord, channelPortProcs) == 1456);
static_assert(offsetof(AcquireRecord, documentInfo) == 1464);
static_assert(offsetof(AcquireRecord, reserved) == 1472);
static_assert(sizeof(AcquireRecord::PluginUsing32BitCoordinates) == 4);
static_assert(sizeof(AcquireRecord::wantFinalize) == 1 && sizeof(AcquireRecord::isFirstAlphaTransparency) == 1);

// The entry point the host calls: selector, parameter block (an AboutRecord for the About
// selector, else an AcquireRecord), the pointer-sized data word the host keeps for the
// module, and the result word the host reads after the call.
using PluginMainProc = void (*)(int16 selector, void* pluginParamBlock, std::intptr_t* data, int16* result);

}  // namespace plat::host
