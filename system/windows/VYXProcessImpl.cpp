/*
 * Asks the platform for the calling process's identifier on each call.
 */
#include "system/VYXProcess.h"

#include "platform/sync.h"

std::uint32_t VYXProcessImpl::GetPid() { return plat::GetCurrentProcessId(); }
