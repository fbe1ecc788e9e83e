// Host application detection over version blocks written here (in image files of this build's
// kind, read through the version API), over raw ANSI blocks, and over the test program's own
// version block (the module's resources are linked into it).

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/types.h"
#include "plugin/HostVersion.h"
#include "tests/platform/version_images.h"

namespace {

// Signatures as their big-endian character values.
constexpr std::int32_t k8BIM = 0x3842494D;
constexpr std::int32_t kART3 = 0x41525433;
constexpr std::int32_t kART5 = 0x41525435;
constexpr std::int32_t kARTZ = 0x4152545A;
constexpr std::int32_t kALD5 = 0x414C4435;
constexpr std::int32_t kAD65 = 0x41443635;
constexpr std::int32_t kALD6 = 0x414C4436;

struct Expect {
  std::int32_t signature;
  int major, minor, bugfix, stage, os;
};

void ExpectRecord(const HostVersionRecord& r, const Expect& e, const std::string& what) {
  EXPECT_EQ(r.signature, e.signature) << what;
  EXPECT_EQ(r.major, e.major) << what;
  EXPECT_EQ(r.minor, e.minor) << what;
  EXPECT_EQ(r.bugfix, e.bugfix) << what;
  EXPECT_EQ(r.stage, e.stage) << what;
  EXPECT_EQ(r.reserved, 0) << what;
  EXPECT_EQ(r.os, e.os) << what;
}

HostVersionRecord ReadBlock(const Bytes& block) {
  const ScratchFile image("host", ImageWith(block));
  HostVersionRecord record;
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(ReadImageVersion(image.path(), &record), 0);
  return record;
}

class HostVersionTest : public ::testing::Test {
 protected:
  void TearDown() override { HostVersionResetCache(); }
};

TEST_F(HostVersionTest, RecordsFromVersionBlocks) {
  struct Case {
    const char* what;
    HostBlock block;
    Expect expect;
  };
  auto host = [](const char* name, const char* version) {
    HostBlock b;
    b.internal_name = name;
    b.file_version = version;
    return b;
  };
  auto with_os = [](HostBlock b, std::uint32_t os) {
    b.info.file_os = os;
    return b;
  };
  auto with_flags = [](HostBlock b, std::uint32_t mask, std::uint32_t flags) {
    b.info.flags_mask = mask;
    b.info.flags = flags;
    return b;
  };
  HostBlock wrong_signature = host("photoshp", "7.0");
  wrong_signature.info.signature = 0xFEEF04BC;
  HostBlock short_root = host("photoshp", "7.0");
  short_root.fixed_bytes = 48;
  // Without a translation entry, or with one too short to hold a pair, the strings are looked
  // up under language 0x0409 and code page 0.
  HostBlock no_translation = host("Photoshp", "7.0");
  no_translation.translation_bytes = 0;
  no_translation.table_key = "04090000";
  HostBlock short_translation = no_translation;
  short_translation.translation_bytes = 2;
  // A language below 0x1000 still names its table with eight digits.
  HostBlock neutral = host("PM65", "6.5");
  neutral.language = 0x0009;
  neutral.code_page = 0x04E4;

  const Case cases[] = {
      {"photoshp 7.0, release, 32-bit Windows", host("photoshp", "7.0"), {k8BIM, 7, 0, 0, 3, 12}},
      {"5.52", host("Photoshp", "5.52"), {k8BIM, 5, 5, 2, 3, 12}},
      {"6.0", host("PHOTOSHP", "6.0"), {k8BIM, 6, 0, 0, 3, 12}},
      {"5.5", host("Photoshp", "5.5"), {k8BIM, 5, 5, 0, 3, 12}},
      {"7.01", host("Photoshp", "7.01"), {k8BIM, 7, 0, 1, 3, 12}},
      {"5.10 below the threshold 11", host("Photoshp", "5.10"), {k8BIM, 5, 0, 10, 3, 12}},
      {"1,250", host("Photoshp", "1,250"), {k8BIM, 1, 25, 0, 3, 12}},
      {"no separator: all of it is the major number", host("Photoshp", "8"), {k8BIM, 8, 0, 0, 3, 12}},
      {"not a number", host("Photoshp", "seven"), {k8BIM, 0, 0, 0, 3, 12}},
      {"Illustrator", host("Adobe Illustrator", "10.0"), {kART5, 10, 0, 0, 3, 12}},
      {"PM65, not PM6", host("pm65", "6.5"), {kAD65, 6, 5, 0, 3, 12}},
      {"PM6", host("PM6", "6.0"), {kALD6, 6, 0, 0, 3, 12}},
      {"unknown name", host("Photoshop Elements", "7.0"), {0, 7, 0, 0, 3, 12}},
      {"NT", with_os(host("Photoshp", "7.0"), 0x40000), {k8BIM, 7, 0, 0, 3, 10}},
      {"16-bit Windows", with_os(host("Photoshp", "7.0"), 0x1), {k8BIM, 7, 0, 0, 3, 11}},
      {"NT, 32-bit Windows", with_os(host("Photoshp", "7.0"), 0x40004), {k8BIM, 7, 0, 0, 3, 12}},
      {"debug", with_flags(host("Photoshp", "7.0"), 0x3F, 0x3), {k8BIM, 7, 0, 0, 0, 12}},
      {"pre-release", with_flags(host("Photoshp", "7.0"), 0x3F, 0x2), {k8BIM, 7, 0, 0, 2, 12}},
      {"debug bit outside the mask", with_flags(host("Photoshp", "7.0"), 0x2, 0x1), {k8BIM, 7, 0, 0, 3, 12}},
      {"root of the wrong signature", wrong_signature, {k8BIM, 7, 0, 0, 0, 0}},
      {"root too short for the fixed info", short_root, {k8BIM, 7, 0, 0, 0, 0}},
      {"no translation", no_translation, {k8BIM, 7, 0, 0, 3, 12}},
      {"translation too short", short_translation, {k8BIM, 7, 0, 0, 3, 12}},
      {"neutral language", neutral, {kAD65, 6, 5, 0, 3, 12}},
  };
  for (const Case& k : cases) ExpectRecord(ReadBlock(HostBlockBytes(k.block)), k.expect, k.what);
}

// Text values are read as far as the length the version API answers, not to a NUL behind it.
TEST_F(HostVersionTest, TextsBoundedByTheirLengths) {
  HostBlock b;
  b.internal_name = "photoshpXYZ";
  b.file_version = "7.05";
  Bytes block = HostBlockBytes(b);
  SetWord(block, NodeAt(block, "InternalName") + 2, 8);  // "photoshp", no NUL
  SetWord(block, NodeAt(block, "FileVersion") + 2, 3);   // "7.0"
  ExpectRecord(ReadBlock(block), {k8BIM, 7, 0, 0, 3, 12}, "cut texts");
}

TEST_F(HostVersionTest, ImagesWithoutAReadableBlockLeaveTheRecordCleared) {
  const ScratchFile text("text", Bytes(64, 'x'));
  HostVersionRecord record;
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(ReadImageVersion(text.path(), &record), 0);
  ExpectRecord(record, {0, 0, 0, 0, 0, 0}, "not an image");
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(ReadImageVersion((std::string(text.path()) + ".missing").c_str(), &record), 0);
  ExpectRecord(record, {0, 0, 0, 0, 0, 0}, "no file");
}

#if !defined(_WIN32)
// A block cut inside its string table (the resource ends before its root says): the strings
// are not found through the API, and the raw search finds no ANSI key in UTF-16 text.
TEST_F(HostVersionTest, TruncatedBlock) {
  const Bytes whole = HostBlockBytes(HostBlock{});
  Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(NodeAt(whole, "InternalName") + 20));
  ExpectRecord(ReadBlock(cut), {0, 0, 0, 0, 3, 12}, "cut");
}
#endif

TEST_F(HostVersionTest, PackedVersionsAndFamilies) {
  HostBlock photoshop;
  photoshop.internal_name = "photoshp";
  const ScratchFile seven("seven", ImageWith(HostBlockBytes(photoshop)));
  HostVersionResetCache(seven.path());
  const std::int32_t photoshop_only[] = {k8BIM, 0};
  const std::int32_t others[] = {kART5, kALD5, 0};
  EXPECT_EQ(HostVersionIfOneOf(nullptr, photoshop_only), 0x0700000C);
  EXPECT_EQ(HostVersionIfOneOf(nullptr, others), 0);
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), 0x0700000C);
  EXPECT_EQ(HostVersionForSignature(nullptr, kART3), 0);
  EXPECT_EQ(HostVersionForSignature(nullptr, 0), 0);

  // The record is kept: a second image is not read until the cache is reset.
  HostBlock illustrator;
  illustrator.internal_name = "Adobe Illustrator";
  illustrator.file_version = "5.52";
  const ScratchFile five("five", ImageWith(HostBlockBytes(illustrator)));
  HostVersionResetCache(five.path());
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), 0);
  // 'ART3' accepts the later members of its family, 'ARTZ' too; 'ART5' only itself.
  for (std::int32_t family : {kART3, kARTZ, kART5}) {
    EXPECT_EQ(HostVersionForSignature(nullptr, family), 0x0552000C) << family;
  }
  const std::int32_t art_z_only[] = {kARTZ, 0};
  EXPECT_EQ(HostVersionIfOneOf(nullptr, art_z_only), 0);
  EXPECT_EQ(HostVersionForSignature(nullptr, kALD5), 0);

  // Minor and bug-fix numbers above 15 are clamped in the packed form; a major number of 128
  // or more fills the top bit of the unsigned word.
  HostBlock large;
  large.internal_name = "photoshp";
  large.file_version = "200.250";
  const ScratchFile big("big", ImageWith(HostBlockBytes(large)));
  HostVersionResetCache(big.path());
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), static_cast<std::int32_t>(0xC8F0000Cu));
  HostBlock ten_bugs;
  ten_bugs.internal_name = "photoshp";
  ten_bugs.file_version = "3.10";
  const ScratchFile ten("ten", ImageWith(HostBlockBytes(ten_bugs)));
  HostVersionResetCache(ten.path());
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), 0x030A000C);

  // An unknown host, or one without an OS code, answers 0 to everything.
  HostBlock unknown;
  unknown.internal_name = "Painter";
  const ScratchFile painter("painter", ImageWith(HostBlockBytes(unknown)));
  HostVersionResetCache(painter.path());
  for (std::int32_t s : {k8BIM, kART3, kALD5, kAD65}) EXPECT_EQ(HostVersionForSignature(nullptr, s), 0) << s;
  HostBlock no_os;
  no_os.info.signature = 0;
  const ScratchFile unsigned_root("noos", ImageWith(HostBlockBytes(no_os)));
  HostVersionResetCache(unsigned_root.path());
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), 0);
}

// The test program carries the module's own version block: an internal name no host has,
// file version "11.0", a release of 32-bit Windows NT.
TEST_F(HostVersionTest, TheModulesOwnBlock) {
  HostVersionRecord record;
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(ReadHostVersion(nullptr, &record), 0);
  ExpectRecord(record, {0, 11, 0, 0, 3, 12}, "own block");
  HostVersionResetCache();
  EXPECT_EQ(HostVersionForSignature(nullptr, k8BIM), 0);
}

// A raw block in the ANSI form: keys as ANSI texts with their NUL, values 14 (name) or 12
// (version) bytes after the key's start, two more when the byte there is padding. The raw
// search runs over NULs only in a buffer of more than 255 bytes, so the blocks start with a
// header of that many.
const std::string kRawHeader(300, '\0');

TEST(HostVersionRawTest, AnsiBlocks) {
  struct Case {
    const char* what;
    std::string bytes;
    Expect expect;
  };
  using std::string_literals::operator""s;
  const Case cases[] = {
      {"values after padding", "\x40\0\x10\0InternalName\0\0\0\0PhotoShp\0\0\0\0FileVersion\0" "5.52\0"s,
       {k8BIM, 5, 5, 2, 0, 0}},
      {"values right after the key", "xxInternalName\0\0PM6\0FileVersion\0" "6.5\0"s, {kALD6, 6, 5, 0, 0, 0}},
      {"threshold 10", "FileVersion\0" "5.10\0InternalName\0\0Photoshp\0"s, {k8BIM, 5, 1, 0, 0, 0}},
      {"one digit", "FileVersion\0" "4.7\0"s, {0, 4, 7, 0, 0, 0}},
      {"keys in any case", "internalname\0\0\0\0photoshp\0"s, {k8BIM, 0, 0, 0, 0, 0}},
      {"a key without its NUL is no key", "InternalNameX\0PhotoShp\0"s, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    // The buffer holds the bytes and a NUL after them, and nothing more.
    const std::string bytes = kRawHeader + k.bytes;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    std::memcpy(buffer.get(), bytes.data(), size);
    buffer[size] = '\0';
    HostVersionRecord record{};
    ReadRawHostVersion(buffer.get(), size, &record);
    ExpectRecord(record, k.expect, k.what);
  }
}

// Keys in the last bytes of the buffer: the value's place lies past the end or at its NUL,
// and nothing outside the buffer is read (the buffer is exactly as large as it must be).
TEST(HostVersionRawTest, KeysAtTheEnd) {
  using std::string_literals::operator""s;
  auto read = [](const std::string& block) {
    const std::string bytes = kRawHeader + block;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    std::memcpy(buffer.get(), bytes.data(), size);
    buffer[size] = '\0';
    HostVersionRecord record{};
    ReadRawHostVersion(buffer.get(), size, &record);
    return record;
  };
  // The key, then the first `tail` bytes of its NUL, padding and value: the name's value is 14
  // bytes after the key's start, or 16 since the byte at 14 is padding.
  const std::string name_tail = "\0\0\0\0Photoshp"s;
  for (std::size_t tail = 0; tail <= name_tail.size(); ++tail) {
    const HostVersionRecord r = read("InternalName" + name_tail.substr(0, tail));
    EXPECT_EQ(r.signature, tail == name_tail.size() ? k8BIM : 0) << tail;
  }
  // The version's value is 12 bytes after the key's start, or 14 when the byte at 12 is
  // padding: "7" and "7." give 7.0, "7.5" gives 7.5.
  const std::string version_tail = "\0\0\0" "7.5"s;
  for (std::size_t tail = 0; tail <= version_tail.size(); ++tail) {
    const HostVersionRecord r = read("FileVersion" + version_tail.substr(0, tail));
    EXPECT_EQ(r.major, tail >= 4 ? 7 : 0) << tail;
    EXPECT_EQ(r.minor, tail >= 6 ? 5 : 0) << tail;
  }
}

}  // namespace
