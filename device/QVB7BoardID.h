// The board model identifier: the 32-bit value every QVB7 board answers in its board-ID
// register (50). It keys everything model-specific in the device library: the board names,
// the capability tables, the bit-file type and the output timing ranges.
#pragma once

#include <cstdint>

// Any 32-bit value; the values below are the known models, every other one an unknown board.
using QVB7BoardID = std::uint32_t;

// No board ID at all: what the card answers when the board-ID register cannot be read.
inline constexpr QVB7BoardID kQVB7BoardIDNotFound = 0xFFFFFFFF;

// Older boards: they answer the capability questions as an unknown board does, four
// answers aside (see BoardCapabilities.h).
inline constexpr QVB7BoardID kQVB7BoardOemHDQVB = 0x00000000;
inline constexpr QVB7BoardID kQVB7BoardMervaSD = 0x10111900;
inline constexpr QVB7BoardID kQVB7BoardOemHDMM = 0x10113800;
inline constexpr QVB7BoardID kQVB7BoardOemHDMMR = 0x10113801;
inline constexpr QVB7BoardID kQVB7BoardOemSDMM = 0x10114400;
inline constexpr QVB7BoardID kQVB7BoardMervaHD = 0x10120900;
inline constexpr QVB7BoardID kQVB7BoardMervaHD2 = 0x10120901;
inline constexpr QVB7BoardID kQVB7BoardOemSD47MM = 0x10128600;
inline constexpr QVB7BoardID kQVB7BoardOemSD = 0x10133700;
inline constexpr QVB7BoardID kQVB7BoardOemHD = 0x10133900;
inline constexpr QVB7BoardID kQVB7BoardOemHDR = 0x10133901;
inline constexpr QVB7BoardID kQVB7BoardOemHD47 = 0x10148300;
inline constexpr QVB7BoardID kQVB7BoardOemSD47 = 0x10152100;
inline constexpr QVB7BoardID kQVB7BoardOemHDQVB7 = 0x10156100;
inline constexpr QVB7BoardID kQVB7BoardOemHD47MM = 0x10160100;
inline constexpr QVB7BoardID kQVB7BoardOemHDQVB7MM = 0x10160200;
inline constexpr QVB7BoardID kQVB7BoardMerva2 = 0x10174700;
inline constexpr QVB7BoardID kQVB7BoardMervaZs = 0x10182800;
inline constexpr QVB7BoardID kQVB7BoardMervaZs2 = 0x10182801;
inline constexpr QVB7BoardID kQVB7BoardMervaZr = 0x10183400;
inline constexpr QVB7BoardID kQVB7BoardMervaZp = 0x10184500;
// The two MERVAX models answer the same name.
inline constexpr QVB7BoardID kQVB7BoardMervaXA = 0x10203000;
inline constexpr QVB7BoardID kQVB7BoardTZ1 = 0x10207701;
inline constexpr QVB7BoardID kQVB7BoardMervaXB = 0x10212300;
inline constexpr QVB7BoardID kQVB7BoardMervaX2 = 0x10212304;
inline constexpr QVB7BoardID kQVB7BoardApHD = 0x10224000;
inline constexpr QVB7BoardID kQVB7BoardRendo = 0x10244100;
inline constexpr QVB7BoardID kQVB7BoardTZ2 = 0x10301200;
inline constexpr QVB7BoardID kQVB7BoardRendoMini = 0x10327200;
inline constexpr QVB7BoardID kQVB7BoardRendoRack = 0x10355900;

// Current boards with the plain frame size: the active frame size depends on the geometry
// only.
inline constexpr QVB7BoardID kQVB7BoardMerva3 = 0x10196500;
inline constexpr QVB7BoardID kQVB7BoardPelkin1 = 0x10244800;
inline constexpr QVB7BoardID kQVB7BoardMervaZpi = 0x10266400;
inline constexpr QVB7BoardID kQVB7BoardMervaZpiDVI = 0x10266401;
inline constexpr QVB7BoardID kQVB7BoardMervaZpiT = 0x10266402;
inline constexpr QVB7BoardID kQVB7BoardMervaApExpress = 0x10280300;
inline constexpr QVB7BoardID kQVB7BoardPelkin22 = 0x10293000;
inline constexpr QVB7BoardID kQVB7BoardPelkin3G = 0x10294900;
inline constexpr QVB7BoardID kQVB7BoardMervaZpePlus = 0x10352300;
inline constexpr QVB7BoardID kQVB7BoardApXT = 0x10378800;
inline constexpr QVB7BoardID kQVB7BoardRDock = 0x10416000;

// Current boards with the format-dependent frame size: the active frame size follows the
// geometry and the frame-buffer format and covers the four-frame geometries.
inline constexpr QVB7BoardID kQVB7BoardMerva3G = 0x10294700;
inline constexpr QVB7BoardID kQVB7BoardMerva3GQuad = 0x10322950;
inline constexpr QVB7BoardID kQVB7BoardPelkin24 = 0x10402100;
inline constexpr QVB7BoardID kQVB7BoardAp4K = 0x10478300;
inline constexpr QVB7BoardID kQVB7BoardAp4KTRV = 0x10478350;
inline constexpr QVB7BoardID kQVB7BoardMerva4 = 0x10518400;
inline constexpr QVB7BoardID kQVB7BoardMerva4TRV = 0x10518450;
