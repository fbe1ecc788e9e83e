// Version resources: the version block of an image file (VS_VERSIONINFO) and the values in
// it, as the Windows version API hands them out. On Windows these forward to the system; on
// POSIX the block is the version resource among the image's compiled resources (the .res
// file in its ELF note), read from the file and checked before use.
#pragma once

#include "platform/types.h"

namespace plat {

// The root block's value.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
inline constexpr DWORD VS_FF_DEBUG = 0x1;
inline constexpr DWORD VS_FF_PRERELEASE = 0x2;
inline constexpr DWORD VOS__WINDOWS16 = 0x1;
inline constexpr DWORD VOS__WINDOWS32 = 0x4;
inline constexpr DWORD VOS_NT = 0x40000;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x40004;

inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The bytes GetFileVersionInfoA needs for the file's version block, 0 when the file has none
// (or cannot be read). `handle` is set to 0 and unused, as on Windows.
DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle);
// Copies the file's version block into `data` (`size` bytes, as the size call answered).
BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data);
// A value of a block GetFileVersionInfoA filled, by its path: "\\" the root block's
// VS_FIXEDFILEINFO, "\\VarFileInfo\\Translation" the language and code-page pairs (binary:
// `length` in bytes), "\\StringFileInfo\\<lang><codepage>\\<name>" a text in the ANSI code
// page (`length` in characters). The value points into `block`; FALSE when there is none.
BOOL VerQueryValueA(const void* block, const char* sub_block, void** value, UINT* length);

}  // namespace plat
