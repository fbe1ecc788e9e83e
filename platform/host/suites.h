// The host's basic suite, which hands out further suites by name and version, and the
// function tables of the suites the module calls, each with every entry of the host's table
// in its place (entries the module never calls keep only their place).
#pragma once

#include <cstddef>

#include "platform/host/types.h"

namespace plat::host {

struct SPBasicSuite {
  SPErr (*AcquireSuite)(const char* name, int32 version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32 version);
  UncalledProc IsEqual;
  UncalledProc AllocateBlock;
  UncalledProc FreeBlock;
  UncalledProc ReallocateBlock;
  UncalledProc Undefined;
};

inline constexpr SPErr kSPNoError = 0;
// Raised by a suite holder asked to acquire without a basic suite: 'Parm'.
inline constexpr SPErr kSPBadParameterError = 0x5061726D;

inline constexpr const char* kGetFileListSuiteName = "Photoshop GetFileList Suite for Plug-ins";
inline constexpr int32 kGetFileListSuiteVersion = 4;

// File-list suite, version 4: its fourth entry opens an address in the browser.
struct GetFileListSuite4 {
  UncalledProc GetFileHandleList;
  UncalledProc GetBrowserNameList;
  UncalledProc BrowseUrlWithIndexBrowser;
  SPErr (*BrowseUrl)(const char* address);
  UncalledProc GetBrowserFileSpec;
  UncalledProc GetDefaultSystemScript;
  UncalledProc HasDoubleByteInString;
  UncalledProc GetWebTemplateFolderSpec;
  UncalledProc GetWebTemplateList;
};

inline constexpr const char* kAccessSuiteName = "SP Access Suite";
inline constexpr int32 kAccessSuiteVersion = 3;

struct PluginOpaque;
using SPPluginRef = PluginOpaque*;
struct AccessOpaque;
using SPAccessRef = AccessOpaque*;

// The platform handles of a plug-in's module; the host writes the whole record.
struct SPPlatformAccessInfo {
  plat::HMODULE defaultAccess;
  plat::HMODULE resourceAccess;
  uint32 lastAccessTicks;
};

// Access suite, version 3: its third entry gives a plug-in's access reference, its seventh
// the module handles behind an access reference.
struct SPAccessSuite3 {
  UncalledProc AcquirePlugin;
  UncalledProc ReleasePlugin;
  SPErr (*GetPluginAccess)(SPPluginRef plugin, SPAccessRef* access);
  UncalledProc GetAccessPlugin;
  UncalledProc GetAccessEntry;
  UncalledProc GetAccessCount;
  SPErr (*GetAccessInfo)(SPAccessRef access, SPPlatformAccessInfo* info);
  UncalledProc GetPluginResourceAccess;
  UncalledProc SetPluginResourceAccess;
  UncalledProc CallPlugin;
  UncalledProc GetCurrentPlugin;
  UncalledProc SetCurrentPlugin;
};

static_assert(sizeof(SPBasicSuite) == 56 && alignof(SPBasicSuite) == 8);
static_assert(offsetof(SPBasicSuite, AcquireSuite) == 0);
static_assert(offsetof(SPBasicSuite, ReleaseSuite) == 8);
static_assert(offsetof(SPBasicSuite, Undefined) == 48);

static_assert(sizeof(GetFileListSuite4) == 72 && alignof(GetFileListSuite4) == 8);
static_assert(offsetof(GetFileListSuite4, BrowseUrl) == 24);

static_assert(sizeof(SPAccessSuite3) == 96 && alignof(SPAccessSuite3) == 8);
static_assert(offsetof(SPAccessSuite3, GetPluginAccess) == 16);
static_assert(offsetof(SPAccessSuite3, GetAccessInfo) == 48);

static_assert(sizeof(SPPlatformAccessInfo) == 24 && alignof(SPPlatformAccessInfo) == 8);
static_assert(offsetof(SPPlatformAccessInfo, defaultAccess) == 0);
static_assert(offsetof(SPPlatformAccessInfo, resourceAccess) == 8);
static_assert(offsetof(SPPlatformAccessInfo, lastAccessTicks) == 16);

}  // namespace plat::host
