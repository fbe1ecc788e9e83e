// Resources on POSIX. An image (the executable or a loaded module) carries its compiled .res
// file as the descriptor of an ELF note named "VYX"; the loader maps note segments with the
// image, so the resources of any loaded image are found through its program headers, by the
// module handle that plat::ModuleFromAddress answers for them, as Windows finds a module's
// resource section.
//
// A resource handle is the address of the resource's data inside the image. Every call
// parses the image's .res again (a few entries) and answers only handles it finds there.

#include <link.h>

#include <vector>

#include "platform/module.h"
#include "platform/resource_file.h"
#include "platform/resources.h"

namespace plat {
namespace {

struct Span {
  const BYTE* bytes;
  std::size_t size;
};

int CollectNoteSegments(dl_phdr_info* info, std::size_t, void* data) {
  auto* segments = static_cast<std::vector<Span>*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_NOTE && header.p_memsz > 0) {
      segments->push_back({reinterpret_cast<const BYTE*>(info->dlpi_addr + header.p_vaddr),
                           static_cast<std::size_t>(header.p_memsz)});
    }
  }
  return 0;
}

// The resource entries of the image `module` stands for (null: the main program); empty
// when it has none or they are malformed.
std::vector<res::ResourceEntry> EntriesOf(HMODULE module) {
  std::vector<res::ResourceEntry> entries;
  if (module == nullptr) module = GetModuleHandleA(nullptr);
  if (module == nullptr) return entries;
  std::vector<Span> segments;
  dl_iterate_phdr(CollectNoteSegments, &segments);
  for (const Span& segment : segments) {
    const BYTE* note = nullptr;
    std::size_t note_size = 0;
    if (ModuleFromAddress(segment.bytes) == module &&
        res::FindNoteDescriptor(segment.bytes, segment.size, res::kResourceNoteName, res::kResourceNoteType, note,
                                note_size)) {
      res::ParseResFile(note, note_size, entries);
      break;
    }
  }
  return entries;
}

const res::ResourceEntry* EntryOfHandle(const std::vector<res::ResourceEntry>& entries, HRSRC resource) {
  if (resource == nullptr) return nullptr;
  for (const res::ResourceEntry& entry : entries) {
    if (entry.data == resource) return &entry;
  }
  return nullptr;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  const std::vector<res::ResourceEntry> entries = EntriesOf(module);
  const res::ResourceEntry* found = res::FindResourceEntry(entries, name, type);
  SetLastError(found != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return found == nullptr ? nullptr : const_cast<BYTE*>(found->data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const std::vector<res::ResourceEntry> entries = EntriesOf(module);
  const res::ResourceEntry* entry = EntryOfHandle(entries, resource);
  return entry == nullptr ? 0 : entry->size;
}

const void* LoadResourceBytes(HMODULE module, HRSRC resource) {
  const std::vector<res::ResourceEntry> entries = EntriesOf(module);
  const res::ResourceEntry* entry = EntryOfHandle(entries, resource);
  return entry == nullptr ? nullptr : entry->data;
}

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (id > 0xFFFF) return 0;  // resource ids are 16-bit
  const std::vector<res::ResourceEntry> entries = EntriesOf(module);
  const res::ResourceEntry* block =
      res::FindResourceEntry(entries, MAKEINTRESOURCEA(res::StringBlockId(id)), RT_STRING);
  std::u16string text;
  if (block == nullptr || !res::StringFromBlock(block->data, block->size, id % res::kStringsPerBlock, text)) {
    return 0;
  }
  return res::CopyAnsi(res::AnsiFromUtf16(text), buffer, size);
}

}  // namespace plat
