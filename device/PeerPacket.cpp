/*
 * Builds and reads packets made of a header, a zero-terminated tag and a payload. Version and type
 * choose the tag, and the tag's length decides where the payload begins. PeerNewPacket leaves the
 * header in host order, so PeerPacketLength must be asked before PeerHeaderToNetwork converts it
 * for sending. A received packet needs PeerHeaderFromNetwork before its header words can be read
 * or its type checked.
 */
#include "device/PeerPacket.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// The four phrases every version shares (entries 0 to 3).
constexpr const char* kGreeting = "VYX remote access peer";
constexpr const char* kFarewell = "VYX remote goodbye";
constexpr const char* kOpenQuery = "Open the board of this number and type for me.";
constexpr const char* kOpenResponse = "The board is open under the handle sent";

constexpr const char* kVersion1Tags[] = {
    kGreeting,
    kFarewell,
    kOpenQuery,
    kOpenResponse,
    "Read one register of the open board now",
    "Register value set",
    "Write one register of the open board",
    "Register written as asked",
    "Report the capture state",
    "State set",
    "Wait for one interrupt of it.",
    "Interrupt seen",
    "Describe the loaded bit file.",
    "The loaded bit file's description follows below",
    "Download this test pattern to the board, and show it on every output until told otherwise.",
    "The test pattern is now on every output",
    "Read registers.",
    "The registers asked for follow, each with its own value.",
    "Get devices",
    "The devices of this server follow in a list.",
    "Control the capture ring as follows",
    "Capture ring handled",
};

// The position is the type number. The build-information pair has to stay last, because version 2
// uses the first 22 entries of this same table.
constexpr const char* kVersion3Tags[] = {
    kGreeting, kFarewell,  kOpenQuery, kOpenResponse, "Read1Q",  "Read1R",  "Write1Q", "Write1R",
    "GetACQ",  "GetACR",   "WaitIntQ", "WaitIntR",    "GetBFIQ", "GetBFIR", "DLTPQ",   "DLTPR",
    "ReadMQ",  "ReadMR",   "GetDVQ",   "GetDVR",      "ACCtrlQ", "ACCtrlR", "GetBIQ",  "GetBIR",
};

// Version 2 is version 3 without the build-information entries.
constexpr std::uint32_t kVersion2Entries = 22;

// Character counts without the ending zero, compared with the phrases at compile time. A phrase
// that grew or shrank would move the payload behind it; a change that keeps the length is not
// noticed.
constexpr std::size_t kVersion1Lengths[] = {22, 18, 46, 39, 39, 18, 36, 25, 24, 9, 29,
                                            14, 29, 47, 90, 39, 15, 56, 11, 44, 35, 20};
static_assert(std::size(kVersion1Tags) == 22 && std::size(kVersion3Tags) == 24);
constexpr bool LengthsAre(const char* const (&tags)[22], const std::size_t (&lengths)[22]) {
  for (std::size_t i = 0; i < 22; ++i) {
    if (std::string_view(tags[i]).size() != lengths[i]) return false;
  }
  return true;
}
static_assert(LengthsAre(kVersion1Tags, kVersion1Lengths));

void StoreHost(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }
std::uint32_t LoadHost(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

}  // namespace

std::uint32_t PeerGetWord(const std::uint8_t* at) {
  // Each byte is widened first, since a plain byte would be promoted to signed int, where 0x80 <<
  // 24 does not fit. Bytes 00 00 01 02 give 258.
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void PeerPutWord(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// Versions other than 1 and 2 use the whole version 3 table. Type 22 is GetBIQ there but null
// under version 2.
const char* PeerTagName(std::uint32_t version, std::uint32_t type) {
  if (version == 1) return type < std::size(kVersion1Tags) ? kVersion1Tags[type] : nullptr;
  const std::uint32_t entries = version == 2 ? kVersion2Entries : std::size(kVersion3Tags);
  return type < entries ? kVersion3Tags[type] : nullptr;
}

// By their table positions, types 20 and 21 go out as 8 and 9 in version 1, the numbers of the
// capture-state pair. The tag, still looked up by the original type, tells the two pairs apart.
std::uint32_t PeerWireType(std::uint32_t version, std::uint32_t type) {
  if (version == 1 && (type == kPeerACCtrlQ || type == kPeerACCtrlR)) return type - (kPeerACCtrlQ - kPeerGetACQ);
  return type;
}

bool PeerNewPacket(PeerPacket* packet, std::uint32_t version, std::uint32_t type, std::uint32_t payload_size,
                   std::uint8_t** payload) {
  const char* tag = PeerTagName(version, type);
  if (tag == nullptr) return false;
  const std::size_t tag_size = std::strlen(tag) + 1;
  // Added in 64 bits so that a huge payload_size cannot wrap and pass the limit. Read1Q with 4
  // payload bytes gives 7 + 4 = 11, and its payload starts at 64 + 7 = 71, which is not
  // word-aligned.
  const std::uint64_t data_length = std::uint64_t{tag_size} + payload_size;
  if (data_length > kPeerMaxDataLength) return false;
  std::memset(packet->bytes, 0, sizeof packet->bytes);
  StoreHost(packet->bytes + kPeerVersionOffset, version);
  StoreHost(packet->bytes + kPeerTypeOffset, PeerWireType(version, type));
  StoreHost(packet->bytes + kPeerDataLengthOffset, static_cast<std::uint32_t>(data_length));
  std::memcpy(packet->bytes + kPeerHeaderSize, tag, tag_size);
  if (payload != nullptr) *payload = packet->bytes + kPeerHeaderSize + tag_size;
  return true;
}

// Convert a packet once: on a little-endian host a second call would swap the words back.
void PeerHeaderToNetwork(PeerPacket* packet) {
  for (std::size_t offset : {kPeerVersionOffset, kPeerTypeOffset, kPeerDataLengthOffset}) {
    PeerPutWord(packet->bytes + offset, LoadHost(packet->bytes + offset));
  }
}

bool PeerHeaderFromNetwork(PeerPacket* packet, std::size_t bytes_received) {
  if (bytes_received < kPeerHeaderSize) return false;
  for (std::size_t offset : {kPeerVersionOffset, kPeerTypeOffset, kPeerDataLengthOffset}) {
    StoreHost(packet->bytes + offset, PeerGetWord(packet->bytes + offset));
  }
  return true;
}

std::uint32_t PeerHeaderWord(const PeerPacket& packet, std::size_t offset) { return LoadHost(packet.bytes + offset); }

std::size_t PeerPacketLength(const PeerPacket& packet) {
  return kPeerHeaderSize + PeerHeaderWord(packet, kPeerDataLengthOffset);
}

bool PeerIsResponseOfType(const PeerPacket& packet, std::uint32_t type) {
  const std::uint32_t version = PeerHeaderWord(packet, kPeerVersionOffset);
  if (PeerHeaderWord(packet, kPeerTypeOffset) != PeerWireType(version, type)) return false;
  const char* tag = PeerTagName(version, type);
  if (tag == nullptr) return false;
  const std::size_t tag_size = std::strlen(tag) + 1;
  const std::uint32_t data_length = PeerHeaderWord(packet, kPeerDataLengthOffset);
  // The lower bound keeps the comparison within the data the packet declares. The ending zero is
  // compared too, so a longer tag with the same beginning does not match.
  if (data_length > kPeerMaxDataLength || data_length < tag_size) return false;
  return std::memcmp(packet.bytes + kPeerHeaderSize, tag, tag_size) == 0;
}

// Computes the position from the tag alone and does not look at the content, so check the packet
// with PeerIsResponseOfType first and pass the version the packet carries.
const std::uint8_t* PeerPayload(const PeerPacket& packet, std::uint32_t version, std::uint32_t type) {
  const char* tag = PeerTagName(version, type);
  return tag == nullptr ? nullptr : packet.bytes + kPeerHeaderSize + std::strlen(tag) + 1;
}
