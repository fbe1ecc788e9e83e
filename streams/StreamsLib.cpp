/*
 * Gives a processing node its default behaviour: frame writes that fan out item by item, numbered
 * links to other nodes, and logging through link 0. A log call formats its text into a fixed stack
 * buffer, wraps that in a byte buffer and hands it to the sink's Write, so any node whose Write
 * takes byte buffers can serve as a log. The links and the message count share one lock, held from
 * looking up the sink until its Write returns. Without a sink nothing is formatted and the count
 * stands still.
 */
#include "streams/StreamsLib.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataFrame.h"
#include "system/VYXSystemTime.h"

namespace {

// One log line being put together, cut at StreamsLib::kMaxLogText characters.
class LogLine {
 public:
  void Append(const char* format, ...) STREAMS_PRINTF(2, 3) {
    va_list args;
    va_start(args, format);
    AppendV(format, args);
    va_end(args);
  }

  void AppendV(const char* format, va_list args) {
    const std::size_t room = sizeof(text_) - length_;
    // The room includes the terminating NUL, so a room of 1 means the line is full.
    if (room <= 1) {
      return;
    }
    const int written = std::vsnprintf(text_ + length_, room, format, args);
    if (written > 0) {
      // vsnprintf answers the length the whole piece would have had, not what it stored. With 4090
      // characters held, room is 6: a 10-character piece stores 5, and the length has to rise by 5
      // to 4095, not by 10 past the array.
      length_ += static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room - 1;
    }
  }

  const char* Text() const { return text_; }
  std::size_t Length() const { return length_; }

 private:
  char text_[StreamsLib::kMaxLogText + 1] = {};
  std::size_t length_ = 0;
};

}  // namespace

StreamsLib::StreamsLib() : StreamsLib(std::make_unique<VYXLock>(nullptr)) {}

StreamsLib::StreamsLib(std::unique_ptr<VYXLock> lock)
    : lock_(std::move(lock)), table_(std::make_unique<StreamsLibLinkTable>()) {
  SetName(StreamsKindName::Lib);
}

StreamsLib::~StreamsLib() = default;

// Nothing is rolled back here when b fails: settings already taken from a stay in the node.
std::int32_t StreamsLib::OpenWithPair(StreamsBase* a, StreamsBase* b) {
  std::int32_t status = SetData(a);
  if (status == StreamsStatus::Ok) {
    status = SetData(b);
  }
  return status == StreamsStatus::Ok ? Open() : status;
}

std::int32_t StreamsLib::OpenWith(StreamsBase* settings) {
  const std::int32_t status = SetData(settings);
  return status == StreamsStatus::Ok ? Open() : status;
}

std::int32_t StreamsLib::Open() {
  Log("Open: %s\n", Name());
  return StreamsStatus::Ok;
}

std::int32_t StreamsLib::Close() {
  Log("Close: %s\n", Name());
  return StreamsStatus::Ok;
}

std::int32_t StreamsLib::Read(StreamsBase*) { return StreamsStatus::NotSupported; }

std::int32_t StreamsLib::Write(StreamsBase* data) {
  StreamsDataFrame* frame = StreamsCast<StreamsDataFrame>(data);
  if (frame == nullptr) {
    return StreamsStatus::NotSupported;
  }
  const std::uint32_t count = frame->GetItemCount();
  // This start value is the answer for a frame with no items or only null ones. The wrote flag
  // tells it apart from a real item status, so the first item replaces it. Item statuses 0, 4, 3
  // end as 4.
  std::int32_t result = StreamsStatus::NotSupported;
  bool wrote = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    StreamsData* item = frame->GetItem(i);
    if (item == nullptr) {
      continue;
    }
    // The call is virtual, so a derived node's own Write receives the items.
    const std::int32_t status = Write(item);
    // The first failure stands: a later success must not hide it.
    if (!wrote || result == StreamsStatus::Ok) {
      result = status;
    }
    wrote = true;
  }
  return result;
}

std::int32_t StreamsLib::Process(StreamsBase*, StreamsBase*) { return StreamsStatus::NotSupported; }

std::int32_t StreamsLib::SetDataForward(StreamsBase* source) { return SetData(source); }
std::int32_t StreamsLib::GetDataForward(StreamsBase* target) { return GetData(target); }
std::int32_t StreamsLib::ReadForward(StreamsBase* data) { return Read(data); }
std::int32_t StreamsLib::WriteForward(StreamsBase* data) { return Write(data); }
std::int32_t StreamsLib::ProcessForward(StreamsBase* src, StreamsBase* dst) { return Process(src, dst); }

std::int32_t StreamsLib::SetLink(StreamsLib* target, std::uint32_t index) {
  VYXAutoLock hold(lock_.get());
  std::vector<LibPointer>& links = table_->links;
  if (index >= links.size()) {
    if (index >= kMaxLinks) {
      return StreamsStatus::SizeLimit;
    }
    try {
      // Entries skipped by the growth are empty links: setting index 5 in an empty table makes six
      // entries, with 0 to 4 holding null.
      links.resize(static_cast<std::size_t>(index) + 1);
    } catch (const std::bad_alloc&) {
      return StreamsStatus::SizeLimit;  // the table is as it was
    }
  }
  // The pointer is borrowed. It has to be cleared or replaced before the target is destroyed,
  // because lookups and log calls use it unchecked.
  links[index] = LibPointer(target);
  return StreamsStatus::Ok;
}

std::int32_t StreamsLib::ClearLink(std::uint32_t index) {
  VYXAutoLock hold(lock_.get());
  std::vector<LibPointer>& links = table_->links;
  if (index >= links.size()) {
    return StreamsStatus::NotSupported;
  }
  links[index] = LibPointer();
  return StreamsStatus::Ok;
}

// The lock is released on return, so the pointer is sure to stay linked only while the caller
// holds the lock itself, as the log operations do.
StreamsLib* StreamsLib::GetLink(std::uint32_t index) {
  VYXAutoLock hold(lock_.get());
  const std::vector<LibPointer>& links = table_->links;
  return index < links.size() ? links[index].Target() : nullptr;
}

StreamsLib* StreamsLib::FindLink(const char* text) {
  VYXAutoLock hold(lock_.get());
  const std::vector<LibPointer>& links = table_->links;
  for (std::size_t i = 1; i < links.size(); ++i) {
    StreamsLib* target = links[i].Target();
    if (target != nullptr && target->NameContains(text)) {
      return target;
    }
  }
  return nullptr;
}

// Wraps the text in a byte buffer that does not own it and writes it to the log sink. The
// caller holds the node's lock from taking the sink until the write is done, so a thread
// that unlinks the sink (and then destroys it) waits for the write to end.
void StreamsLib::Deliver(StreamsLib* sink, const char* text, std::size_t length) {
  // Both this buffer and the text live on the stack, so the sink has to use or copy the bytes
  // before its Write returns. The status of that Write is dropped: a failing sink does not disturb
  // the node that logs.
  StreamsDataBuffer buffer;
  buffer.Describe(reinterpret_cast<std::uint8_t*>(const_cast<char*>(text)), static_cast<std::int64_t>(length));
  sink->Write(&buffer);
}

void StreamsLib::Log(const char* format, ...) {
  VYXAutoLock hold(lock_.get());
  StreamsLib* sink = format != nullptr ? GetLink(0) : nullptr;
  if (sink == nullptr) {
    return;
  }
  LogLine line;
  va_list args;
  va_start(args, format);
  line.AppendV(format, args);
  va_end(args);
  Deliver(sink, line.Text(), line.Length());
}

void StreamsLib::LogStamped(const char* format, ...) {
  VYXAutoLock hold(lock_.get());
  StreamsLib* sink = format != nullptr ? GetLink(0) : nullptr;
  if (sink == nullptr) {
    return;
  }
  LogLine line;
  // The count is printed before it rises, so the first stamped line shows 0. Printing and counting
  // under one hold of the lock keeps two threads from using the same number.
  line.Append("[%d] [%s] [ms:%d] ", table_->message_count, Name(), static_cast<std::int32_t>(GetSystemMilliseconds()));
  va_list args;
  va_start(args, format);
  line.AppendV(format, args);
  va_end(args);
  line.Append("\n");
  Deliver(sink, line.Text(), line.Length());
  CountMessage();
}

void StreamsLib::LogTiming(const char* format, std::int64_t microseconds, const StreamsBase* object, ...) {
  VYXAutoLock hold(lock_.get());
  StreamsLib* sink = format != nullptr ? GetLink(0) : nullptr;
  if (sink == nullptr) {
    return;
  }
  // Zero-filled so that a null object prints as empty brackets.
  char kind[1024] = {};
  if (object != nullptr) {
    object->GetName(kind, sizeof kind);
  }
  LogLine line;
  line.Append("[%d] [%s] [microsec:%d] ", table_->message_count, Name(), static_cast<std::int32_t>(microseconds));
  va_list args;
  va_start(args, object);
  line.AppendV(format, args);
  va_end(args);
  line.Append(" [%s]\n", kind);
  Deliver(sink, line.Text(), line.Length());
  CountMessage();
}

std::int32_t StreamsLib::GetMessageCount() const {
  VYXAutoLock hold(lock_.get());
  return table_->message_count;
}

void StreamsLib::CountMessage() {
  // Added as unsigned because signed overflow is undefined: after 2147483647 the count goes on
  // from -2147483648.
  table_->message_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(table_->message_count) + 1u);
}

void StreamsLib::LogHex(const std::uint8_t* bytes, std::int64_t length) {
  if (bytes == nullptr) {
    return;
  }
  for (std::int64_t i = 0; i < length; ++i) {
    // Index 0 is left out so that the dump does not begin with a break: 20 bytes give a single
    // one, before byte 16. A small value is padded with a space, so 10 prints as " a".
    if (i > 0 && i % 16 == 0) {
      Log("\n");
    }
    Log("%2x", static_cast<unsigned>(bytes[i]));
  }
}
