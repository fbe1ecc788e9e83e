// Parsing of the machine description text (VYX_SIM); the syntax is in machine.h.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/driver/layout.h"
#include "platform/sim/driver/machine.h"

namespace plat::sim {
namespace {

constexpr std::uint32_t kMaxBoards = 16;

// A separator ends an item wherever it stands, and there is no quoting, so a value cannot hold a
// space. "boards = 2" falls into three items, and the first fails for want of '='.
bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n'; }

// A decimal or 0x-hexadecimal 32-bit number, the whole text.
bool ParseNumber(std::string_view text, std::uint32_t* value) {
  int base = 10;
  // A bare "0x" is too short for this branch: it stays decimal, parsing stops at the 'x', and the
  // end check below refuses it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no sign for an unsigned type, and it reports a number
  // beyond 32 bits as an error. Comparing ptr with end refuses trailing text such as "12a".
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value, base);
  return ec == std::errc{} && ptr == end;
}

// A four-character code as the registers hold it: the first character in the high byte.
bool ParseFourCharCode(std::string_view text, std::uint32_t* value) {
  if (text.size() != 4) return false;
  *value = 0;
  // The cast keeps a character above 0x7F from being sign-extended over the bytes already shifted
  // up. "8BIM" gives 0x3842494D.
  for (char c : text) *value = (*value << 8) | static_cast<std::uint8_t>(c);
  return true;
}

// Returns false in every case so that the parser can report and leave in one statement; `error`
// may be null.
bool Fail(std::string* error, std::string_view item, const char* why) {
  if (error) *error = std::string(why) + " in '" + std::string(item) + "'";
  return false;
}

}  // namespace

bool ParseMachineConfig(std::string_view text, MachineConfig* config, std::string* error) {
  // Items collect here and reach *config only after the last one has parsed, so a failure leaves
  // the caller's configuration as it was. A repeated key overwrites the earlier value.
  MachineConfig parsed;
  std::optional<Level3G> level;  // applies to input 1 whatever the order of the items
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (IsSeparator(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view item = text.substr(pos, end - pos);
    pos = end;

    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return Fail(error, item, "no '='");
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    std::uint32_t number = 0;
    if (key == "boards") {
      if (!ParseNumber(value, &number) || number > kMaxBoards) return Fail(error, item, "board count not 0 to 16");
      parsed.board_count = number;
    } else if (key == "type") {
      if (!ParseNumber(value, &number) || layout::FindBoardType(number) == nullptr) {
        return Fail(error, item, "not a board type with a local driver");
      }
      parsed.board.type = number;
    } else if (key == "boardid") {
      if (!ParseNumber(value, &number)) return Fail(error, item, "bad number");
      parsed.board.board_id = number;
    } else if (key == "driverword") {
      if (!ParseNumber(value, &number)) return Fail(error, item, "bad number");
      parsed.board.driver_word = number;
    } else if (key == "signal" || key == "signal2") {
      const std::optional<InputSignal> signal = SignalByName(value);
      if (!signal) return Fail(error, item, "unknown signal");
      (key == "signal" ? parsed.board.input1 : parsed.board.input2) = *signal;
    } else if (key == "format") {
      const std::optional<BoardFormat> format = BoardFormatByName(value);
      if (!format) return Fail(error, item, "unknown format");
      // Replaces the whole signal of input 1, so of "signal" and "format" the later item decides
      // it. A "signal" after a "format" still keeps the register 0 value set here.
      parsed.board.input1 = format->signal;
      parsed.board.global_control = format->global_control;
      parsed.board.progressive_picture = format->progressive_picture;
    } else if (key == "level") {
      if (value == "A") {
        level = Level3G::kA;
      } else if (value == "B") {
        level = Level3G::kB;
      } else if (value == "none") {
        level = Level3G::kNone;
      } else {
        return Fail(error, item, "3G level not A, B or none");
      }
    } else if (key == "owner" || key == "deadowner") {
      const std::size_t colon = value.find(':');
      std::uint32_t code = 0;
      // Without a colon substr(0, npos) is the whole value. Id 0 is refused because the process
      // table treats it as no process.
      if (!ParseNumber(value.substr(0, colon), &number) || number == 0) return Fail(error, item, "bad process id");
      if (!ParseFourCharCode(colon == std::string_view::npos ? "8BIM" : value.substr(colon + 1), &code)) {
        return Fail(error, item, "application code not four characters");
      }
      parsed.owner_process_id = number;
      parsed.owner_application = code;
      parsed.owner_alive = key == "owner";
    } else {
      return Fail(error, item, "unknown key");
    }
  }
  // Comes after the loop because "signal" and "format" assign input 1 as a whole, its level
  // included.
  if (level) parsed.board.input1.level = *level;
  *config = parsed;
  return true;
}

}  // namespace plat::sim
