// The capture road (opening the board, describing and delivering the frame) is not built
// yet: Start checks the host's buffer callbacks and then reports an input/output error,
// so a host never waits for a frame; Continue, Finish and Finalize change nothing that
// the host reads.
#include "plugin/AcquireSelectors.h"

#include "plugin/HostChecks.h"

using namespace plat::host;

void OnPrepare(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  params->maxData = 0;
  if (!RequireBufferProcs(params->bufferProcs)) *globals->result = userCanceledErr;
  params->wantFinalize = 1;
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

void OnFinalize(PluginGlobals* globals) { globals->showDialog = 0; }
