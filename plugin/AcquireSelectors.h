// The handlers of the acquire selectors, called by PluginMain with the locked globals and
// the result word set to 0.
#pragma once

#include "plugin/PluginGlobals.h"

void OnPrepare(PluginGlobals* globals);
void OnStart(PluginGlobals* globals);
void OnContinue(PluginGlobals* globals);
void OnFinish(PluginGlobals* globals);
void OnFinalize(PluginGlobals* globals);
