// Lets the compiler check printf-style arguments against their format.
#pragma once

#if defined(_WIN32)
// mingw-w64's C++ library formats with its own C99 printf, not the system's.
#define VYX_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(gnu_printf, format_index, first_arg)))
#else
#define VYX_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#endif
