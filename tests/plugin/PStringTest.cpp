/*
 * Exercises the length-prefixed string helpers: byte 0 holds the count, the characters start at
 * byte 1 and a NUL follows them, which leaves room for 254 characters in 256 bytes. Most cases
 * fill strings through Set, run one helper and read the result back through Text, often with input
 * too long to fit. The bounded C-string helpers, the text search and the small byte helpers are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/PString.h"

namespace {

// Trusts the count in s[0] and not the NUL, so a wrong length byte shows up in the comparison.
std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void Set(unsigned char* s, const std::string& text) { CStringToPString(text.c_str(), s); }

TEST(PString, AppendsKeepAtMost254CharactersAndANul) {
  const std::string two_hundred(200, 'b');
  PString source;
  Set(source, two_hundred);
  // The second case starts at 1 to skip the source's length byte. The third asks for 100000
  // characters, so the room left, 254 - 100 = 154, has to end the copy.
  struct Case {
    const void* source;
    int start;
    int count;
  } cases[] = {{two_hundred.c_str(), 0, 200}, {source, 1, 200}, {two_hundred.c_str(), 0, 100000}};
  for (const Case& c : cases) {
    PString s;
    Set(s, std::string(100, 'a'));
    PStringAppend(s, c.source, c.start, c.count);
    EXPECT_EQ(s[0], 254);
    EXPECT_EQ(s[255], 0);
    EXPECT_EQ(Text(s), std::string(100, 'a') + std::string(154, 'b'));
  }
}

TEST(PString, AppendToAFullStringTrimsIt) {
  PString s;
  // A count of 255 leaves no byte for the NUL, so even an append that adds nothing must cut the
  // string back to 254.
  s[0] = 255;
  for (int i = 1; i < 256; ++i) s[i] = 'x';
  PStringAppendChar(s, 'y');
  EXPECT_EQ(s[0], 254);
  EXPECT_EQ(s[255], 0);
}

TEST(PString, AppendAndPrependPStringsClampWhateverTheCallerPasses) {
  PString a, b;
  Set(a, std::string(200, 'a'));
  Set(b, std::string(200, 'b'));
  PStringAppendPString(b, a);
  EXPECT_EQ(Text(a), std::string(200, 'a') + std::string(54, 'b'));

  Set(a, "world");
  Set(b, "hello ");
  PStringPrependPString(b, a);
  EXPECT_EQ(Text(a), "hello world");
  // The count is 11 here, so the NUL belongs at index 12.
  EXPECT_EQ(a[a[0] + 1], 0);

  Set(a, std::string(200, 'a'));
  Set(b, std::string(200, 'b'));
  PStringPrependPString(b, a);
  // The prefix is kept whole and the old text loses its tail: 200 + 54 = 254.
  EXPECT_EQ(Text(a), std::string(200, 'b') + std::string(54, 'a'));
  EXPECT_EQ(a[255], 0);
}

TEST(PString, CStringToPStringTruncatesALongText) {
  const std::string long_text(400, 'z');
  unsigned char buffer[256 + 16];
  for (unsigned char& byte : buffer) byte = 0xEE;
  EXPECT_EQ(CStringToPString(long_text.c_str(), buffer), 254);
  EXPECT_EQ(buffer[0], 254);
  EXPECT_EQ(buffer[255], 0);
  EXPECT_EQ(buffer[256], 0xEE);  // nothing written past the string

  char back[256];
  PStringToCString(buffer, back);
  EXPECT_EQ(std::string(back), std::string(254, 'z'));
}

TEST(PString, ClearAndNullStrings) {
  PString s;
  Set(s, "abc");
  PStringClear(s);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
  PStringClear(nullptr);
  EXPECT_EQ(PStringAppend(nullptr, "x", 0, 1), nullptr);
}

TEST(PString, BoundedLengthsAndAppends) {
  const std::string forty_thousand(40000, 'q');
  EXPECT_EQ(BoundedStrLen(forty_thousand.c_str()), 32767);
  EXPECT_EQ(BoundedStrLen(nullptr), 0);

  std::string buffer(40000, '\0');
  buffer.replace(0, 3, "abc");
  EXPECT_EQ(BoundedStrCat(buffer.data(), "def"), 6);
  EXPECT_EQ(std::string(buffer.c_str()), "abcdef");
  // 6 characters are there already, so 32761 more fit before the total reaches 32767.
  EXPECT_EQ(BoundedStrCat(buffer.data(), forty_thousand.c_str()), 32767);
  EXPECT_EQ(buffer[32767], '\0');
}

TEST(PString, FindTextMatchesEndAtANul) {
  struct Case {
    const char* text;
    const char* pattern;
    bool fold;
    int expected;
  } cases[] = {
      {"PM6", "pm6", true, 0},     {"xPM6", "PM6", false, 1}, {"PM65", "PM6", false, -1},
      {"PM6", "pm6", false, -1},   {"", "PM6", false, -1},    {"Photoshp", "Photoshp", false, 0},
      {"Adobe Photoshp", "Photoshp", false, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern, c.fold, 255), c.expected) << c.text << " / " << c.pattern;
  }
}

TEST(PString, FindTextWithALargeLimitSearchesPastNuls) {
  // A block of data with embedded NULs: a key followed by its NUL is found.
  const char block[] = "abc\0InternalName\0Photoshp\0";
  EXPECT_EQ(FindText(block, "Photoshp", false, 255), -1);
  // The key starts at 17: "abc" and its NUL take 4 bytes, "InternalName" and its NUL 13.
  EXPECT_EQ(FindText(block, "Photoshp", false, static_cast<int>(sizeof block) + 256), 17);
  EXPECT_EQ(FindText(block, "Photoshp", false, 10), -1);  // the limit stops the walk first
}

TEST(PString, FindTextInPStringSearchesItsCharacters) {
  PString s;
  Set(s, "xPM6");
  EXPECT_EQ(FindTextInPString(s, "PM6", false), 1);
  // The search also repairs the string it is given: an overlong count is trimmed and the NUL put
  // back.
  s[0] = 255;
  FindTextInPString(s, "PM6", false);
  EXPECT_EQ(s[0], 254);
  EXPECT_EQ(s[255], 0);
}

TEST(PString, BytesAndCase) {
  char to[4] = {};
  CopyBytes(to, "abc", 3);
  EXPECT_STREQ(to, "abc");
  // Null on either side must be tolerated; returning at all is the check.
  CopyBytes(nullptr, "abc", 3);
  CopyBytes(to, nullptr, 3);
  EXPECT_EQ(ToLowerAscii('Q'), 'q');
  EXPECT_EQ(ToLowerAscii('q'), 'q');
  // '[' comes right after 'Z' in ASCII, so this pins the upper end of the range.
  EXPECT_EQ(ToLowerAscii('['), '[');
}

TEST(PString, CopyPStringReportErrorAnswersTheReportCode) {
  PString s, out;
  Set(s, "no board");
  EXPECT_EQ(CopyPStringReportError(out, s), -30904);
  EXPECT_EQ(Text(out), "no board");
  EXPECT_EQ(CopyPStringReportError(nullptr, s), -30904);
}

}  // namespace
