// Checks of the host's callback tables before use (present, of exactly the known version,
// with enough entries, the needed entries non-null), and the Require routines, which turn
// a failed check into an alert naming the host version needed.
#pragma once

#include "platform/host/host.h"

// Each check answers true when the table can be used; a table newer than the module
// knows answers false and sets *newer (when given).
bool BufferProcsAvailable(const host::BufferProcs* procs, bool* newer = nullptr);
bool HandleProcsAvailable(const host::HandleProcs* procs, bool* newer = nullptr);
bool ResourceProcsAvailable(const host::ResourceProcs* procs, bool* newer = nullptr);
bool PropertyProcsAvailable(const host::PropertyProcs* procs, bool* newer = nullptr);
bool ChannelPortProcsAvailable(const host::PIChannelPortProcs* procs, bool* newer = nullptr);
bool DescriptorProcsAvailable(const host::PIDescriptorParameters* parameters, bool* newer = nullptr);

template <class Callback>
bool CallbackAvailable(Callback* callback) {
  return callback != nullptr;
}
bool AdvanceStateAvailable(host::AdvanceStateProc callback);
bool ColorServicesAvailable(host::ColorServicesProc callback);

bool RequireBufferProcs(const host::BufferProcs* procs);
bool RequireColorServices(host::ColorServicesProc callback);
bool RequirePropertyProcs(const host::PropertyProcs* procs);
bool RequireAdvanceState(host::AdvanceStateProc callback);
bool RequireResourceProcs(const host::ResourceProcs* procs);
bool RequireHandleProcs(const host::HandleProcs* procs);
bool RequireChannelPortProcs(const host::PIChannelPortProcs* procs);
bool RequireDescriptorProcs(const host::PIDescriptorParameters* parameters);
// For a single callback of any type; the alert asks for host version 2.5.2.
bool RequireCallbackPresent(bool present);
template <class Callback>
bool RequireCallback(Callback* callback) {
  return RequireCallbackPresent(CallbackAvailable(callback));
}
