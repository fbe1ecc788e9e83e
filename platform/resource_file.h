// Reader of compiled resource files (.res, the resource compiler's output) and of the
// resource formats inside them that the platform layer interprets itself: string tables and
// the ANSI code page. The POSIX resource functions answer from these; tests use them to
// look into the module's compiled resources on every build.
//
// Everything here treats its input as untrusted: a malformed file or block answers
// "absent" and never reads outside the bytes it was given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::res {

// A resource type or name as stored: an ordinal, or a UTF-16 text.
struct ResourceId {
  bool is_ordinal = true;
  WORD ordinal = 0;
  std::u16string text;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  DWORD data_version = 0;
  WORD memory_flags = 0;
  WORD language = 0;
  DWORD version = 0;
  DWORD characteristics = 0;
  const BYTE* data = nullptr;  // points into the parsed file
  DWORD size = 0;
};

// Splits a .res file into its entries (the leading empty entry that marks the format is
// dropped). False, with `entries` empty, when any header or size is malformed.
bool ParseResFile(const void* bytes, std::size_t size, std::vector<ResourceEntry>& entries);

// Whether `id` is what a FindResource argument asks for: an integer resource, "#123", or a
// text compared case-insensitively as Windows does.
bool MatchesResourceId(const ResourceId& id, const char* query);

// The FindResource argument that asks for `id`: "#123" for an ordinal, else the text in ANSI.
std::string QueryTextOf(const ResourceId& id);

// The first entry of the given type and name, or null.
const ResourceEntry* FindResourceEntry(const std::vector<ResourceEntry>& entries, const char* name,
                                       const char* type);

// String tables: resource RT_STRING, name id / 16 + 1, holding 16 strings, each a WORD count
// and that many UTF-16 units.
inline constexpr UINT kStringsPerBlock = 16;
inline WORD StringBlockId(UINT string_id) { return static_cast<WORD>(string_id / kStringsPerBlock + 1); }
// The UTF-16 units of string `index` (0 to 15) of a block; false when the block is too short.
bool StringFromBlock(const BYTE* block, std::size_t size, UINT index, std::u16string& text);

// An ELF note segment (notes of a name size, a descriptor size, a type, the name and the
// descriptor, each padded to 4 bytes, sizes in the host's byte order): the descriptor of the
// first note with this name (NUL included, 4 bytes) and type. False when there is none or the
// notes before it are malformed.
bool FindNoteDescriptor(const BYTE* segment, std::size_t size, const char (&name)[4], DWORD type,
                        const BYTE*& descriptor, std::size_t& descriptor_size);

// The ELF note ("VYX", type "RES1") whose descriptor is an image's compiled .res file.
inline constexpr char kResourceNoteName[4] = {'V', 'Y', 'X', '\0'};
inline constexpr DWORD kResourceNoteType = 0x31534552;

// Version blocks (VS_VERSIONINFO in the 32-bit form the resource compiler writes): a tree of
// nodes, each a WORD length (the node with its children), a WORD value length (bytes for a
// binary value, UTF-16 units for a text), a WORD type (0 binary, 1 text) and a NUL-terminated
// UTF-16 key; the value and then each child start at the next multiple of 4 from the block's
// start.
struct VersionValue {
  std::size_t offset = 0;  // of the value, from the block's start
  std::size_t bytes = 0;   // of the value that lie inside its node
  bool text = false;
  std::size_t units = 0;   // a text's UTF-16 units inside its node (bytes / 2)
};
// The value of the node `path` names: "" or "\\" the root, else keys separated by '\\',
// compared without regard to ASCII case. Every node on the way must lie inside its parent
// (the root inside `size`) and hold its header and key; false when one does not, or when the
// path names no node.
bool FindVersionValue(const BYTE* block, std::size_t size, const char* path, VersionValue& value);

// UTF-16 to Windows-1252; a character the code page lacks becomes '?'.
char AnsiFromWide(char32_t c);
std::string AnsiFromUtf16(std::u16string_view text);
// Windows-1252 to Unicode (the five unassigned bytes map to the C1 controls, as Windows does).
char16_t WideFromAnsi(unsigned char c);
// UTF-16 little-endian units from bytes (any alignment).
std::u16string Utf16FromBytes(const BYTE* bytes, std::size_t units);

// The LoadStringA contract over a found string: copies at most size - 1 characters and a
// NUL, answers the characters copied; 0 (nothing written) when `buffer` is null or size <= 0.
int CopyAnsi(const std::string& text, char* buffer, int size);

}  // namespace plat::res
