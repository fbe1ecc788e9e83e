/*
 * Carries register, interrupt, frame-ring and information requests for a board to a server over a
 * socket, one query and one response per call. Each public call goes through Begin, which builds
 * the packet, then fills the payload by byte offset and hands it to Transact, which sends it,
 * receives into the same packet and checks type, length and handle. QVB7OpenRemote comes first: it
 * yields the handle and protocol version that the other calls take as arguments. The caller's
 * socket is the only state that lasts between calls, and it is closed on failures that leave the
 * stream out of step.
 */
#include "device/QVB7Remote.h"

#include <cstdio>
#include <cstring>

#include "device/PeerConnection.h"

namespace {

// Used for the open query alone. The version found in the open response goes back to the caller,
// who passes it to the later calls.
constexpr std::uint32_t kOpenQueryVersion = 3;
constexpr std::int32_t kInvalidHandle = -1;

// Payload sizes of the queries, and what each response's payload must hold at least.
constexpr std::uint32_t kOpenQuerySize = 12;
constexpr std::uint32_t kRegisterQuerySize = 24;
constexpr std::uint32_t kFrameRingControlQuerySize = 72;
constexpr std::uint32_t kFrameRingStatusQuerySize = 104;
constexpr std::uint32_t kWaitQuerySize = 16;
constexpr std::uint32_t kBitFileQuerySize = 1040;
constexpr std::uint32_t kBuildInfoQuerySize = 2056;
// Each minimum ends just after the last byte its caller reads: the open response is read up to the
// word at 8, hence 12, and the register responses up to the word at 20, hence 24. Reading a
// further word means raising the number here too, because Response::Word checks no bounds.
constexpr std::size_t kOpenResponseSize = 12;
constexpr std::size_t kRegisterResponseSize = 24;
constexpr std::size_t kFrameRingControlResponseSize = 8;
constexpr std::size_t kFrameRingStatusResponseSize = 104;
constexpr std::size_t kWaitResponseSize = 8;
constexpr std::size_t kBitFileResponseSize = 12 + 92;  // up to the FPGA selector of the record
constexpr std::size_t kBuildInfoResponseSize = 16 + 1024;
// Four words: register, value, mask, shift. The block with handle and count in front of the items
// has the same size, which is why item i lies at 16 x (i + 1).
constexpr std::size_t kMultiItemSize = 16;

constexpr PeerReceivePlan kResponsePlan{kPeerResponseTimeoutMs, kPeerResponseTimeoutMs};

// After these results it is unknown how much of a response is still to come, and a late one could
// be taken for the answer to the next query. Wrong types, foreign handles and failures reported by
// the remote side are not in the list and leave the socket open.
bool ClosesConnection(PeerResult result) {
  return result == kPeerSendFailed || result == kPeerServerClosed || result == kPeerReceiveError ||
         result == kPeerTimeout || result == kPeerMalformed;
}

PeerResult Closing(plat::SOCKET* socket, PeerResult result) {
  if (ClosesConnection(result)) PeerClose(socket);
  return result;
}

// Bytes the tag takes in front of the payload, its closing NUL included: a tag of 7 characters
// gives 8. A version and type without a tag give 0.
std::size_t TagSize(std::uint32_t version, std::uint32_t type) {
  const char* tag = PeerTagName(version, type);
  return tag == nullptr ? 0 : std::strlen(tag) + 1;
}

// One response as the exchange sees it: its payload holds at least what the exchange reads.
struct Response {
  // Points into the packet the response was received in, so it must not be used after that packet
  // is gone or refilled.
  const std::uint8_t* payload = nullptr;
  std::uint32_t version = 0;
  std::uint32_t Word(std::size_t offset) const { return PeerGetWord(payload + offset); }
  std::int32_t Handle() const { return static_cast<std::int32_t>(Word(0)); }
};

// The handle check of every response but the open response.
bool HandleIsOurs(const Response& response, std::int32_t handle, const char* message) {
  // -1 is refused even when the caller passes -1 itself, so a call made with a handle that was
  // never opened cannot succeed by both sides agreeing on the invalid value.
  if (response.Handle() != kInvalidHandle && response.Handle() == handle) return true;
  if (message != nullptr) std::fputs(message, stdout);
  return false;
}

// What an exchange takes as its response: the type, the payload it reads, its wrong-response
// code, and the text shown when the response names another handle (none for the open
// response, which carries no handle in its first word).
struct Expected {
  std::uint32_t type;
  // Counted from the start of the payload; Transact adds header and tag.
  std::size_t reads;
  PeerResult wrong;
  bool has_handle;
  const char* handle_message;
};

// Sends the query built in `packet` and receives the expected response into it, for board
// `handle`. Closes the connection on the results that leave it out of step.
PeerResult Transact(plat::SOCKET* socket, PeerPacket* packet, std::uint32_t version, std::int32_t handle,
                    const Expected& expected, const PeerReceivePlan& plan, Response* response) {
  PeerResult result = PeerCheckInStep(*socket);
  if (result != kPeerSuccess) return Closing(socket, result);
  // Taken before the header is turned to network order, because the length comes from the header's
  // own fields and would be read byte-swapped afterwards on a little-endian host.
  const std::size_t length = PeerPacketLength(*packet);
  PeerHeaderToNetwork(packet);
  if (!PeerSendAll(*socket, packet->bytes, length)) return Closing(socket, kPeerSendFailed);

  // The response's version is not known yet, so this minimum assumes the tag of the query's
  // version.
  result = PeerReceiveResponse(*socket, packet, kPeerHeaderSize + TagSize(version, expected.type) + expected.reads,
                               plan);
  if (result != kPeerSuccess) return Closing(socket, result);
  // The response is of another type, which is reported with the exchange's own code; the
  // connection stays open.
  if (!PeerIsResponseOfType(*packet, expected.type)) return expected.wrong;
  // The payload starts after the expected type's tag in the table the response matched.
  response->version = PeerHeaderWord(*packet, kPeerVersionOffset);
  const std::size_t data_length = PeerHeaderWord(*packet, kPeerDataLengthOffset);
  // Repeats the length check with the tag of the version that the response names, which may be
  // longer than the one assumed above. With 24 bytes to read, an assumed tag of 8 and an actual
  // tag of 12, a data length of 32 passes the first check but falls short of the 36 needed, and
  // the last word would be read past the received data.
  if (data_length < TagSize(response->version, expected.type) + expected.reads) return Closing(socket, kPeerMalformed);
  response->payload = PeerPayload(*packet, response->version, expected.type);
  if (expected.has_handle && !HandleIsOurs(*response, handle, expected.handle_message)) return kPeerInvalidHandle;
  return kPeerSuccess;
}

// A built query, or -1 / -2 before anything is sent.
PeerResult Begin(const plat::SOCKET* socket, PeerPacket* packet, std::uint32_t version, std::uint32_t type,
                 std::uint32_t payload_size, std::uint8_t** payload) {
  if (*socket == plat::INVALID_SOCKET) return kPeerNoConnection;
  if (!PeerNewPacket(packet, version, type, payload_size, payload)) return kPeerNotBuilt;
  return kPeerSuccess;
}

// Copies a text field as it arrived, up to its first NUL, and ends it within the field.
void TakeText(char* field, const std::uint8_t* from, std::size_t field_size) {
  // Stops one short of the field size, so a NUL always fits: a 16-byte field whose source has no
  // NUL takes 15 characters and one 0. The source must have field_size - 1 readable bytes.
  // Clearing the rest removes what an earlier, longer text left behind.
  std::size_t length = 0;
  while (length + 1 < field_size && from[length] != 0) ++length;
  std::memcpy(field, from, length);
  std::memset(field + length, 0, field_size - length);
}

}  // namespace

// Both outputs are written only on success. Board number and type are widened to full 32-bit words
// in the query.
PeerResult QVB7OpenRemote(plat::SOCKET* socket, std::uint16_t board_number, std::uint16_t board_type,
                          std::int32_t* handle, std::uint32_t* protocol_version) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, kOpenQueryVersion, kPeerOpenQ, kOpenQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, board_number);
  PeerPutWord(query + 4, board_type);
  Response response;
  // There is no handle to compare yet: the new one arrives in the word at 8, not in the first
  // word, so the handle check is switched off and kInvalidHandle only fills the parameter.
  result = Transact(socket, &packet, kOpenQueryVersion, kInvalidHandle,
                    {kPeerOpenR, kOpenResponseSize, kPeerWrongOpenResponse, false, nullptr}, kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  const auto remote = static_cast<std::int32_t>(response.Word(8));
  if (remote == kInvalidHandle) {
    std::fputs("Got invalid handle on open response.\n", stdout);
    return kPeerInvalidHandle;
  }
  *handle = remote;
  *protocol_version = response.version;
  return kPeerSuccess;
}

// The value is stored as it arrives, with no mask or shift applied on this side. On any failure
// `*value` keeps its old content.
PeerResult QVB7ReadRegisterRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                  std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                                  std::uint32_t shift) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, version, kPeerRead1Q, kRegisterQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 4, register_num);
  PeerPutWord(query + 12, mask);
  PeerPutWord(query + 16, shift);
  Response response;
  result = Transact(socket, &packet, version, handle,
                    {kPeerRead1R, kRegisterResponseSize, kPeerWrongReadResponse, true,
                     "Got invalid peer handle back from register read.\n"},
                    kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  // The word at 20 is the remote side's success word, 0 meaning the access failed; the write
  // response uses it the same way.
  if (response.Word(20) == 0) return kPeerReadFailed;
  *value = response.Word(8);
  return kPeerSuccess;
}

// The value travels unshifted beside its mask and shift. To put 2 into bits 11-12 of a register,
// pass value 2, mask 0x1800 and shift 11; by the register convention this sets (2 << 11) & 0x1800
// = 0x1000.
PeerResult QVB7WriteRegisterRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                   std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                                   std::uint32_t shift) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, version, kPeerWrite1Q, kRegisterQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 4, register_num);
  PeerPutWord(query + 8, value);
  PeerPutWord(query + 12, mask);
  PeerPutWord(query + 16, shift);
  Response response;
  result = Transact(socket, &packet, version, handle,
                    {kPeerWrite1R, kRegisterResponseSize, kPeerWrongWriteResponse, true,
                     "Got invalid peer handle back from register write.\n"},
                    kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  if (response.Word(20) == 0) {
    std::printf("Write Register %u failed on remote side.\n", register_num);
    return kPeerWriteFailed;
  }
  return kPeerSuccess;
}

// The smaller of two limits, as query and response tags can differ in length. If both tags took 8
// bytes, the query would allow 8184 / 16 - 1 = 510 items and the response (8184 - 16) / 16 = 510;
// a query tag of 20 bytes would lower its side to 8172 / 16 - 1 = 509.
std::uint32_t PeerMaxMultiReadCount(std::uint32_t version) {
  // Query: tag + 16 x (count + 1); response: tag + 16 + 16 x count; each within 8192.
  const std::size_t query_room = kPeerMaxDataLength - TagSize(version, kPeerReadMQ);
  const std::size_t response_room = kPeerMaxDataLength - TagSize(version, kPeerReadMR) - kMultiItemSize;
  const std::size_t by_query = query_room / kMultiItemSize - 1;
  const std::size_t by_response = response_room / kMultiItemSize;
  return static_cast<std::uint32_t>(by_query < by_response ? by_query : by_response);
}

// Reads `count` registers in one exchange. A failure can still leave good values in the first
// items, so `items` may be partly updated when kPeerMultiReadFailed comes back. A count of 0 is
// accepted and sends a query without items.
PeerResult QVB7ReadRegisterMultiRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                       std::uint32_t count, std::uint32_t* failed_register, QVB7RegisterItem* items) {
  // Tested here although Begin tests it too, so that a missing connection is reported ahead of a
  // count that is too large.
  if (*socket == plat::INVALID_SOCKET) return kPeerNoConnection;
  if (count > PeerMaxMultiReadCount(version)) return kPeerNotBuilt;
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  // For 3 registers this is 16 x 4 = 64 bytes. The count limit above keeps the result far inside
  // 32 bits.
  const auto payload_size = static_cast<std::uint32_t>(kMultiItemSize * (std::uint64_t{count} + 1));
  PeerResult result = Begin(socket, &packet, version, kPeerReadMQ, payload_size, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 4, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The word at 4 is the value's place, which only the response uses.
    std::uint8_t* item = query + kMultiItemSize * (i + 1);
    PeerPutWord(item + 0, items[i].registerNum);
    PeerPutWord(item + 8, items[i].mask);
    PeerPutWord(item + 12, items[i].shift);
  }
  Response response;
  const PeerReceivePlan plan{kPeerMultiResponseTimeoutMs, kPeerMultiReceiveTimeoutMs};
  result = Transact(socket, &packet, version, handle,
                    {kPeerReadMR, kMultiItemSize * (std::size_t{count} + 1), kPeerWrongMultiReadResponse, true,
                     "Got invalid peer handle back from read reg multi.\n"},
                    plan, &response);
  if (result != kPeerSuccess) return result;
  // The values known good: all of them, or on failure those before the first item of the
  // failing register (none when no item has it).
  std::uint32_t take = count;
  const bool failed = response.Word(8) == 0;
  const std::uint32_t failing = response.Word(12);
  // If 50, 54 and 55 were asked for and 54 failed, take becomes 1 and only register 50 gets its
  // value. If the failing number is not among the items, the search ends at count and nothing is
  // taken. For a register listed twice, its first place counts.
  if (failed) {
    take = 0;
    while (take < count && items[take].registerNum != failing) ++take;
    if (take == count) take = 0;
  }
  // Each item taken must echo its own register.
  for (std::uint32_t i = 0; i < take; ++i) {
    // Checked for all taken items before the first value is stored, so a mismatch leaves `items`
    // and `failed_register` untouched.
    if (response.Word(kMultiItemSize * (i + 1)) != items[i].registerNum) return kPeerWrongMultiReadResponse;
  }
  for (std::uint32_t i = 0; i < take; ++i) items[i].value = response.Word(kMultiItemSize * (i + 1) + 4);
  if (!failed) return kPeerSuccess;
  std::printf("Read register multi failed on remote side on register number %u.\n", failing);
  if (failed_register != nullptr) *failed_register = failing;
  return kPeerMultiReadFailed;
}

PeerResult QVB7WaitForInterruptRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                      std::uint32_t type, std::uint32_t timeout_ms) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, version, kPeerWaitIntQ, kWaitQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 8, type);
  PeerPutWord(query + 12, timeout_ms);
  // The server waits up to the wait's own time-out before it answers; the 2 s come on top,
  // within the range a time-out can express.
  const std::uint64_t patience = std::uint64_t{timeout_ms} + kPeerResponseTimeoutMs;
  // The sum is formed in 64 bits because a wait of 0xFFFFFFFF ms plus 2000 would wrap to 1999 in
  // 32 bits and give up long before the server answers; here it becomes 0x7FFFFFFF.
  const auto patience_ms = static_cast<plat::DWORD>(patience < 0x7FFFFFFFu ? patience : 0x7FFFFFFFu);
  const PeerReceivePlan plan{patience_ms, patience_ms};
  Response response;
  result = Transact(socket, &packet, version, handle,
                    {kPeerWaitIntR, kWaitResponseSize, kPeerWrongWaitResponse, true, nullptr}, plan, &response);
  if (result != kPeerSuccess) return result;
  // A 0 from the remote side leaves the connection open for the next call, unlike kPeerTimeout out
  // of Transact, which closes it.
  return response.Word(4) != 0 ? kPeerSuccess : kPeerWaitFailed;
}

// Serves two exchanges: the status query, which needs a `status` buffer to fill, and the five
// control commands, which ignore it. Any other command, or a status query with a null buffer, ends
// with kPeerNotBuilt before anything is sent.
PeerResult QVB7FrameRingRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                               std::uint32_t command, std::uint32_t channel_spec, bool pause, void* status) {
  const bool is_status = command == kQVB7FrameRingStatus;
  const bool is_control = command == kQVB7FrameRingStart || command == kQVB7FrameRingStop ||
                          command == kQVB7FrameRingPause || command == kQVB7FrameRingFlush ||
                          command == kQVB7FrameRingAbort;
  if (*socket == plat::INVALID_SOCKET) return kPeerNoConnection;
  if (!(is_control || (is_status && status != nullptr))) return kPeerNotBuilt;
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  const std::uint32_t query_type = is_status ? kPeerGetACQ : kPeerACCtrlQ;
  PeerResult result = Begin(socket, &packet, version, query_type,
                            is_status ? kFrameRingStatusQuerySize : kFrameRingControlQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 8, command);
  PeerPutWord(query + 12, channel_spec);
  // The word at 40 is written for the pause command only, as 1 or 0; for the other commands
  // `pause` has no effect.
  if (command == kQVB7FrameRingPause) PeerPutWord(query + 40, pause ? 1 : 0);
  Response response;
  const Expected expected = is_status ? Expected{kPeerGetACR, kFrameRingStatusResponseSize,
                                                 kPeerWrongFrameRingResponse, true, nullptr}
                                      : Expected{kPeerACCtrlR, kFrameRingControlResponseSize,
                                                 kPeerWrongFrameRingResponse, true, nullptr};
  result = Transact(socket, &packet, version, handle, expected, kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  if (response.Word(4) == 0) {
    if (is_status) std::fputs("Frame ring GET failed on remote side.\n", stdout);
    return kPeerFrameRingFailed;
  }
  if (is_status) {
    // The record is written through byte offsets because `status` is untyped; the assertion breaks
    // the build if the structure's layout moves away from them. The buffer must hold at least 75
    // bytes, since the last flag goes to offset 74. Bytes 20-23 and 71 are not written and keep
    // what the caller had there.
    static_assert(offsetof(QVB7FrameRingStatus, values) == 24 && offsetof(QVB7FrameRingStatus, flags72) == 72);
    auto* record = static_cast<std::uint8_t*>(status);
    auto put = [record](std::size_t offset, std::uint32_t value) { std::memcpy(record + offset, &value, 4); };
    // Response words 12 to 28 land at record offsets 0 to 16, and further down words 64 to 72 at
    // 56 to 64.
    for (std::size_t i = 0; i < 5; ++i) put(4 * i, response.Word(12 + 4 * i));
    std::memcpy(record + 24, response.payload + 32, 32);  // the sender's own byte order
    for (std::size_t i = 0; i < 3; ++i) put(56 + 4 * i, response.Word(64 + 4 * i));
    // The flags travel as whole words but are single bytes in the record, so any non-zero word
    // becomes 1. The two tables are read in pairs: the word at 88 goes to byte 72. The word at 84
    // is not taken over.
    constexpr std::size_t kFlagFrom[] = {76, 80, 88, 92, 96, 100};
    constexpr std::size_t kFlagTo[] = {68, 69, 70, 72, 73, 74};
    for (std::size_t i = 0; i < 6; ++i) record[kFlagTo[i]] = response.Word(kFlagFrom[i]) != 0 ? 1 : 0;
  }
  return kPeerSuccess;
}

// Unpacks a request record for the overload above: the first option serves as the pause switch,
// and `pointer1` must point to the status record when the command is the status query.
PeerResult QVB7FrameRingRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                               const QVB7FrameRingRequest& request) {
  return QVB7FrameRingRemote(socket, handle, version, request.command, request.channelSpec, request.options[0],
                             request.pointer1);
}

// `info` is input as well as output: its fpgaSelector must be set before the call, because it is
// sent inside the record image in addition to the `fpga_selector` argument at 8. The record is
// changed only after every check has passed.
PeerResult QVB7DriverGetBitFileInformationRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                                 QVB7BitFileInfo* info, std::uint32_t fpga_selector) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, version, kPeerGetBFIQ, kBitFileQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  PeerPutWord(query + 8, fpga_selector);
  // The record image from 12, of which only its FPGA selector is filled, from the caller's.
  PeerPutWord(query + 12 + offsetof(QVB7BitFileInfo, fpgaSelector), info->fpgaSelector);
  Response response;
  result = Transact(socket, &packet, version, handle,
                    {kPeerGetBFIR, kBitFileResponseSize, kPeerWrongBitFileResponse, true,
                     "Got invalid peer handle back from get bitfile info.\n"},
                    kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  if (response.Word(4) == 0) return kPeerBitFileFailed;
  const std::uint8_t* image = response.payload + 12;
  // Taken over field by field, since words need converting from the wire and texts need ending,
  // which a copy of the whole image would not do.
  info->leadingWord0 = PeerGetWord(image + 0);
  info->leadingWord1 = PeerGetWord(image + 4);
  info->recordSize = PeerGetWord(image + 8);
  info->bitstreamLength = PeerGetWord(image + 12);
  // Offsets come from the local structure, so the image on the wire has the same layout as
  // QVB7BitFileInfo. Moving or resizing a field there changes what is read here and where the
  // query places its selector.
  TakeText(info->date, image + offsetof(QVB7BitFileInfo, date), sizeof info->date);
  TakeText(info->time, image + offsetof(QVB7BitFileInfo, time), sizeof info->time);
  TakeText(info->designName, image + offsetof(QVB7BitFileInfo, designName), sizeof info->designName);
  info->bitFileType = PeerGetWord(image + offsetof(QVB7BitFileInfo, bitFileType));
  info->fpgaSelector = PeerGetWord(image + offsetof(QVB7BitFileInfo, fpgaSelector));
  return kPeerSuccess;
}

// Only the handle is filled in; the query has a fixed size of 2056 bytes, while 1040 bytes of
// response payload are enough.
PeerResult QVB7DriverGetBuildInformationRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                               QVB7BuildInfo* info) {
  PeerPacket packet;
  std::uint8_t* query = nullptr;
  PeerResult result = Begin(socket, &packet, version, kPeerGetBIQ, kBuildInfoQuerySize, &query);
  if (result != kPeerSuccess) return result;
  PeerPutWord(query + 0, static_cast<std::uint32_t>(handle));
  Response response;
  result = Transact(socket, &packet, version, handle,
                    {kPeerGetBIR, kBuildInfoResponseSize, kPeerWrongBuildInfoResponse, true,
                     "Got invalid peer handle back from get build info.\n"},
                    kResponsePlan, &response);
  if (result != kPeerSuccess) return result;
  if (response.Word(4) == 0) return kPeerBuildInfoFailed;
  info->word0 = response.Word(8);
  info->word1 = response.Word(12);
  // The copy is bounded by the size of the local field, not by the received length, so the 1024
  // bytes counted in kBuildInfoResponseSize must cover that field.
  TakeText(info->text, response.payload + 16, sizeof info->text);
  return kPeerSuccess;
}
