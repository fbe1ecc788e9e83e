// The capture road (opening the board, describing and delivering the frame) is not built
// yet: Start checks the host's buffer callbacks and then reports an input/output error,
// so a host never waits for a frame. Prepare opens the host's scripting descriptor for
// playback; Finalize closes it and writes back what was recorded.
#include "plugin/AcquireSelectors.h"

#include "plugin/HostChecks.h"
#include "plugin/ParameterDialog.h"
#include "plugin/ScriptingParameters.h"

using namespace plat::host;

void OnPrepare(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  params->maxData = 0;
  if (!RequireBufferProcs(params->bufferProcs)) *globals->result = userCanceledErr;
  params->wantFinalize = 1;
  BeginDescriptorPlayback(globals);
}

void OnStart(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  if (!RequireBufferProcs(params->bufferProcs)) {
    *globals->result = userCanceledErr;
    return;
  }
  globals->importAgain = 0;
  params->acquireAgain = 0;
  *globals->result = ioErr;
}

void OnContinue(PluginGlobals* globals) { globals->params->data = nullptr; }

void OnFinish(PluginGlobals*) {}

void OnFinalize(PluginGlobals* globals) {
  globals->showDialog = 0;
  DestroyParameterDialog(globals);
  // The reader Prepare opened is done with.
  if (globals->descriptorReader != nullptr) EndDescriptorPlayback(globals);
  FlushRecordedDescriptors(globals);
}
