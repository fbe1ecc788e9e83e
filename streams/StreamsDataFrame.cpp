/*
 * Carries up to 16 data object pointers in a fixed array, each with a flag that decides whether
 * the frame deletes it. AddItem takes the first empty entry, and nothing here removes a single
 * item, so the filled entries stay contiguous. Swap trades whole contents between frames.
 */
#include "streams/StreamsDataFrame.h"

#include <utility>

StreamsDataFrame::StreamsDataFrame() { SetName(StreamsKindName::DataFrame); }

// Borrowed items are left to their owner. An owned item must come from new and sit in one entry of
// one frame only, since AddItem does not look for duplicates.
StreamsDataFrame::~StreamsDataFrame() {
  for (Entry& entry : entries_) {
    if (!entry.borrowed) {
      delete entry.item;
      entry.item = nullptr;
    }
  }
}

// Ownership passes only when the item is stored: on SizeLimit it stays with the caller. A full
// frame answers SizeLimit for a null item too.
std::int32_t StreamsDataFrame::AddItem(StreamsData* item, bool borrowed) {
  for (Entry& entry : entries_) {
    if (entry.item == nullptr) {
      if (item != nullptr) {
        entry = {item, borrowed};
      }
      return StreamsStatus::Ok;
    }
  }
  return StreamsStatus::SizeLimit;
}

StreamsData* StreamsDataFrame::GetItem(std::uint32_t index) {
  return index < kCapacity ? entries_[index].item : nullptr;
}

std::uint32_t StreamsDataFrame::GetItemCount() {
  std::uint32_t count = 0;
  while (count < kCapacity && entries_[count].item != nullptr) {
    ++count;
  }
  return count;
}

// With kinds A, B, A, asking for A with nth 1 returns the third item. A negative nth matches
// nothing, as the count starts at 0.
StreamsData* StreamsDataFrame::FindItem(const char* kind, std::int32_t nth) {
  std::int32_t matches = 0;
  for (const Entry& entry : entries_) {
    if (entry.item != nullptr && entry.item->IsName(kind)) {
      if (matches == nth) {
        return entry.item;
      }
      ++matches;
    }
  }
  return nullptr;
}

std::int64_t StreamsDataFrame::GetExtra1() { return extras_[0]; }
void StreamsDataFrame::SetExtra1(std::int64_t value) { extras_[0] = value; }
void StreamsDataFrame::SetExtra2(std::int64_t value) { extras_[1] = value; }
std::int64_t StreamsDataFrame::GetExtra2() { return extras_[1]; }
void StreamsDataFrame::SetExtra3(std::int64_t value) { extras_[2] = value; }
std::int64_t StreamsDataFrame::GetExtra3() { return extras_[2]; }
void StreamsDataFrame::SetExtra4(std::int64_t value) { extras_[3] = value; }
std::int64_t StreamsDataFrame::GetExtra4() { return extras_[3]; }
void StreamsDataFrame::SetExtra5(std::int64_t value) { extras_[4] = value; }
std::int64_t StreamsDataFrame::GetExtra5() { return extras_[4]; }

// The borrowed flags move with the items, so the duty to delete moves too. The time stamps stay
// where they are.
void StreamsDataFrame::Swap(StreamsDataFrame* other) {
  if (other == nullptr || other == this) {
    return;
  }
  std::swap(entries_, other->entries_);
  std::swap(extras_, other->extras_);
}
