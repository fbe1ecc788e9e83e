/*
 * Checks a configuration-flash header by moving one cursor through its keyed fields, and
 * separately maps board IDs to bit-file numbers by table. The parser notes each text as a position
 * in the caller's buffer, then checks the length key and the sync pattern, and copies only once
 * the whole header has passed. The part name serves twice, since it also decides where the sync
 * pattern must lie.
 */
#include "device/QVB7BitFileInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct FlashBitFileType {
  QVB7BoardID id;
  std::uint32_t type;
};

// Searched from the top by exact ID, so row order is free. No row may use type 0, which is the
// answer for a board that is not listed.
constexpr FlashBitFileType kFlashBitFileTypes[] = {
    {0x10244800, 22}, {0x10266400, 27}, {0x10266401, 34}, {0x10266402, 36}, {0x10280300, 28}, {0x10293000, 23},
    {0x10294700, 24}, {0x10294900, 29}, {0x10322950, 30}, {0x10352300, 31}, {0x10378800, 32}, {0x10402100, 33},
    {0x10416000, 35}, {0x10478300, 37}, {0x10478350, 38}, {0x10518400, 39}, {0x10518450, 40},
};

constexpr std::uint8_t kPreamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
constexpr std::uint8_t kSync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};

// A text field of the header: where its text starts and how long it is (up to its NUL).
struct TextField {
  std::size_t start;
  std::size_t length;
};

// Reads the field with key `key` at `*pos` and moves `*pos` to the next key; false when the
// key differs or the field reaches beyond the header.
bool ReadTextField(const std::uint8_t (&header)[kQVB7FlashHeaderSize], std::size_t* pos, char key, TextField* field) {
  const std::size_t at = *pos;
  // The key and both length bytes must lie inside the header before any of them is read.
  if (at + 3 > kQVB7FlashHeaderSize || header[at] != static_cast<std::uint8_t>(key)) return false;
  const std::size_t length = (static_cast<std::size_t>(header[at + 1]) << 8) | header[at + 2];
  if (at + 3 + length > kQVB7FlashHeaderSize) return false;
  const std::uint8_t* text = header + at + 3;
  field->start = at + 3;
  // The stored length counts the NUL, the noted one does not. With the key at 13 and a stored
  // length of 10, the text starts at 16, nine characters and a NUL give length 9, and the next key
  // is at 26. Without a NUL the whole field is text.
  field->length = static_cast<std::size_t>(std::find(text, text + length, 0) - text);
  *pos = at + 3 + length;
  return true;
}

void CopyText(const std::uint8_t (&header)[kQVB7FlashHeaderSize], const TextField& field, char* out,
              std::size_t size) {
  // Clearing first supplies the padding: a 10-character date leaves six NULs in its 16 bytes.
  std::memset(out, 0, size);
  std::memcpy(out, header + field.start, std::min(size, field.length));
}

// Bytes from the 'e' key to the sync pattern, by the FPGA family of the part name.
std::size_t SyncOffset(const std::uint8_t (&header)[kQVB7FlashHeaderSize], const TextField& part) {
  // A missing character becomes NUL, so a short name never borrows bytes from the next field.
  const char first = part.length > 0 ? static_cast<char>(header[part.start]) : '\0';
  const char second = part.length > 1 ? static_cast<char>(header[part.start + 1]) : '\0';
  // The two-character cases must come before the general '6' and '7' test, or "7k" would get 17
  // instead of 49.
  if (first == '5' || (first == '6' && second == 'v') || (first == '7' && second == 'k')) return 49;
  if (first == '6' || first == '7') return 17;
  return 5;
}

}  // namespace

std::uint32_t BoardBitFileTypeInFlash(QVB7BoardID id) {
  for (const FlashBitFileType& row : kFlashBitFileTypes) {
    if (row.id == id) return row.type;
  }
  return 0;
}

bool ParseBitFileHeader(const std::uint8_t (&header)[kQVB7FlashHeaderSize], QVB7BitFileInfo* info) {
  if (!std::equal(std::begin(kPreamble), std::end(kPreamble), header)) return false;
  std::size_t pos = sizeof kPreamble;
  TextField design{}, part{}, date{}, time{};
  if (!ReadTextField(header, &pos, 'a', &design) || !ReadTextField(header, &pos, 'b', &part) ||
      !ReadTextField(header, &pos, 'c', &date) || !ReadTextField(header, &pos, 'd', &time)) {
    return false;
  }
  const std::size_t e = pos;
  if (e + 5 > kQVB7FlashHeaderSize || header[e] != 'e') return false;
  const std::uint32_t length = (static_cast<std::uint32_t>(header[e + 1]) << 24) |
                               (static_cast<std::uint32_t>(header[e + 2]) << 16) |
                               (static_cast<std::uint32_t>(header[e + 3]) << 8) | header[e + 4];
  // With 'e' at 80 and a "7k" part, the pattern must fill bytes 129 to 136. An 'e' near the end
  // can push it past the header, hence the bound before the comparison.
  const std::size_t sync = e + SyncOffset(header, part);
  if (sync + sizeof kSync > kQVB7FlashHeaderSize || !std::equal(std::begin(kSync), std::end(kSync), header + sync)) {
    return false;
  }
  // A null `info` turns the call into a plain validity check. Otherwise only the four texts and
  // the length are written; the other members keep the caller's values.
  if (info == nullptr) return true;
  CopyText(header, date, info->date, sizeof info->date);
  CopyText(header, time, info->time, sizeof info->time);
  CopyText(header, design, info->designName, sizeof info->designName);
  CopyText(header, part, info->partName, sizeof info->partName);
  info->bitstreamLength = length;
  return true;
}
