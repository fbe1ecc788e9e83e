// A libFuzzer target over the remote-access client: the input scripts one connection, the
// protocol version the server answers the open with, then a run of exchanges with their
// arguments, and for each query what the server sends back: the header words, the tag, the
// payload, in how many pieces, how late, with a close, silence or bytes after it. The
// server is an in-memory host, so every time-out plays out on the virtual clock.
//
// Oracle, beside the sanitizers: a failed exchange leaves the caller's outputs as they were
// (a failed multi-read fills only the items before its failing register); a FrameRing command
// gets what the client promises for its kind: a control command (1, 2, 3, 6, 9) writes
// nothing through the status record, the status command (4) with a record fills only the
// record's fields, and any other command, or the status without a record, is refused with
// -2, nothing sent, nothing written and the connection kept; after -3, -4, -5, -6 or -9 the
// connection is closed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "device/PeerConnection.h"
#include "device/PeerPacket.h"
#include "device/QVB7Remote.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim/memory_sockets.h"

namespace {

constexpr const char* kHost = "fuzz.peer";

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  if (at + 4 <= bytes.size()) PeerPutWord(bytes.data() + at, value);
}

// The server: answers each query as the input says.
class Server final : public plat::sim::MemoryHost {
 public:
  explicit Server(FuzzInput* input) : input_(input) {}
  std::uint32_t version = 3;
  std::int32_t handle = 1;
  std::uint32_t expected_type = kPeerOpenR;
  // Sends the client made on any connection.
  std::size_t sends = 0;

  bool Accept(plat::sim::MemoryConnection&) override { return true; }
  void Closed(plat::sim::MemoryConnection&) override {}
  void Received(plat::sim::MemoryConnection& connection, const std::uint8_t*, std::size_t) override {
    ++sends;
    const int answers = input_->Byte() % 4;  // 0: silence
    for (int i = 0; i < answers; ++i) Answer(connection);
    if (input_->Byte() % 8 == 0) connection.CloseAfter(input_->Byte() * 16u);
  }

 private:
  void Answer(plat::sim::MemoryConnection& connection) {
    const std::uint8_t shape = input_->Byte();
    // Header version: the connection's, or any.
    const std::uint32_t header_version = shape & 1 ? input_->Word() : version;
    // Type: the expected one (as its version writes it), or any.
    std::uint32_t type = shape & 2 ? input_->Byte() : expected_type;
    if (!(shape & 2) && header_version == 1 && type == kPeerACCtrlR) type = kPeerGetACR;
    // Tag: the expected type's in some version's table, or raw bytes.
    std::vector<std::uint8_t> tag;
    if (shape & 4) {
      tag = input_->Bytes(input_->Byte() % 64);
    } else {
      const std::uint32_t tag_version = shape & 8 ? input_->Byte() % 4 : header_version;
      const std::uint32_t tag_type = shape & 16 ? input_->Byte() % 24 : expected_type;
      const char* text = PeerTagName(tag_version, tag_type);
      if (text != nullptr) tag.assign(text, text + std::strlen(text));
    }
    tag.push_back(0);
    // Payload: a well-formed one (handle, success, then input bytes) of the input's length.
    std::vector<std::uint8_t> payload(input_->Half() % 2200, 0);
    const std::vector<std::uint8_t> content = input_->Bytes(payload.size());
    std::copy(content.begin(), content.end(), payload.begin());
    if (!(shape & 32)) {
      PutWord(payload, expected_type == kPeerOpenR ? 8 : 0, static_cast<std::uint32_t>(handle));
      if (expected_type != kPeerOpenR && expected_type != kPeerReadMR) PutWord(payload, 4, 1);
      if (expected_type == kPeerRead1R || expected_type == kPeerWrite1R) PutWord(payload, 20, 1);
    }
    std::vector<std::uint8_t> packet(64, 0);
    PutWord(packet, 0, header_version);
    PutWord(packet, 4, type);
    std::uint32_t data_length = static_cast<std::uint32_t>(tag.size() + payload.size());
    if (shape & 64) data_length += static_cast<std::int8_t>(input_->Byte());
    if (input_->Byte() == 0xFF) data_length = input_->Word();
    PutWord(packet, 8, data_length);
    packet.insert(packet.end(), tag.begin(), tag.end());
    packet.insert(packet.end(), payload.begin(), payload.end());
    // Delivery: in pieces, each after a delay.
    const std::size_t pieces = 1 + input_->Byte() % 5;
    std::size_t from = 0;
    for (std::size_t i = 0; i < pieces && from < packet.size(); ++i) {
      const std::size_t size = i + 1 == pieces ? packet.size() - from : std::min<std::size_t>(packet.size() - from, input_->Half() % 9000);
      connection.Deliver(packet.data() + from, size, input_->Byte() * 12u);
      from += size;
    }
  }

  FuzzInput* input_;
};

// Every failure code after which the connection must be gone.
bool MustClose(PeerResult result) {
  return result == kPeerSendFailed || result == kPeerServerClosed || result == kPeerReceiveError ||
         result == kPeerTimeout || result == kPeerMalformed;
}

// How the client treats a FrameRing command, as its header promises.
enum class RingCall { Control, Status, Refused };
RingCall RingCallOf(std::uint32_t command, bool has_record) {
  switch (command) {
    case 1:  // start
    case 2:  // stop
    case 3:  // pause
    case 6:  // flush
    case 9:  // abort
      return RingCall::Control;
    case 4:
      return has_record ? RingCall::Status : RingCall::Refused;
    default:
      return RingCall::Refused;
  }
}

constexpr std::uint32_t kVersions[] = {0, 1, 2, 3, 4, 0xFFFFFFFFu};
constexpr std::uint32_t kCounts[] = {0, 1, 2, 10, 507, 508, 509, 510, 511, 600};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  Server server(&input);
  plat::sim::RegisterMemoryHost(kHost, &server);
  server.version = kVersions[input.Byte() % std::size(kVersions)];
  server.handle = static_cast<std::int32_t>(input.Byte()) - 1;  // -1 among them

  plat::SOCKET socket = plat::INVALID_SOCKET;
  if (PeerConnect(kHost, &socket) != 0) FUZZ_FAIL("the in-memory host refused the connect");
  std::int32_t handle = 0x5EED;
  std::uint32_t version = 0x5EED;
  server.expected_type = kPeerOpenR;
  const PeerResult opened = QVB7OpenRemote(&socket, 0, 256, &handle, &version);
  if (opened != kPeerSuccess) {
    FUZZ_CHECK(handle == 0x5EED && version == 0x5EED);
    handle = server.handle;
    version = server.version;
  }
  if (MustClose(opened)) FUZZ_CHECK(socket == plat::INVALID_SOCKET);

  static std::vector<QVB7RegisterItem> items(600);
  static std::vector<QVB7RegisterItem> before(600);
  for (int exchange = 0; exchange < 8 && !input.Empty() && socket != plat::INVALID_SOCKET; ++exchange) {
    const std::uint8_t op = input.Byte();
    PeerResult result = kPeerSuccess;
    switch (op % 8) {
      case 0: {
        server.expected_type = kPeerRead1R;
        std::uint32_t value = 0xC0FFEEu;
        result = QVB7ReadRegisterRemote(&socket, handle, version, input.Word(), &value, input.Word(), input.Byte());
        if (result != kPeerSuccess) FUZZ_CHECK(value == 0xC0FFEEu);
        break;
      }
      case 1:
        server.expected_type = kPeerWrite1R;
        result = QVB7WriteRegisterRemote(&socket, handle, version, input.Word(), input.Word(), input.Word(), 0);
        break;
      case 2: {
        server.expected_type = kPeerReadMR;
        const std::uint8_t pick = input.Byte();
        const std::uint32_t count = pick & 0x80 ? input.Word() : kCounts[pick % std::size(kCounts)];
        const std::uint32_t used = count < items.size() ? count : static_cast<std::uint32_t>(items.size());
        for (std::uint32_t i = 0; i < used; ++i) items[i] = QVB7RegisterItem{input.Byte() % 8u, 0xAAAA0000u + i, 0xFFFFFFFFu, 0};
        before.assign(items.begin(), items.end());
        std::uint32_t failed = 0xF00Du;
        result = count <= items.size() ? QVB7ReadRegisterMultiRemote(&socket, handle, version, count, &failed, items.data())
                                       : QVB7ReadRegisterMultiRemote(&socket, handle, version, count, &failed, nullptr);
        if (count > 510) FUZZ_CHECK(result == kPeerNotBuilt);
        std::uint32_t untouched_from = 0;
        if (result == kPeerSuccess) {
          untouched_from = used;
          FUZZ_CHECK(failed == 0xF00Du);
        } else if (result == kPeerMultiReadFailed) {
          while (untouched_from < used && items[untouched_from].registerNum != failed) ++untouched_from;
          if (untouched_from == used) untouched_from = 0;
        } else {
          FUZZ_CHECK(failed == 0xF00Du);
        }
        for (std::uint32_t i = untouched_from; i < used; ++i) FUZZ_CHECK(items[i].value == before[i].value);
        break;
      }
      case 3:
        server.expected_type = kPeerWaitIntR;
        result = QVB7WaitForInterruptRemote(&socket, handle, version, input.Byte(), input.Half());
        break;
      case 4:
      case 5: {
        // 5 asks for the status; 4 sends any command number up to one past the last, with
        // or without a record, and the server answers it as a control.
        const bool status_query = op % 8 == 5;
        server.expected_type = status_query ? kPeerGetACR : kPeerACCtrlR;
        const std::uint32_t command = status_query ? 4 : input.Byte() % 16;
        const std::uint32_t channel_spec = input.Byte() % 4;
        const std::uint8_t options = input.Byte();
        const bool has_record = status_query || (options & 2) == 0;
        std::uint8_t status[kPeerFrameRingStatusSize];
        std::memset(status, 0xA5, sizeof status);
        const std::size_t sends_before = server.sends;
        result = QVB7FrameRingRemote(&socket, handle, version, command, channel_spec, options & 1,
                                     has_record ? status : nullptr);
        const RingCall call = RingCallOf(command, has_record);
        if (call == RingCall::Refused) {
          FUZZ_CHECK(result == kPeerNotBuilt);
          FUZZ_CHECK(server.sends == sends_before);
          FUZZ_CHECK(socket != plat::INVALID_SOCKET);
        }
        if (call == RingCall::Status && result == kPeerSuccess) {
          // The client fills the fields; the reserved bytes 71 and 75 to 79 are not its.
          FUZZ_CHECK(status[71] == 0xA5);
          for (std::size_t i = 75; i < sizeof status; ++i) FUZZ_CHECK(status[i] == 0xA5);
        } else {
          for (std::uint8_t byte : status) FUZZ_CHECK(byte == 0xA5);
        }
        break;
      }
      case 6: {
        server.expected_type = kPeerGetBFIR;
        QVB7BitFileInfo info;
        std::memset(&info, 0x5A, sizeof info);
        result = QVB7DriverGetBitFileInformationRemote(&socket, handle, version, &info, input.Byte());
        if (result == kPeerSuccess) {
          FUZZ_CHECK(info.date[sizeof info.date - 1] == 0 && info.time[sizeof info.time - 1] == 0 &&
                     info.designName[sizeof info.designName - 1] == 0);
          for (char c : info.partName) FUZZ_CHECK(c == 0x5A);
        } else {
          const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
          for (std::size_t i = 0; i < sizeof info; ++i) FUZZ_CHECK(bytes[i] == 0x5A);
        }
        break;
      }
      default: {
        server.expected_type = kPeerGetBIR;
        QVB7BuildInfo info;
        std::memset(&info, 0x5A, sizeof info);
        result = QVB7DriverGetBuildInformationRemote(&socket, handle, version, &info);
        if (version == 1 || version == 2) FUZZ_CHECK(result == kPeerNotBuilt);
        if (result == kPeerSuccess) {
          FUZZ_CHECK(info.text[sizeof info.text - 1] == 0);
        } else {
          FUZZ_CHECK(info.word0 == 0x5A5A5A5Au && info.word1 == 0x5A5A5A5Au);
        }
        break;
      }
    }
    if (MustClose(result)) FUZZ_CHECK(socket == plat::INVALID_SOCKET);
  }
  PeerClose(&socket);
  FUZZ_CHECK(plat::sim::OpenMemorySocketCount() == 0);
  plat::sim::UnregisterMemoryHost(kHost);
  return 0;
}
