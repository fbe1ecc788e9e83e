// Version blocks: the checked reader of their nodes with well-formed and malformed blocks, and
// the version API over image files written here (in both builds) and malformed images (POSIX).

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resource_file.h"
#include "platform/version.h"
#include "tests/platform/version_images.h"

namespace {

using plat::res::FindVersionValue;
using plat::res::VersionValue;

const char* const kInternalName = "\\StringFileInfo\\040904b0\\InternalName";
const char* const kFileVersion = "\\StringFileInfo\\040904b0\\FileVersion";
const char* const kCompanyName = "\\StringFileInfo\\040904b0\\CompanyName";
const char* const kTranslation = "\\VarFileInfo\\Translation";

// The block in a heap buffer of exactly its size, so that a read past it is reported.
struct Exact {
  explicit Exact(const Bytes& bytes) : size(bytes.size()), data(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]) {
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  }
  std::size_t size;
  std::unique_ptr<std::uint8_t[]> data;
};

bool Find(const Bytes& block, const char* path, VersionValue& value) {
  const Exact exact(block);
  const bool found = FindVersionValue(exact.data.get(), exact.size, path, value);
  if (found) {
    EXPECT_LE(value.offset + value.bytes, block.size()) << path;
  }
  return found;
}

std::string TextOf(const Bytes& block, const VersionValue& value) {
  std::string text;
  for (std::size_t i = 0; i < value.units; ++i) {
    text.push_back(static_cast<char>(block[value.offset + 2 * i] | (block[value.offset + 2 * i + 1] << 8)));
  }
  return text;
}

TEST(VersionBlockTest, FindsValuesByPath) {
  const Bytes block = HostBlockBytes(HostBlock{});
  VersionValue v;
  ASSERT_TRUE(Find(block, "\\", v));
  EXPECT_FALSE(v.text);
  EXPECT_EQ(v.bytes, 52u);
  EXPECT_EQ(Bytes(block.begin() + v.offset, block.begin() + v.offset + 52), FixedInfoBytes(FixedInfo{}));
  ASSERT_TRUE(Find(block, "", v));
  EXPECT_EQ(v.bytes, 52u);

  ASSERT_TRUE(Find(block, kTranslation, v));
  EXPECT_EQ(Bytes(block.begin() + v.offset, block.begin() + v.offset + v.bytes), (Bytes{0x09, 0x04, 0xB0, 0x04}));

  ASSERT_TRUE(Find(block, kInternalName, v));
  EXPECT_TRUE(v.text);
  EXPECT_EQ(TextOf(block, v), std::string("photoshp", 9));  // the NUL is part of the value
  ASSERT_TRUE(Find(block, "stringfileinfo\\040904B0\\INTERNALNAME", v));  // case and leading '\' do not matter
  EXPECT_EQ(TextOf(block, v), std::string("photoshp", 9));
  ASSERT_TRUE(Find(block, kFileVersion, v));
  EXPECT_EQ(TextOf(block, v), std::string("7.0", 4));
  ASSERT_TRUE(Find(block, "\\StringFileInfo\\040904b0", v));  // a node without a value of its own
  EXPECT_EQ(v.bytes, 0u);

  for (const char* absent : {"\\StringFileInfo\\040904b0\\Internal", "\\StringFileInfo\\040904b0\\InternalName\\x",
                             "\\StringFileInfo\\04090000\\InternalName", "\\VarFileInfo\\Translation2"}) {
    EXPECT_FALSE(Find(block, absent, v)) << absent;
  }
  EXPECT_FALSE(FindVersionValue(nullptr, 10, "\\", v));
  EXPECT_FALSE(FindVersionValue(block.data(), block.size(), nullptr, v));
}

TEST(VersionBlockTest, MalformedBlocks) {
  const Bytes good = HostBlockBytes(HostBlock{});
  const std::size_t internal = NodeAt(good, "InternalName");
  const std::size_t company = NodeAt(good, "CompanyName");
  // The found (1), not found (0) or either (-1) answer of the root, CompanyName (before the
  // spoilt node), InternalName and FileVersion (after it).
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    int root, company_name, internal_name, file_version;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, 0, 0, 0, 0},
      {"shorter than a header", [](Bytes& b) { b.resize(5); }, 0, 0, 0, 0},
      {"root length below a header", [](Bytes& b) { SetWord(b, 0, 5); }, 0, 0, 0, 0},
      {"root longer than the bytes", [](Bytes& b) { SetWord(b, 0, static_cast<std::uint16_t>(b.size() + 4)); }, 0, 0, 0, 0},
      {"root key unterminated in the root", [](Bytes& b) { SetWord(b, 0, 20); }, 0, 0, 0, 0},
      {"child of length 0", [&](Bytes& b) { SetWord(b, internal, 0); }, 1, 1, 0, 0},
      {"child longer than its parent", [&](Bytes& b) { SetWord(b, internal, 0xFFFF); }, 1, 1, 0, 0},
      {"child's key unterminated in the child", [&](Bytes& b) { SetWord(b, internal, 12); }, 1, 1, 0, 0},
      {"text value longer than its node", [&](Bytes& b) { SetWord(b, company + 2, 0xFFFF); }, 1, 1, 1, 1},
      {"root value longer than the fixed info", [](Bytes& b) { SetWord(b, 2, 200); }, 1, -1, -1, -1},
      {"root value shorter than the fixed info", [](Bytes& b) { SetWord(b, 2, 10); }, 1, -1, -1, -1},
  };
  for (const Case& k : cases) {
    Bytes block = good;
    k.spoil(block);
    VersionValue v;
    const int answers[] = {Find(block, "\\", v), Find(block, kCompanyName, v), Find(block, kInternalName, v),
                           Find(block, kFileVersion, v)};
    const int expect[] = {k.root, k.company_name, k.internal_name, k.file_version};
    for (int i = 0; i < 4; ++i) {
      if (expect[i] >= 0) {
        EXPECT_EQ(answers[i], expect[i]) << k.what << " query " << i;
      }
    }
  }
  // A text value that claims more than its node holds is cut at the node's end.
  Bytes longer = good;
  SetWord(longer, company + 2, 0xFFFF);
  VersionValue v;
  ASSERT_TRUE(Find(longer, kCompanyName, v));
  EXPECT_EQ(v.offset + v.bytes, internal);  // the CompanyName node ends where InternalName starts
  // The root's value is what its node holds.
  Bytes short_root = good;
  SetWord(short_root, 2, 10);
  ASSERT_TRUE(Find(short_root, "\\", v));
  EXPECT_EQ(v.bytes, 10u);
}

// Every cut of a block, with the root length saying where it ends (as the version API leaves a
// block it could copy only in part): nodes cut off are not found, whole ones are, and nothing
// outside the bytes is read.
TEST(VersionBlockTest, TruncatedBlocks) {
  const Bytes good = HostBlockBytes(HostBlock{});
  // The string table ends with FileVersion: header and key (30 bytes), padding to 32, "7.0".
  const std::size_t file_version_end = NodeAt(good, "FileVersion") + 32 + 8;
  for (std::size_t n = 0; n <= good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    if (n >= 2) SetWord(cut, 0, static_cast<std::uint16_t>(n));
    VersionValue v;
    const bool root = Find(cut, "\\", v);
    EXPECT_EQ(root, n >= 38) << n;  // header and "VS_VERSION_INFO" with its NUL
    if (root) {
      EXPECT_EQ(v.bytes, n >= 92 ? 52u : (n > 40 ? n - 40 : 0u)) << n;
    }
    // The string table is one node: found only when the cut leaves it whole.
    EXPECT_EQ(Find(cut, kInternalName, v), n >= file_version_end) << n;
    EXPECT_EQ(Find(cut, kTranslation, v), n == good.size()) << n;
  }
}

// The version API over an image file of this build's kind.
TEST(VersionApiTest, ReadsTheImagesBlock) {
  HostBlock host;
  host.internal_name = "Adobe Illustrator";
  host.file_version = "10.3";
  host.info.flags = 0x2;
  host.info.file_os = 0x40004;
  const ScratchFile image("image", ImageWith(HostBlockBytes(host)));
  plat::DWORD handle = 77;
  const plat::DWORD size = plat::GetFileVersionInfoSizeA(image.path(), &handle);
  ASSERT_GT(size, HostBlockBytes(host).size());
  EXPECT_EQ(handle, 0u);
  std::vector<char> buffer(size + 1);
  ASSERT_TRUE(plat::GetFileVersionInfoA(image.path(), handle, size, buffer.data()));

  void* value = nullptr;
  plat::UINT length = 0;
  ASSERT_TRUE(plat::VerQueryValueA(buffer.data(), "\\", &value, &length));
  ASSERT_EQ(length, 52u);
  plat::VS_FIXEDFILEINFO info;
  std::memcpy(&info, value, sizeof info);
  EXPECT_EQ(info.dwSignature, kFixedSignature);
  EXPECT_EQ(info.dwFileVersionMS, 0x00070000u);
  EXPECT_EQ(info.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(info.dwFileFlags, 0x2u);
  EXPECT_EQ(info.dwFileOS, 0x40004u);

  ASSERT_TRUE(plat::VerQueryValueA(buffer.data(), kTranslation, &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(std::memcmp(value, "\x09\x04\xB0\x04", 4), 0);

  for (const auto& [path, text] : {std::pair{kInternalName, "Adobe Illustrator"}, std::pair{kFileVersion, "10.3"},
                                   std::pair{kCompanyName, "A Maker"}}) {
    ASSERT_TRUE(plat::VerQueryValueA(buffer.data(), path, &value, &length)) << path;
    ASSERT_GE(length, std::strlen(text)) << path;
    EXPECT_EQ(std::string(static_cast<const char*>(value), std::strlen(text)), text) << path;
  }
  EXPECT_FALSE(plat::VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904b0\\SpecialBuild", &value, &length));
}

TEST(VersionApiTest, FilesWithoutABlock) {
  const ScratchFile text("text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const std::string missing = std::string(text.path()) + ".missing";
  for (const char* path : {text.path(), missing.c_str()}) {
    plat::DWORD handle = 0;
    EXPECT_EQ(plat::GetFileVersionInfoSizeA(path, &handle), 0u) << path;
    char buffer[64] = {};
    EXPECT_FALSE(plat::GetFileVersionInfoA(path, 0, sizeof buffer, buffer)) << path;
  }
}

#if !defined(_WIN32)
// The POSIX reader checks the image's headers, note segments and .res before it uses them.
TEST(VersionApiTest, MalformedImages) {
  const Bytes res = ResFileWith(HostBlockBytes(HostBlock{}));
  const Bytes good = ElfImageWith(res);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"not ELF", [](Bytes& b) { b[1] = 'X'; }},
      {"32-bit class", [](Bytes& b) { b[4] = 1; }},
      {"big-endian", [](Bytes& b) { b[5] = 2; }},
      {"cut inside the header", [](Bytes& b) { b.resize(40); }},
      {"program headers past the end", [](Bytes& b) { Set32(b, 32, 0xFFFFFF00u); }},
      {"program header entries too small", [](Bytes& b) { b[54] = 20; }},
      {"too many program headers", [](Bytes& b) { b[56] = 0xFF; b[57] = 0xFF; }},
      {"note segment past the end", [](Bytes& b) { Set32(b, 64 + 32, 0x7FFFFFFF); }},
      {"note offset past the end", [](Bytes& b) { Set32(b, 64 + 8, 0x7FFFFFFF); }},
      {"note descriptor longer than the segment", [](Bytes& b) { Set32(b, 124, 0xFFFF); }},
      {"note of another name", [](Bytes& b) { b[132] = 'Z'; }},
      {"res entry longer than the file", [](Bytes& b) { Set32(b, 136 + 32, 0xFFFFFF); }},
      {"no version resource", [](Bytes& b) { b[136 + 32 + 10] = 17; }},
      {"version block below a root header", [](Bytes& b) { Set32(b, 136 + 32, 4); }},
      {"root length below a header", [](Bytes& b) { b[136 + 64] = 4; b[136 + 65] = 0; }},
      {"cut inside the note", [](Bytes& b) { b.resize(b.size() - 100); }},
  };
  for (const Case& k : cases) {
    Bytes image = good;
    k.spoil(image);
    const ScratchFile file("bad", image);
    plat::DWORD handle = 0;
    EXPECT_EQ(plat::GetFileVersionInfoSizeA(file.path(), &handle), 0u) << k.what;
    std::vector<char> buffer(4096);
    EXPECT_FALSE(plat::GetFileVersionInfoA(file.path(), 0, 4096, buffer.data())) << k.what;
  }
  // The unspoilt image reads.
  const ScratchFile file("good", good);
  plat::DWORD handle = 0;
  EXPECT_GT(plat::GetFileVersionInfoSizeA(file.path(), &handle), 0u);
}

// A block whose root claims more than the resource holds, and a buffer too small for all of
// it: the copy's root length says how much was kept, and only whole nodes within it are found.
TEST(VersionApiTest, PartialBlocks) {
  const Bytes block = HostBlockBytes(HostBlock{});
  Bytes claims_more = block;
  SetWord(claims_more, 0, static_cast<std::uint16_t>(block.size() + 40));
  const ScratchFile image("longer", ElfImageWith(ResFileWith(claims_more)));
  plat::DWORD handle = 0;
  const plat::DWORD size = plat::GetFileVersionInfoSizeA(image.path(), &handle);
  EXPECT_EQ(size, 2 * ((block.size() + 3) & ~std::size_t{3}));  // the block, and as much again
  std::vector<char> buffer(size);
  ASSERT_TRUE(plat::GetFileVersionInfoA(image.path(), 0, size, buffer.data()));
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[0]) | (static_cast<std::uint8_t>(buffer[1]) << 8), block.size());
  void* value = nullptr;
  plat::UINT length = 0;
  EXPECT_TRUE(plat::VerQueryValueA(buffer.data(), kTranslation, &value, &length));

  // A buffer of 200 bytes keeps 100 of them (as much room again for texts): the root, not the
  // string table.
  std::vector<char> small(200);
  ASSERT_TRUE(plat::GetFileVersionInfoA(image.path(), 0, 200, small.data()));
  EXPECT_EQ(static_cast<std::uint8_t>(small[0]), 100);
  EXPECT_TRUE(plat::VerQueryValueA(small.data(), "\\", &value, &length));
  EXPECT_FALSE(plat::VerQueryValueA(small.data(), kInternalName, &value, &length));
  std::vector<char> tiny(11);
  EXPECT_FALSE(plat::GetFileVersionInfoA(image.path(), 0, 11, tiny.data()));
}
#endif

}  // namespace
