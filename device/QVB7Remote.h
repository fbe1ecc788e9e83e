// The remote-access client's exchanges: one query packet and one response packet per
// operation on a board in another machine (PeerPacket.h for the format). Each takes the
// connection, the board's remote handle and the connection's protocol version, and answers
// a PeerResult; the driver interface's remote operations succeed exactly on 0.
//
// Every exchange, beside what its response says:
// - a connection that is none answers -1, a query that cannot be built -2, both before
//   anything is sent;
// - bytes already waiting before the query mean the connection is out of step: -9;
// - a response is taken only whole (64 + its data length bytes, within the time-out); its
//   type and tag must be those of the exchange's own response, else the exchange's
//   wrong-response code; a data length above 8192 or below what the exchange reads is -9;
// - a response for another handle, or the invalid handle -1, answers -7;
// - after -3, -4, -5, -6 or -9 the connection is closed (`*socket` becomes none), so that a
//   late or extra answer is never taken for a later query's;
// - on failure the caller's outputs keep their content (a failed multi-read fills what its
//   failing register allows, below).
// The protocol has no authentication and no encryption: whoever reaches the server's port
// can use its boards, and everything travels in the clear.
#pragma once

#include <cstdint>

#include "device/PeerPacket.h"
#include "device/QVB7BitFileInfo.h"
#include "device/QVB7FrameRingRecords.h"
#include "device/QVB7PropertyRequests.h"
#include "platform/sockets.h"

// Opens board `board_number` of `board_type` on the server: on 0 the server's handle and its
// protocol version (which chooses the tag table of the later queries). The query always
// travels as version 3.
PeerResult QVB7OpenRemote(plat::SOCKET* socket, std::uint16_t board_number, std::uint16_t board_type,
                          std::int32_t* handle, std::uint32_t* protocol_version);

// Reads one register: on 0 `*value` is the server's value; otherwise it is untouched. -24 when
// the server reports failure.
PeerResult QVB7ReadRegisterRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                  std::uint32_t register_num, std::uint32_t* value, std::uint32_t mask,
                                  std::uint32_t shift);
// Writes one register. -22 when the server reports failure.
PeerResult QVB7WriteRegisterRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                   std::uint32_t register_num, std::uint32_t value, std::uint32_t mask,
                                   std::uint32_t shift);

// The largest multi-register read a connection of `version` carries: its query and its
// response must each fit one packet (510 registers; 507 with version 1's long tags).
std::uint32_t PeerMaxMultiReadCount(std::uint32_t version);
// Reads `count` registers in one exchange; its response may come in any number of pieces,
// each within 250 ms of the one before, the whole within 750 ms, else -6. On 0 every item's
// value is the server's. -2 before sending when the count is above what the connection
// carries. -20 when the server reports failure at register `*failed_register`:
// the items before the first one of that register get their values, none when no item has
// it. -21 also when the response's items name other registers than the query's.
PeerResult QVB7ReadRegisterMultiRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                       std::uint32_t count, std::uint32_t* failed_register, QVB7RegisterItem* items);

// Waits on the server for one interrupt of `type`; the response is awaited for the wait's own
// time-out plus 2 s. -14 when the server reports that no interrupt came.
PeerResult QVB7WaitForInterruptRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                      std::uint32_t type, std::uint32_t timeout_ms);

// FrameRing commands 1, 2, 3 (with `pause`), 6 and 9 as control, 4 as status into the 80-byte
// status record `status`; -2 with nothing sent for any other command or a status without a
// record. -15 when the server reports failure, -12 for a response of another kind.
inline constexpr std::uint32_t kPeerFrameRingStatusSize = sizeof(QVB7FrameRingStatus);
PeerResult QVB7FrameRingRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                               std::uint32_t command, std::uint32_t channel_spec, bool pause, void* status);
// The same for a request: its command and channel spec, option 0 as the pause flag, and
// pointer1 as the status record.
PeerResult QVB7FrameRingRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                               const QVB7FrameRingRequest& request);

// The description of the bit file loaded in FPGA `fpga_selector`: on 0 the record's words at
// 0 to 12, its date, time and design name, its bit-file type and FPGA selector are the
// server's (texts ending within their fields); the rest keeps its content.
PeerResult QVB7DriverGetBitFileInformationRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                                 QVB7BitFileInfo* info, std::uint32_t fpga_selector);
// The server's build information; -2 with nothing sent on a version 1 or 2 connection.
PeerResult QVB7DriverGetBuildInformationRemote(plat::SOCKET* socket, std::int32_t handle, std::uint32_t version,
                                               QVB7BuildInfo* info);
