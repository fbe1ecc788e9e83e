// A frame: up to 16 data objects that travel together, each owned or borrowed, and five
// free 64-bit values. Entries fill front to back; the item count and every walk over the
// items stop at the first empty entry. Its only parameter is the time stamp, and its
// whole-object copy copies the time stamp only, never the items.
#pragma once

#include <array>
#include <cstdint>

#include "streams/StreamsData.h"

class StreamsDataFrame : public StreamsData {
 public:
  static constexpr std::uint32_t kCapacity = 16;

  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DataFrame); }

  StreamsDataFrame();
  // Deletes every item the frame owns.
  ~StreamsDataFrame() override;

  // Stores item in the first empty entry and answers 0 (a null item changes nothing);
  // SizeLimit when all 16 entries are taken.
  std::int32_t AddItem(StreamsData* item, bool borrowed) override;
  // Null for an empty entry or an index of 16 or more.
  StreamsData* GetItem(std::uint32_t index) override;
  // Entries before the first empty one.
  std::uint32_t GetItemCount() override;
  std::int64_t GetExtra1() override;

  // The nth item (from 0) of the given kind, empty entries skipped; null when there is none.
  virtual StreamsData* FindItem(const char* kind, std::int32_t nth);
  virtual void SetExtra1(std::int64_t value);
  virtual void SetExtra2(std::int64_t value);
  virtual std::int64_t GetExtra2();
  virtual void SetExtra3(std::int64_t value);
  virtual std::int64_t GetExtra3();
  virtual void SetExtra4(std::int64_t value);
  virtual std::int64_t GetExtra4();
  virtual void SetExtra5(std::int64_t value);
  virtual std::int64_t GetExtra5();
  // Exchanges all entries (items and borrowed flags) and all extras with other.
  virtual void Swap(StreamsDataFrame* other);

  bool IsBorrowed(std::uint32_t index) const { return index < kCapacity && entries_[index].borrowed; }

 private:
  struct Entry {
    StreamsData* item = nullptr;
    bool borrowed = false;
  };

  std::array<Entry, kCapacity> entries_{};
  std::array<std::int64_t, 5> extras_{};
};
