// Length-prefixed strings in the host's 256-byte layout: byte 0 is the length, the
// characters follow, and a NUL is kept right after the last one. The routines that add
// characters keep at most kPStringMaxChars of them, so the NUL always fits.
#pragma once

#include <cstdint>

using PString = unsigned char[256];

inline constexpr int kPStringMaxChars = 254;
inline constexpr int kBoundedStrMax = 32767;

void PStringClear(unsigned char* s);
// Appends source[start] .. source[start + count - 1]; a C string is appended with start 0,
// a PString with start 1. The result keeps at most kPStringMaxChars characters.
unsigned char* PStringAppend(unsigned char* destination, const void* source, int start, int count);
void PStringAppendChar(unsigned char* s, char character);
// The source's characters after, or in front of, the destination's.
void PStringAppendPString(const unsigned char* source, unsigned char* destination);
void PStringPrependPString(const unsigned char* source, unsigned char* destination);

// The characters and a NUL; the buffer holds at least 256 bytes.
void PStringToCString(const unsigned char* s, char* buffer);
// Answers the length stored; a text longer than kPStringMaxChars is cut there.
int CStringToPString(const char* text, unsigned char* s);

void CopyBytes(void* destination, const void* source, std::int32_t count);
void MoveBytes(void* destination, const void* source, std::int32_t count);

int BoundedStrLen(const char* text);
int BoundedStrCat(char* destination, const char* text);

char ToLowerAscii(char character);
// Index of the first character of a match that ends at a NUL of the text, or -1.
int FindText(const char* text, const char* pattern, bool fold_case, int limit);
int FindTextInPString(unsigned char* s, const char* pattern, bool fold_case);

// Copies the text into `out` when one is given; answers errReportString.
std::int16_t CopyPStringReportError(unsigned char* out, const unsigned char* s);
