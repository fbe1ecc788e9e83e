// The remote-access wire format: one packet per query and per response, a 64-byte header of
// big-endian words (protocol version, packet type, data length) followed by the type's tag
// text with its NUL and the payload. The tag tables differ by protocol version; the client
// and the server agree on their texts, which are compared whole.
#pragma once

#include <cstddef>
#include <cstdint>

// Index into the tag tables.
enum PeerPacketType : std::uint32_t {
  kPeerGreeting = 0,  // no use
  kPeerFarewell = 1,  // no use
  kPeerOpenQ = 2,
  kPeerOpenR = 3,
  kPeerRead1Q = 4,
  kPeerRead1R = 5,
  kPeerWrite1Q = 6,
  kPeerWrite1R = 7,
  kPeerGetACQ = 8,  // FrameRing status
  kPeerGetACR = 9,
  kPeerWaitIntQ = 10,
  kPeerWaitIntR = 11,
  kPeerGetBFIQ = 12,  // bit-file information
  kPeerGetBFIR = 13,
  kPeerDLTPQ = 14,  // no use
  kPeerDLTPR = 15,
  kPeerReadMQ = 16,  // multi-register read
  kPeerReadMR = 17,
  kPeerGetDVQ = 18,  // no use
  kPeerGetDVR = 19,
  kPeerACCtrlQ = 20,  // FrameRing control
  kPeerACCtrlR = 21,
  kPeerGetBIQ = 22,  // build information, version 3 and later
  kPeerGetBIR = 23,
};

// The result of every exchange.
enum PeerResult : std::int32_t {
  kPeerSuccess = 0,
  kPeerNoConnection = -1,
  kPeerNotBuilt = -2,  // data length above 8192, or a query the connection cannot carry
  kPeerSendFailed = -3,
  kPeerServerClosed = -4,
  kPeerReceiveError = -5,
  kPeerTimeout = -6,
  kPeerInvalidHandle = -7,
  kPeerWrongOpenResponse = -8,
  kPeerMalformed = -9,  // shorter than its header or its exchange, data length above 8192, out of step
  kPeerWrongReadResponse = -10,
  kPeerWrongWriteResponse = -11,
  kPeerWrongFrameRingResponse = -12,
  kPeerWrongWaitResponse = -13,
  kPeerWaitFailed = -14,
  kPeerFrameRingFailed = -15,
  kPeerBitFileFailed = -16,
  kPeerWrongBitFileResponse = -17,
  kPeerMultiReadFailed = -20,
  kPeerWrongMultiReadResponse = -21,
  kPeerWriteFailed = -22,  // the server reports failure of a register write
  kPeerReadFailed = -24,
  kPeerBuildInfoFailed = -25,
  kPeerWrongBuildInfoResponse = -26,
};

inline constexpr std::size_t kPeerPacketSize = 8256;
inline constexpr std::size_t kPeerHeaderSize = 64;
inline constexpr std::uint32_t kPeerMaxDataLength = 8192;
static_assert(kPeerHeaderSize + kPeerMaxDataLength == kPeerPacketSize);

// Header word offsets.
inline constexpr std::size_t kPeerVersionOffset = 0;
inline constexpr std::size_t kPeerTypeOffset = 4;
inline constexpr std::size_t kPeerDataLengthOffset = 8;

struct PeerPacket {
  std::uint8_t bytes[kPeerPacketSize];
};

// The tag of `type` in the table of `version` (1: version 1's, 2: version 2's, any other:
// version 3's), or null when that table has no entry for it.
const char* PeerTagName(std::uint32_t version, std::uint32_t type);
// The header type `type` travels as: version 1 writes 20 and 21 as 8 and 9.
std::uint32_t PeerWireType(std::uint32_t version, std::uint32_t type);

// Builds a zeroed packet of `type` with a payload of `payload_size` bytes: the header words
// in host order, the tag and its NUL at 64, the payload right after. False (the packet
// untouched) when the version has no tag for the type or the data length would exceed 8192.
bool PeerNewPacket(PeerPacket* packet, std::uint32_t version, std::uint32_t type, std::uint32_t payload_size,
                   std::uint8_t** payload);
// The three header words from host to network order and back.
void PeerHeaderToNetwork(PeerPacket* packet);
// False, with nothing converted, when fewer than the header's 64 bytes arrived.
bool PeerHeaderFromNetwork(PeerPacket* packet, std::size_t bytes_received);
// The bytes a packet occupies on the wire (64 + data length), from its host-order header.
std::size_t PeerPacketLength(const PeerPacket& packet);
// True when a received packet (header in host order, 64 + data length bytes present) is a
// response of `type`: its header type matches (version 1 writes 21 as 9) and the tag at 64
// is that type's tag of the table of the response's own version, whole, within the data.
bool PeerIsResponseOfType(const PeerPacket& packet, std::uint32_t type);
// The payload of a packet of `type` in `version`: after the tag of that type and its NUL.
// Null when the version has no such tag.
const std::uint8_t* PeerPayload(const PeerPacket& packet, std::uint32_t version, std::uint32_t type);

// Host-order header words, and big-endian words of payloads.
std::uint32_t PeerHeaderWord(const PeerPacket& packet, std::size_t offset);
std::uint32_t PeerGetWord(const std::uint8_t* at);
void PeerPutWord(std::uint8_t* at, std::uint32_t value);
