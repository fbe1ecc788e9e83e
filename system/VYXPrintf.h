// Lets the compiler check printf-style arguments against their format.
#pragma once

#include "platform/types.h"

#define VYX_PRINTF_FORMAT(format_index, first_arg) PLAT_PRINTF_FORMAT(format_index, first_arg)
