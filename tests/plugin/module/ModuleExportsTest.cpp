// The built module's export directory, read from the file: its name, and each export by
// name and ordinal as the .def file gives them.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DefFile.h"

#if defined(VYX_PRODUCT_MODULE_PATH)  // the Windows build, which has the DLL files

namespace {

// A 64-bit PE image read from its file, every offset checked against the file's size.
class PeFile {
 public:
  // A file that can't be opened leaves bytes_ empty, and ReadExports then fails at its first read.
  explicit PeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Walks from the DOS header to the PE headers, the export directory and its name tables. It
  // returns false at the first value that is out of range or unexpected; by then name and some
  // ordinals may already be filled in, so they count only after true.
  bool ReadExports(std::string& name, std::map<std::string, std::uint32_t>& ordinals) const {
    std::uint32_t pe = 0;
    // The DOS header holds the offset of the PE signature at 0x3C. The explicit length 4 keeps the
    // signature's two NULs, which a plain C string would drop.
    if (!U32(0x3C, pe) || Text(pe, 4) != std::string("PE\0\0", 4)) return false;
    std::uint16_t machine = 0, sections = 0, optional_size = 0, magic = 0;
    if (!U16(pe + 4, machine) || !U16(pe + 6, sections) || !U16(pe + 20, optional_size)) return false;
    // The optional header follows the 4-byte signature and the 20-byte file header.
    const std::uint64_t optional = pe + 24;
    if (machine != 0x8664 || !U16(optional, magic) || magic != 0x20B) return false;  // x64, PE32+
    std::uint32_t export_rva = 0;
    if (!U32(optional + 112, export_rva)) return false;  // data directory 0
    // The section table must be known before the first call of Offset, which searches it; the
    // optional header's size varies, so it is taken from the file.
    section_table_ = optional + optional_size;
    sections_ = sections;

    std::uint64_t dir = 0;
    std::uint32_t name_rva = 0, base = 0, names = 0, functions_rva = 0, names_rva = 0, ordinals_rva = 0;
    if (!Offset(export_rva, dir) || !U32(dir + 12, name_rva) || !U32(dir + 16, base) ||
        !U32(dir + 24, names) || !U32(dir + 28, functions_rva) || !U32(dir + 32, names_rva) ||
        !U32(dir + 36, ordinals_rva)) {
      return false;
    }
    if (!CString(name_rva, name)) return false;
    std::uint64_t name_table = 0, ordinal_table = 0;
    if (!Offset(names_rva, name_table) || !Offset(ordinals_rva, ordinal_table)) return false;
    // The name table and the ordinal table run in parallel: entry i of one belongs to entry i of
    // the other, with 4 bytes per name address and 2 per index.
    for (std::uint32_t i = 0; i < names; ++i) {
      std::uint32_t entry_name_rva = 0;
      std::uint16_t index = 0;
      std::string entry;
      if (!U32(name_table + 4ull * i, entry_name_rva) || !U16(ordinal_table + 2ull * i, index) ||
          !CString(entry_name_rva, entry)) {
        return false;
      }
      // The table stores an index counted from the directory's base, so with base 1 an index of 1
      // is ordinal 2.
      ordinals[entry] = base + index;
    }
    return true;
  }

 private:
  bool U16(std::uint64_t at, std::uint16_t& out) const {
    // Positions are 64-bit, so adding to a 32-bit value from the file can't wrap round and slip
    // past this check.
    if (at + 2 > bytes_.size()) return false;
    out = static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
    return true;
  }
  bool U32(std::uint64_t at, std::uint32_t& out) const {
    std::uint16_t low = 0, high = 0;
    if (!U16(at, low) || !U16(at + 2, high)) return false;
    out = low | (static_cast<std::uint32_t>(high) << 16);
    return true;
  }
  std::uint8_t Byte(std::uint64_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
  std::string Text(std::uint64_t at, std::uint64_t count) const {
    // A range beyond the end gives an empty string, which can't match the signature.
    return at + count > bytes_.size() ? std::string() : bytes_.substr(at, count);
  }
  // The file offset of a relative virtual address, through the section table.
  bool Offset(std::uint32_t rva, std::uint64_t& out) const {
    for (std::uint16_t i = 0; i < sections_; ++i) {
      const std::uint64_t header = section_table_ + 40ull * i;
      std::uint32_t virtual_size = 0, virtual_address = 0, raw_size = 0, raw_offset = 0;
      if (!U32(header + 8, virtual_size) || !U32(header + 12, virtual_address) ||
          !U32(header + 16, raw_size) || !U32(header + 20, raw_offset)) {
        return false;
      }
      // The first comparison keeps the unsigned subtraction from wrapping. For a section at
      // address 0x2000 with file offset 0x600, the address 0x2010 becomes 0x610.
      if (rva >= virtual_address && rva - virtual_address < std::max(virtual_size, raw_size)) {
        out = static_cast<std::uint64_t>(raw_offset) + (rva - virtual_address);
        // The larger of the two sizes may reach past the data in the file, so the result is
        // checked against the file's end as well.
        return out < bytes_.size();
      }
    }
    return false;
  }
  bool CString(std::uint32_t rva, std::string& out) const {
    std::uint64_t at = 0;
    if (!Offset(rva, at)) return false;
    // The search is bounded by the file's end; a name without a closing NUL is an error, not a
    // shortened name.
    const std::size_t end = bytes_.find('\0', at);
    if (end == std::string::npos) return false;
    out = bytes_.substr(at, end - at);
    return true;
  }

  std::string bytes_;
  // Mutable because ReadExports is const yet stores the section table's place for Offset.
  mutable std::uint64_t section_table_ = 0;
  mutable std::uint16_t sections_ = 0;
};

TEST(ModuleExports, ByNameAndOrdinalAsTheDefFileSays) {
  const std::map<std::string, std::uint32_t> expected = DefFileExports(VYX_MODULE_DEF_PATH);
  // Checking the two names first keeps an unread .def file, which gives an empty map, from
  // matching a module without named exports.
  ASSERT_EQ(expected.count("PluginMain"), 1u);
  EXPECT_EQ(expected.at("PluginMain"), 1u);
  ASSERT_EQ(expected.count("UIProc"), 1u);
  EXPECT_EQ(expected.at("UIProc"), 2u);
  for (const char* path : {VYX_PRODUCT_MODULE_PATH, VYX_TEST_MODULE_PATH}) {
    SCOPED_TRACE(path);
    const PeFile file(path);
    std::string name;
    std::map<std::string, std::uint32_t> ordinals;
    ASSERT_TRUE(file.ReadExports(name, ordinals));
    EXPECT_EQ(name, "VYXCapture.8ba");
    // Comparing whole maps also catches an export that the .def file doesn't name.
    EXPECT_EQ(ordinals, expected);
  }
}

}  // namespace

#endif
