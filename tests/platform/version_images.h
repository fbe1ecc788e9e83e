// Version blocks and the image files that carry them, written by tests with their own layout
// constants: the block's node layout, the compiled .res file around it, and an image file
// the version API reads (on Linux an ELF file whose note holds the .res; on Windows a PE file
// with a resource section).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
inline void Put64(Bytes& out, std::uint64_t value) {
  Put32(out, static_cast<std::uint32_t>(value));
  Put32(out, static_cast<std::uint32_t>(value >> 32));
}
inline void Pad(Bytes& out, std::size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}
inline void Set32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One node of a version block: a WORD length, a WORD value length (UTF-16 units of a text,
// bytes of a binary value), a WORD type (1 text, 0 binary), the key in UTF-16 with its NUL,
// then the value and each child at the next multiple of 4.
struct VersionNode {
  std::string key;
  bool text = false;
  Bytes value;
  std::uint16_t value_length = 0;
  std::vector<VersionNode> children;
};

inline VersionNode TextNode(const std::string& key, const std::string& text) {
  VersionNode node{key, true, {}, static_cast<std::uint16_t>(text.size() + 1), {}};
  for (char c : text) Put16(node.value, static_cast<unsigned char>(c));
  Put16(node.value, 0);
  return node;
}
inline VersionNode BinaryNode(const std::string& key, Bytes value) {
  const auto length = static_cast<std::uint16_t>(value.size());
  return VersionNode{key, false, std::move(value), length, {}};
}
inline VersionNode ParentNode(const std::string& key, std::vector<VersionNode> children) {
  return VersionNode{key, true, {}, 0, std::move(children)};
}

inline void Serialize(const VersionNode& node, Bytes& out) {
  const std::size_t start = out.size();
  Put16(out, 0);
  Put16(out, node.value_length);
  Put16(out, node.text ? 1 : 0);
  for (char c : node.key) Put16(out, static_cast<unsigned char>(c));
  Put16(out, 0);
  Pad(out, 4);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const VersionNode& child : node.children) {
    Pad(out, 4);
    Serialize(child, out);
  }
  const std::size_t length = out.size() - start;
  out[start] = static_cast<std::uint8_t>(length);
  out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

inline constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;

// The root's 52-byte value.
struct FixedInfo {
  std::uint32_t signature = kFixedSignature;
  std::uint32_t file_ms = 0x00070000;
  std::uint32_t file_ls = 0;
  std::uint32_t flags_mask = 0x3F;
  std::uint32_t flags = 0;
  std::uint32_t file_os = 0x4;  // 32-bit Windows
};

inline Bytes FixedInfoBytes(const FixedInfo& info) {
  Bytes out;
  for (std::uint32_t v : {info.signature, 0x00010000u, info.file_ms, info.file_ls, info.file_ms, info.file_ls,
                          info.flags_mask, info.flags, info.file_os, 1u, 0u, 0u, 0u}) {
    Put32(out, v);
  }
  return out;
}

// A host's version block: the fixed value, a string table (named after the language and code
// page) with its name and version, and the translation entry of `translation_bytes` bytes of
// the language and code page (0: none).
struct HostBlock {
  std::string internal_name = "photoshp";
  std::string file_version = "7.0";
  FixedInfo info;
  std::size_t fixed_bytes = 52;  // of the root's value
  std::uint16_t language = 0x0409;
  std::uint16_t code_page = 0x04B0;
  std::size_t translation_bytes = 4;
  // The string table's name when not the language and code page.
  std::string table_key;
};

inline Bytes HostBlockBytes(const HostBlock& host) {
  char table_key[16];
  std::snprintf(table_key, sizeof table_key, "%04x%04x", host.language, host.code_page);
  std::vector<VersionNode> children = {ParentNode(
      "StringFileInfo", {ParentNode(host.table_key.empty() ? table_key : host.table_key,
                                    {TextNode("CompanyName", "A Maker"), TextNode("InternalName", host.internal_name),
                                     TextNode("FileVersion", host.file_version)})})};
  if (host.translation_bytes != 0) {
    Bytes pair;
    Put16(pair, host.language);
    Put16(pair, host.code_page);
    pair.resize(host.translation_bytes);
    children.push_back(ParentNode("VarFileInfo", {BinaryNode("Translation", pair)}));
  }
  Bytes fixed = FixedInfoBytes(host.info);
  fixed.resize(host.fixed_bytes);
  VersionNode root = BinaryNode("VS_VERSION_INFO", fixed);
  root.children = std::move(children);
  Bytes out;
  Serialize(root, out);
  return out;
}

// The offset of the node whose UTF-16 key (with its NUL) is `key`: 6 bytes before the key.
inline std::size_t NodeAt(const Bytes& block, const std::string& key) {
  Bytes pattern;
  for (char c : key) Put16(pattern, static_cast<unsigned char>(c));
  Put16(pattern, 0);
  for (std::size_t at = 6; at + pattern.size() <= block.size(); at += 2) {
    if (std::memcmp(&block[at], pattern.data(), pattern.size()) == 0) return at - 6;
  }
  ADD_FAILURE() << "no node " << key;
  return 0;
}

inline void SetWord(Bytes& block, std::size_t at, std::uint16_t value) {
  block[at] = static_cast<std::uint8_t>(value);
  block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A .res file: the empty entry that marks the format, then RT_VERSION 1 holding `block`.
inline Bytes ResFileWith(const Bytes& block) {
  Bytes out;
  for (std::uint32_t v : {0u, 32u, 0x0000FFFFu, 0x0000FFFFu, 0u, 0u, 0u, 0u}) Put32(out, v);
  Put32(out, static_cast<std::uint32_t>(block.size()));
  Put32(out, 32);
  Put32(out, 0x0010FFFF);  // type: ordinal 16
  Put32(out, 0x0001FFFF);  // name: ordinal 1
  Put32(out, 0);           // data version
  Put16(out, 0x0030);      // memory flags
  Put16(out, 0x0409);      // language
  Put32(out, 0);
  Put32(out, 0);
  out.insert(out.end(), block.begin(), block.end());
  Pad(out, 4);
  return out;
}

// An ELF64 file with one PT_NOTE segment holding the note "VYX", type "RES1", of `res`.
inline Bytes ElfImageWith(const Bytes& res) {
  Bytes note;
  Put32(note, 4);
  Put32(note, static_cast<std::uint32_t>(res.size()));
  Put32(note, 0x31534552);
  for (char c : {'V', 'Y', 'X', '\0'}) note.push_back(static_cast<std::uint8_t>(c));
  note.insert(note.end(), res.begin(), res.end());
  Pad(note, 4);
  Bytes out = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, 3);   // shared object
  Put16(out, 62);  // x86-64
  Put32(out, 1);
  Put64(out, 0);   // entry
  Put64(out, 64);  // program headers
  Put64(out, 0);   // section headers
  Put32(out, 0);
  Put16(out, 64);
  Put16(out, 56);
  Put16(out, 1);
  Put16(out, 64);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 4);  // PT_NOTE
  Put32(out, 4);  // readable
  Put64(out, 120);
  Put64(out, 0);
  Put64(out, 0);
  Put64(out, note.size());
  Put64(out, note.size());
  Put64(out, 4);
  out.insert(out.end(), note.begin(), note.end());
  return out;
}

// A 64-bit PE DLL with no code and one section, .rsrc, whose directory holds RT_VERSION 1 in
// language 0x409 with `block`.
inline Bytes PeImageWith(const Bytes& block) {
  constexpr std::uint32_t kFileAlignment = 0x200;
  constexpr std::uint32_t kSectionAlignment = 0x1000;
  constexpr std::uint32_t kRsrcRva = 0x1000;
  constexpr std::uint32_t kDataAt = 0x58;  // three directories with one entry each, one data entry
  Bytes rsrc;
  auto directory = [&rsrc](std::uint32_t id, std::uint32_t target) {
    for (std::uint32_t v : {0u, 0u, 0u}) Put32(rsrc, v);  // characteristics, time, version
    Put16(rsrc, 0);  // named entries
    Put16(rsrc, 1);  // id entries
    Put32(rsrc, id);
    Put32(rsrc, target);
  };
  directory(16, 0x80000000u | 0x18);
  directory(1, 0x80000000u | 0x30);
  directory(0x409, 0x48);
  Put32(rsrc, kRsrcRva + kDataAt);
  Put32(rsrc, static_cast<std::uint32_t>(block.size()));
  Put32(rsrc, 0);
  Put32(rsrc, 0);
  rsrc.insert(rsrc.end(), block.begin(), block.end());
  const auto rsrc_size = static_cast<std::uint32_t>(rsrc.size());
  const std::uint32_t raw_size = (rsrc_size + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
  const std::uint32_t image_size = kRsrcRva + (rsrc_size + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment;

  Bytes out(0x40, 0);
  out[0] = 'M';
  out[1] = 'Z';
  Set32(out, 0x3C, 0x40);
  for (char c : {'P', 'E', '\0', '\0'}) out.push_back(static_cast<std::uint8_t>(c));
  Put16(out, 0x8664);  // x86-64
  Put16(out, 1);       // sections
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put16(out, 240);     // optional header
  Put16(out, 0x2022);  // executable image, large addresses, DLL
  Put16(out, 0x20B);   // PE32+
  out.push_back(1);
  out.push_back(0);
  Put32(out, 0);         // code
  Put32(out, raw_size);  // initialised data
  Put32(out, 0);
  Put32(out, 0);  // entry point
  Put32(out, kRsrcRva);
  Put64(out, 0x180000000ull);
  Put32(out, kSectionAlignment);
  Put32(out, kFileAlignment);
  Put16(out, 6);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 6);
  Put16(out, 0);
  Put32(out, 0);
  Put32(out, image_size);
  Put32(out, kFileAlignment);  // headers
  Put32(out, 0);               // checksum
  Put16(out, 2);               // GUI
  Put16(out, 0x0140);          // dynamic base, NX compatible
  Put64(out, 0x100000);
  Put64(out, 0x1000);
  Put64(out, 0x100000);
  Put64(out, 0x1000);
  Put32(out, 0);
  Put32(out, 16);
  for (int i = 0; i < 16; ++i) {
    Put32(out, i == 2 ? kRsrcRva : 0);
    Put32(out, i == 2 ? rsrc_size : 0);
  }
  for (char c : {'.', 'r', 's', 'r', 'c', '\0', '\0', '\0'}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, rsrc_size);
  Put32(out, kRsrcRva);
  Put32(out, raw_size);
  Put32(out, kFileAlignment);
  Put32(out, 0);
  Put32(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 0x40000040);  // initialised data, readable
  out.resize(kFileAlignment, 0);
  out.insert(out.end(), rsrc.begin(), rsrc.end());
  out.resize(kFileAlignment + raw_size, 0);
  return out;
}

// An image file of this build's kind whose version resource is `block`.
inline Bytes ImageWith(const Bytes& block) {
#if defined(_WIN32)
  return PeImageWith(block);
#else
  return ElfImageWith(ResFileWith(block));
#endif
}

// A file in the temporary directory, named after the running test and unique to this run (two
// builds' test runs may share one temporary directory, under wine one prefix), removed at the end.
class ScratchFile {
  static std::uint32_t RunToken() {
    static const std::uint32_t token = std::random_device{}();
    return token;
  }

 public:
  ScratchFile(const std::string& tag, const Bytes& bytes) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vyx_") + test->test_suite_name() + "_" + test->name() + "_" + tag + "_" +
                       std::to_string(RunToken()) + ".dll";
    path_ = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

