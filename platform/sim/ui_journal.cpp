// The journal of the recording user interface, its file mirror and the script that answers
// dialogs and message boxes.

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/detail/environment.h"
#include "platform/sim/ui_journal_store.h"

namespace plat {
namespace sim {
namespace {

// The mutex guards the three other fields.
struct Journal {
  std::mutex mutex;
  std::vector<ui_journal::Entry> entries;
  std::vector<ui_journal::Step> script;
  int message_box_answer = IDOK;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

// Keeps an entry on one line with tabs only between its fields. The backslash is doubled so that a
// literal backslash followed by n stays distinct from an escaped line feed.
void Escape(const std::string& text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
}

// The file is opened for appending and closed again for each entry, so earlier lines are already
// handed over if the program ends abruptly. A missing path or a failed open leaves the journal in
// memory only.
void Mirror(const ui_journal::Entry& entry) {
  std::string path;
  if (!plat::detail::EnvironmentValue(ui_journal::kJournalFileVariable, &path) || path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  const std::string line = JournalLine(entry) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

}  // namespace

std::string JournalLine(const ui_journal::Entry& entry) {
  std::string line;
  Escape(entry.call, line);
  line += '\t';
  line += std::to_string(entry.value);
  line += '\t';
  Escape(entry.text, line);
  return line;
}

void JournalAppend(const char* call, long long value, std::string text) {
  Journal& journal = TheJournal();
  ui_journal::Entry entry;
  entry.call = call;
  entry.value = value;
  entry.text = std::move(text);
  std::lock_guard<std::mutex> lock(journal.mutex);
  // Written under the lock, so the file has the same order as the entries, and before the move
  // below empties `entry`.
  Mirror(entry);
  journal.entries.push_back(std::move(entry));
}

std::vector<ui_journal::Step> TakeDialogScript() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  // Hands the steps over and leaves the script empty, so a later call gets none until a new script
  // is set.
  return std::exchange(journal.script, {});
}

int MessageBoxAnswer() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.message_box_answer;
}

}  // namespace sim

namespace ui_journal {

std::vector<Entry> Entries() {
  sim::Journal& journal = sim::TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  // A copy, which later calls do not change.
  return journal.entries;
}

void Clear() {
  sim::Journal& journal = sim::TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  // The script, the message box answer and the mirror file stay as they are.
  journal.entries.clear();
}

void SetDialogScript(std::vector<Step> steps) {
  sim::Journal& journal = sim::TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  // Steps not yet taken are replaced, not continued.
  journal.script = std::move(steps);
}

void SetMessageBoxAnswer(int answer) {
  sim::Journal& journal = sim::TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  journal.message_box_answer = answer;
}

}  // namespace ui_journal
}  // namespace plat
