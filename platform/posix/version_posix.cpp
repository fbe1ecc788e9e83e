// Version resources on POSIX. The named image file carries its compiled .res file as the
// descriptor of an ELF note (see resources_posix.cpp); its version block is the RT_VERSION
// resource 1 in it. The file is read, not loaded: its program headers, note segments, .res
// entries and the block's root are checked against the bytes the file holds.
//
// As on Windows, the size call answers room for the block and as much again: VerQueryValueA
// hands out a text value in the ANSI code page, converted into that room behind the block at
// the value's own offset. GetFileVersionInfoA keeps the block's root length within what it
// copied and what leaves that room, so VerQueryValueA, which has only the block, stays inside
// the caller's buffer by reading the root length.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/detail/fail.h"
#include "platform/detail/native_path.h"
#include "platform/resource_file.h"
#include "platform/resources.h"
#include "platform/version.h"

namespace plat {
namespace {

// ELF64, little-endian: the fields read, by offset.
constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kElfPhoff = 32;
constexpr std::size_t kElfPhentsize = 54;
constexpr std::size_t kElfPhnum = 56;
constexpr std::size_t kPhdrSize = 56;
constexpr std::size_t kPhdrOffset = 8;
constexpr std::size_t kPhdrFilesz = 32;
constexpr std::uint32_t kPtNote = 4;
// No image of ours comes near these; larger tables and segments are not read.
constexpr std::uint64_t kMaxProgramHeaders = 1u << 20;
constexpr std::uint64_t kMaxNoteSegment = 64u << 20;
// The root node: length, value length, type.
constexpr std::size_t kMinBlock = 6;

std::uint64_t Le(const BYTE* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

WORD RootLength(const BYTE* block) { return static_cast<WORD>(Le(block, 2)); }
void SetRootLength(BYTE* block, std::size_t length) {
  block[0] = static_cast<BYTE>(length);
  block[1] = static_cast<BYTE>(length >> 8);
}

std::size_t AlignDword(std::size_t value) { return (value + 3) & ~static_cast<std::size_t>(3); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::vector<BYTE>& out) {
  out.assign(count, 0);
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return count == 0 || std::fread(out.data(), 1, count, file) == count;
}

// The version block of the image at `path`: the RT_VERSION resource 1 of the .res file in its
// note, cut to its root's length. Sets the last error and answers false when there is none.
bool ReadVersionBlock(const char* path, std::vector<BYTE>& block) {
  block.clear();
  if (path == nullptr) return detail::Fail(ERROR_INVALID_PARAMETER, false);
  const std::string native = detail::NativePath(path);
  struct stat status{};
  if (stat(native.c_str(), &status) != 0) return detail::Fail(ERROR_FILE_NOT_FOUND, false);
  if (!S_ISREG(status.st_mode)) return detail::Fail(ERROR_ACCESS_DENIED, false);
  const File file(std::fopen(native.c_str(), "rb"));
  if (file == nullptr) return detail::Fail(ERROR_ACCESS_DENIED, false);
  const auto file_size = static_cast<std::uint64_t>(status.st_size);

  std::vector<BYTE> header;
  if (file_size < kElfHeaderSize || !ReadAt(file.get(), 0, kElfHeaderSize, header) ||
      std::memcmp(header.data(), "\x7F" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) {
    return detail::Fail(ERROR_BAD_EXE_FORMAT, false);
  }
  const std::uint64_t phoff = Le(&header[kElfPhoff], 8);
  const std::uint64_t phentsize = Le(&header[kElfPhentsize], 2);
  const std::uint64_t phnum = Le(&header[kElfPhnum], 2);
  if (phentsize < kPhdrSize || phoff > file_size || phnum * phentsize > file_size - phoff ||
      phnum * phentsize > kMaxProgramHeaders) {
    return detail::Fail(ERROR_BAD_EXE_FORMAT, false);
  }
  std::vector<BYTE> headers;
  if (!ReadAt(file.get(), phoff, static_cast<std::size_t>(phnum * phentsize), headers)) {
    return detail::Fail(ERROR_BAD_EXE_FORMAT, false);
  }
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const BYTE* phdr = &headers[static_cast<std::size_t>(i * phentsize)];
    if (Le(phdr, 4) != kPtNote) continue;
    const std::uint64_t offset = Le(phdr + kPhdrOffset, 8);
    const std::uint64_t size = Le(phdr + kPhdrFilesz, 8);
    if (offset > file_size || size > file_size - offset || size > kMaxNoteSegment) continue;
    std::vector<BYTE> segment;
    if (!ReadAt(file.get(), offset, static_cast<std::size_t>(size), segment)) continue;
    const BYTE* note = nullptr;
    std::size_t note_size = 0;
    if (!res::FindNoteDescriptor(segment.data(), segment.size(), res::kResourceNoteName, res::kResourceNoteType,
                                 note, note_size)) {
      continue;
    }
    std::vector<res::ResourceEntry> entries;
    res::ParseResFile(note, note_size, entries);
    const res::ResourceEntry* version = res::FindResourceEntry(entries, MAKEINTRESOURCEA(1), RT_VERSION);
    if (version == nullptr) return detail::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
    // A block shorter than its root's header, or whose root claims less than that, is none.
    if (version->size < kMinBlock || RootLength(version->data) < kMinBlock) {
      return detail::Fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
    }
    block.assign(version->data, version->data + std::min<std::size_t>(version->size, RootLength(version->data)));
    return true;
  }
  return detail::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  std::vector<BYTE> block;
  if (!ReadVersionBlock(path, block)) return 0;
  return static_cast<DWORD>(2 * AlignDword(block.size()));
}

BOOL GetFileVersionInfoA(const char* path, DWORD, DWORD size, void* data) {
  if (data == nullptr) return detail::Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<BYTE> block;
  if (!ReadVersionBlock(path, block)) return FALSE;
  // The part of the block that fits with as much room again behind it.
  const std::size_t kept = std::min<std::size_t>(block.size(), (size / 2) & ~static_cast<DWORD>(3));
  if (kept < kMinBlock) return detail::Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  auto* out = static_cast<BYTE*>(data);
  std::memcpy(out, block.data(), kept);
  SetRootLength(out, kept);
  return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* sub_block, void** value, UINT* length) {
  if (value != nullptr) *value = nullptr;
  if (length != nullptr) *length = 0;
  if (block == nullptr || sub_block == nullptr || value == nullptr || length == nullptr) {
    return detail::Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  // The block comes from GetFileVersionInfoA (the API's contract): its root length is what
  // lies in the buffer, with as much room again behind it.
  auto* bytes = static_cast<BYTE*>(const_cast<void*>(block));
  const std::size_t size = RootLength(bytes);
  res::VersionValue found;
  if (!res::FindVersionValue(bytes, size, sub_block, found)) return detail::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  if (!found.text) {
    *value = bytes + found.offset;
    *length = static_cast<UINT>(found.bytes);
    return TRUE;
  }
  static char empty_text[1] = {'\0'};
  if (found.units == 0) {
    *value = empty_text;
    return TRUE;
  }
  // units + 1 <= 2 x units bytes from AlignDword(size) + offset: inside the room behind the block.
  char* text = reinterpret_cast<char*>(bytes + AlignDword(size) + found.offset);
  const std::u16string wide = res::Utf16FromBytes(bytes + found.offset, found.units);
  const std::string ansi = res::AnsiFromUtf16(wide);
  std::memcpy(text, ansi.data(), ansi.size());
  text[ansi.size()] = '\0';
  *value = text;
  *length = static_cast<UINT>(ansi.size());
  return TRUE;
}

}  // namespace plat
