// <windows.h> for the Windows implementations of the boundary, and only for them. Include
// it after the platform headers: its macros (TRUE, INFINITE, ERROR_...) would otherwise
// rewrite their declarations.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
