// The string table as LoadStringA gives it, the version block and the manifest.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/resources.h"
#include "ImageResources.h"
#include "ResBytes.h"

namespace {

// The buffer is filled with 'x' first, so strlen matches the returned length only if the NUL
// stands directly behind the text. Text of 512 characters or more would not fit in full.
std::string LoadString(plat::UINT id) {
  char buffer[512];
  std::memset(buffer, 'x', sizeof buffer);
  const int length = plat::LoadStringA(plat::GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::vector<std::string> Lines(const std::string& text) {
  // Starting with one empty line means n line breaks give n + 1 lines: "a\n\nb" becomes "a", ""
  // and "b", and an empty text gives one empty line.
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

TEST(StringTable, AboutTextIsSevenLines) {
  const std::vector<std::string> lines = Lines(LoadString(16000));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "VYX Capture");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Version CS6 Release ");
  EXPECT_FALSE(lines[3].empty());
  EXPECT_FALSE(lines[4].empty());
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "A Capture plug-in module for VYX Merva\xAE.");
  // At most 254 characters leave room for the terminating NUL.
  EXPECT_LT(LoadString(16000).size(), 255u);  // the About box loads it into 255 bytes
}

TEST(StringTable, EscapedAboutTextIsTheSameWithBackslashN) {
  const std::vector<std::string> lines = Lines(LoadString(16000));
  ASSERT_EQ(lines.size(), 7u);
  std::string escaped = lines[0];
  for (const std::string& part : {std::string("\\n\\n"), lines[2], std::string("\\n"), lines[3],
                                  std::string(" "), lines[4], std::string("\\n\\n"), lines[6],
                                  std::string("\\n\\n\\n\\n")}) {
    escaped += part;
  }
  EXPECT_EQ(LoadString(16002), escaped);
}

TEST(StringTable, AlertTexts) {
  const std::map<plat::UINT, std::string> texts = {
      {16989, "-- how'd we get here? Aliens?!"},
      {16990, "An integer is required between ^1 and ^2."},
      {16991, "A decimal number is required between ^1 and ^2."},
      {16992, "This plug-in requires Adobe Photoshop\xAE ^1 or later functionality."},
      {16993, "This plug-in is incompatible with this version of the host program."},
      {16994, "the required suite \\'^0\\' is unavailable"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(LoadString(id), text) << id;
  // "the required suite " is 19 characters long, so the backslash itself is part of the stored
  // string and not an escape that was resolved on the way.
  EXPECT_EQ(LoadString(16994).find('\\'), 19u);
}

TEST(StringTable, AbsentStringsLoadAsNothing) {
  // Strings are stored in blocks of 16 ids. 16001, 16003 and 16995 are empty slots in blocks that
  // exist, since 16000 and 16992 begin such blocks; 0, 5 and 0xFFFF belong to blocks with no entry
  // at all. Both kinds must give length 0 and an empty buffer.
  for (const plat::UINT id : {0u, 16001u, 16003u, 16995u, 5u, 0xFFFFu}) {
    char buffer[8] = "garbage";
    EXPECT_EQ(plat::LoadStringA(plat::GetModuleHandleA(nullptr), id, buffer, sizeof buffer), 0) << id;
    EXPECT_EQ(buffer[0], '\0') << id;
  }
}

TEST(StringTable, CopiesAtMostSizeMinusOneAndTheNul) {
  plat::HMODULE self = plat::GetModuleHandleA(nullptr);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 5 gives four characters and a NUL at index 4, so index 5 must keep its 'x'. With
  // size 0 not even a NUL is written.
  EXPECT_EQ(plat::LoadStringA(self, 16000, buffer, 5), 4);
  EXPECT_STREQ(buffer, "VYX ");
  EXPECT_EQ(buffer[5], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(plat::LoadStringA(self, 16000, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(plat::LoadStringA(self, 16000, nullptr, 8), 0);
}

// A node of the version resource: length, value length, type, key, value, children.
struct VersionNode {
  // The node's own stored length is not kept, which is why the parser reads it again for each
  // child.
  std::u16string key;
  std::uint16_t type = 0;
  std::string value;  // raw bytes
  std::vector<VersionNode> children;
};

// Parses the node at bytes and, by recursion, all nodes below it; size is what remains of the
// enclosing node. Offsets count from this node's start, and as children begin at multiples of 4,
// the alignment also holds relative to the root. A failure anywhere fails the whole tree and may
// leave node partly filled.
bool ParseVersionNode(const std::uint8_t* bytes, std::size_t size, VersionNode& node) {
  ByteReader in(bytes, size);
  const std::uint16_t length = in.U16();
  const std::uint16_t value_length = in.U16();
  node.type = in.U16();
  // The three header fields take 6 bytes. Refusing smaller lengths also guarantees that the child
  // loop below moves forward.
  if (!in.ok() || length < 6 || length > size) return false;
  for (;;) {
    const std::uint16_t unit = in.U16();
    if (!in.ok()) return false;
    if (unit == 0) break;
    node.key.push_back(static_cast<char16_t>(unit));
  }
  // Values begin on a 4-byte boundary. For the root, 6 bytes of header and the 32 bytes of
  // "VS_VERSION_INFO" with its NUL end at 38, so the value begins at 40.
  in.Seek((in.at() + 3) & ~std::size_t{3});
  // A text value's length counts UTF-16 units, a binary one's bytes.
  node.value = in.Bytes(node.type == 1 ? 2u * value_length : value_length);
  if (!in.ok()) return false;
  std::size_t at = (in.at() + 3) & ~std::size_t{3};
  while (at < length) {
    VersionNode child;
    if (!ParseVersionNode(bytes + at, length - at, child)) return false;
    ByteReader child_head(bytes + at, length - at);
    const std::uint16_t child_length = child_head.U16();
    node.children.push_back(std::move(child));
    // A node's length leaves out the padding behind it, so the next position is rounded up: a
    // child of 38 bytes at 92 ends at 130 and the next one starts at 132.
    at = (at + child_length + 3) & ~std::size_t{3};
  }
  return true;
}

// Looks at direct children only and returns the first match. The pointer refers into
// node.children, so it is valid only while that node lives and its children are not changed.
const VersionNode* Child(const VersionNode& node, const std::u16string& key) {
  for (const VersionNode& child : node.children) {
    if (child.key == key) return &child;
  }
  return nullptr;
}

std::string TextValue(const VersionNode& node) {
  std::string out;
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    // The casts to an unsigned byte prevent sign extension of values from 0x80 up, which would
    // otherwise spoil the combined unit. Only the low byte of each unit is kept, so 0x00AE becomes
    // "\xAE".
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>(node.value[i]) |
                                                (static_cast<std::uint8_t>(node.value[i + 1]) << 8));
    if (unit == 0) break;
    out.push_back(static_cast<char>(unit));
  }
  return out;
}

TEST(VersionBlock, FixedInfoStringsAndTranslation) {
  const plat::res::ResourceEntry* entry = CompiledEntry(plat::MAKEINTRESOURCEA(1), plat::RT_VERSION);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->language, 1033);
  VersionNode root;
  ASSERT_TRUE(ParseVersionNode(entry->data, entry->size, root));
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");

  // The fixed block is 13 fields of 32 bits. The 11 reads below cover all but the last two.
  ASSERT_EQ(root.value.size(), 52u);
  ByteReader fixed(reinterpret_cast<const std::uint8_t*>(root.value.data()), root.value.size());
  EXPECT_EQ(fixed.U32(), 0xFEEF04BDu);  // signature
  EXPECT_EQ(fixed.U32(), 0x00010000u);  // structure version
  EXPECT_EQ(fixed.U32(), 0x000A0000u);  // file version 10.0
  EXPECT_EQ(fixed.U32(), 0u);           // .0.0
  EXPECT_EQ(fixed.U32(), 0x000A0000u);  // product version 10.0
  EXPECT_EQ(fixed.U32(), 0u);
  EXPECT_EQ(fixed.U32(), 0x3Fu);        // flags mask
  EXPECT_EQ(fixed.U32(), 0u);           // flags
  EXPECT_EQ(fixed.U32(), 0x40004u);     // Windows NT, 32-bit Windows API
  EXPECT_EQ(fixed.U32(), 2u);           // a DLL
  EXPECT_EQ(fixed.U32(), 0u);           // subtype

  const VersionNode* string_info = Child(root, u"StringFileInfo");
  ASSERT_NE(string_info, nullptr);
  // The key is the language 0x0409 and the code page 0x04B0 in hexadecimal, the same pair that the
  // Translation value holds as little-endian 16-bit numbers.
  const VersionNode* table = Child(*string_info, u"040904b0");
  ASSERT_NE(table, nullptr);
  std::map<std::u16string, std::string> values;
  for (const VersionNode& value : table->children) values[value.key] = TextValue(value);
  const std::vector<std::u16string> empty = {u"Comments", u"LegalTrademarks", u"PrivateBuild",
                                              u"SpecialBuild"};
  const std::vector<std::u16string> named = {u"CompanyName",     u"FileDescription", u"InternalName",
                                              u"LegalCopyright",  u"OriginalFilename", u"ProductName"};
  // Four empty, six named and two version strings make 12. The count must be checked before the
  // lookups below, because operator[] on a map adds a missing key.
  EXPECT_EQ(values.size(), empty.size() + named.size() + 2);
  // The version strings say 11.0 while the fixed block says 10.0. They are separate fields, so
  // each is pinned to its own value.
  EXPECT_EQ(values[u"FileVersion"], "11.0");
  EXPECT_EQ(values[u"ProductVersion"], "11.0");
  for (const std::u16string& key : empty) {
    ASSERT_EQ(values.count(key), 1u);
    EXPECT_EQ(values[key], "");
  }
  for (const std::u16string& key : named) {
    ASSERT_EQ(values.count(key), 1u);
    EXPECT_NE(values[key], "");
  }
  EXPECT_EQ(values[u"OriginalFilename"], "VYXCapture.8ba");
  EXPECT_EQ(values[u"ProductName"], "VYX Capture");

  const VersionNode* var_info = Child(root, u"VarFileInfo");
  ASSERT_NE(var_info, nullptr);
  const VersionNode* translation = Child(*var_info, u"Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->value, std::string("\x09\x04\xB0\x04", 4));
}

TEST(Manifest, AsInvokerWithoutUiAccess) {
  const plat::res::ResourceEntry* entry = CompiledEntry(plat::MAKEINTRESOURCEA(2), plat::RT_MANIFEST);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->language, 1033);
  const std::string manifest(reinterpret_cast<const char*>(entry->data), entry->size);
  // An exact text search, so a different attribute order or spacing in the manifest fails it too.
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
}

TEST(CompiledResources, AllEnglishUsAndTheSameBytesInTheImage) {
  ASSERT_EQ(CompiledEntries().size(), 9u);  // PIPL, AETE, 2 dialogs, 3 string blocks, version, manifest
  for (const plat::res::ResourceEntry& entry : CompiledEntries()) {
    EXPECT_EQ(entry.language, 1033);
    EXPECT_TRUE(entry.type.is_ordinal || entry.type.text == u"PIPL" || entry.type.text == u"AETE");
  }
  ExpectImageHoldsCompiledResources(plat::GetModuleHandleA(nullptr));
}

}  // namespace
