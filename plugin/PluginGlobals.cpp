#include "plugin/PluginGlobals.h"

#include <new>

#include "plugin/HandleWrappers.h"

void InitPluginGlobals(PluginGlobals* globals) {
  globals->showDialog = 1;
  globals->needsReset = 1;
  globals->device = nullptr;
  globals->frameWidth = 0;
  globals->frameHeight = 0;
  ResetImportParameters(globals);
}

void ResetImportParameters(PluginGlobals* globals) {
  if (!globals->needsReset) return;
  globals->dialog = nullptr;
  globals->recordedCount = 0;
  globals->rows = 256;
  globals->columns = 256;
  globals->mode = plat::host::plugInModeRGBColor;
  globals->invert = 0;
  globals->alphaIsTransparency = 0;
  globals->alphaOptionAvailable = 1;
  globals->importAgain = 0;
  globals->imagesToPlay = 0;
  globals->descriptorReader = nullptr;
  for (plat::host::Handle& handle : globals->recorded) handle = nullptr;
  globals->needsReset = 0;
}

namespace {

PluginGlobals* Attach(void* block, std::int16_t* result, plat::host::AcquireRecord* params) {
  auto* globals = static_cast<PluginGlobals*>(block);
  globals->result = result;
  *result = plat::host::noErr;
  globals->params = params;
  return globals;
}

}  // namespace

PluginGlobals* LockPluginGlobals(std::int16_t* result, plat::host::AcquireRecord* params,
                                 const plat::host::HandleProcs* handle_procs, std::int32_t size, std::intptr_t* data,
                                 InitGlobalsProc init) {
  if (size < static_cast<std::int32_t>(sizeof(PluginGlobals))) return nullptr;
  if (*data != 0) {
    // The data word is the host's to keep: a handle too small for the globals block is not
    // ours (or not whole), and is neither locked nor written.
    const auto handle = reinterpret_cast<plat::host::Handle>(*data);
    if (HandleGetSize(handle_procs, handle) < size) return nullptr;
    void* block = HandleLock(handle_procs, handle, true);
    return block != nullptr ? Attach(block, result, params) : nullptr;
  }
  plat::host::Handle handle = HandleNew(handle_procs, size);
  if (handle == nullptr) return nullptr;
  void* block = HandleLock(handle_procs, handle, true);
  if (block == nullptr) {
    HandleDispose(handle_procs, handle);
    return nullptr;
  }
  // The host's new block holds no object yet: begin the globals' life in it.
  PluginGlobals* globals = Attach(new (block) PluginGlobals{}, result, params);
  init(globals);
  *data = reinterpret_cast<std::intptr_t>(handle);
  return globals;
}
