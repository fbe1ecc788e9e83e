// A node's links: numbered pointers to other nodes, never owned, and the count printed at
// the head of its stamped and timed log lines.
#pragma once

#include <cstdint>
#include <vector>

class StreamsLib;

// One link. It does not own its target: destroying it only clears the pointer.
class LibPointer {
 public:
  explicit LibPointer(StreamsLib* target = nullptr) : target_(target) {}
  LibPointer(const LibPointer&) = default;
  LibPointer& operator=(const LibPointer&) = default;
  virtual ~LibPointer() { target_ = nullptr; }

  StreamsLib* Target() const { return target_; }

 private:
  StreamsLib* target_;
};

struct StreamsLibLinkTable {
  // Entry i is link i; an empty entry holds a null target. Link 0 is the log sink.
  std::vector<LibPointer> links;
  std::int32_t message_count = 0;
};
