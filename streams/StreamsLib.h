// The base of every processing node. A node takes settings and reports through SetData and
// GetData, is opened and closed, reads from its source, writes to its sink and transforms
// one object into another. Its links to other nodes are kept under its lock; link 0 receives
// the node's log messages as byte buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"
#include "streams/StreamsBase.h"
#include "streams/StreamsKindName.h"
#include "streams/StreamsLibLinkTable.h"
#include "system/VYXLock.h"

// The log operations' formats are checked as the platform's printf reads them.
#define STREAMS_PRINTF(format_index, first_arg) PLAT_PRINTF_FORMAT(format_index, first_arg)

class StreamsLib : public StreamsBase {
 public:
  // Longest text of one log line, without its NUL; longer lines are cut there.
  static constexpr std::size_t kMaxLogText = 4095;
  // Links a node can hold: far more than any node uses, and a table that stays small.
  static constexpr std::uint32_t kMaxLinks = 1u << 16;

  // Every node: "StreamsLib" or a device.
  static bool IsKindOf(const StreamsBase& object) { return StreamsKindName::IsNodeKind(object.Name()); }

  // Kind name "StreamsLib", an unnamed lock, no links.
  StreamsLib();
  StreamsLib(const StreamsLib&) = delete;
  StreamsLib& operator=(const StreamsLib&) = delete;
  // Destroys the link table (no linked node is deleted), then the lock.
  ~StreamsLib() override;

  // SetData (a), SetData (b), then Open; stops at the first non-zero status.
  virtual std::int32_t OpenWithPair(StreamsBase* a, StreamsBase* b);
  // SetData (settings), then Open; stops at the first non-zero status.
  virtual std::int32_t OpenWith(StreamsBase* settings);
  // Log "Open: <kind>" / "Close: <kind>"; answer 0.
  virtual std::int32_t Open();
  virtual std::int32_t Close();
  virtual std::int32_t Read(StreamsBase* data);
  // A frame: each of its items written in turn through this node's own Write. The answer
  // is the first failing item's status, 0 when all succeed, 3 for a frame without items.
  // Any other kind: 3.
  virtual std::int32_t Write(StreamsBase* data);
  virtual std::int32_t Process(StreamsBase* src, StreamsBase* dst);
  // Each calls its operation through the virtual table with the same arguments.
  virtual std::int32_t SetDataForward(StreamsBase* source);
  virtual std::int32_t GetDataForward(StreamsBase* target);
  virtual std::int32_t ReadForward(StreamsBase* data);
  virtual std::int32_t WriteForward(StreamsBase* data);
  virtual std::int32_t ProcessForward(StreamsBase* src, StreamsBase* dst);
  // The link operations hold the lock for their whole body.
  // Grows the table to index + 1 entries when needed; entry index takes target (null allowed).
  // An index of kMaxLinks or more, or a table that cannot grow, answers 4 and changes nothing.
  virtual std::int32_t SetLink(StreamsLib* target, std::uint32_t index);
  // Empties an entry inside the table (its length stays); 3 for any other index.
  virtual std::int32_t ClearLink(std::uint32_t index);
  // Null past the end or for an empty entry.
  virtual StreamsLib* GetLink(std::uint32_t index);
  // The log operations hold the lock (it is recursive) from taking the sink on link 0 until
  // they have written to it and counted the message.
  // The message, printf rules, to the sink on link 0 as a byte buffer; nothing without a sink.
  virtual void Log(const char* format, ...) STREAMS_PRINTF(2, 3);
  // "[count] [kind] [ms:milliseconds] message\n"; the count then rises by 1.
  virtual void LogStamped(const char* format, ...) STREAMS_PRINTF(2, 3);
  // "[count] [kind] [microsec:us] message [object's kind]\n"; the count then rises by 1.
  virtual void LogTiming(const char* format, std::int64_t microseconds, const StreamsBase* object, ...)
      STREAMS_PRINTF(2, 5);
  // Each byte as "%2x", a "\n" before every 16th; each piece its own log line.
  virtual void LogHex(const std::uint8_t* bytes, std::int64_t length);
  // The first link from 1 upward (never the log sink) whose target's kind name contains text.
  virtual StreamsLib* FindLink(const char* text);

  VYXLock* GetLock() { return lock_.get(); }
  std::int32_t GetMessageCount() const;

 protected:
  // With the given lock (null allowed: the link operations then run unguarded).
  explicit StreamsLib(std::unique_ptr<VYXLock> lock);

 private:
  static void Deliver(StreamsLib* sink, const char* text, std::size_t length);
  // Raises the message count by 1, wrapping; under the lock.
  void CountMessage();

  // Declared first so that it is destroyed last, after the link table.
  std::unique_ptr<VYXLock> lock_;
  std::unique_ptr<StreamsLibLinkTable> table_;
};
