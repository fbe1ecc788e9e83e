// A remote-access server of the tests' own: it decodes every query from the raw bytes with
// its own constants (written from the protocol's description, never the client's), keeps a
// handle table and a log of the decoded queries, answers from a board (scripted registers or
// a board of the simulated driver), and can spoil any response with a fault. It serves
// in-memory connections (platform/sim/memory_sockets.h) under a host name, answering inside
// the client's send, and real connections on 127.0.0.1 through LoopbackPeer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/memory_sockets.h"

// The peer's own wire constants.
inline constexpr std::size_t kTestPeerHeader = 64;
inline constexpr std::uint32_t kTestPeerMaxData = 8192;
// Tag tables by version: 1, 2 and 3 (any other version uses 3's).
const std::vector<std::string>& TestPeerTags(std::uint32_t version);

// What the peer's board does; the default is a scripted board.
class TestPeerBoard {
 public:
  virtual ~TestPeerBoard() = default;
  virtual bool Open(std::uint32_t board_number, std::uint32_t board_type) = 0;
  virtual void Close() {}
  virtual bool Read(std::uint32_t reg, std::uint32_t mask, std::uint32_t shift, std::uint32_t* value) = 0;
  virtual bool Write(std::uint32_t reg, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) = 0;
  virtual bool Wait(std::uint32_t type, std::uint32_t timeout_ms) = 0;
  // Commands 1-3, 6, 9; status (4) fills the 80-byte record.
  virtual bool FrameRing(std::uint32_t command, std::uint32_t channel, bool pause, std::uint8_t* status) = 0;
  virtual bool BitFile(std::uint32_t selector, std::uint8_t* info1028) = 0;
  virtual bool BuildInfo(std::uint32_t* word0, std::uint32_t* word1, char* text1024) = 0;
};

// Registers held in a map, with reads and writes that fail on listed registers.
class ScriptedBoard : public TestPeerBoard {
 public:
  std::map<std::uint32_t, std::uint32_t> registers;
  std::set<std::uint32_t> failing_registers;
  bool refuse_open = false;
  bool wait_result = true;
  bool frame_ring_result = true;
  std::uint8_t status[80] = {};
  std::uint8_t bit_file[1028] = {};
  std::uint32_t build_words[2] = {0x01020304u, 0x05060708u};
  std::string build_text = "VYX remote build 7";

  bool Open(std::uint32_t, std::uint32_t) override { return !refuse_open; }
  bool Read(std::uint32_t reg, std::uint32_t mask, std::uint32_t shift, std::uint32_t* value) override;
  bool Write(std::uint32_t reg, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) override;
  bool Wait(std::uint32_t, std::uint32_t) override { return wait_result; }
  bool FrameRing(std::uint32_t command, std::uint32_t, bool, std::uint8_t* out) override;
  bool BitFile(std::uint32_t, std::uint8_t* info) override;
  bool BuildInfo(std::uint32_t* word0, std::uint32_t* word1, char* text) override;
};

// One query as the peer decoded it.
struct PeerQuery {
  std::uint32_t version = 0;
  std::uint32_t header_type = 0;
  std::uint32_t data_length = 0;
  std::string tag;
  int type = -1;  // found by the tag in the version's table; -1 when none matches
  std::vector<std::uint8_t> payload;
  std::uint32_t Word(std::size_t offset) const;  // 0 beyond the payload
};

// What spoils one response.
enum class PeerFaultKind {
  kNone,
  kWrongType,        // header type of another response
  kWrongTag,         // the query's tag instead of the response's
  kOtherVersionTag,  // the tag of the same type from another version's table
  kInvalidHandle,    // handle -1
  kOtherHandle,      // a handle that is not the query's
  kFailure,          // success word 0
  kShort,            // only the first `value` bytes (< 64), then the connection closes
  kDataLengthAbove,  // data length 8193 in the header
  kDataLengthShort,  // data length `value` bytes below the true one, the bytes cut as well
  kChunks,           // in `value` pieces, `gap_ms` apart
  kClose,            // the connection closes instead
  kAnswerThenClose,  // the answer, then the connection closes
  kSilence,          // no answer
  kLate,             // the answer `gap_ms` late
  kDouble,           // the answer twice
  kTrailing,         // `value` bytes of garbage after the answer
  kVersion,          // header version `value`
  kEchoOther,        // multi-read: item 0 echoes register `value`
  kFailingRegister,  // multi-read: failure naming register `value`
};
struct PeerFault {
  PeerFaultKind kind = PeerFaultKind::kNone;
  std::uint32_t value = 0;
  std::uint32_t gap_ms = 0;
};

// One thing the peer does in answer, `delay_ms` after the query arrived.
struct PeerAction {
  std::vector<std::uint8_t> bytes;
  std::uint32_t delay_ms = 0;
  bool close = false;
};

class TestPeer : public plat::sim::MemoryHost {
 public:
  explicit TestPeer(TestPeerBoard* board = nullptr);
  ~TestPeer() override;

  // Serves in-memory connections to `host` until destroyed.
  void Serve(const std::string& host);

  // The version an open is answered with.
  void SetVersion(std::uint32_t version) { version_ = version; }
  // Faults for the next responses, one each, in order.
  void AddFault(PeerFault fault);
  // Leaves connects unanswered.
  void SetSilentConnect(bool silent) { silent_connect_ = silent; }

  // Feeds bytes from the client; answers what to send back.
  std::vector<PeerAction> Take(const std::uint8_t* data, std::size_t size);

  std::vector<PeerQuery> Queries() const;
  std::size_t QueryCount() const;
  int Connects() const { return connects_; }
  int Closes() const { return closes_; }
  ScriptedBoard& scripted() { return scripted_; }
  // The handle the last open gave.
  std::int32_t LastHandle() const { return last_handle_; }

  bool Accept(plat::sim::MemoryConnection& connection) override;
  void Received(plat::sim::MemoryConnection& connection, const std::uint8_t* data, std::size_t size) override;
  void Closed(plat::sim::MemoryConnection& connection) override;

 private:
  std::vector<PeerAction> Answer(const PeerQuery& query);
  std::vector<std::uint8_t> Encode(std::uint32_t version, std::uint32_t type, const std::vector<std::uint8_t>& payload) const;

  mutable std::mutex lock_;
  ScriptedBoard scripted_;
  TestPeerBoard* board_;
  std::atomic<std::uint32_t> version_{3};
  std::uint32_t connection_version_ = 3;
  bool silent_connect_ = false;
  std::deque<PeerFault> faults_;
  std::vector<std::uint8_t> pending_;
  std::vector<PeerQuery> log_;
  std::map<std::int32_t, bool> handles_;
  std::int32_t next_handle_ = 0x51;
  std::int32_t last_handle_ = -1;
  int connects_ = 0;
  int closes_ = 0;
  std::string host_;
};

// Big-endian words of the peer's own.
std::uint32_t TestPeerGetWord(const std::uint8_t* at);
void TestPeerPutWord(std::uint8_t* at, std::uint32_t value);
