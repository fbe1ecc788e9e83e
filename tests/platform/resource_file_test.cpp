// The platform's reader of compiled resources with malformed input, names and code pages.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform/resource_file.h"
#include "platform/resources.h"
#include "tests/plugin/resources/ResBytes.h"

namespace {

using plat::res::ResourceEntry;

// A private copy that a test may corrupt without touching the shared bytes.
std::vector<std::uint8_t> CompiledCopy() {
  return {kCompiledResources,
          kCompiledResources + kCompiledResourcesSize};
}

// Parsed entries point into the file's buffer and own nothing, so the vector must outlive them. An
// entry may end exactly at the end of the buffer, but not beyond it.
void ExpectEntriesInside(const std::vector<ResourceEntry>& entries, const std::vector<std::uint8_t>& file) {
  for (const ResourceEntry& entry : entries) {
    ASSERT_GE(entry.data, file.data());
    ASSERT_LE(entry.data + entry.size, file.data() + file.size());
  }
}

TEST(ResourceReader, EveryTruncationIsRejectedOrEndsAtAnEntry) {
  const std::vector<std::uint8_t> whole = CompiledCopy();
  // Entries are padded to 4 bytes, so up to four lengths can count as the end of one entry: its
  // last data byte and up to 3 bytes of padding after it. The extra 1 in the bound below stands
  // for the marker entry at the start of the file.
  std::size_t accepted = 0;
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // An exact-size copy, so that the address sanitizer sees any read past the end.
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    std::vector<ResourceEntry> entries;
    if (plat::res::ParseResFile(part.data(), part.size(), entries)) {
      ++accepted;
      ExpectEntriesInside(entries, part);
      EXPECT_LE(entries.size(), CompiledEntries().size());
    } else {
      // A refusal leaves no partial list, even when the entries before the cut were whole.
      EXPECT_TRUE(entries.empty());
    }
  }
  // Only a cut at the end of an entry (before or within its padding) leaves a valid file.
  EXPECT_LE(accepted, 4 * (CompiledEntries().size() + 1));
}

TEST(ResourceReader, CorruptHeadersAreRejected) {
  struct Corruption {
    const char* what;
    std::size_t offset;  // in the first real entry, which starts at 32
    std::uint32_t value;
  };
  // An entry opens with its data size, then its header size, so 32 and 36 are those fields of the
  // first real entry and 0 is the marker's data size. 0xFFFFFFFF tests the arithmetic: rounded up
  // to 4 in 32 bits, it wraps to 0 and would look like a small entry. A header of 8 bytes covers
  // just the two sizes, and 0x29 is 41, no multiple of 4.
  const std::vector<Corruption> corruptions = {
      {"data size past the end", 32, 0x7FFFFFF0},
      {"data size wrapping", 32, 0xFFFFFFFF},
      {"header size past the end", 36, 0x7FFFFFF0},
      {"header size below its fields", 36, 8},
      {"header size unaligned", 36, 0x29},
      {"marker with data", 0, 4},
  };
  for (const Corruption& corruption : corruptions) {
    std::vector<std::uint8_t> file = CompiledCopy();
    std::memcpy(file.data() + corruption.offset, &corruption.value, 4);  // little-endian host
    std::vector<ResourceEntry> entries;
    EXPECT_FALSE(plat::res::ParseResFile(file.data(), file.size(), entries)) << corruption.what;
    EXPECT_TRUE(entries.empty());
  }

  // A type text that never ends inside the header.
  std::vector<std::uint8_t> file = CompiledCopy();
  // The type follows the two sizes, at 32 + 8 = 40. Bytes 40 to 63 become twelve units of 0x4141,
  // which are neither a terminator nor the 0xFFFF that marks an ordinal.
  for (std::size_t at = 40; at < 64; ++at) file[at] = 'A';
  std::vector<ResourceEntry> entries;
  EXPECT_FALSE(plat::res::ParseResFile(file.data(), file.size(), entries));
  // A null pointer is refused even when the length claims 64 bytes.
  EXPECT_FALSE(plat::res::ParseResFile(nullptr, 64, entries));
}

TEST(ResourceReader, AnyByteOverwrittenNeverReadsOutside) {
  const std::vector<std::uint8_t> whole = CompiledCopy();
  // Each position takes three values, so this parses 768 damaged files. The compiled file has to
  // be at least 256 bytes long for the index to stay inside it.
  for (std::size_t at = 0; at < 256; ++at) {
    for (const std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> file = whole;
      file[at] = value;
      std::vector<ResourceEntry> entries;
      // Either outcome is fine here, since some bytes do not affect validity; what counts is that
      // accepted entries stay inside the buffer.
      if (plat::res::ParseResFile(file.data(), file.size(), entries)) ExpectEntriesInside(entries, file);
    }
  }
}

TEST(ResourceReader, NamesMatchAsWindowsDoes) {
  // is_ordinal is not set here, so the cases rely on its default being true.
  plat::res::ResourceId ordinal;
  ordinal.ordinal = 16000;
  plat::res::ResourceId text;
  text.is_ordinal = false;
  text.text = u"UIPARAM";
  struct Case {
    // Points at the ids above, which must outlive the table.
    const plat::res::ResourceId* id;
    const char* query;
    bool matches;
  };
  // After '#' the whole rest must be a decimal number that fits 16 bits; leading zeros are
  // allowed. A parser that narrowed first would turn 81536 into 16000 and match it. Text compares
  // without regard to case and over its full length, so neither a prefix nor a longer name
  // matches.
  const std::vector<Case> cases = {
      {&ordinal, plat::MAKEINTRESOURCEA(16000), true},
      {&ordinal, plat::MAKEINTRESOURCEA(16001), false},
      {&ordinal, "#16000", true},
      {&ordinal, "#016000", true},
      {&ordinal, "#16000x", false},
      {&ordinal, "#", false},
      {&ordinal, "#99999", false},
      {&ordinal, "#81536", false},  // 16000 + 65536
      {&ordinal, "# 16000", false},
      {&ordinal, "#-16000", false},
      {&ordinal, "16000", false},
      {&text, "UIPARAM", true},
      {&text, "uiParam", true},
      {&text, "UIPARAMS", false},
      {&text, "UIPARA", false},
      {&text, plat::MAKEINTRESOURCEA(1), false},
  };
  for (const Case& c : cases) {
    // An ordinal query is a small number in pointer form, so streaming it as text would read from
    // an invalid address.
    EXPECT_EQ(plat::res::MatchesResourceId(*c.id, c.query), c.matches)
        << (plat::IS_INTRESOURCE(c.query) ? "(ordinal)" : c.query);
  }
  EXPECT_NE(CompiledEntry("uiparam", plat::RT_DIALOG), nullptr);
  // The type is matched without regard to case too, and a numeric name may be given as text.
  EXPECT_NE(CompiledEntry("#16000", "pipl"), nullptr);
  EXPECT_EQ(CompiledEntry("#16001", "PIPL"), nullptr);
  EXPECT_EQ(CompiledEntry(nullptr, "PIPL"), nullptr);
}

TEST(ResourceReader, StringBlocksAreBoundsChecked) {
  // Block: string 0 "AB", string 1 empty, string 2 claims 5 units but has 1.
  const std::vector<std::uint8_t> block = {2, 0, 'A', 0, 'B', 0, 0, 0, 5, 0, 'C', 0};
  std::u16string text;
  EXPECT_TRUE(plat::res::StringFromBlock(block.data(), block.size(), 0, text));
  EXPECT_EQ(text, u"AB");
  EXPECT_TRUE(plat::res::StringFromBlock(block.data(), block.size(), 1, text));
  EXPECT_EQ(text, u"");
  // String 2 needs 5 units, 10 bytes, but only 2 bytes follow its length.
  EXPECT_FALSE(plat::res::StringFromBlock(block.data(), block.size(), 2, text));
  // String 3 can only be reached by stepping over string 2, whose length already leads past the
  // end.
  EXPECT_FALSE(plat::res::StringFromBlock(block.data(), block.size(), 3, text));
  // A block holds 16 strings, so the indexes run from 0 to 15.
  EXPECT_FALSE(plat::res::StringFromBlock(block.data(), block.size(), 16, text));
  // The block number is the id divided by 16, plus 1: 16000 / 16 + 1 = 1001, and 15 / 16 + 1 = 1.
  EXPECT_EQ(plat::res::StringBlockId(16000), 1001);
  EXPECT_EQ(plat::res::StringBlockId(15), 1);
}

// An ELF note: sizes and type in the host's byte order, name and descriptor padded to 4.
void AppendNote(std::vector<std::uint8_t>& segment, const std::string& name, std::uint32_t type,
                const std::string& descriptor) {
  auto append32 = [&segment](std::uint32_t value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    segment.insert(segment.end(), bytes, bytes + 4);
  };
  // The sizes are stored without padding, so a reader has to round up by itself: "abcde" is
  // recorded as 5 and takes 8 bytes.
  append32(static_cast<std::uint32_t>(name.size()));
  append32(static_cast<std::uint32_t>(descriptor.size()));
  append32(type);
  // Padding goes by the size of the whole segment, which works because each note starts at a
  // multiple of 4.
  for (const std::string* part : {&name, &descriptor}) {
    segment.insert(segment.end(), part->begin(), part->end());
    while (segment.size() % 4 != 0) segment.push_back(0);
  }
}

TEST(ResourceReader, NoteDescriptorFoundPastOtherNotesAndBoundsChecked) {
  constexpr char kName[4] = {'V', 'Y', 'X', '\0'};
  constexpr std::uint32_t kType = 0x31534552;
  std::vector<std::uint8_t> segment;
  // The explicit length 4 keeps the terminating zero, which an ELF note counts as part of its
  // name.
  AppendNote(segment, std::string("GNU\0", 4), 3, std::string(20, 'b'));  // a build id
  // The name is right and the type is not, so a search by name alone would stop at the wrong note.
  AppendNote(segment, std::string("VYX\0", 4), 7, "other type");
  AppendNote(segment, std::string("VYX\0", 4), kType, "abcde");
  const plat::BYTE* descriptor = nullptr;
  std::size_t size = 0;
  ASSERT_TRUE(plat::res::FindNoteDescriptor(segment.data(), segment.size(), kName, kType, descriptor, size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(descriptor), size), "abcde");

  for (std::size_t length = 0; length < segment.size(); ++length) {
    const std::vector<std::uint8_t> part(segment.begin(), segment.begin() + static_cast<std::ptrdiff_t>(length));
    const bool found = plat::res::FindNoteDescriptor(part.data(), part.size(), kName, kType, descriptor, size);
    // Found only once the whole descriptor is inside (its padding may be cut off).
    EXPECT_EQ(found, length >= segment.size() - 3) << length;
  }
  std::vector<std::uint8_t> huge_name = segment;
  huge_name[0] = 0xF0;  // the first note's name runs past the segment
  EXPECT_FALSE(plat::res::FindNoteDescriptor(huge_name.data(), huge_name.size(), kName, kType, descriptor, size));
  std::vector<std::uint8_t> huge_descriptor = segment;
  // Byte 7 is the top byte of the little-endian descriptor size, so 20 becomes 0x7F000014.
  huge_descriptor[7] = 0x7F;  // the first note's descriptor runs past the segment
  EXPECT_FALSE(
      plat::res::FindNoteDescriptor(huge_descriptor.data(), huge_descriptor.size(), kName, kType, descriptor, size));
  EXPECT_FALSE(plat::res::FindNoteDescriptor(nullptr, 64, kName, kType, descriptor, size));
}

TEST(ResourceReader, AnsiCodePage) {
  struct Case {
    std::u16string wide;
    std::string ansi;
  };
  // In this code page byte 0x80 is the euro sign, so U+0080 has no byte of its own and becomes
  // '?'. A surrogate pair is one character and gives one '?', not two.
  const std::vector<Case> cases = {
      {u"Merva\u00AE", "Merva\xAE"},
      {u"\u20AC\u2122\u0178", "\x80\x99\x9F"},
      {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // unassigned bytes round-trip
      {u"\u0080\u0100\u4E2D", "???"},                                // no mapping
      {u"a\U0001F600b", "a?b"},                                      // one '?' per character
      {std::u16string{char16_t{0xD800}, u'x'}, "?x"},                 // a lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(plat::res::AnsiFromUtf16(c.wide), c.ansi);
  // All 256 bytes must survive the way to UTF-16 and back, so no two of them may share a wide
  // character.
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t wide = plat::res::WideFromAnsi(static_cast<unsigned char>(byte));
    EXPECT_EQ(static_cast<unsigned char>(plat::res::AnsiFromWide(wide)), byte);
  }
}

TEST(ResourceReader, UnknownModulesAndHandlesAnswerAbsent) {
  static const int not_a_module = 0;
  plat::HMODULE self = plat::GetModuleHandleA(nullptr);
  EXPECT_EQ(plat::FindResourceA(self, "NOSUCH", plat::RT_DIALOG), nullptr);
  // The number 16000 exists under the type PIPL; name and type must both match.
  EXPECT_EQ(plat::FindResourceA(self, plat::MAKEINTRESOURCEA(16000), plat::RT_VERSION), nullptr);
#if !defined(_WIN32)
  // On Windows a made-up module or resource handle is the caller's fault; here it is answered.
  plat::HMODULE bogus = const_cast<int*>(&not_a_module) + 1;
  EXPECT_EQ(plat::FindResourceA(bogus, plat::MAKEINTRESOURCEA(16000), "PIPL"), nullptr);
  plat::HRSRC made_up = const_cast<int*>(&not_a_module);
  EXPECT_EQ(plat::SizeofResource(self, made_up), 0u);
  EXPECT_EQ(plat::LoadResourceBytes(self, made_up), nullptr);
  // The buffer starts non-empty, so the check below proves that a failed load writes an empty
  // string.
  char buffer[8] = "x";
  EXPECT_EQ(plat::LoadStringA(bogus, 16000, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
#endif
  EXPECT_EQ(plat::SizeofResource(self, nullptr), 0u);
  EXPECT_EQ(plat::LoadResourceBytes(self, nullptr), nullptr);
  (void)not_a_module;
}

}  // namespace
