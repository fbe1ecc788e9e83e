// The plug-in's state for one acquire (Prepare to Finalize), kept by the host in a handle
// between calls and locked only while one call runs.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

class StreamsDevice;

inline constexpr int kMaxRecordedDescriptors = 50;

struct PluginGlobals {
  std::int16_t* result;          // the host's result word of the current call
  plat::host::AcquireRecord* params;   // the host's parameter block of the current call
  plat::HWND dialog;             // modeless parameter dialog, null when none
  std::int16_t recordedCount;    // recorded per-image descriptors, 0 to 50
  std::int16_t rows;             // rows of the generated image
  std::int16_t columns;          // columns of the generated image
  std::int16_t mode;             // image mode: 0 bitmap, 1 grayscale, 2 indexed, 3 RGB
  plat::host::Boolean invert;
  plat::host::Boolean alphaIsTransparency;
  plat::host::Boolean alphaOptionAvailable;
  plat::host::Boolean showDialog;
  plat::host::Boolean needsReset;      // ResetImportParameters still has to run
  plat::host::Boolean importAgain;     // ask the host for another acquire
  std::int32_t imagesToPlay;     // images left to play back from the host's descriptor
  plat::host::PIReadDescriptor descriptorReader;
  plat::host::Handle recorded[kMaxRecordedDescriptors];
  StreamsDevice* device;         // opened by Start, null when none
  std::int32_t frameWidth;       // the frame size Start described to the host, 0 when none
  std::int32_t frameHeight;
};

using InitGlobalsProc = void (*)(PluginGlobals* globals);

void InitPluginGlobals(PluginGlobals* globals);
void ResetImportParameters(PluginGlobals* globals);

// The globals block of this acquire, locked: found through *data, or created (and
// initialised with `init`) when *data holds none. Sets globals.result, globals.params and
// *result = 0. Null when the block cannot be created or locked, and when the handle in
// *data holds fewer than `size` bytes (then nothing is locked or written).
PluginGlobals* LockPluginGlobals(std::int16_t* result, plat::host::AcquireRecord* params,
                                 const plat::host::HandleProcs* handle_procs, std::int32_t size, std::intptr_t* data,
                                 InitGlobalsProc init);
