// The description of a board's loaded FPGA configuration (bit file) as the driver answers it
// (request Id 17) or as the board's configuration flash holds its header, and the build
// information a remote board sends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/QVB7BoardID.h"
#include "device/QVB7PropertyRequests.h"

struct QVB7BitFileInfo {
  std::uint32_t leadingWord0;  // passed on as the driver gives it; 0 when read from flash
  std::uint32_t leadingWord1;  // the same
  std::uint32_t recordSize;    // 1028
  std::uint32_t bitstreamLength;
  char date[16];  // texts NUL-padded, not NUL-terminated when they fill their field
  char time[16];
  char designName[20];
  std::uint32_t bitFileType;  // the number of the loaded bit file
  char partName[16];
  std::uint32_t fpgaSelector;
  std::uint8_t reserved92[936];
};
static_assert(sizeof(QVB7BitFileInfo) == 1028);
static_assert(offsetof(QVB7BitFileInfo, recordSize) == 8 && offsetof(QVB7BitFileInfo, bitstreamLength) == 12 &&
              offsetof(QVB7BitFileInfo, date) == 16 && offsetof(QVB7BitFileInfo, time) == 32 &&
              offsetof(QVB7BitFileInfo, designName) == 48 && offsetof(QVB7BitFileInfo, bitFileType) == 68 &&
              offsetof(QVB7BitFileInfo, partName) == 72 && offsetof(QVB7BitFileInfo, fpgaSelector) == 88);

inline constexpr std::uint32_t kQVB7BitFileInfoSize = sizeof(QVB7BitFileInfo);

// Id 17 (get): the driver answers the loaded bit file's description in `info`.
struct QVB7BitFileRequest {
  QVB7PropertyHeader header;
  QVB7BitFileInfo info;
  std::uint32_t reserved1052;
};
static_assert(sizeof(QVB7BitFileRequest) == 1056);
static_assert(offsetof(QVB7BitFileRequest, info) == 24 && offsetof(QVB7BitFileRequest, reserved1052) == 1052);

// A remote board's build information, in the order the remote server sends it.
struct QVB7BuildInfo {
  std::uint32_t word0;
  std::uint32_t word1;
  char text[1024];
};
static_assert(sizeof(QVB7BuildInfo) == 1032);

// The bit-file type of a board whose description lies in its flash; 0 for any other board.
std::uint32_t BoardBitFileTypeInFlash(QVB7BoardID id);

inline constexpr std::size_t kQVB7FlashHeaderSize = 256;

// Parses the first 256 bytes of the configuration flash, the header of a Xilinx FPGA
// configuration file: a 13-byte preamble; fields of a key byte, a 16-bit big-endian length
// and a NUL-terminated text ('a' design, 'b' part, 'c' date, 'd' time); key 'e' with the
// 32-bit big-endian bitstream length; then the bitstream, whose sync pattern lies 49, 17 or 5
// bytes after the 'e' key by the FPGA family the part name begins with. On success fills
// date, time, design and part names (NUL-padded, cut at their fields) and the bitstream
// length, and answers true; anything else, including a field that would reach beyond the
// 256 bytes, answers false with `info` untouched.
bool ParseBitFileHeader(const std::uint8_t (&header)[kQVB7FlashHeaderSize], QVB7BitFileInfo* info);
