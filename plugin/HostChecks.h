// Checks of the host's callback tables before use (present, of exactly the known version,
// with enough entries, the needed entries non-null), and the Require routines, which turn
// a failed check into an alert naming the host version needed.
#pragma once

#include "platform/host/host.h"

// Each check answers true when the table can be used; a table newer than the module
// knows answers false and sets *newer (when given).
bool BufferProcsAvailable(const plat::host::BufferProcs* procs, bool* newer = nullptr);
bool HandleProcsAvailable(const plat::host::HandleProcs* procs, bool* newer = nullptr);
bool ResourceProcsAvailable(const plat::host::ResourceProcs* procs, bool* newer = nullptr);
bool PropertyProcsAvailable(const plat::host::PropertyProcs* procs, bool* newer = nullptr);
bool ChannelPortProcsAvailable(const plat::host::PIChannelPortProcs* procs, bool* newer = nullptr);
bool DescriptorProcsAvailable(const plat::host::PIDescriptorParameters* parameters, bool* newer = nullptr);

template <class Callback>
bool CallbackAvailable(Callback* callback) {
  return callback != nullptr;
}
bool AdvanceStateAvailable(plat::host::AdvanceStateProc callback);
bool ColorServicesAvailable(plat::host::ColorServicesProc callback);

bool RequireBufferProcs(const plat::host::BufferProcs* procs);
bool RequireColorServices(plat::host::ColorServicesProc callback);
bool RequirePropertyProcs(const plat::host::PropertyProcs* procs);
bool RequireAdvanceState(plat::host::AdvanceStateProc callback);
bool RequireResourceProcs(const plat::host::ResourceProcs* procs);
bool RequireHandleProcs(const plat::host::HandleProcs* procs);
bool RequireChannelPortProcs(const plat::host::PIChannelPortProcs* procs);
bool RequireDescriptorProcs(const plat::host::PIDescriptorParameters* parameters);
// For a single callback of any type; the alert asks for host version 2.5.2.
bool RequireCallbackPresent(bool present);
template <class Callback>
bool RequireCallback(Callback* callback) {
  return RequireCallbackPresent(CallbackAvailable(callback));
}
