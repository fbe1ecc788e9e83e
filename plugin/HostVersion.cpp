/*
 * Identifies the host from a Windows version resource and answers version queries from one cached
 * record. HostVersionForSignature passes a family to HostVersionIfOneOf, which fills the cache on
 * first use through ReadHostVersion or ReadImageVersion. The reader takes stage and OS code from
 * the fixed block, then name and version from the string table, or from the raw bytes when the
 * name query fails. The two queries turn a failed read into 0, and another image is seen only
 * after HostVersionResetCache.
 */
#include "plugin/HostVersion.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/host/results.h"
#include "platform/module.h"
#include "platform/version.h"
#include "plugin/NumberText.h"
#include "plugin/PString.h"

namespace {

struct KnownHost {
  const char* name;
  std::int32_t signature;
};

constexpr std::int32_t Code(const char (&text)[5]) { return static_cast<std::int32_t>(plat::host::FourCC(text)); }

constexpr std::array<KnownHost, 11> kKnownHosts = {{
    {"CorelDrw", Code("Cdrw")},
    {"PhotoPnt", Code("Mprn")},
    {"DeBabelizer Pro", Code("BABL")},
    {"Adobe After Effects", Code("FXTC")},
    {"Adobe Illustrator", Code("ART5")},
    {"PM5", Code("ALD5")},
    {"PM6", Code("ALD6")},
    {"PM65", Code("AD65")},
    {"PhotoDeluxe", Code("PHUT")},
    {"Photoshp", Code("8BIM")},
    {"Adobe Premiere", Code("PrMr")},
}};

// Host families, each group ended by 0: a host matches its own signature or a later member of
// its group.
constexpr std::array<std::int32_t, 23> kHostFamilies = {
    Code("Cdrw"), 0, Code("Mprn"), 0, Code("BABL"), 0, Code("FXTC"), 0,
    Code("ART3"), Code("ARTZ"), Code("ARTY"), Code("ART5"), 0,
    Code("ALD5"), Code("ALD6"), Code("AD65"), 0,
    Code("PHUT"), 0, Code("8BIM"), 0, Code("PrMr"), 0,
};

constexpr bool NamesDiffer() {
  for (std::size_t i = 0; i < kKnownHosts.size(); ++i) {
    for (std::size_t j = i + 1; j < kKnownHosts.size(); ++j) {
      if (std::string_view(kKnownHosts[i].name) == std::string_view(kKnownHosts[j].name)) return false;
    }
  }
  return true;
}
// HostVersionForSignature answers 0 for a signature absent from kHostFamilies, so a host added to
// kKnownHosts alone has to stop the build.
constexpr bool EveryHostHasAFamily() {
  for (const KnownHost& host : kKnownHosts) {
    if (std::find(kHostFamilies.begin(), kHostFamilies.end(), host.signature) == kHostFamilies.end()) return false;
  }
  return true;
}
static_assert(NamesDiffer());
static_assert(EveryHostHasAFamily());
// HostVersionIfOneOf walks from a family member until it meets 0; without this last one the walk
// would leave the array.
static_assert(kHostFamilies.back() == 0, "the last group is ended");

// The longest text the record's values are read from.
constexpr std::size_t kMaxText = 255;
// The executable's path: GetModuleFileNameA with 255 bytes.
constexpr plat::DWORD kPathBytes = 255;

std::uint8_t ToByte(std::int32_t value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// At most `length` characters of `value`, up to its first NUL, and at most kMaxText.
std::string BoundedText(const char* value, std::size_t length) {
  const std::size_t limit = std::min(length, kMaxText);
  const auto* end = static_cast<const char*>(std::memchr(value, '\0', limit));
  return std::string(value, end != nullptr ? static_cast<std::size_t>(end - value) : limit);
}

// "major.rest": major before the last '.' or ','; the rest is the minor number when below the
// threshold with fewer than 2 digits, the bug-fix number when below it with more, and else
// split into minor (tens) and bug-fix (units).
void ParseVersion(const std::string& text, std::int32_t threshold, HostVersionRecord* record) {
  PString number;
  PString fraction;
  CStringToPString(text.c_str(), number);
  PStringClear(fraction);
  SplitAtDecimalSeparator(number, fraction);
  std::int32_t major = 0;
  if (PStringToInt(number, &major) == kNotANumber) major = 0;
  std::int32_t rest = 0;
  if (PStringToInt(fraction, &rest) == kNotANumber) rest = 0;
  record->major = ToByte(major);
  // With threshold 11, "6.5" gives minor 5, "6.05" has rest 5 in two digits and gives bug-fix 5,
  // and "5.52" gives minor 5 and bug-fix 2. "4.10" depends on the threshold: bug-fix 10 under 11,
  // but minor 1 and bug-fix 0 under 10.
  if (rest < threshold) {
    // The length byte is the digit count that PStringToInt left behind; a text without a separator
    // has length 0 and sets minor to 0.
    if (fraction[0] < 2) {
      record->minor = ToByte(rest);
    } else {
      record->bugfix = ToByte(rest);
    }
  } else {
    record->minor = ToByte(rest / 10);
    record->bugfix = ToByte(rest % 10);
  }
}

// A text value of the block through the version API, bounded by the length it answers.
bool QueryText(const char* block, const std::string& path, std::string& text) {
  void* value = nullptr;
  plat::UINT length = 0;
  if (!plat::VerQueryValueA(block, path.c_str(), &value, &length) || value == nullptr) return false;
  text = BoundedText(static_cast<const char*>(value), length);
  return true;
}

// The raw text `offset` bytes after a key found at `key`, or two bytes further when the byte
// there is NUL (a key padded once more); empty when that lies past the buffer.
std::string RawValue(const char* buffer, std::uint32_t size, int key, std::size_t offset) {
  std::size_t at = static_cast<std::size_t>(key) + offset;
  // For a key at 100 and offset 14 the value starts at 114, or at 116 if byte 114 is NUL. The step
  // can pass the end, hence the second bounds check.
  if (at < size && buffer[at] == '\0') at += 2;
  if (at >= size) return std::string();
  return BoundedText(buffer + at, size - at);
}

struct Cache {
  bool read = false;
  HostVersionRecord record{};
  std::string path;  // empty: the executable
};

// Built on the first call; the record carries no lock, so queries and resets must not overlap.
Cache& ModuleCache() {
  static Cache cache;
  return cache;
}

}  // namespace

void HostVersionClear(HostVersionRecord* record) {
  if (record != nullptr) *record = HostVersionRecord{};
}

plat::host::OSErr ReadHostVersion(plat::host::SPPluginRef, HostVersionRecord* record) {
  HostVersionClear(record);
  char path[kPathBytes + 1] = {};
  const plat::DWORD length = plat::GetModuleFileNameA(nullptr, path, kPathBytes);
  // A path that fills the buffer was cut: it names some other file.
  if (length == 0 || length >= kPathBytes) return plat::host::noErr;
  return ReadImageVersion(path, record);
}

plat::host::OSErr ReadImageVersion(const char* path, HostVersionRecord* record) {
  HostVersionClear(record);
  if (path == nullptr || record == nullptr) return plat::host::noErr;
  plat::DWORD handle = 0;
  const plat::DWORD size = plat::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return plat::host::noErr;
  // The extra byte keeps a NUL after the block for ReadRawHostVersion. VerQueryValueA answers
  // pointers into this buffer, so values are copied out before it is freed.
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]());
  if (buffer == nullptr) return plat::host::memFullErr;
  if (!plat::GetFileVersionInfoA(path, handle, size, buffer.get())) return plat::host::noErr;
  buffer[size] = '\0';

  void* value = nullptr;
  plat::UINT length = 0;
  plat::VS_FIXEDFILEINFO info{};
  if (plat::VerQueryValueA(buffer.get(), "\\", &value, &length) && value != nullptr && length >= sizeof info) {
    std::memcpy(&info, value, sizeof info);
    // Without a valid fixed block os stays 0, which later makes HostVersionIfOneOf answer 0 even
    // for a recognised name.
    if (info.dwSignature == plat::VS_FFI_SIGNATURE) {
      record->stage = VersionStageFromFlags(info.dwFileFlagsMask, info.dwFileFlags);
      record->reserved = 0;
      record->os = VersionOsCode(info.dwFileOS);
    }
  }

  // Used when the block has no translation entry. Otherwise the first pair is taken, language word
  // first: 0x0409 and 0x04B0 give the table name "040904b0".
  std::uint32_t translation = 0x04090000;
  if (plat::VerQueryValueA(buffer.get(), "\\VarFileInfo\\Translation", &value, &length) && value != nullptr &&
      length >= 4) {
    plat::WORD pair[2];
    std::memcpy(pair, value, sizeof pair);
    translation = (static_cast<std::uint32_t>(pair[0]) << 16) | pair[1];
  }
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%08x\\", static_cast<unsigned>(translation));

  std::string text;
  // The internal name decides the route: FileVersion is asked of the API only when the name was
  // found, otherwise both values come from the raw bytes.
  if (QueryText(buffer.get(), std::string(prefix) + "InternalName", text)) {
    record->signature = HostSignatureFromName(text.c_str());
    if (QueryText(buffer.get(), std::string(prefix) + "FileVersion", text)) ParseVersion(text, 11, record);
  } else {
    ReadRawHostVersion(buffer.get(), size, record);
  }
  return plat::host::noErr;
}

void ReadRawHostVersion(const char* buffer, std::uint32_t size, HostVersionRecord* record) {
  if (buffer == nullptr || record == nullptr) return;
  // FindText reads limit + 1 bytes: the buffer and its NUL.
  const int limit = static_cast<int>(std::min<std::uint32_t>(size, INT_MAX - 1));
  // A limit above 255 lets FindText go on past NULs, and a key matches only when a NUL follows it.
  const int name = FindText(buffer, "InternalName", true, limit);
  if (name >= 0) record->signature = HostSignatureFromName(RawValue(buffer, size, name, 14).c_str());
  const int version = FindText(buffer, "FileVersion", true, limit);
  if (version >= 0) {
    // ParseVersion may write only one of these two, so the other must not keep a value the record
    // came in with.
    record->minor = 0;
    record->bugfix = 0;
    ParseVersion(RawValue(buffer, size, version, 12), 10, record);
  }
}

std::int32_t HostVersionIfOneOf(plat::host::SPPluginRef plugin, const std::int32_t* signatures) {
  Cache& cache = ModuleCache();
  if (!cache.read) {
    const plat::host::OSErr error = cache.path.empty() ? ReadHostVersion(plugin, &cache.record)
                                                 : ReadImageVersion(cache.path.c_str(), &cache.record);
    // A failed read is kept as an empty record and marked as read, so it is not tried again until
    // HostVersionResetCache.
    if (error != plat::host::noErr) HostVersionClear(&cache.record);
    cache.read = true;
  }
  const HostVersionRecord& r = cache.record;
  if (signatures == nullptr || r.signature == 0 || r.os == 0) return 0;
  for (const std::int32_t* s = signatures; *s != 0; ++s) {
    if (*s != r.signature) continue;
    // Version 5.52 with OS code 10 packs to 0x0552000A. The cap of 15 keeps minor and bug-fix
    // within four bits each; 16 would spill into the field above. A major of 128 or more makes the
    // result negative, so test a match with != 0.
    const std::uint32_t packed = (static_cast<std::uint32_t>(r.major) << 24) |
                                 (static_cast<std::uint32_t>(std::min<std::uint8_t>(r.minor, 15)) << 20) |
                                 (static_cast<std::uint32_t>(std::min<std::uint8_t>(r.bugfix, 15)) << 16) | r.os;
    return static_cast<std::int32_t>(packed);
  }
  return 0;
}

std::int32_t HostVersionForSignature(plat::host::SPPluginRef plugin, std::int32_t signature) {
  if (signature == 0) return 0;
  // The search lands inside a group and the walk goes on from there: 'ALD6' accepts 'ALD6' and
  // 'AD65' but not 'ALD5'.
  const auto found = std::find(kHostFamilies.begin(), kHostFamilies.end(), signature);
  return found == kHostFamilies.end() ? 0 : HostVersionIfOneOf(plugin, &*found);
}

void HostVersionResetCache(const char* path) {
  Cache& cache = ModuleCache();
  cache.read = false;
  cache.record = HostVersionRecord{};
  cache.path = path != nullptr ? path : "";
}

std::int32_t HostSignatureFromName(const char* name) {
  if (name == nullptr) return 0;
  for (const KnownHost& known : kKnownHosts) {
    // Position 0, together with the NUL that FindText demands after a match, means the whole name
    // has to match; a longer name that merely starts with a known one is not recognised.
    if (FindText(name, known.name, true, 255) == 0) return known.signature;
  }
  return 0;
}

std::uint8_t VersionStageFromFlags(std::uint32_t mask, std::uint32_t flags) {
  const std::uint32_t set = mask & flags;
  if ((set & plat::VS_FF_DEBUG) != 0) return 0;
  if ((set & plat::VS_FF_PRERELEASE) != 0) return 2;
  return 3;
}

std::uint8_t VersionOsCode(std::uint32_t file_os) {
  if (file_os == plat::VOS__WINDOWS16) return 11;
  // The whole value is compared, so VOS_NT combined with a subsystem bit gives 12, not 10.
  if (file_os == plat::VOS_NT) return 10;
  return 12;
}

bool IsOsCodeValid(std::int32_t code) { return code >= 10 && code <= 12; }
bool IsStageValid(std::int32_t stage) { return stage >= 1 && stage <= 3; }
bool ToBool(std::int32_t value) { return value != 0; }
bool AlwaysTrue() { return true; }
