/*
 * Parses the compiled resources once, shares the entries, and reads them through a cursor whose
 * failure is permanent, so that a test can make many reads and check ok() afterwards.
 */
#include "ResBytes.h"

const std::vector<plat::res::ResourceEntry>& CompiledEntries() {
  static const std::vector<plat::res::ResourceEntry> entries = [] {
    std::vector<plat::res::ResourceEntry> parsed;
    EXPECT_TRUE(plat::res::ParseResFile(kCompiledResources,
                                        kCompiledResourcesSize, parsed));
    return parsed;
  }();
  return entries;
}

const plat::res::ResourceEntry* CompiledEntry(const char* name, const char* type) {
  return plat::res::FindResourceEntry(CompiledEntries(), name, type);
}

std::uint32_t CodeValue(const char* code) {
  std::uint32_t value = 0;
  // Exactly four characters are read; "8BIM" becomes 0x3842494D.
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(code[i]);
  return value;
}

bool ByteReader::Need(std::size_t count) {
  // Seek accepts any position, so at_ is compared first; otherwise size_ - at_ could wrap to a
  // huge value.
  if (!ok_ || at_ > size_ || size_ - at_ < count) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::U8() { return Need(1) ? bytes_[at_++] : 0; }

std::uint16_t ByteReader::U16() {
  if (!Need(2)) return 0;
  const auto value = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
  at_ += 2;
  return value;
}

std::uint32_t ByteReader::U32() {
  // Separate statements fix the order of the two reads, which a single expression would leave
  // open.
  const std::uint32_t low = U16();
  const std::uint32_t high = U16();
  return low | (high << 16);
}

std::string ByteReader::Bytes(std::size_t count) {
  if (!Need(count)) return {};
  std::string out(reinterpret_cast<const char*>(bytes_ + at_), count);
  at_ += count;
  return out;
}

std::string ByteReader::PString() { return Bytes(U8()); }

