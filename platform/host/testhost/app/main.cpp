// vyx-acquire: loads the plug-in module, drives its About box or one acquire as a
// demanding host, and writes the delivered image to a file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/detail/environment.h"
#include "platform/host/host.h"
#include "platform/host/testhost/demanding_host.h"
#include "platform/host/testhost/app/image_file.h"
#include "platform/module.h"
#include "platform/sim/driver/machine.h"
#include "platform/sync.h"
#include "platform/ui.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit walks no thread-local storage: its walk of the dynamic TLS of a
// loaded module faults in this sanitizer. Without that walk, the one block that only TLS
// points to is the C library's record of the module's thread-local destructors.
extern "C" const char* __lsan_default_options() { return "use_tls=0:print_suppressions=0"; }
// The pattern is matched against the stack of the allocation, so leaks that do not pass through
// this function are still reported. With print_suppressions=0 the matched ones leave no summary in
// the output.
extern "C" const char* __lsan_default_suppressions() { return "leak:__cxa_thread_atexit_impl\n"; }
#endif

namespace {

constexpr const char* kDefaultOutput = "frame.png";
#if defined(_WIN32)
constexpr const char* kModuleFileName = "VYXCapture.8ba";
#else
constexpr const char* kModuleFileName = "VYXCapture.so";
#endif

// 1 means the module ran but failed a call, drew a complaint or gave no usable result; 2 means the
// run never got that far: bad options, an impossible machine, or a module that does not load or
// has no entry point.
constexpr int kExitOk = 0;
constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;

struct Options {
  bool about = false;
  bool help = false;
  std::string module;
  std::string output = kDefaultOutput;
  // 268435456 bytes; PrintUsage states the number as literal text, so the two must change
  // together.
  plat::host::int32 buffer_space = 256 * 1024 * 1024;
  // Items of the simulated machine's description (VYX_SIM) that the options add.
  std::vector<std::string> machine;
};

// The arguments fill the %s places strictly in order, so a new place in the text needs its
// argument at the same position. Help that was asked for goes to stdout, help after a bad option
// to stderr.
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vyx-acquire [options]\n"
               "Loads the VYX Capture module and acquires one frame into %s, as a host would.\n"
               "\n"
               "  --about               show the About box and print its text\n"
               "  --module PATH         the module to load (default: %s of this build,\n"
               "                        else next to this program)\n"
               "  --output FILE, -o     where to write the delivered image (default: %s)\n"
               "  --buffer-space BYTES  the host's buffer space (default: 268435456)\n"
               "  --help                this text\n"
               "\n"
               "The simulated machine (items added to %s, which may hold more):\n"
               "  --boards N            N boards, 0 to 16 (default 1)\n"
               "  --no-signal           nothing on the board's input\n"
               "  --format NAME         the board runs and its input shows the format NAME\n"
               "                        (1080i59.94, the default; 720p59.94, 1080p25, 525i59.94, ...)\n"
               "  --owned-by PID        the board is owned by the live process PID\n"
               "  --dead-owner PID      the board is owned by the process PID, which has ended\n",
               kDefaultOutput, kModuleFileName, kDefaultOutput, plat::sim::kMachineVariable);
}

// False makes main print the usage and exit with 2. When an option is repeated, the last path or
// size wins, while machine items pile up in the order given.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. It fails only when nothing follows; a value that starts with a dash is accepted as
    // it stands.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--about") {
      options->about = true;
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--module") {
      if (!value(&options->module)) return false;
    } else if (arg == "--output" || arg == "-o") {
      if (!value(&options->output)) return false;
    } else if (arg == "--buffer-space") {
      if (!value(&text)) return false;
      char* end = nullptr;
      const long long bytes = std::strtoll(text.c_str(), &end, 10);
      // Rejects text without digits, trailing characters as in "64M", negative sizes and sizes an
      // int32 cannot hold. A number too long for strtoll comes back as its largest value and so
      // fails the upper bound too. Zero is accepted.
      if (end == text.c_str() || *end != 0 || bytes < 0 || bytes > 0x7FFFFFFF) return false;
      options->buffer_space = static_cast<plat::host::int32>(bytes);
    } else if (arg == "--boards" || arg == "--owned-by" || arg == "--dead-owner" || arg == "--format") {
      if (!value(&text)) return false;
      const char* key = arg == "--boards" ? "boards=" : arg == "--owned-by" ? "owner=" : arg == "--dead-owner" ? "deadowner=" : "format=";
      // "--boards 2" becomes the item "boards=2". The value is not checked here; DescribeMachine
      // parses the joined text later.
      options->machine.push_back(key + text);
    } else if (arg == "--no-signal") {
      options->machine.push_back("signal=none");
    } else {
      std::fprintf(stderr, "vyx-acquire: unknown option %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

// The machine the module's simulated card builds: what VYX_SIM already says, then the
// options' items, which take precedence. False (with the reason) when the whole text is not
// a machine the simulator can build.
bool DescribeMachine(const std::vector<std::string>& items, std::string* error) {
  // Without items the environment stays as inherited, and its text is not parsed here.
  if (items.empty()) return true;
  // The inherited description whole, however long: a cut one would silently lose items.
  std::string text;
  plat::detail::EnvironmentValue(plat::sim::kMachineVariable, &text);
  // With "boards=2" inherited and --no-signal given, the text becomes "boards=2,signal=none". The
  // options' items must come last to take precedence.
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  plat::sim::MachineConfig config;
  // The parsed configuration is dropped: parsing serves only to reject a bad text before the
  // module is loaded. The module gets the text itself through the environment, so this must run
  // before LoadLibraryA.
  if (!plat::sim::ParseMachineConfig(text, &config, error)) return false;
  plat::SetEnvironmentVariableA(plat::sim::kMachineVariable, text.c_str());
  return true;
}

// Prefers the path set at build time if a file is there, else takes the module's file name in the
// directory of argv0, which is resolved against the current directory. That second path is not
// checked for existence; a wrong one shows up as a failed load in main, which prints it.
std::string DefaultModulePath(const char* argv0) {
  const std::string built = VYX_DEFAULT_MODULE;
  if (!built.empty() && std::filesystem::exists(built)) return built;
  std::error_code error;
  std::filesystem::path self = std::filesystem::absolute(argv0, error);
  return (self.parent_path() / kModuleFileName).string();
}


// Journal lines are split at line ends and tabs, so those characters arrive escaped in the text. A
// backslash and its successor are consumed as a pair: a doubled backslash gives one, and an "n"
// after that pair stays a letter. A lone backslash at the very end is kept.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i] == 't' ? '\t' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The module's texts are in the ANSI code page (Windows-1252); terminals and files read UTF-8.
std::string AnsiToUtf8(const std::string& text) {
  // 0x80 to 0x9F of Windows-1252; 0 where the code page leaves the byte undefined.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast the range test and
    // the table index below would go wrong.
    const auto byte = static_cast<unsigned char>(c);
    char16_t unit = byte;
    // Only 0x80 to 0x9F differ from Unicode; other bytes already equal their code point. Byte 0x80
    // becomes 0x20AC and leaves as E2 82 AC, byte 0xE9 stays 0xE9 and leaves as C3 A9, and the
    // undefined 0x81 becomes a question mark. No table entry is a surrogate, so three bytes are
    // the longest case.
    if (byte >= 0x80 && byte < 0xA0) unit = kHigh[byte - 0x80] != 0 ? kHigh[byte - 0x80] : u'?';
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// The text the module set into the About box's text item, as its journal recorded it.
bool AboutTextFromJournal(const std::string& path, std::string* text) {
  // A journal that does not exist needs no check of its own: the loop reads nothing and the answer
  // is false. Binary mode keeps carriage returns, which are stripped below.
  std::ifstream journal(path, std::ios::binary);
  std::string line;
  bool found = false;
  while (std::getline(journal, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find('\t');
    // Without a first tab the search must not go on, as npos + 1 wraps to 0 and would start again
    // at the front of the line.
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    // In "SetDlgItemTextA", tab, "3", tab, "Hello" the tabs are at 15 and 17, so the middle field
    // is the one character at 16. Later matches overwrite earlier ones, so the text set last is
    // the one returned.
    if (line.substr(0, first) == "SetDlgItemTextA" && line.substr(first + 1, second - first - 1) == "3") {
      *text = Unescape(line.substr(second + 1));
      found = true;
    }
  }
  return found;
}

int Report(const testhost::DemandingHost& host) {
  int status = kExitOk;
  for (const std::string& complaint : host.Complaints()) {
    std::fprintf(stderr, "vyx-acquire: %s\n", complaint.c_str());
    status = kExitHostError;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (options.help) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (std::string error; !DescribeMachine(options.machine, &error)) {
    std::fprintf(stderr, "vyx-acquire: the simulated machine: %s\n", error.c_str());
    return kExitUsage;
  }
  const std::string module_path = options.module.empty() ? DefaultModulePath(argv[0]) : options.module;

  // The module's recording user interface appends what it shows to this file.
  std::string journal;
  if (options.about) {
    // The process id keeps runs at the same time apart. As the module appends, a file left under a
    // reused id must go first, or its text could be taken for this run's. The variable is set
    // before the module loads.
    journal = (std::filesystem::temp_directory_path() /
               ("vyx-acquire-" + std::to_string(plat::GetCurrentProcessId()) + ".journal"))
                  .string();
    std::filesystem::remove(journal);
    plat::SetEnvironmentVariableA(plat::ui_journal::kJournalFileVariable, journal.c_str());
  }

  int status = kExitOk;
  {
    // The host must exist before the module is loaded and outlive FreeLibrary, because the module
    // calls back into it during both the selectors and the unload.
    testhost::DemandingHost host(testhost::HostOptions{options.buffer_space});
    plat::HMODULE module = plat::LoadLibraryA(module_path.c_str());
    if (module == nullptr) {
      std::fprintf(stderr, "vyx-acquire: cannot load the module %s\n", module_path.c_str());
      return kExitUsage;
    }
    // The cast is unchecked: the exported function has to have exactly the signature of
    // PluginMainProc.
    auto entry = reinterpret_cast<plat::host::PluginMainProc>(plat::GetProcAddress(module, "PluginMain"));
    if (entry == nullptr) {
      std::fprintf(stderr, "vyx-acquire: %s has no PluginMain\n", module_path.c_str());
      plat::FreeLibrary(module);
      return kExitUsage;
    }

    // Stays without calls in the About case, so the loop over the results below then has nothing
    // to report.
    testhost::AcquireOutcome outcome;
    if (options.about) {
      host.Call(entry, plat::host::acquireSelectorAbout);
    } else {
      outcome = host.RunAcquire(entry);
    }
    // Unloading releases the module's suites through this host's basic suite.
    plat::FreeLibrary(module);

    // Reports each failed call, not just the first. Any code but noErr counts, a cancel by the
    // user included, and keeps the image from being written.
    for (const testhost::SelectorCall& call : outcome.calls) {
      if (call.result == plat::host::noErr) continue;
      std::fprintf(stderr, "vyx-acquire: %s answered %s\n", testhost::SelectorName(call.selector),
                   plat::host::DescribeResult(call.result).c_str());
      status = kExitHostError;
    }
    // Has to come after FreeLibrary: suites the module holds until it is unloaded would otherwise
    // be reported as unreleased.
    for (const std::string& suite : host.suites().Unreleased()) {
      std::fprintf(stderr, "vyx-acquire: the module did not release the suite %s\n", suite.c_str());
      status = kExitHostError;
    }
    if (Report(host) != kExitOk) status = kExitHostError;

    if (options.about) {
      std::string text;
      // The text is printed even if complaints have already set the exit code, whereas an image is
      // written only after a run without errors.
      if (AboutTextFromJournal(journal, &text)) {
        std::printf("%s\n", AnsiToUtf8(text).c_str());
      } else {
        std::fprintf(stderr, "vyx-acquire: the module recorded no About text (journal %s)\n", journal.c_str());
        status = kExitHostError;
      }
      // The overload with an error code does not throw, so a journal that cannot be deleted does
      // not change the outcome.
      std::error_code ignored;
      std::filesystem::remove(journal, ignored);
    } else if (status == kExitOk) {
      if (!host.image().delivered()) {
        std::fprintf(stderr, "vyx-acquire: the module delivered no image\n");
        status = kExitHostError;
      } else if (std::string error = testhost::WriteImageFile(host.image(), options.output); !error.empty()) {
        std::fprintf(stderr, "vyx-acquire: %s\n", error.c_str());
        status = kExitHostError;
      } else {
        std::printf("wrote %s (%d x %d)\n", options.output.c_str(), static_cast<int>(host.image().width()),
                    static_cast<int>(host.image().height()));
      }
    }
  }
  return status;
}
