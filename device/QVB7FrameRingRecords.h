// The driver's frame ring as the system speaks to it: the commands, the channel specs, the
// request the card's wrappers build, and the records that travel to the kernel driver and
// back (little-endian, QVB7PropertyHeader first; every byte that no field names is 0, so
// the reserved members are spelled out).
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/QVB7PropertyRequests.h"
#include "device/QVB7RP188.h"

// 0 and 1 playout on channels 1 and 2, 2 and 3 capture on channels 1 and 2.
enum QVB7ChannelSpec : std::uint32_t {
  kQVB7ChannelSpecPlayout1 = 0,
  kQVB7ChannelSpecPlayout2 = 1,
  kQVB7ChannelSpecCapture1 = 2,
  kQVB7ChannelSpecCapture2 = 3,
};

// Commands 15 and above are carried out without a request (true) on a local board.
enum QVB7FrameRingCommand : std::uint32_t {
  kQVB7FrameRingInit = 0,
  kQVB7FrameRingStart = 1,
  kQVB7FrameRingStop = 2,
  kQVB7FrameRingPause = 3,
  kQVB7FrameRingStatus = 4,
  kQVB7FrameRingFrameStamp = 5,
  kQVB7FrameRingFlush = 6,
  kQVB7FrameRingCommandValue = 7,
  kQVB7FrameRingTransfer = 8,
  kQVB7FrameRingAbort = 9,
  kQVB7FrameRingCommandTwoValues = 10,
  kQVB7FrameRingTransferBlock = 11,
  kQVB7FrameRingTransferBlocks = 12,
  kQVB7FrameRingFrameStampBlock = 13,
  kQVB7FrameRingBlock = 14,
  kQVB7FrameRingLastCommand = 14,
};

// One frame-ring operation, built by the caller and read only.
struct QVB7FrameRingRequest {
  std::uint32_t command;      // QVB7FrameRingCommand
  std::uint32_t channelSpec;  // QVB7ChannelSpec
  std::int32_t value1;        // init: first frame; frame stamp: frame number; commands 7, 10
  std::int32_t value2;        // init: last frame; command 10
  std::int32_t value3;        // init
  std::int32_t value4;        // init: above 1 selects the init with four values
  bool options[8];            // init: the option flags; pause: option 0 is the pause flag
  void* pointer1;             // status, frame stamp, transfer record, 40-byte block (14)
  void* pointer2;             // transfer status; 40-byte block (13, optional)
  void* pointer3;             // 516-byte block (11, 12; optional)
  void* pointer4;             // 40-byte block (12; optional)
};

inline constexpr std::size_t kQVB7FrameRingBlock516 = 516;
inline constexpr std::size_t kQVB7FrameRingBlock40 = 40;

// Filled by the driver.
struct QVB7FrameRingStatus {
  std::uint32_t channelSpec;  // set by the card before asking
  std::uint32_t state;        // 0: stopped
  std::uint32_t firstFrame;
  std::uint32_t lastFrame;
  std::uint32_t currentFrame;
  std::uint32_t reserved20;
  std::uint64_t values[4];
  std::uint32_t framesProcessed;
  std::uint32_t framesDropped;
  std::uint32_t bufferLevel;  // frames waiting in the ring
  std::uint8_t flags68[3];
  std::uint8_t reserved71;
  std::uint8_t flags72[3];
  std::uint8_t reserved75[5];
};
static_assert(sizeof(QVB7FrameRingStatus) == 80);
static_assert(offsetof(QVB7FrameRingStatus, state) == 4 && offsetof(QVB7FrameRingStatus, currentFrame) == 16 &&
              offsetof(QVB7FrameRingStatus, values) == 24 && offsetof(QVB7FrameRingStatus, framesProcessed) == 56 &&
              offsetof(QVB7FrameRingStatus, framesDropped) == 60 && offsetof(QVB7FrameRingStatus, bufferLevel) == 64 &&
              offsetof(QVB7FrameRingStatus, flags68) == 68 && offsetof(QVB7FrameRingStatus, flags72) == 72);

// Channel spec and frame number are set by the caller; the rest is the driver's.
struct QVB7FrameStamp {
  std::uint32_t channelSpec;
  std::uint32_t driver4[3];
  std::uint32_t frameNumber;
  std::uint32_t driver20[26];
  std::uint32_t value124;
};
static_assert(sizeof(QVB7FrameStamp) == 128);
static_assert(offsetof(QVB7FrameStamp, frameNumber) == 16 && offsetof(QVB7FrameStamp, value124) == 124);

// One frame to move between the ring and host memory.
struct QVB7FrameRingTransfer {
  std::uint32_t channelSpec;
  std::uint32_t reserved4;
  std::uint64_t videoBuffer;
  std::uint32_t videoBufferSize;
  std::uint32_t videoSizeLimit;  // when non-zero, at most videoBufferSize
  std::uint64_t audioBuffer;     // a multiple of 4 when an audio size is given
  std::uint32_t audioBufferSize;  // a multiple of 4
  std::uint32_t reserved36;
  std::uint32_t audioValue;
  std::uint32_t field44;  // 1
  QVB7RP188 rp188;        // timecode to output
  std::uint32_t field60;  // 0xFFFFFFFF
  std::uint32_t frameValue;
  std::uint32_t reserved68;
  std::uint8_t field72;  // 1
  std::uint8_t reserved73[3];
  std::uint32_t frameBufferFormat;  // QVB7FrameBufferFormat
  std::uint32_t bottomUp;           // 1: the image is stored bottom-up
  std::uint32_t reserved84;
  std::uint32_t field88;
  std::uint32_t reserved92[14];
  std::uint32_t field148;  // 1
  std::uint32_t rowBytes;
  std::uint32_t byteCount;  // bytes to transfer
  std::uint32_t field160;
  std::uint32_t reserved164;
};
static_assert(sizeof(QVB7FrameRingTransfer) == 168);
static_assert(offsetof(QVB7FrameRingTransfer, videoBuffer) == 8 &&
              offsetof(QVB7FrameRingTransfer, videoBufferSize) == 16 &&
              offsetof(QVB7FrameRingTransfer, videoSizeLimit) == 20 &&
              offsetof(QVB7FrameRingTransfer, audioBuffer) == 24 &&
              offsetof(QVB7FrameRingTransfer, audioBufferSize) == 32 &&
              offsetof(QVB7FrameRingTransfer, audioValue) == 40 && offsetof(QVB7FrameRingTransfer, field44) == 44 &&
              offsetof(QVB7FrameRingTransfer, rp188) == 48 && offsetof(QVB7FrameRingTransfer, field60) == 60 &&
              offsetof(QVB7FrameRingTransfer, frameValue) == 64 && offsetof(QVB7FrameRingTransfer, field72) == 72 &&
              offsetof(QVB7FrameRingTransfer, frameBufferFormat) == 76 &&
              offsetof(QVB7FrameRingTransfer, bottomUp) == 80 && offsetof(QVB7FrameRingTransfer, field88) == 88 &&
              offsetof(QVB7FrameRingTransfer, field148) == 148 && offsetof(QVB7FrameRingTransfer, rowBytes) == 152 &&
              offsetof(QVB7FrameRingTransfer, byteCount) == 156 && offsetof(QVB7FrameRingTransfer, field160) == 160);

// Zeroed by the caller, filled by the driver.
struct QVB7FrameRingTransferStatus {
  std::uint32_t driver0[2];
  std::uint32_t frameNumber;
  std::uint32_t driver12[5];
  std::int64_t frameTime;  // 100 ns units
  std::uint32_t driver40[12];
  std::int64_t frameTime88;
  std::uint32_t driver96;
  QVB7RP188 rp188;  // of the captured frame
  std::uint32_t driver112[10];
  std::uint32_t audioBytes;
  std::uint32_t driver156;
};
static_assert(sizeof(QVB7FrameRingTransferStatus) == 160);
static_assert(offsetof(QVB7FrameRingTransferStatus, frameNumber) == 8 &&
              offsetof(QVB7FrameRingTransferStatus, frameTime) == 32 &&
              offsetof(QVB7FrameRingTransferStatus, frameTime88) == 88 &&
              offsetof(QVB7FrameRingTransferStatus, rp188) == 100 &&
              offsetof(QVB7FrameRingTransferStatus, audioBytes) == 152);

// --- Driver records --------------------------------------------------------------------------

// Id 6 (set): every command but status, stamp and transfer.
struct QVB7FrameRingControlRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;
  std::int32_t value1;
  std::int32_t value2;
  std::int32_t value3;
  std::uint8_t options[8];  // init: the option bytes; pause: byte 44 is the pause flag
  std::uint32_t reserved52;
};
static_assert(sizeof(QVB7FrameRingControlRequest) == 56);
static_assert(offsetof(QVB7FrameRingControlRequest, command) == 24 &&
              offsetof(QVB7FrameRingControlRequest, channelSpec) == 28 &&
              offsetof(QVB7FrameRingControlRequest, value1) == 32 &&
              offsetof(QVB7FrameRingControlRequest, value3) == 40 &&
              offsetof(QVB7FrameRingControlRequest, options) == 44);

// Id 18 (set): the init with four values.
struct QVB7FrameRingInitRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;
  std::int32_t value1;
  std::int32_t value2;
  std::int32_t value3;
  std::int32_t value4;
  std::uint8_t reserved48[24];
  std::uint8_t options[8];
  std::uint8_t reserved80[8];
};
static_assert(sizeof(QVB7FrameRingInitRequest) == 88);
static_assert(offsetof(QVB7FrameRingInitRequest, value4) == 44 && offsetof(QVB7FrameRingInitRequest, options) == 72);

// Id 7 (get).
struct QVB7FrameRingStatusRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;
  QVB7FrameRingStatus status;
};
static_assert(sizeof(QVB7FrameRingStatusRequest) == 112);
static_assert(offsetof(QVB7FrameRingStatusRequest, status) == 32);

// Id 8 (get), and with the 40-byte block Id 15 (get).
struct QVB7FrameStampRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;
  std::int32_t value1;
  std::uint32_t reserved36;
  QVB7FrameStamp stamp;
};
static_assert(sizeof(QVB7FrameStampRequest) == 168);
static_assert(offsetof(QVB7FrameStampRequest, value1) == 32 && offsetof(QVB7FrameStampRequest, stamp) == 40);

struct QVB7FrameStampBlockRequest {
  QVB7FrameStampRequest request;
  std::uint8_t block[kQVB7FrameRingBlock40];
};
static_assert(sizeof(QVB7FrameStampBlockRequest) == 208);
static_assert(offsetof(QVB7FrameStampBlockRequest, block) == 168);

// Id 16 (set): hands the driver a 40-byte block.
struct QVB7FrameRingBlockRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;
  std::int32_t value;  // 0
  std::uint8_t reserved36[132];
  std::uint8_t block[kQVB7FrameRingBlock40];
};
static_assert(sizeof(QVB7FrameRingBlockRequest) == 208);
static_assert(offsetof(QVB7FrameRingBlockRequest, block) == 168);

// Ids 9, 12 and 14 (get): the request record is the input; a separate 160-byte buffer
// receives the transfer status.
struct QVB7TransferRequest {
  QVB7PropertyHeader header;
  std::uint32_t command;
  std::uint32_t channelSpec;  // left 0: the transfer record carries the channel spec
  QVB7FrameRingTransfer transfer;
  std::uint8_t reserved200[160];
  std::uint8_t block516[kQVB7FrameRingBlock516];  // Ids 12 and 14
  std::uint8_t reserved876[4];
  std::uint8_t block40[kQVB7FrameRingBlock40];    // Id 14
};
static_assert(offsetof(QVB7TransferRequest, transfer) == 32 && offsetof(QVB7TransferRequest, block516) == 360 &&
              offsetof(QVB7TransferRequest, block40) == 880 && sizeof(QVB7TransferRequest) == 920);
inline constexpr std::uint32_t kQVB7TransferRequestSize = 360;
inline constexpr std::uint32_t kQVB7TransferBlockRequestSize = 880;
inline constexpr std::uint32_t kQVB7TransferBlocksRequestSize = 920;
