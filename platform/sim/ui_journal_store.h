// The recording user interface's journal and script, shared by its window calls.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace plat::sim {

void JournalAppend(const char* call, long long value, std::string text);
std::vector<ui_journal::Step> TakeDialogScript();
int MessageBoxAnswer();
// One journal line as the file mirror writes it, without the line feed.
std::string JournalLine(const ui_journal::Entry& entry);

}  // namespace plat::sim
