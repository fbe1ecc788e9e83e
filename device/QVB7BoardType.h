// Board types: the driver a board opens through. Single bits, so that callers pass a mask of
// the types to try. The type says which driver answered; the board ID (register 50) says
// which model it is.
#pragma once

#include <cstdint>

#include "platform/driver.h"

enum QVB7BoardType : std::uint32_t {
  BOARDTYPE_UNKNOWN = 0,
  BOARDTYPE_HDQVB = 1,
  BOARDTYPE_MSD = 2,
  BOARDTYPE_MHD = 4,
  BOARDTYPE_OEM4Q = 8,
  BOARDTYPE_MERVA2 = 16,
  BOARDTYPE_MERVAX = 32,
  BOARDTYPE_TZ1 = 64,   // reached through a remote host only
  BOARDTYPE_PYLE = 128, // reached through a remote host only
  BOARDTYPE_QVB7 = 256, // its requests travel with the direct control codes
};

// Device-interface classes of the board types with a local kernel driver; each is also the
// property set of every request to a board of its type.
inline constexpr plat::GUID kQVB7InterfaceGuidMSD = {0x3280A641, 0x5159, 0x4F43, {0xB5, 0x5D, 0xE0, 0x5A, 0xBB, 0x47, 0xC3, 0x50}};
inline constexpr plat::GUID kQVB7InterfaceGuidMHD = {0x84963F56, 0x67FC, 0x461C, {0x80, 0x40, 0xCC, 0x89, 0x1B, 0x87, 0x19, 0x5B}};
inline constexpr plat::GUID kQVB7InterfaceGuidOEM4Q = {0x2BFA1669, 0x17F7, 0x4CF9, {0x8E, 0x05, 0x50, 0x0B, 0x8C, 0xB8, 0x14, 0x97}};
inline constexpr plat::GUID kQVB7InterfaceGuidQVB7 = {0x844B39E5, 0xC98E, 0x45A1, {0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14}};

// The interface class of `board_type`; null for a type without a local driver.
constexpr const plat::GUID* BoardTypeInterfaceGuid(std::uint32_t board_type) {
  switch (board_type) {
    case BOARDTYPE_MSD: return &kQVB7InterfaceGuidMSD;
    case BOARDTYPE_MHD: return &kQVB7InterfaceGuidMHD;
    case BOARDTYPE_OEM4Q: return &kQVB7InterfaceGuidOEM4Q;
    case BOARDTYPE_QVB7: return &kQVB7InterfaceGuidQVB7;
    default: return nullptr;
  }
}
