// Display names of the card's video formats by code, 0 to 114; "" for a code that is no
// format. No operation of the library reads them; they are part of its data.
#pragma once

#include <array>

#include "device/QVB7VideoFormatTable.h"

inline constexpr std::array<const char*, kQVB7FormatEnd> VideoFormatNameTable = [] {
  std::array<const char*, kQVB7FormatEnd> names{};
  names.fill("");
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) names[static_cast<std::size_t>(row.format)] = row.name;
  return names;
}();
