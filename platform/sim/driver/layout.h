// The simulated driver's own knowledge of the request records: byte offsets, record sizes,
// flags, control codes and the interface GUIDs of the board types. The simulator decodes
// every request from the raw bytes with these constants and never with the system's record
// structs, so that a layout mistake on either side fails a test instead of cancelling out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace plat::sim::layout {

using Bytes16 = std::array<std::uint8_t, 16>;

// --- Little-endian access to a record -----------------------------------------------------

inline std::uint32_t Get32(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::uint32_t>(record[offset]) | (static_cast<std::uint32_t>(record[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(record[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(record[offset + 3]) << 24);
}
inline void Put32(std::span<std::uint8_t> record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint64_t Get64(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::uint64_t>(Get32(record, offset)) |
         (static_cast<std::uint64_t>(Get32(record, offset + 4)) << 32);
}
inline void Put64(std::span<std::uint8_t> record, std::size_t offset, std::uint64_t value) {
  Put32(record, offset, static_cast<std::uint32_t>(value));
  Put32(record, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// --- GUIDs ----------------------------------------------------------------------------------

// The 16 bytes of a GUID as it lies in a record, from its text form
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX": the first three groups little-endian, the last
// two byte by byte.
constexpr Bytes16 GuidBytes(const char (&text)[37]) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    throw "not a hex digit";  // only reachable in constant evaluation: a compile error
  };
  // Position in the text of each byte's two digits, in record order.
  constexpr std::size_t kPos[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
  Bytes16 bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    bytes[i] = static_cast<std::uint8_t>((nibble(text[kPos[i]]) << 4) | nibble(text[kPos[i] + 1]));
  }
  return bytes;
}

// --- Board types ------------------------------------------------------------------------------

inline constexpr std::uint32_t kBoardTypeMsd = 2;
inline constexpr std::uint32_t kBoardTypeMhd = 4;
inline constexpr std::uint32_t kBoardTypeOem4q = 8;
inline constexpr std::uint32_t kBoardTypeQvb7 = 256;

struct BoardTypeInfo {
  std::uint32_t type;
  Bytes16 interface_guid;  // the device-interface class and the property set of its requests
};

// The board types that have a local kernel driver.
inline constexpr BoardTypeInfo kBoardTypes[] = {
    {kBoardTypeMsd, GuidBytes("3280A641-5159-4F43-B55D-E05ABB47C350")},
    {kBoardTypeMhd, GuidBytes("84963F56-67FC-461C-8040-CC891B87195B")},
    {kBoardTypeOem4q, GuidBytes("2BFA1669-17F7-4CF9-8E05-500B8CB81497")},
    {kBoardTypeQvb7, GuidBytes("844B39E5-C98E-45A1-84DE-3BAF3F4F9F14")},
};

constexpr const BoardTypeInfo* FindBoardType(std::uint32_t type) {
  for (const BoardTypeInfo& info : kBoardTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

// --- Control codes ------------------------------------------------------------------------------

// Every board type but 256 takes all requests with the kernel-streaming property code.
inline constexpr std::uint32_t kKsPropertyCode = 0x002F0003u;
// Board type 256 takes request Id n with kDirectCodeBase + kDirectCodeStep * n.
inline constexpr std::uint32_t kDirectCodeBase = 0x00221800u;
inline constexpr std::uint32_t kDirectCodeStep = 4;

// --- The head of every request ------------------------------------------------------------------

inline constexpr std::size_t kHeadSetOffset = 0;  // 16 bytes: property-set GUID
inline constexpr std::size_t kHeadIdOffset = 16;
inline constexpr std::size_t kHeadFlagsOffset = 20;
inline constexpr std::size_t kHeadSize = 24;

inline constexpr std::uint32_t kFlagGet = 1;
inline constexpr std::uint32_t kFlagSet = 2;

// --- Requests by Id ------------------------------------------------------------------------------

inline constexpr std::uint32_t kIdRegister = 0;
inline constexpr std::uint32_t kIdMemory = 2;
inline constexpr std::uint32_t kIdInterrupt = 3;
inline constexpr std::uint32_t kIdEvent = 4;
inline constexpr std::uint32_t kIdDma = 5;
inline constexpr std::uint32_t kIdRingControl = 6;
inline constexpr std::uint32_t kIdRingStatus = 7;
inline constexpr std::uint32_t kIdFrameStamp = 8;
inline constexpr std::uint32_t kIdTransfer = 9;
inline constexpr std::uint32_t kIdEventNew = 11;
inline constexpr std::uint32_t kIdTransferBlock = 12;
inline constexpr std::uint32_t kIdTransferBlocks = 14;
inline constexpr std::uint32_t kIdFrameStampBlock = 15;
inline constexpr std::uint32_t kIdRingBlock = 16;
inline constexpr std::uint32_t kIdBitFile = 17;
inline constexpr std::uint32_t kIdRingInit = 18;

inline constexpr std::uint32_t kAllowGet = 1u << kFlagGet;
inline constexpr std::uint32_t kAllowSet = 1u << kFlagSet;

struct RequestShape {
  std::uint32_t id;
  std::uint32_t size;         // bytes of the request record
  std::uint32_t output_size;  // bytes of a separate answer buffer; 0: the answer is the record
  std::uint32_t allowed;      // kAllowGet and/or kAllowSet
};

inline constexpr RequestShape kRequestShapes[] = {
    {kIdRegister, 40, 0, kAllowGet | kAllowSet},
    {kIdMemory, 48, 0, kAllowGet | kAllowSet},
    {kIdInterrupt, 32, 0, kAllowGet | kAllowSet},
    {kIdEvent, 40, 0, kAllowGet | kAllowSet},
    {kIdDma, 80, 0, kAllowGet | kAllowSet},
    {kIdRingControl, 56, 0, kAllowSet},
    {kIdRingStatus, 112, 0, kAllowGet},
    {kIdFrameStamp, 168, 0, kAllowGet},
    {kIdTransfer, 360, 160, kAllowGet},
    {kIdEventNew, 40, 0, kAllowGet | kAllowSet},
    {kIdTransferBlock, 880, 160, kAllowGet},
    {kIdTransferBlocks, 920, 160, kAllowGet},
    {kIdFrameStampBlock, 208, 0, kAllowGet},
    {kIdRingBlock, 208, 0, kAllowSet},
    {kIdBitFile, 1056, 0, kAllowGet},
    {kIdRingInit, 88, 0, kAllowSet},
};

constexpr const RequestShape* FindRequestShape(std::uint32_t id) {
  for (const RequestShape& shape : kRequestShapes) {
    if (shape.id == id) return &shape;
  }
  return nullptr;
}

// --- Register request (Id 0) --------------------------------------------------------------------

inline constexpr std::size_t kRegisterNumberOffset = 24;
inline constexpr std::size_t kRegisterValueOffset = 28;
inline constexpr std::size_t kRegisterMaskOffset = 32;
inline constexpr std::size_t kRegisterShiftOffset = 36;

// --- Bit-file information (Id 17) ----------------------------------------------------------------

inline constexpr std::size_t kBitFileInfoOffset = 24;  // the 1028-byte description (bitfile.h)
// --- Memory request (Id 2) -------------------------------------------------------------------

inline constexpr std::size_t kMemoryAddressOffset = 24;  // 8 bytes
inline constexpr std::size_t kMemorySizeOffset = 32;
inline constexpr std::size_t kMemoryKindOffset = 40;     // 1 byte

// --- Interrupt request (Id 3) --------------------------------------------------------------

inline constexpr std::size_t kInterruptTypeOffset = 28;

// --- Event request (Ids 4 and 11) ----------------------------------------------------------

inline constexpr std::size_t kEventHandleOffset = 24;  // 8 bytes: the handle (11) or its variable's address (4)
inline constexpr std::size_t kEventTypeOffset = 32;
inline constexpr std::size_t kEventCountOffset = 36;
inline constexpr std::uint32_t kEventCountQuery = 12;   // in the type field: the count form
inline constexpr std::uint32_t kDriverWordNewEvents = 0x2000;

// --- DMA request (Id 5) ----------------------------------------------------------------------

inline constexpr std::size_t kDmaEngineOffset = 24;
inline constexpr std::size_t kDmaHostOffset = 32;  // 8 bytes
inline constexpr std::size_t kDmaFrameOffset = 40;
inline constexpr std::size_t kDmaBytesOffset = 44;
inline constexpr std::size_t kDmaFrameOffsetOffset = 48;
inline constexpr std::size_t kDmaZeroOffset = 64;  // a field that is always 0
inline constexpr std::size_t kDmaSyncOffset = 72;  // 1 byte

// --- Bytes that no field names ---------------------------------------------------------------

// Byte ranges [from, to) of a record that no field names; they must be 0. The event
// request's depend on its form and are checked where it is decoded.
struct ByteRange {
  std::size_t from;
  std::size_t to;
};
struct UnnamedBytes {
  std::uint32_t id;
  ByteRange ranges[4];
};
inline constexpr UnnamedBytes kUnnamedBytes[] = {
    {kIdMemory, {{36, 40}, {41, 48}, {0, 0}, {0, 0}}},
    {kIdInterrupt, {{24, 28}, {0, 0}, {0, 0}, {0, 0}}},
    {kIdDma, {{28, 32}, {52, 64}, {68, 72}, {73, 80}}},
};

}  // namespace plat::sim::layout
