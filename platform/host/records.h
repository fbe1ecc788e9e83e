// The selectors, the About record and the acquire record the host passes to the module's
// entry point. The acquire record is laid out for 64-bit Windows; the offsets asserted at
// the end are fixed by the interface, the rest is padding of ours.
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

// What the host's platformData points to: its first member is the host's window.
struct PlatformData {
  plat::HWND hwnd;
};

struct AboutRecord {
  PlatformData* platformData;
  SPBasicSuite* sSPBasic;
  SPPluginRef plugInRef;
};

struct AcquireRecord {
  int32 serialNumber;
  int32 reserved0;
  TestAbortProc abortProc;
  ProgressProc progressProc;

  // Image description, written by the module at Start.
  int32 maxData;
  int16 imageMode;
  Point imageSize;
  int16 depth;
  int16 planes;
  int16 reserved1;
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
  int16 reserved2;
  int32 rowBytes;
  int32 planeBytes;

  Boolean canReadBack;  // host
  Boolean wantReadBack;
  Boolean acquireAgain;
  Boolean canFinalize;  // host
  Boolean wantFinalize;
  uint8 reserved3[3];

  // Services of the host.
  PlatformData* platformData;
  BufferProcs* bufferProcs;
  ResourceProcs* resourceProcs;
  HandleProcs* handleProcs;
  ColorServicesProc colorServices;
  AdvanceStateProc advanceState;
  PropertyProcs* propertyProcs;
  PIChannelPortProcs* channelPortProcs;
  PIDescriptorParameters* descriptorParameters;
  SPBasicSuite* sSPBasic;
  SPPluginRef plugInRef;

  // 32-bit coordinates, used when the module sets PluginUsing32BitCoordinates.
  Boolean PluginUsing32BitCoordinates;
  uint8 reserved4[3];
  VPoint imageSize32;
  VRect theRect32;

  uint8 reserved5[1156 - 972];
  uint8 startClearedByte;  // Start clears it
  uint8 reserved6[1344 - 1157];
  Boolean alphaIsTransparency;  // the alpha channel is transparency
  uint8 reserved7[1360 - 1345];
};

static_assert(offsetof(AboutRecord, platformData) == 0);

#if defined(__x86_64__) || defined(_M_X64)
static_assert(offsetof(AcquireRecord, abortProc) == 8);
static_assert(offsetof(AcquireRecord, maxData) == 24);
static_assert(offsetof(AcquireRecord, imageSize) == 30);
static_assert(offsetof(AcquireRecord, imageHRes) == 40);
static_assert(offsetof(AcquireRecord, redLUT) == 48);
static_assert(offsetof(AcquireRecord, data) == 816);
static_assert(offsetof(AcquireRecord, theRect) == 824);
static_assert(offsetof(AcquireRecord, rowBytes) == 840);
static_assert(offsetof(AcquireRecord, canReadBack) == 848);
static_assert(offsetof(AcquireRecord, platformData) == 856);
static_assert(offsetof(AcquireRecord, sSPBasic) == 928);
static_assert(offsetof(AcquireRecord, PluginUsing32BitCoordinates) == 944);
static_assert(offsetof(AcquireRecord, imageSize32) == 948);
static_assert(offsetof(AcquireRecord, theRect32) == 956);
static_assert(offsetof(AcquireRecord, reserved5) == 972);
static_assert(offsetof(AcquireRecord, startClearedByte) == 1156);
static_assert(offsetof(AcquireRecord, alphaIsTransparency) == 1344);
static_assert(sizeof(AcquireRecord) == 1360);
#endif

// The entry point the host calls: selector, parameter block (an AboutRecord for the About
// selector, else an AcquireRecord), the pointer-sized data word the host keeps for the
// module, and the result word the host reads after the call.
using PluginMainProc = void (*)(int16 selector, void* pluginParamBlock, std::intptr_t* data, int16* result);

}  // namespace plat::host
