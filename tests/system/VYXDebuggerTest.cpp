/*
 * Checks the formatting of debugger lines and their output. FormatDebuggerLine expands the text,
 * cuts it to fit the buffer, strips trailing white space and ends it with CR LF; PrintToDebugger
 * sends the result, which the last test captures.
 */
#include "system/VYXDebugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sync.h"

namespace {

// Passes its arguments on as a va_list and checks that the returned length stops at the
// terminator.
std::string Format(const char* format, ...) {
  char buffer[kDebuggerBufferSize];
  std::va_list args;
  va_start(args, format);
  const std::size_t length = FormatDebuggerLine(buffer, format, args);
  va_end(args);
  EXPECT_EQ(buffer[length], '\0');
  return std::string(buffer, length);
}

TEST(FormatDebuggerLine, FormatsAndEndsWithCrLf) {
  EXPECT_EQ(Format("board %d: %s", 3, "open"), "board 3: open\r\n");
  EXPECT_EQ(Format("%s", ""), "\r\n");
  EXPECT_EQ(Format(nullptr), "\r\n");
}

TEST(FormatDebuggerLine, RemovesTrailingWhiteSpace) {
  EXPECT_EQ(Format("done \t\n\r\v\f\n"), "done\r\n");
  EXPECT_EQ(Format("  a  b  "), "  a  b\r\n");
  EXPECT_EQ(Format(" \n "), "\r\n");
}

TEST(FormatDebuggerLine, CutsLongTexts) {
  const std::string text(5000, 'x');
  // 4093 characters plus CR, LF and the terminator make 4096 bytes.
  EXPECT_EQ(Format("%s", text.c_str()), std::string(4093, 'x') + "\r\n");
  // A cut that ends in blanks loses them too.
  const std::string blanks = std::string(4090, 'y') + std::string(10, ' ') + "z";
  // The cut leaves 4090 letters and 3 blanks. Trimming runs after the cut, so the blanks go as
  // well.
  EXPECT_EQ(Format("%s", blanks.c_str()), std::string(4090, 'y') + "\r\n");
  const std::string exact(4093, 'w');
  EXPECT_EQ(Format("%s", exact.c_str()), exact + "\r\n");
}

TEST(PrintToDebugger, SendsOneLinePerCall) {
  plat::debug_output_test::StartCapture();
  PrintToDebugger("board %u found\n", 1u);
  PrintToDebugger("%s", std::string(5000, 'x').c_str());
  const std::vector<std::string> sent = plat::debug_output_test::StopCapture();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "board 1 found\r\n");
  EXPECT_EQ(sent[1], std::string(4093, 'x') + "\r\n");
}

}  // namespace
