/*
 * Edits strings that hold their length in the first byte and also carry a NUL after the last
 * character, and adds bounded helpers for C strings. Appends run through PStringAppend, and
 * SetLength keeps length and NUL in step; text beyond kPStringMaxChars is dropped without notice.
 * FindText is the shared search, reached for length-prefixed strings through FindTextInPString.
 */
#include "plugin/PString.h"

#include <algorithm>

#include "platform/host/results.h"

namespace {

// The buffer needs length + 2 bytes: the length byte, the characters and the NUL.
void SetLength(unsigned char* s, int length) {
  s[0] = static_cast<unsigned char>(length);
  s[length + 1] = 0;
}

}  // namespace

void PStringClear(unsigned char* s) {
  if (s == nullptr) return;
  s[0] = 0;
  s[1] = 0;
}

unsigned char* PStringAppend(unsigned char* destination, const void* source, int start, int count) {
  if (destination == nullptr) return destination;
  // A length byte above the maximum is lowered here, and SetLength runs even when nothing is
  // taken, so each call leaves the string bounded and ended.
  const int length = std::min<int>(destination[0], kPStringMaxChars);
  const int room = kPStringMaxChars - length;
  const int take = (source == nullptr || count <= 0 || start < 0) ? 0 : std::min(count, room);
  const auto* bytes = static_cast<const unsigned char*>(source);
  for (int i = 0; i < take; ++i) destination[length + 1 + i] = bytes[start + i];
  SetLength(destination, length + take);
  return destination;
}

void PStringAppendChar(unsigned char* s, char character) {
  PStringAppend(s, &character, 0, 1);
}

void PStringAppendPString(const unsigned char* source, unsigned char* destination) {
  if (source == nullptr) return;
  PStringAppend(destination, source, 1, source[0]);
}

void PStringPrependPString(const unsigned char* source, unsigned char* destination) {
  if (source == nullptr || destination == nullptr) return;
  const int old_length = std::min<int>(destination[0], kPStringMaxChars);
  const int added = std::min<int>(source[0], kPStringMaxChars);
  // The source has priority: when both do not fit, the destination's tail is cut.
  const int kept = std::min(old_length, kPStringMaxChars - added);
  // Move the destination's characters back first (from the end, the regions overlap).
  for (int i = kept - 1; i >= 0; --i) destination[1 + added + i] = destination[1 + i];
  for (int i = 0; i < added; ++i) destination[1 + i] = source[1 + i];
  SetLength(destination, added + kept);
}

// The buffer needs room for the whole length and a NUL, up to 256 bytes.
void PStringToCString(const unsigned char* s, char* buffer) {
  if (s == nullptr || buffer == nullptr) return;
  const int length = s[0];
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<char>(s[1 + i]);
  buffer[length] = 0;
}

int CStringToPString(const char* text, unsigned char* s) {
  if (s == nullptr) return 0;
  int length = 0;
  if (text != nullptr) {
    while (length < kPStringMaxChars && text[length] != 0) {
      s[1 + length] = static_cast<unsigned char>(text[length]);
      ++length;
    }
  }
  SetLength(s, length);
  return length;
}

// Copies upwards, so overlapping regions come out right only when the destination lies below the
// source. A count of 0 or less copies nothing.
void CopyBytes(void* destination, const void* source, std::int32_t count) {
  if (destination == nullptr || source == nullptr) return;
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
}

void MoveBytes(void* destination, const void* source, std::int32_t count) {
  CopyBytes(destination, source, count);
}

int BoundedStrLen(const char* text) {
  if (text == nullptr) return 0;
  int length = 0;
  while (length < kBoundedStrMax && text[length] != 0) ++length;
  return length;
}

int BoundedStrCat(char* destination, const char* text) {
  if (destination == nullptr) return 0;
  int length = BoundedStrLen(destination);
  if (text != nullptr) {
    for (int i = 0; text[i] != 0 && length < kBoundedStrMax; ++i) destination[length++] = text[i];
  }
  destination[length] = 0;
  return length;
}

char ToLowerAscii(char character) {
  return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

// A match counts only when a NUL follows it: "shp" is found at 5 in "Photoshp" but not at all in
// "Photoshp 5". Up to limit + 1 characters are read, so a NUL right after limit characters is
// still seen. With a limit of at most 255 the first NUL ends the search; a larger one goes on past
// NULs. An empty pattern is not found.
int FindText(const char* text, const char* pattern, bool fold_case, int limit) {
  if (text == nullptr || pattern == nullptr || limit < 0) return -1;
  const int pattern_length = BoundedStrLen(pattern);
  int matched = 0;
  int match_start = -1;
  for (int i = 0; i <= limit; ++i) {
    const char c = text[i];
    if (c == 0 && matched == pattern_length && match_start >= 0) return match_start;
    if (c == 0 && limit <= 255) return -1;
    const bool same = matched < pattern_length &&
                      (fold_case ? ToLowerAscii(c) == ToLowerAscii(pattern[matched]) : c == pattern[matched]);
    if (same) {
      if (matched == 0) match_start = i;
      ++matched;
    } else {
      // Restart the pattern; this character is not compared again with its first one.
      matched = 0;
      match_start = -1;
    }
  }
  return -1;
}

int FindTextInPString(unsigned char* s, const char* pattern, bool fold_case) {
  if (s == nullptr) return -1;
  if (s[0] > kPStringMaxChars) s[0] = kPStringMaxChars;
  // The NUL goes right after the last character, so only a match at the end of the string is
  // found; positions count from 0 at the first character.
  s[s[0] + 1] = 0;
  return FindText(reinterpret_cast<const char*>(s + 1), pattern, fold_case, s[0]);
}

std::int16_t CopyPStringReportError(unsigned char* out, const unsigned char* s) {
  if (out != nullptr) {
    // out is cleared before s is read, so the two must be different buffers.
    PStringClear(out);
    PStringAppendPString(s, out);
  }
  return plat::host::errReportString;
}
