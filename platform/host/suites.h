// The host's basic suite, which hands out further suites by name and version, and the
// function tables of the suites the module calls.
#pragma once

#include <cstddef>

#include "platform/host/types.h"

namespace plat::host {

struct SPBasicSuite {
  SPErr (*AcquireSuite)(const char* name, int32 version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32 version);
};

inline constexpr SPErr kSPNoError = 0;
// Raised by a suite holder asked to acquire without a basic suite: 'Parm'.
inline constexpr SPErr kSPBadParameterError = 0x5061726D;

// An entry of a suite the module does not call.
using SuiteEntry = void (*)();

inline constexpr const char* kGetFileListSuiteName = "Photoshop GetFileList Suite for Plug-ins";
inline constexpr int32 kGetFileListSuiteVersion = 4;

// File-list suite, version 4: entry 4 opens an address in the browser.
struct GetFileListSuite4 {
  SuiteEntry entries0to3[4];
  SPErr (*BrowseUrl)(const char* address);
};

inline constexpr const char* kAccessSuiteName = "SP Access Suite";
inline constexpr int32 kAccessSuiteVersion = 3;

struct PluginOpaque;
using SPPluginRef = PluginOpaque*;
struct AccessOpaque;
using SPAccessRef = AccessOpaque*;

// The two platform handles of a plug-in's module.
struct SPPlatformAccessInfo {
  plat::HMODULE defaultAccess;
  plat::HMODULE resourceAccess;
};

// Access suite, version 3: entry 3 gives a plug-in's access reference, entry 7 its
// platform handles.
struct SPAccessSuite3 {
  SuiteEntry entries0to2[3];
  SPErr (*GetPluginAccess)(SPPluginRef plugin, SPAccessRef* access);
  SuiteEntry entries4to6[3];
  SPErr (*GetAccessInfo)(SPAccessRef access, SPPlatformAccessInfo* info);
};

static_assert(offsetof(GetFileListSuite4, BrowseUrl) == 4 * sizeof(void*));
static_assert(offsetof(SPAccessSuite3, GetPluginAccess) == 3 * sizeof(void*));
static_assert(offsetof(SPAccessSuite3, GetAccessInfo) == 7 * sizeof(void*));

}  // namespace plat::host
