/*
 * Turns a stream of client bytes into scripted responses. Received hands the bytes to Take, which
 * cuts complete queries out of pending_ and logs them; Answer then runs each on the board, and
 * Encode frames the result before Received delivers it. An open has to succeed first, because the
 * other queries need a handle from handles_ to reach the board. A queued fault may alter the
 * payload, the framed bytes or the delivery, in that order. The lock guards the queues, the log
 * and the handles, and is released before the board is called.
 */
#include "TestPeer.h"

#include <algorithm>
#include <cstring>

namespace {

// Types by their use (the index into the tag tables).
enum : std::uint32_t {
  // Queries are even and each response is the next odd number; Answer relies on this when it
  // rejects odd types and adds one to get the response. Table positions 0, 1, 14, 15, 18 and 19
  // have tags but no name here, and get no answer.
  kOpenQ = 2, kOpenR = 3, kReadQ = 4, kReadR = 5, kWriteQ = 6, kWriteR = 7, kStatusQ = 8, kStatusR = 9,
  kWaitQ = 10, kWaitR = 11, kBitFileQ = 12, kBitFileR = 13, kMultiQ = 16, kMultiR = 17, kControlQ = 20,
  kControlR = 21, kBuildQ = 22, kBuildR = 23,
};

// These take positions 0 to 3 in each version's table, so an open has the same tag whatever the
// version.
const std::vector<std::string> kShared = {
    "VYX remote access peer", "VYX remote goodbye", "Open the board of this number and type for me.",
    "The board is open under the handle sent"};

// The position of a string is its type, so the order must match the enum above and additions
// belong at the end. Versions 1 and 2 get 22 entries, 0 to 21; version 3 gets 24.
std::vector<std::string> Table(std::uint32_t version) {
  std::vector<std::string> table = kShared;
  if (version == 1) {
    for (const char* phrase :
         {"Read one register of the open board now", "Register value set", "Write one register of the open board",
          "Register written as asked", "Report the capture state", "State set", "Wait for one interrupt of it.",
          "Interrupt seen", "Describe the loaded bit file.", "The loaded bit file's description follows below",
          "Download this test pattern to the board, and show it on every output until told otherwise.",
          "The test pattern is now on every output", "Read registers.",
          "The registers asked for follow, each with its own value.", "Get devices",
          "The devices of this server follow in a list.", "Control the capture ring as follows",
          "Capture ring handled"}) {
      table.push_back(phrase);
    }
    return table;
  }
  for (const char* word : {"Read1Q", "Read1R", "Write1Q", "Write1R", "GetACQ", "GetACR", "WaitIntQ", "WaitIntR",
                           "GetBFIQ", "GetBFIR", "DLTPQ", "DLTPR", "ReadMQ", "ReadMR", "GetDVQ", "GetDVR",
                           "ACCtrlQ", "ACCtrlR"}) {
    table.push_back(word);
  }
  // Without these two entries no tag maps to kBuildQ, so a build query under version 1 or 2 keeps
  // type -1 and meets silence.
  if (version != 2) {
    table.push_back("GetBIQ");
    table.push_back("GetBIR");
  }
  return table;
}

// In version 1 a control query goes out under the status number, 20 becoming 8 and 21 becoming 9.
// The header number is then ambiguous, which is why Take finds the type by the tag.
std::uint32_t WireType(std::uint32_t version, std::uint32_t type) {
  if (version == 1 && type == kControlQ) return kStatusQ;
  if (version == 1 && type == kControlR) return kStatusR;
  return type;
}

// The vector must already hold offset + 4 bytes; nothing is grown or checked here.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  TestPeerPutWord(bytes.data() + offset, value);
}

}  // namespace

// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int. Bytes 00 00 01 02 give 258 on a host of either byte order.
std::uint32_t TestPeerGetWord(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}
void TestPeerPutWord(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// The tables are built once, on the first call, and live until the program ends, so callers may
// keep the reference.
const std::vector<std::string>& TestPeerTags(std::uint32_t version) {
  static const std::vector<std::string> v1 = Table(1);
  static const std::vector<std::string> v2 = Table(2);
  static const std::vector<std::string> v3 = Table(3);
  return version == 1 ? v1 : version == 2 ? v2 : v3;
}

// A short query is thus carried out with zeros for its missing fields. With a 10-byte payload,
// Word(4) is read, but Word(8) would need 12 bytes and gives 0.
std::uint32_t PeerQuery::Word(std::size_t offset) const {
  return offset + 4 <= payload.size() ? TestPeerGetWord(payload.data() + offset) : 0;
}

// The mask applies to the register in place, before the shift: 0xAB with mask 0xF0 and shift 4
// reads as 0xA. A register not set before is created as 0, and a failing one leaves *value
// untouched.
bool ScriptedBoard::Read(std::uint32_t reg, std::uint32_t mask, std::uint32_t shift, std::uint32_t* value) {
  if (failing_registers.count(reg) != 0) return false;
  *value = (registers[reg] & mask) >> (shift & 31);
  return true;
}

// The reverse of Read: the value is shifted up first and bits outside the mask survive. Writing 5
// with mask 0xF0 and shift 4 turns 0xAB into 0x5B.
bool ScriptedBoard::Write(std::uint32_t reg, std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
  if (failing_registers.count(reg) != 0) return false;
  // Masking the shift count with 31 keeps it below the word's width, since a shift by 32 or more
  // is undefined.
  registers[reg] = (registers[reg] & ~mask) | ((value << (shift & 31)) & mask);
  return true;
}

// The record is copied even when frame_ring_result is false, so a test can pair a failure with a
// filled record. Control queries pass a null out.
bool ScriptedBoard::FrameRing(std::uint32_t command, std::uint32_t, bool, std::uint8_t* out) {
  if (command == 4 && out != nullptr) std::memcpy(out, status, sizeof status);
  return frame_ring_result;
}

bool ScriptedBoard::BitFile(std::uint32_t, std::uint8_t* info) {
  std::memcpy(info, bit_file, sizeof bit_file);
  return true;
}

bool ScriptedBoard::BuildInfo(std::uint32_t* word0, std::uint32_t* word1, char* text) {
  *word0 = build_words[0];
  *word1 = build_words[1];
  // Zeroing first pads a short text to the full 1024 bytes. A text of 1024 bytes or more fills the
  // field and leaves no terminating zero.
  std::memset(text, 0, 1024);
  std::memcpy(text, build_text.data(), std::min<std::size_t>(build_text.size(), 1024));
  return true;
}

// A board passed in is borrowed: the peer never deletes it, so it must outlive the peer. Null
// selects the peer's own scripted board.
TestPeer::TestPeer(TestPeerBoard* board) : board_(board != nullptr ? board : &scripted_) {}

TestPeer::~TestPeer() {
  // Serve handed out a pointer to this object, so the name is withdrawn before the object goes. A
  // peer that never served has an empty host_ and nothing to withdraw.
  if (!host_.empty()) plat::sim::UnregisterMemoryHost(host_);
}

void TestPeer::Serve(const std::string& host) {
  host_ = host;
  plat::sim::RegisterMemoryHost(host, this);
}

void TestPeer::AddFault(PeerFault fault) {
  std::lock_guard<std::mutex> hold(lock_);
  faults_.push_back(fault);
}

// Returns a copy made under the lock, so a test can walk it while further queries are logged.
std::vector<PeerQuery> TestPeer::Queries() const {
  std::lock_guard<std::mutex> hold(lock_);
  return log_;
}

std::size_t TestPeer::QueryCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return log_.size();
}

bool TestPeer::Accept(plat::sim::MemoryConnection&) {
  std::lock_guard<std::mutex> hold(lock_);
  ++connects_;
  // Half a query left by an earlier connection must not become the start of the next one's first
  // query. Handles, faults and the log carry over.
  pending_.clear();
  return !silent_connect_;
}

void TestPeer::Received(plat::sim::MemoryConnection& connection, const std::uint8_t* data, std::size_t size) {
  // Take has released the lock by now, so a delivery or close that leads back into this peer can
  // take it again.
  for (const PeerAction& action : Take(data, size)) {
    if (action.close) {
      connection.CloseAfter(action.delay_ms);
    } else {
      connection.Deliver(action.bytes.data(), action.bytes.size(), action.delay_ms);
    }
  }
}

void TestPeer::Closed(plat::sim::MemoryConnection&) {
  std::lock_guard<std::mutex> hold(lock_);
  ++closes_;
}

std::vector<PeerAction> TestPeer::Take(const std::uint8_t* data, std::size_t size) {
  std::vector<PeerAction> actions;
  std::vector<PeerQuery> queries;
  {
    // The lock covers the cutting alone. Answer locks the same non-recursive mutex, so calling it
    // inside this block would deadlock; the queries are collected and answered below.
    std::lock_guard<std::mutex> hold(lock_);
    pending_.insert(pending_.end(), data, data + size);
    while (pending_.size() >= kTestPeerHeader) {
      const std::uint32_t data_length = TestPeerGetWord(pending_.data() + 8);
      if (data_length > kTestPeerMaxData) {  // not a query of this protocol: drop it all
        pending_.clear();
        break;
      }
      // The rest is still to come, so the bytes stay for the next call. A query with 20 data bytes
      // needs 84 in all; with 70 pending, nothing is taken.
      if (pending_.size() < kTestPeerHeader + data_length) break;
      PeerQuery query;
      query.version = TestPeerGetWord(pending_.data());
      query.header_type = TestPeerGetWord(pending_.data() + 4);
      query.data_length = data_length;
      const auto* text = reinterpret_cast<const char*>(pending_.data() + kTestPeerHeader);
      // The search for the terminating zero stops at data_length, so an unterminated tag cannot
      // run on into the next query.
      query.tag.assign(text, strnlen(text, data_length));
      const std::vector<std::string>& table = TestPeerTags(query.version);
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == query.tag) query.type = static_cast<int>(i);
      }
      // The payload starts after the tag's zero byte. When the tag fills the data without one, the
      // minimum keeps the start at the end of the data: 6 bytes of "Read1Q" give offset 6, not 7,
      // and an empty payload.
      const std::size_t from = kTestPeerHeader + std::min<std::size_t>(query.tag.size() + 1, data_length);
      query.payload.assign(pending_.begin() + static_cast<std::ptrdiff_t>(from),
                           pending_.begin() + static_cast<std::ptrdiff_t>(kTestPeerHeader + data_length));
      // Erased last, since the tag and payload are copied out of these same bytes.
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(kTestPeerHeader + data_length));
      // Queries with an unknown tag are logged too, with type -1.
      log_.push_back(query);
      queries.push_back(query);
    }
  }
  for (const PeerQuery& query : queries) {
    std::vector<PeerAction> answer = Answer(query);
    actions.insert(actions.end(), answer.begin(), answer.end());
  }
  return actions;
}

// The data length counts the tag, its zero byte and the payload, but not the header. A version 3
// read response has 6 + 1 + 24 = 31 data bytes, 95 in all. Header bytes after the first three
// words stay zero.
std::vector<std::uint8_t> TestPeer::Encode(std::uint32_t version, std::uint32_t type,
                                           const std::vector<std::uint8_t>& payload) const {
  const std::vector<std::string>& table = TestPeerTags(version);
  const std::string tag = type < table.size() ? table[type] : std::string();
  std::vector<std::uint8_t> bytes(kTestPeerHeader + tag.size() + 1 + payload.size(), 0);
  Put(bytes, 0, version);
  Put(bytes, 4, WireType(version, type));
  Put(bytes, 8, static_cast<std::uint32_t>(tag.size() + 1 + payload.size()));
  std::memcpy(bytes.data() + kTestPeerHeader, tag.data(), tag.size());
  std::copy(payload.begin(), payload.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kTestPeerHeader + tag.size() + 1));
  return bytes;
}

std::vector<PeerAction> TestPeer::Answer(const PeerQuery& query) {
  PeerFault fault;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // One fault is used up per query, before the type is checked, so a query that gets no answer
    // also consumes one.
    if (!faults_.empty()) {
      fault = faults_.front();
      faults_.pop_front();
    }
  }
  if (query.type < 0 || query.type % 2 != 0) return {};  // not a query the peer knows: silence
  const auto type = static_cast<std::uint32_t>(query.type);
  const std::uint32_t response_type = type + 1;
  const auto handle = static_cast<std::int32_t>(query.Word(0));
  // Responses follow the version of the last successful open, not that of the query or of a later
  // SetVersion call.
  std::uint32_t version = connection_version_;
  bool known = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    known = handles_.count(handle) != 0;
  }
  std::vector<std::uint8_t> payload;
  std::uint32_t success = 0;
  std::int32_t answer_handle = handle;
  switch (type) {
    case kOpenQ: {
      payload.assign(12, 0);
      version = version_;
      // A refused open answers handle -1 and leaves the handles and connection_version_ as they
      // were.
      std::int32_t opened = -1;
      if (board_->Open(query.Word(0), query.Word(4))) {
        std::lock_guard<std::mutex> hold(lock_);
        opened = next_handle_++;
        handles_[opened] = true;
        last_handle_ = opened;
        connection_version_ = version_;
      }
      Put(payload, 8, static_cast<std::uint32_t>(opened));
      answer_handle = opened;
      break;
    }
    case kReadQ: {
      payload.assign(24, 0);
      std::uint32_t value = 0;
      // An unknown handle ends the condition early: the board is not touched and the response
      // carries value 0 and success 0.
      success = known && board_->Read(query.Word(4), query.Word(12), query.Word(16), &value) ? 1 : 0;
      Put(payload, 8, value);
      Put(payload, 20, success);
      break;
    }
    case kWriteQ:
      payload.assign(24, 0);
      success = known && board_->Write(query.Word(4), query.Word(8), query.Word(12), query.Word(16)) ? 1 : 0;
      Put(payload, 20, success);
      break;
    case kStatusQ: {
      payload.assign(104, 0);
      std::uint8_t status[80] = {};
      success = known && board_->FrameRing(query.Word(8), query.Word(12), false, status) ? 1 : 0;
      auto word = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, status + at, 4);
        return v;
      };
      // The record's words are in host order, so they are read by memcpy and written big-endian.
      // Record bytes 0 to 19 land at payload 12 to 31; bytes 20 to 23 are not sent.
      for (std::size_t i = 0; i < 5; ++i) Put(payload, 12 + 4 * i, word(4 * i));
      // These 32 bytes go out as they are, without byte swapping.
      std::memcpy(payload.data() + 32, status + 24, 32);
      for (std::size_t i = 0; i < 3; ++i) Put(payload, 64 + 4 * i, word(56 + 4 * i));
      const std::size_t flag_at[] = {68, 69, 70, 72, 73, 74};
      const std::size_t word_at[] = {76, 80, 88, 92, 96, 100};
      // Single bytes of the record become whole words: record byte 68 goes to payload word 76,
      // byte 72 to word 92.
      for (std::size_t i = 0; i < 6; ++i) Put(payload, word_at[i], status[flag_at[i]]);
      Put(payload, 84, 0xA5A5A5A5u);  // a word the client does not carry
      Put(payload, 4, success);
      break;
    }
    case kControlQ:
      payload.assign(8, 0);
      success = known && board_->FrameRing(query.Word(8), query.Word(12), query.Word(40) != 0, nullptr) ? 1 : 0;
      Put(payload, 4, success);
      break;
    case kWaitQ:
      payload.assign(8, 0);
      success = known && board_->Wait(query.Word(8), query.Word(12)) ? 1 : 0;
      Put(payload, 4, success);
      break;
    case kBitFileQ: {
      payload.assign(12 + 1028, 0);
      std::uint8_t info[1028] = {};
      success = known && board_->BitFile(query.Word(8), info) ? 1 : 0;
      std::memcpy(payload.data() + 12, info, sizeof info);
      // The raw copy leaves host-order words, so the six at these offsets are rewritten
      // big-endian. The other bytes keep the order they have in the record.
      for (std::size_t at : {0u, 4u, 8u, 12u, 68u, 88u}) {
        std::uint32_t v;
        std::memcpy(&v, info + at, 4);
        Put(payload, 12 + at, v);
      }
      Put(payload, 4, success);
      break;
    }
    case kBuildQ: {
      payload.assign(16 + 1024, 0);
      std::uint32_t w0 = 0;
      std::uint32_t w1 = 0;
      success = known && board_->BuildInfo(&w0, &w1, reinterpret_cast<char*>(payload.data() + 16)) ? 1 : 0;
      Put(payload, 4, success);
      Put(payload, 8, w0);
      Put(payload, 12, w1);
      break;
    }
    case kMultiQ: {
      // As many items as the response can hold.
      const std::size_t room = (kTestPeerMaxData - TestPeerTags(version)[kMultiR].size() - 1 - 16) / 16;
      const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(query.Word(4), room));
      payload.assign(16 + 16 * std::size_t{count}, 0);
      success = known ? 1 : 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t item = 16 + 16 * std::size_t{i};
        const std::uint32_t reg = query.Word(item);
        Put(payload, item, reg);
        std::uint32_t value = 0;
        // The first failing read clears success and names its register in word 12. Later items
        // still echo their register but are not read, and values already stored remain.
        if (success != 0 && !board_->Read(reg, query.Word(item + 8), query.Word(item + 12), &value)) {
          success = 0;
          Put(payload, 12, reg);
        }
        if (success != 0) Put(payload, item + 4, value);
      }
      Put(payload, 8, success);
      break;
    }
    default:
      return {};
  }
  // An open keeps its handle in word 8 instead, so its word 0 stays zero.
  if (type != kOpenQ) Put(payload, 0, static_cast<std::uint32_t>(answer_handle));

  // Faults that change the content.
  std::uint32_t encode_type = response_type;
  switch (fault.kind) {
    case PeerFaultKind::kInvalidHandle:
      Put(payload, type == kOpenQ ? 8 : 0, 0xFFFFFFFFu);
      break;
    case PeerFaultKind::kOtherHandle:
      // Handle 0x51 is answered as 0x58.
      Put(payload, type == kOpenQ ? 8 : 0, static_cast<std::uint32_t>(answer_handle + 7));
      break;
    case PeerFaultKind::kFailure:
      // The success word lies at 20 for single reads and writes, at 8 for multi-reads and at 4 for
      // the others that have one.
      Put(payload, type == kReadQ || type == kWriteQ ? 20 : type == kMultiQ ? 8 : 4, 0);
      break;
    case PeerFaultKind::kVersion:
      // Set before Encode, so the tag and header type also follow the changed version.
      version = fault.value;
      break;
    case PeerFaultKind::kEchoOther:
      if (payload.size() >= 20) Put(payload, 16, fault.value);
      break;
    case PeerFaultKind::kFailingRegister:
      Put(payload, 8, 0);
      Put(payload, 12, fault.value);
      break;
    default:
      break;
  }
  std::vector<std::uint8_t> bytes = Encode(version, encode_type, payload);
  // 5 is the read response's number and 7 the write's; the choice ensures that the header differs
  // from the true type.
  if (fault.kind == PeerFaultKind::kWrongType) Put(bytes, 4, WireType(version, response_type) == 5 ? 7 : 5);
  if (fault.kind == PeerFaultKind::kWrongTag || fault.kind == PeerFaultKind::kOtherVersionTag) {
    const std::string tag = fault.kind == PeerFaultKind::kWrongTag ? TestPeerTags(version)[type]
                                                                   : TestPeerTags(version == 1 ? 3 : 1)[response_type];
    // A replacement tag may differ in length, which moves the payload and changes the data length,
    // so the message is laid out anew.
    std::vector<std::uint8_t> rebuilt(kTestPeerHeader + tag.size() + 1 + payload.size(), 0);
    std::copy(bytes.begin(), bytes.begin() + kTestPeerHeader, rebuilt.begin());
    Put(rebuilt, 8, static_cast<std::uint32_t>(tag.size() + 1 + payload.size()));
    std::memcpy(rebuilt.data() + kTestPeerHeader, tag.data(), tag.size());
    std::copy(payload.begin(), payload.end(), rebuilt.begin() + static_cast<std::ptrdiff_t>(kTestPeerHeader + tag.size() + 1));
    bytes = rebuilt;
  }

  // Faults of the delivery.
  switch (fault.kind) {
    case PeerFaultKind::kShort:
      // Capped at 63 bytes, so the client never receives a whole header before the close.
      bytes.resize(std::min<std::size_t>(fault.value, kTestPeerHeader - 1));
      return {PeerAction{bytes, 0, false}, PeerAction{{}, 0, true}};
    case PeerFaultKind::kDataLengthAbove:
      Put(bytes, 8, kTestPeerMaxData + 1);
      return {PeerAction{bytes, 0, false}};
    case PeerFaultKind::kDataLengthShort:
      // Header and bytes shrink together, so the message stays consistent in itself: 31 data bytes
      // with value 4 become 27, and 95 bytes become 91.
      Put(bytes, 8, TestPeerGetWord(bytes.data() + 8) - fault.value);
      bytes.resize(bytes.size() - fault.value);
      return {PeerAction{bytes, 0, false}};
    case PeerFaultKind::kChunks: {
      std::vector<PeerAction> parts;
      const std::size_t pieces = std::max<std::uint32_t>(fault.value, 1);
      // Rounds up so that no bytes are left over: 95 bytes in 4 pieces give 24, 24, 24 and 23.
      // Piece i is delayed by i gaps, and a value of 0 counts as one piece.
      const std::size_t each = (bytes.size() + pieces - 1) / pieces;
      for (std::size_t i = 0; i * each < bytes.size(); ++i) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i * each);
        const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), (i + 1) * each));
        parts.push_back(PeerAction{std::vector<std::uint8_t>(from, to), static_cast<std::uint32_t>(i) * fault.gap_ms, false});
      }
      return parts;
    }
    case PeerFaultKind::kClose:
      return {PeerAction{{}, 0, true}};
    case PeerFaultKind::kAnswerThenClose:
      return {PeerAction{bytes, 0, false}, PeerAction{{}, 0, true}};
    case PeerFaultKind::kSilence:
      return {};
    case PeerFaultKind::kLate:
      return {PeerAction{bytes, fault.gap_ms, false}};
    case PeerFaultKind::kDouble:
      return {PeerAction{bytes, 0, false}, PeerAction{bytes, 0, false}};
    case PeerFaultKind::kTrailing: {
      std::vector<std::uint8_t> garbage(fault.value, 0x5A);
      return {PeerAction{bytes, 0, false}, PeerAction{garbage, 0, false}};
    }
    default:
      return {PeerAction{bytes, 0, false}};
  }
}
