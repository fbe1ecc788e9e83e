/*
 * Finds a note in an ELF note segment, splits the .res file it carries into entries, and reads
 * single strings and version values out of their data. Data usually passes from FindNoteDescriptor
 * to ParseResFile and FindResourceEntry, then to StringFromBlock or FindVersionValue. Descriptors
 * and entry data point into the caller's bytes, which must outlive them; ids and texts are copies.
 * Sizes and offsets in the input are checked before use, and failure shows in the return value
 * alone. No state is kept between calls.
 */
#include "platform/resource_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/resources.h"

namespace plat::res {
namespace {

// Every entry starts with DataSize and HeaderSize, then TYPE and NAME, then (DWORD-aligned)
// DataVersion, MemoryFlags, LanguageId, Version and Characteristics; its data follows the
// header and is padded to a DWORD.
constexpr std::size_t kFixedHeadSize = 8;        // DataSize, HeaderSize
constexpr std::size_t kFixedTailSize = 16;       // DataVersion .. Characteristics
// 8 + 4 + 4 + 16 = 32 bytes: the header of an entry whose type and name are both ordinals.
constexpr std::size_t kMinHeaderSize = kFixedHeadSize + 4 + 4 + kFixedTailSize;
constexpr WORD kOrdinalMark = 0xFFFF;

// Little-endian reads at offsets from `bytes`, refused at or across `size`. Giving a smaller size
// confines a read to one header or node while the offsets stay the same.
class Reader {
 public:
  Reader(const BYTE* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  bool Word(std::size_t at, WORD& out) const {
    // Written as a subtraction because `at + 2` could wrap for a huge offset; the first test keeps
    // `size_ - at` from wrapping.
    if (at > size_ || size_ - at < 2) return false;
    out = static_cast<WORD>(bytes_[at] | (bytes_[at + 1] << 8));
    return true;
  }
  bool Dword(std::size_t at, DWORD& out) const {
    if (at > size_ || size_ - at < 4) return false;
    out = static_cast<DWORD>(bytes_[at]) | (static_cast<DWORD>(bytes_[at + 1]) << 8) |
          (static_cast<DWORD>(bytes_[at + 2]) << 16) | (static_cast<DWORD>(bytes_[at + 3]) << 24);
    return true;
  }
  // An ordinal (0xFFFF, id) or a NUL-terminated UTF-16 text starting at `at`; `at` moves past it.
  bool Id(std::size_t& at, ResourceId& id) const {
    WORD first = 0;
    if (!Word(at, first)) return false;
    if (first == kOrdinalMark) {
      id.is_ordinal = true;
      id.text.clear();
      if (!Word(at + 2, id.ordinal)) return false;
      at += 4;
      return true;
    }
    id.is_ordinal = false;
    id.ordinal = 0;
    id.text.clear();
    // A text without a NUL fails at the reader's limit and does not run on into the bytes behind
    // it.
    for (;;) {
      WORD unit = 0;
      if (!Word(at, unit)) return false;
      at += 2;
      if (unit == 0) return true;
      id.text.push_back(static_cast<char16_t>(unit));
    }
  }

 private:
  const BYTE* bytes_;
  std::size_t size_;
};

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. It is applied to offsets, so the
// alignment counts from the start of the buffer, not from the memory address.
std::size_t AlignDword(std::size_t value) { return (value + 3) & ~static_cast<std::size_t>(3); }

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves unassigned map to the C1
// control of the same number.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Folds only a to z; accented letters must match in case.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

// All or nothing: a malformed entry discards those already read. Empty input fails for want of the
// format marker, while a file holding just the marker succeeds with no entries.
bool ParseResFile(const void* bytes, std::size_t size, std::vector<ResourceEntry>& entries) {
  entries.clear();
  if (bytes == nullptr) return false;
  const auto* base = static_cast<const BYTE*>(bytes);
  const Reader reader(base, size);
  std::size_t at = 0;
  bool first = true;
  while (at < size) {
    DWORD data_size = 0;
    DWORD header_size = 0;
    if (!reader.Dword(at, data_size) || !reader.Dword(at + 4, header_size)) break;
    const std::size_t header_end = at + header_size;
    // Once this has passed, `header_end` lies within `size` and at least 32 bytes past `at`, so
    // the subtraction below cannot wrap.
    if (header_size < kMinHeaderSize || header_size % 4 != 0 || header_size > size - at) break;
    // The header's strings must end inside the header, before its fixed tail.
    const Reader header(base, header_end - kFixedTailSize);
    ResourceEntry entry;
    std::size_t field = at + kFixedHeadSize;
    if (!header.Id(field, entry.type) || !header.Id(field, entry.name)) break;
    // A text can end off a DWORD boundary: an ordinal type (4 bytes) and the name "AB" with its
    // NUL (6) end at 18 from the entry's start, and the tail begins at 20.
    field = AlignDword(field);
    if (field + kFixedTailSize > header_end) break;
    // The results need no check, since the line above has shown that all 16 bytes are there.
    reader.Dword(field, entry.data_version);
    reader.Word(field + 4, entry.memory_flags);
    reader.Word(field + 6, entry.language);
    reader.Dword(field + 8, entry.version);
    reader.Dword(field + 12, entry.characteristics);
    if (data_size > size - header_end) break;
    entry.data = base + header_end;
    entry.size = data_size;
    // The last entry may lack its padding: 5 data bytes at 64 end the file at 69, `next` is 72,
    // and the loop ends normally.
    const std::size_t next = AlignDword(header_end + data_size);
    // The file starts with an empty entry of type 0, name 0 that marks the format.
    if (first) {
      if (data_size != 0 || !entry.type.is_ordinal || entry.type.ordinal != 0) break;
      first = false;
    } else {
      entries.push_back(std::move(entry));
    }
    at = next;
  }
  // Each break above leaves `at` below `size`, which is how a malformed entry is told from a
  // regular end.
  if (first || at < size) {
    entries.clear();
    return false;
  }
  return true;
}

// The query is an ordinal in pointer form, "#" with digits, or a text compared without regard to
// ASCII case. The first two forms match ordinals only.
bool MatchesResourceId(const ResourceId& id, const char* query) {
  // Must come first: an ordinal in pointer form is no address and cannot be read as text.
  if (IS_INTRESOURCE(query)) {
    return id.is_ordinal && id.ordinal == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(query));
  }
  if (query[0] == '#') {
    // "#123" stands for the integer resource 123: decimal digits only.
    unsigned long value = 0;
    const char* digit = query + 1;
    // Stopping above 0xFFFF keeps `value` from overflowing however many digits follow. "#65536"
    // ends with 65536 and is refused below; a lone "#" is refused for having no digit.
    for (; *digit >= '0' && *digit <= '9' && value <= 0xFFFF; ++digit) value = value * 10 + (*digit - '0');
    return digit != query + 1 && *digit == '\0' && value <= 0xFFFF && id.is_ordinal && id.ordinal == value;
  }
  if (id.is_ordinal) return false;
  const std::size_t length = std::strlen(query);
  if (length != id.text.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // The query is in Windows-1252 and the id in UTF-16, so the byte 0x80 has to be compared as
    // 0x20AC.
    if (FoldAscii(WideFromAnsi(static_cast<unsigned char>(query[i]))) != FoldAscii(id.text[i])) {
      return false;
    }
  }
  return true;
}

// The answer can serve as a query for MatchesResourceId, unless the text holds characters the code
// page lacks, which become '?'. The longest ordinal, "#65535", takes 7 of the 8 bytes with its
// NUL.
std::string QueryTextOf(const ResourceId& id) {
  if (!id.is_ordinal) return AnsiFromUtf16(id.text);
  char text[8];
  std::snprintf(text, sizeof text, "#%u", static_cast<unsigned>(id.ordinal));
  return text;
}

// The first match in file order wins; the language is not compared. The pointer goes into
// `entries` and is good only while that vector lives unchanged.
const ResourceEntry* FindResourceEntry(const std::vector<ResourceEntry>& entries, const char* name,
                                       const char* type) {
  if (name == nullptr || type == nullptr) return nullptr;
  for (const ResourceEntry& entry : entries) {
    if (MatchesResourceId(entry.type, type) && MatchesResourceId(entry.name, name)) return &entry;
  }
  return nullptr;
}

// The strings carry a length and no NUL, so those before `index` must be walked. With lengths 3, 0
// and 5 they start at 0, 8 and 10. An unused slot has length 0 and gives an empty text with true.
bool StringFromBlock(const BYTE* block, std::size_t size, UINT index, std::u16string& text) {
  text.clear();
  if (block == nullptr || index >= kStringsPerBlock) return false;
  const Reader reader(block, size);
  std::size_t at = 0;
  for (UINT i = 0;; ++i) {
    WORD count = 0;
    if (!reader.Word(at, count)) return false;
    at += 2;
    if (size - at < 2 * static_cast<std::size_t>(count)) return false;
    if (i == index) {
      text = Utf16FromBytes(block + at, count);
      return true;
    }
    at += 2 * static_cast<std::size_t>(count);
  }
}

// The header fields are in the machine's own byte order, and are copied out with memcpy so that
// the segment needs no alignment. The outputs are written only on success.
bool FindNoteDescriptor(const BYTE* segment, std::size_t size, const char (&name)[4], DWORD type,
                        const BYTE*& descriptor, std::size_t& descriptor_size) {
  if (segment == nullptr) return false;
  auto native32 = [segment](std::size_t at) {
    DWORD value = 0;
    std::memcpy(&value, segment + at, sizeof value);
    return value;
  };
  std::size_t at = 0;
  // The checks in the loop keep `at` within `size`, so this subtraction cannot wrap.
  while (size - at >= 12) {
    const std::size_t name_size = native32(at);
    const std::size_t this_descriptor_size = native32(at + 4);
    const DWORD this_type = native32(at + 8);
    const std::size_t name_at = at + 12;
    if (AlignDword(name_size) > size - name_at) return false;
    const std::size_t descriptor_at = name_at + AlignDword(name_size);
    if (this_descriptor_size > size - descriptor_at) return false;
    // The name's size counts its NUL. This test comes before the padding check below, so a wanted
    // note at the very end is found even without padding.
    if (this_type == type && name_size == sizeof name && std::memcmp(segment + name_at, name, sizeof name) == 0) {
      descriptor = segment + descriptor_at;
      descriptor_size = this_descriptor_size;
      return true;
    }
    if (AlignDword(this_descriptor_size) > size - descriptor_at) return false;
    at = descriptor_at + AlignDword(this_descriptor_size);
  }
  return false;
}

namespace {

// One node of a version block, its extent checked against its parent's.
struct VersionNode {
  // This and the other offsets count from the start of the block, not of the node, as the DWORD
  // alignment does.
  std::size_t end = 0;
  std::size_t value_at = 0;
  std::size_t value_bytes = 0;  // inside the node
  bool text = false;
  // Equal to `end` when the node has no children.
  std::size_t children_at = 0;
  std::u16string key;
};

// A node is three WORDs (length, value length, type), a NUL-terminated key, the value, then the
// children, with the last two DWORD-aligned. `limit` is the parent's end, so a child cannot reach
// beyond its parent.
bool ReadVersionNode(const BYTE* block, std::size_t start, std::size_t limit, VersionNode& node) {
  const Reader reader(block, limit);
  WORD length = 0;
  WORD value_length = 0;
  WORD type = 0;
  if (!reader.Word(start, length) || !reader.Word(start + 2, value_length) || !reader.Word(start + 4, type)) {
    return false;
  }
  if (length < 6 || length > limit - start) return false;
  node.end = start + length;
  const Reader inside(block, node.end);
  node.key.clear();
  std::size_t at = start + 6;
  for (;;) {
    WORD unit = 0;
    if (!inside.Word(at, unit)) return false;  // the key must end inside the node
    at += 2;
    if (unit == 0) break;
    node.key.push_back(static_cast<char16_t>(unit));
  }
  node.text = type == 1;
  node.value_at = std::min(AlignDword(at), node.end);
  // Text lengths count UTF-16 units and binary ones count bytes: a value length of 5 means 10
  // bytes for text and 5 for binary.
  const std::size_t declared = node.text ? 2 * static_cast<std::size_t>(value_length) : value_length;
  node.value_bytes = std::min(declared, node.end - node.value_at);
  // Uses the declared length, not the clamped one: a value said to run past the node leaves it
  // without children.
  node.children_at = std::min(AlignDword(node.value_at + declared), node.end);
  return true;
}

// `name` is a piece of a longer path and ends at `length`, not at a NUL.
bool KeyMatches(const std::u16string& key, const char* name, std::size_t length) {
  if (key.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (FoldAscii(WideFromAnsi(static_cast<unsigned char>(name[i]))) != FoldAscii(key[i])) return false;
  }
  return true;
}

}  // namespace

// Goes down one level for each name in the path. An empty path, or one of backslashes alone,
// answers the root's own value. `value` is reset first, so a failure leaves nothing from an
// earlier call.
bool FindVersionValue(const BYTE* block, std::size_t size, const char* path, VersionValue& value) {
  value = VersionValue{};
  if (block == nullptr || path == nullptr) return false;
  VersionNode node;
  if (!ReadVersionNode(block, 0, size, node)) return false;
  const char* at = path;
  for (;;) {
    while (*at == '\\') ++at;
    if (*at == '\0') break;
    const char* name_end = at;
    while (*name_end != '\0' && *name_end != '\\') ++name_end;
    const auto name_length = static_cast<std::size_t>(name_end - at);
    bool found = false;
    // Each node read is at least 6 bytes long, so the loop moves forward and ends. A malformed
    // node met before the wanted one fails the whole search.
    for (std::size_t child = node.children_at; child < node.end;) {
      VersionNode next;
      if (!ReadVersionNode(block, child, node.end, next)) return false;
      if (KeyMatches(next.key, at, name_length)) {
        node = std::move(next);
        found = true;
        break;
      }
      child = AlignDword(next.end);
    }
    if (!found) return false;
    at = name_end;
  }
  value.offset = node.value_at;
  value.bytes = node.value_bytes;
  value.text = node.text;
  // An odd last byte is not counted as a unit.
  value.units = node.text ? node.value_bytes / 2 : 0;
  return true;
}

// A character without a byte in the code page becomes '?': 0x20AC gives 0x80 through the table,
// while 0x0085, which is not in it, gives '?'.
char AnsiFromWide(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kAnsiHigh.size(); ++i) {
    if (kAnsiHigh[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Gives at most one byte for each UTF-16 unit; VerQueryValueA relies on this for the room behind
// its block.
std::string AnsiFromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;  // a character outside the BMP: one '?' for the pair
      out.push_back('?');
    } else {
      out.push_back(AnsiFromWide(unit));  // a lone surrogate maps to '?' as well
    }
  }
  return out;
}

char16_t WideFromAnsi(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kAnsiHigh[c - 0x80];
  return c;
}

// Does no bounds check: the caller must have made sure of 2 x `units` bytes. Reading byte by byte
// allows any alignment.
std::u16string Utf16FromBytes(const BYTE* bytes, std::size_t units) {
  std::u16string out(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return out;
}

// Cuts a text that is too long and always ends it with a NUL: "hello" with a size of 4 stores
// "hel" and answers 3.
int CopyAnsi(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

}  // namespace plat::res
