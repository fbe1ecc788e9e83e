// Which application hosts the module, and in which version: the internal name in the version
// block of the process's executable, matched against the known hosts, and its file version as
// a packed number. One record per module, read on first use and kept.
#pragma once

#include <cstdint>

#include "platform/host/suites.h"
#include "platform/host/types.h"

struct HostVersionRecord {
  std::int32_t signature;  // the host's four-character code, 0 when not recognised
  std::uint8_t major;
  std::uint8_t minor;
  std::uint8_t bugfix;
  std::uint8_t stage;     // 0 debug, 2 pre-release, 3 release
  std::uint8_t reserved;  // 0
  std::uint8_t os;        // 10, 11 or 12 (VersionOsCode)
};

void HostVersionClear(HostVersionRecord* record);

// Reads the executable's record: 0, or memFullErr when no buffer can be had. An executable
// without a readable version block (or whose path does not fit) leaves the record cleared.
plat::host::OSErr ReadHostVersion(plat::host::SPPluginRef plugin, HostVersionRecord* record);
// The same for the image file at `path`.
plat::host::OSErr ReadImageVersion(const char* path, HostVersionRecord* record);
// The record from the raw bytes of a version block whose values the version API does not
// find (an ANSI block): buffer holds `size` bytes and a NUL after them.
void ReadRawHostVersion(const char* buffer, std::uint32_t size, HostVersionRecord* record);

// (major << 24) | (minor << 20) | (bugfix << 16) | OS code, minor and bugfix at most 15, when
// the host's signature is in the zero-ended list; else 0 (also for a host not recognised).
std::int32_t HostVersionIfOneOf(plat::host::SPPluginRef plugin, const std::int32_t* signatures);
// The version when the host is `signature` or a later member of its family ('ART3' accepts
// 'ART3', 'ARTZ', 'ARTY' and 'ART5'); else 0.
std::int32_t HostVersionForSignature(plat::host::SPPluginRef plugin, std::int32_t signature);
// Forgets the module's record; the next query reads it again, from the image at `path` when
// one is given (tests), else from the executable.
void HostVersionResetCache(const char* path = nullptr);

// The signature of a known host's internal name (ASCII case ignored), else 0.
std::int32_t HostSignatureFromName(const char* name);
// 0 when the debug bit is set in both, else 2 when the pre-release bit is, else 3.
std::uint8_t VersionStageFromFlags(std::uint32_t mask, std::uint32_t flags);
// 11 for 16-bit Windows (1), 10 for Windows NT (0x40000), 12 for every other value.
std::uint8_t VersionOsCode(std::uint32_t file_os);
bool IsOsCodeValid(std::int32_t code);
bool IsStageValid(std::int32_t stage);
bool ToBool(std::int32_t value);
bool AlwaysTrue();
