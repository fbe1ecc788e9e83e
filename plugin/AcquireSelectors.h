// The handlers of the acquire selectors, called by PluginMain with the locked globals and
// the result word set to 0. Start opens board 0 through the Streams library's capture
// device and describes the frame to the host, Continue grabs one frame, converts it to
// 8-bit RGBA and hands it over in one piece, Finish stops and closes the device (and so
// does Finalize, when the host ended the acquire without a Finish).
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "plugin/PluginGlobals.h"

class StreamsDataVideoImage;

void OnPrepare(PluginGlobals* globals);
void OnStart(PluginGlobals* globals);
void OnContinue(PluginGlobals* globals);
void OnFinish(PluginGlobals* globals);
void OnFinalize(PluginGlobals* globals);

// Continue's work on one captured frame: converted to RGBA, checked against the frame size
// Start described (globals.frameWidth and frameHeight), copied into one host buffer that
// holds it whole and handed over in one advance. Answers the host's answer to the advance;
// ioErr when the conversion fails or the frame is empty or of another size; memFullErr when
// the host has no buffer for it or cannot lock one. params.data is null again afterwards.
plat::host::OSErr DeliverCapturedFrame(PluginGlobals* globals, StreamsDataVideoImage* capture);

// Where Start gets its device: the number of capture boards and a new device node (owned by
// the caller, null when there is none) for a board index.
struct AcquireDeviceSource {
  std::uint32_t (*count)();
  StreamsDevice* (*create)(std::uint32_t board_index, bool single_card);
};
// The Streams library's device factory.
const AcquireDeviceSource& DefaultAcquireDeviceSource();
// Replaces the source Start uses (null: the default again); answers the one it replaced.
// The source must outlive its use.
const AcquireDeviceSource* SetAcquireDeviceSource(const AcquireDeviceSource* source);

// The reads Continue makes at most while the device answers "not ready", and its pause
// after every read.
inline constexpr int kMaxFrameReads = 10;
inline constexpr std::int32_t kReadPauseMs = 20;
// The pause between opening the device and starting its capture.
inline constexpr std::int32_t kOpenSettleMs = 1000;
