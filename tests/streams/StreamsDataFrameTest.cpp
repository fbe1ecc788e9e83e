// Frames (items owned or borrowed, search by kind, swap) and byte buffer objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataDevice.h"
#include "streams/StreamsDataFrame.h"
#include "tests/streams/DataParamWalk.h"

namespace {

constexpr std::int32_t kOk = StreamsStatus::Ok;

// Counts its destructions, so a test can tell which items a frame deleted.
class CountedData : public StreamsDataBuffer {
 public:
  // The counter is borrowed and is written in the destructor, so it must outlive the object. The
  // tests declare it before the frames, because a frame may delete an owned item as late as its
  // own destruction.
  explicit CountedData(int* deaths) : deaths_(deaths) {}
  ~CountedData() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(DataFrameTest, NewFrameIsEmpty) {
  StreamsDataFrame frame;
  EXPECT_STREQ(frame.Name(), "StreamsDataFrame");
  EXPECT_EQ(frame.GetItemCount(), 0u);
  // A frame has sixteen slots, so 15 is the last slot, still empty here, and 16 the first index
  // outside. The largest value would be -1 if the index were treated as signed.
  for (std::uint32_t i : {0u, 15u, 16u, 0xFFFFFFFFu}) {
    EXPECT_EQ(frame.GetItem(i), nullptr);
  }
  EXPECT_EQ(frame.GetExtra1(), 0);
  EXPECT_EQ(frame.GetExtra5(), 0);
  // Only the time stamp is a parameter.
  ExpectUnknownIds(frame, {1, 2, -1, 16}, {});
  // Id 0 is the time stamp, the one plain parameter a frame takes; items and extras have methods
  // of their own.
  EXPECT_EQ(frame.SetParam(0, 5), kOk);
  EXPECT_EQ(frame.ParamAsInt64(0), 5);
}

TEST(DataFrameTest, SixteenItemsFillItAndASeventeenthIsRefused) {
  StreamsDataFrame frame;
  StreamsDataBuffer items[17];
  for (int i = 0; i < 16; ++i) {
    // True marks the item as borrowed. That is needed here because the items live on the stack,
    // and a frame that owned them would delete memory that did not come from new.
    EXPECT_EQ(frame.AddItem(&items[i], true), kOk);
    EXPECT_EQ(frame.GetItemCount(), static_cast<std::uint32_t>(i + 1));
  }
  EXPECT_EQ(frame.AddItem(&items[16], true), StreamsStatus::SizeLimit);
  // Room is checked before the pointer: null answers Ok while the frame has a free slot, but
  // SizeLimit once all sixteen are taken.
  EXPECT_EQ(frame.AddItem(nullptr, true), StreamsStatus::SizeLimit);
  EXPECT_EQ(frame.GetItemCount(), 16u);
  for (std::uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(frame.GetItem(i), &items[i]);
  }
}

TEST(DataFrameTest, NullItemChangesNothing) {
  StreamsDataFrame frame;
  StreamsDataBuffer item;
  // Ok does not prove that something was added: null is accepted without taking a slot, so the
  // next real item still lands at index 0.
  EXPECT_EQ(frame.AddItem(nullptr, false), kOk);
  EXPECT_EQ(frame.GetItemCount(), 0u);
  EXPECT_EQ(frame.AddItem(&item, true), kOk);
  EXPECT_EQ(frame.GetItem(0), &item);
}

TEST(DataFrameTest, DestroyingDeletesOnlyOwnedItems) {
  int deaths = 0;
  CountedData borrowed(&deaths);
  {
    StreamsDataFrame frame;
    // False passes ownership to the frame, which deletes the item when it is destroyed; the caller
    // must not delete it too.
    frame.AddItem(new CountedData(&deaths), false);
    frame.AddItem(&borrowed, true);
    EXPECT_FALSE(frame.IsBorrowed(0));
    EXPECT_TRUE(frame.IsBorrowed(1));
  }
  // The inner block has ended the frame, while the borrowed item is still alive. The count of 1 is
  // therefore the owned item alone; the borrowed one adds its own later, after this check.
  EXPECT_EQ(deaths, 1);
}

TEST(DataFrameTest, FindItemCountsMatchesOfTheKind) {
  StreamsDataFrame frame;
  StreamsDataDevice first;
  StreamsDataBuffer buffer;
  StreamsDataDevice second;
  frame.AddItem(&first, true);
  frame.AddItem(&buffer, true);
  frame.AddItem(&second, true);
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataDevice, 0), &first);
  // The second argument counts matches of the kind and not slots: match 1 is the item in slot 2,
  // because the buffer between the two is skipped.
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataDevice, 1), &second);
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataDevice, 2), nullptr);
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataBuffer, 0), &buffer);
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataControl, 0), nullptr);
  // A negative match number and a null kind both give null, the same answer as no match, so a
  // caller cannot tell these cases apart.
  EXPECT_EQ(frame.FindItem(StreamsKindName::DataDevice, -1), nullptr);
  EXPECT_EQ(frame.FindItem(nullptr, 0), nullptr);
}

TEST(DataFrameTest, SwapExchangesItemsFlagsAndExtras) {
  int deaths = 0;
  StreamsDataFrame a;
  StreamsDataFrame b;
  StreamsDataBuffer borrowed;
  // One frame starts with an owned item and the other with a borrowed one, so the flags must
  // travel with the items. If they stayed behind, one frame would delete the stack object and the
  // heap item would never be deleted.
  a.AddItem(new CountedData(&deaths), false);
  // The extras set in the two frames do not overlap: 1 and 3 here, 2, 4 and 5 in the other.
  // Checking for zeros as well as for values shows an exchange and not a copy in one direction.
  a.SetExtra1(1);
  a.SetExtra3(3);
  b.AddItem(&borrowed, true);
  b.SetExtra2(2);
  b.SetExtra4(4);
  b.SetExtra5(5);
  StreamsData* owned = a.GetItem(0);
  a.Swap(&b);
  EXPECT_EQ(a.GetItem(0), &borrowed);
  EXPECT_TRUE(a.IsBorrowed(0));
  EXPECT_EQ(b.GetItem(0), owned);
  EXPECT_FALSE(b.IsBorrowed(0));
  EXPECT_EQ(a.GetExtra1(), 0);
  EXPECT_EQ(a.GetExtra2(), 2);
  EXPECT_EQ(a.GetExtra4(), 4);
  EXPECT_EQ(a.GetExtra5(), 5);
  EXPECT_EQ(b.GetExtra1(), 1);
  EXPECT_EQ(b.GetExtra3(), 3);
  a.Swap(&b);
  EXPECT_EQ(a.GetItem(0), owned);
  EXPECT_EQ(b.GetItem(0), &borrowed);
  EXPECT_EQ(a.GetExtra1(), 1);
  EXPECT_EQ(b.GetExtra5(), 5);
  // Null and the frame itself are accepted and change nothing.
  a.Swap(nullptr);
  a.Swap(&a);
  EXPECT_EQ(a.GetItem(0), owned);
  // No swap may delete an item. The owned one is back in its first frame by now and is deleted
  // when that frame goes out of scope, after this check.
  EXPECT_EQ(deaths, 0);
}

TEST(DataFrameTest, ExchangeCopiesTheTimeStampAndNoItems) {
  StreamsDataFrame src;
  StreamsDataFrame dst;
  StreamsDataBuffer item;
  src.AddItem(&item, true);
  src.SetExtra1(9);
  src.SetParam(0, 123);
  // SetData between frames carries the time stamp but neither items nor extras. Copying an owning
  // slot would leave two frames that both delete the same item; Swap is the way to move items.
  EXPECT_EQ(dst.SetData(&src), kOk);
  EXPECT_EQ(dst.TimeStamp(), 123);
  EXPECT_EQ(dst.GetItemCount(), 0u);
  EXPECT_EQ(dst.GetExtra1(), 0);
  StreamsDataBuffer buffer;
  EXPECT_EQ(dst.SetData(&buffer), StreamsStatus::NotSupported);
}

// FillByte is missing because it cannot be read back: the plain getter refuses it.
const std::initializer_list<Default> kBufferDefaults = {
    {StreamsBufferParam::Data, 0}, {StreamsBufferParam::Size, 0}, {StreamsBufferParam::DoneCount, 0}};

TEST(DataBufferTest, EveryIdStoresAndReadsBack) {
  StreamsDataBuffer buffer;
  EXPECT_STREQ(buffer.Name(), "StreamsDataBuffer");
  ExpectDefaults(buffer, kBufferDefaults);
  // Storing an address or a size does not touch memory, so the made-up address 0x1000 does no harm
  // here. Size has no range check and keeps even -4, so code that uses it must cope with negative
  // values.
  ExpectSetCases([] { return std::make_unique<StreamsDataBuffer>(); },
                                  {
                                      {StreamsBufferParam::TimeStamp, 3, kOk, 3},
                                      {StreamsBufferParam::Data, 0x1000, kOk, 0x1000},
                                      {StreamsBufferParam::Size, -4, kOk, -4},
                                      {StreamsBufferParam::Size, INT64_MAX, kOk, INT64_MAX},
                                      {StreamsBufferParam::DoneCount, 17, kOk, 17},
                                  });
  // The fill byte is set only.
  ExpectUnknownIds(buffer, {5, -1, INT32_MAX}, kBufferDefaults);
  std::int64_t v = 0x5A5A;
  EXPECT_EQ(buffer.GetParam(StreamsBufferParam::FillByte, &v), StreamsStatus::NotSupported);
  EXPECT_EQ(v, 0x5A5A);
}

TEST(DataBufferTest, FillByteWritesTheDescribedBytesOnly) {
  StreamsDataBuffer buffer;
  EXPECT_EQ(buffer.SetParam(StreamsBufferParam::FillByte, 0x1FF), kOk);  // no data: nothing
  std::uint8_t bytes[10] = {};
  // The address travels through the 64-bit parameter as an integer. It points at the second byte,
  // so with size 8 the fill covers indexes 1 to 8, and bytes 0 and 9 act as guards on either side.
  buffer.SetParam(StreamsBufferParam::Data, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(bytes + 1)));
  EXPECT_EQ(buffer.SetParam(StreamsBufferParam::FillByte, 0x1FF), kOk);  // size 0: nothing
  // The sign has to be tested before filling: converted to an unsigned length, -8 would become a
  // huge count.
  buffer.SetParam(StreamsBufferParam::Size, -8);
  EXPECT_EQ(buffer.SetParam(StreamsBufferParam::FillByte, 0x1FF), kOk);  // negative: nothing
  EXPECT_EQ(bytes[1], 0);
  buffer.SetParam(StreamsBufferParam::Size, 8);
  // The fill happens during this call, so address and size must be set before it. Just the low
  // eight bits of the value count: 0x1FF writes 0xFF.
  EXPECT_EQ(buffer.SetParam(StreamsBufferParam::FillByte, 0x1FF), kOk);
  EXPECT_EQ(bytes[0], 0);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(bytes[i], 0xFF) << i;
  }
  EXPECT_EQ(bytes[9], 0);
}

TEST(DataBufferTest, CopySharesTheBytes) {
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  // Held by pointer so that the source can be destroyed while the destination is still in use.
  auto src = std::make_unique<StreamsDataBuffer>();
  src->Describe(bytes, 4);
  src->SetParam(StreamsBufferParam::DoneCount, 2);
  src->SetParam(0, 66);
  StreamsDataBuffer dst;
  EXPECT_EQ(dst.SetData(src.get()), kOk);
  // The destination holds the same address and not a copy of the bytes. Neither object owns them,
  // so the array must outlive both.
  EXPECT_EQ(dst.Record().data, bytes);
  EXPECT_EQ(dst.Record().size, 4);
  EXPECT_EQ(dst.Record().done_count, 2);
  EXPECT_EQ(dst.TimeStamp(), 66);
  src.reset();  // destroying either leaves the bytes alone
  EXPECT_EQ(bytes[3], 4);
  StreamsDataControl control(1, 7);
  EXPECT_EQ(dst.CopyFrom(&control), StreamsStatus::NotSupported);
}

}  // namespace
