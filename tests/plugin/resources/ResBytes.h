// Little-endian reading of the module's compiled resources for the tests that walk them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resource_file.h"
#include "platform/resources.h"
#include "plugin/resources/CompiledResources.h"

// The entries of the compiled .res file (parsed once).
const std::vector<plat::res::ResourceEntry>& CompiledEntries();
const plat::res::ResourceEntry* CompiledEntry(const char* name, const char* type);

// A four-character code as a little-endian 32-bit integer: the value it has read as a
// big-endian number.
std::uint32_t CodeValue(const char* code);

// A cursor over bytes that records a failure instead of reading past the end.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  std::size_t at() const { return at_; }
  bool ok() const { return ok_; }
  void Seek(std::size_t at) { at_ = at; }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::string Bytes(std::size_t count);
  std::string PString();  // a length byte and that many characters

 private:
  bool Need(std::size_t count);
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

