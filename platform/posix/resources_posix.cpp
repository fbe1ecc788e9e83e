// Resources on POSIX: the .res bytes each image registered, found by the module handle of
// the image that contains them (the handle plat::ModuleFromAddress answers for them).

#include <mutex>
#include <vector>

#include "platform/module.h"
#include "platform/posix/embedded_resources.h"
#include "platform/resource_file.h"
#include "platform/resources.h"

namespace plat {
namespace {

struct Image {
  const void* bytes = nullptr;
  std::size_t size = 0;
  bool located = false;
  HMODULE module = nullptr;
  std::vector<res::ResourceEntry> entries;  // empty when the file is malformed
};

class Registry {
 public:
  static Registry& Instance() {
    static Registry registry;  // built on first use, so registration from static constructors works
    return registry;
  }

  void Add(const void* bytes, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Image image;
    image.bytes = bytes;
    image.size = size;
    res::ParseResFile(bytes, size, image.entries);
    images_.push_back(std::move(image));
  }

  void Remove(const void* bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(images_, [bytes](const Image& image) { return image.bytes == bytes; });
  }

  HRSRC Find(HMODULE module, const char* name, const char* type) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Image* image = ImageOf(module);
    return image == nullptr ? nullptr
                            : const_cast<res::ResourceEntry*>(res::FindResourceEntry(image->entries, name, type));
  }

  // The entry behind a handle that FindResourceA gave for this module; null for any other value.
  const res::ResourceEntry* Entry(HMODULE module, HRSRC resource) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Image* image = ImageOf(module);
    if (image == nullptr || resource == nullptr) return nullptr;
    for (const res::ResourceEntry& entry : image->entries) {
      if (&entry == resource) return &entry;
    }
    return nullptr;
  }

 private:
  // The registered image whose bytes lie in `module` (null: the main program).
  Image* ImageOf(HMODULE module) {
    if (module == nullptr) module = GetModuleHandleA(nullptr);
    if (module == nullptr) return nullptr;
    for (Image& image : images_) {
      if (!image.located) {
        image.module = ModuleFromAddress(image.bytes);
        image.located = image.module != nullptr;
      }
      if (image.located && image.module == module) return &image;
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<Image> images_;
};

}  // namespace

void RegisterEmbeddedResources(const void* bytes, std::size_t size) {
  if (bytes != nullptr) Registry::Instance().Add(bytes, size);
}

void UnregisterEmbeddedResources(const void* bytes) { Registry::Instance().Remove(bytes); }

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  HRSRC found = Registry::Instance().Find(module, name, type);
  SetLastError(found != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return found;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const res::ResourceEntry* entry = Registry::Instance().Entry(module, resource);
  return entry == nullptr ? 0 : entry->size;
}

const void* LoadResourceBytes(HMODULE module, HRSRC resource) {
  const res::ResourceEntry* entry = Registry::Instance().Entry(module, resource);
  return entry == nullptr ? nullptr : entry->data;
}

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (id > 0xFFFF) return 0;  // resource ids are 16-bit
  HRSRC block = FindResourceA(module, MAKEINTRESOURCEA(res::StringBlockId(id)), RT_STRING);
  const void* bytes = LoadResourceBytes(module, block);
  std::u16string text;
  if (bytes == nullptr ||
      !res::StringFromBlock(static_cast<const BYTE*>(bytes), SizeofResource(module, block),
                            id % res::kStringsPerBlock, text)) {
    return 0;
  }
  return res::CopyAnsi(res::AnsiFromUtf16(text), buffer, size);
}

}  // namespace plat
