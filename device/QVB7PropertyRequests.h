// The property requests the driver interface sends to a board's kernel driver: the head
// every request starts with (the layout of the kernel-streaming KSPROPERTY), the property
// Ids, the control code a request travels with, and the records of the register, memory,
// interrupt, event and DMA requests. Each record is both the input and the output buffer of
// one DeviceIoControl call, little-endian; every byte that no field names is 0, so the
// reserved members are spelled out instead of left to padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/QVB7BoardType.h"
#include "platform/driver.h"

enum QVB7PropertyId : std::uint32_t {
  kQVB7PropertyRegister = 0,
  kQVB7PropertyMemory = 2,
  kQVB7PropertyInterrupt = 3,
  kQVB7PropertyEvent = 4,
  kQVB7PropertyDma = 5,
  kQVB7PropertyFrameRingControl = 6,
  kQVB7PropertyFrameRingStatus = 7,
  kQVB7PropertyFrameStamp = 8,
  kQVB7PropertyTransfer = 9,
  kQVB7PropertyEventNew = 11,
  kQVB7PropertyTransferBlock = 12,
  kQVB7PropertyTransferBlocks = 14,
  kQVB7PropertyFrameStampBlock = 15,
  kQVB7PropertyFrameRingBlock = 16,
  kQVB7PropertyBitFile = 17,
  kQVB7PropertyFrameRingInit = 18,
};

struct QVB7PropertyHeader {
  plat::GUID Set;        // the board type's interface GUID
  std::uint32_t Id;      // QVB7PropertyId
  std::uint32_t Flags;   // plat::KSPROPERTY_TYPE_GET or plat::KSPROPERTY_TYPE_SET
};
static_assert(sizeof(QVB7PropertyHeader) == 24);
static_assert(offsetof(QVB7PropertyHeader, Id) == 16 && offsetof(QVB7PropertyHeader, Flags) == 20);

// Board type 256 takes each Id with a control code of its own, CTL_CODE(FILE_DEVICE_UNKNOWN,
// 0x600 + Id, METHOD_BUFFERED, FILE_ANY_ACCESS); every other type takes all with
// IOCTL_KS_PROPERTY.
constexpr plat::DWORD QVB7ControlCode(std::uint32_t board_type, std::uint32_t id) {
  return board_type == BOARDTYPE_QVB7
             ? plat::CTL_CODE(plat::FILE_DEVICE_UNKNOWN, 0x600 + id, plat::METHOD_BUFFERED, plat::FILE_ANY_ACCESS)
             : plat::IOCTL_KS_PROPERTY;
}
static_assert(QVB7ControlCode(BOARDTYPE_QVB7, kQVB7PropertyRegister) == 0x221800u);
static_assert(QVB7ControlCode(BOARDTYPE_QVB7, kQVB7PropertyBitFile) == 0x221844u);
static_assert(QVB7ControlCode(BOARDTYPE_OEM4Q, kQVB7PropertyBitFile) == 0x2F0003u);

// Id 0: read (get) or write (set) of one register; a read answers in `value`.
struct QVB7RegisterRequest {
  QVB7PropertyHeader header;
  std::uint32_t registerNum;
  std::uint32_t value;
  std::uint32_t mask;
  std::uint32_t shift;
};
static_assert(sizeof(QVB7RegisterRequest) == 40);
static_assert(offsetof(QVB7RegisterRequest, registerNum) == 24 && offsetof(QVB7RegisterRequest, value) == 28 &&
              offsetof(QVB7RegisterRequest, mask) == 32 && offsetof(QVB7RegisterRequest, shift) == 36);

// One entry of ReadRegisterMulti.
struct QVB7RegisterItem {
  std::uint32_t registerNum;
  std::uint32_t value;  // filled by the read
  std::uint32_t mask;
  std::uint32_t shift;
};

// Id 2: map (get) or unmap (set) a window of card memory.
enum QVB7MemoryKind : std::uint8_t {
  kQVB7MemoryFrameBuffers = 0,
  kQVB7MemoryRegisters = 1,
  kQVB7MemoryAux = 2,
};
struct QVB7MemoryRequest {
  QVB7PropertyHeader header;
  std::uint64_t address;  // answered by a map, named by an unmap
  std::uint32_t size;     // answered by a map
  std::uint32_t reserved36;
  std::uint8_t kind;      // QVB7MemoryKind
  std::uint8_t reserved41[7];
};
static_assert(sizeof(QVB7MemoryRequest) == 48);
static_assert(offsetof(QVB7MemoryRequest, address) == 24 && offsetof(QVB7MemoryRequest, size) == 32 &&
              offsetof(QVB7MemoryRequest, kind) == 40);

// Id 3: enable (get) or disable (set) one interrupt type.
struct QVB7InterruptRequest {
  QVB7PropertyHeader header;
  std::uint32_t reserved24;
  std::uint32_t type;  // QVB7InterruptType
};
static_assert(sizeof(QVB7InterruptRequest) == 32);
static_assert(offsetof(QVB7InterruptRequest, type) == 28);

// Ids 4 and 11. Subscription (get subscribes, set unsubscribes): `event` is the address of a
// variable holding the event handle (Id 4) or the handle itself (Id 11), `type` the interrupt
// type. Count query (get): `type` is kQVB7EventCountQuery and `count` carries the interrupt
// type in and the count out.
inline constexpr std::uint32_t kQVB7EventCountQuery = 12;
struct QVB7EventRequest {
  QVB7PropertyHeader header;
  std::uint64_t event;
  std::uint32_t type;
  std::uint32_t count;
};
static_assert(sizeof(QVB7EventRequest) == 40);
static_assert(offsetof(QVB7EventRequest, event) == 24 && offsetof(QVB7EventRequest, type) == 32 &&
              offsetof(QVB7EventRequest, count) == 36);

// Id 5: DMA between host memory and a frame of the card (get: card to host, set: host to
// card); also the lock and unlock of host buffers.
struct QVB7DmaRequest {
  QVB7PropertyHeader header;
  std::uint32_t engine;
  std::uint32_t reserved28;
  std::uint64_t hostAddress;
  std::uint32_t frame;
  std::uint32_t byteCount;
  std::uint32_t frameOffset;
  std::uint32_t reserved52[3];
  std::uint32_t zero64;  // always 0
  std::uint32_t reserved68;
  std::uint8_t sync;
  std::uint8_t reserved73[7];
};
static_assert(sizeof(QVB7DmaRequest) == 80);
static_assert(offsetof(QVB7DmaRequest, engine) == 24 && offsetof(QVB7DmaRequest, hostAddress) == 32 &&
              offsetof(QVB7DmaRequest, frame) == 40 && offsetof(QVB7DmaRequest, byteCount) == 44 &&
              offsetof(QVB7DmaRequest, frameOffset) == 48 && offsetof(QVB7DmaRequest, zero64) == 64 &&
              offsetof(QVB7DmaRequest, sync) == 72);
