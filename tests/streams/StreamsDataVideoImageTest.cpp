/*
 * Exercises the video image data object through its numbered parameters: defaults, accepted and
 * refused values, the pixel and auxiliary buffers, and copies. Setting the data size creates or
 * reuses an aligned pixel allocation with spare room, and the data offset then moves the pixel
 * address within it, so tests size first, offset second and read the address last. Copies are
 * compared by value and by bytes, and must own their memory instead of sharing the source's.
 * Refused calls are checked by taking a snapshot of the plain parameters before and after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsFourccTable.h"
#include "tests/streams/DataParamWalk.h"

namespace {

namespace P = StreamsVideoImageParam;

// Short names keep the tables below readable. Comments here also give two of them by number: 3 is
// kNotSupported and 8 is kOutOfRange.
constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNotSupported = StreamsStatus::NotSupported;
constexpr std::int32_t kSizeLimit = StreamsStatus::SizeLimit;
constexpr std::int32_t kOutOfRange = StreamsStatus::OutOfRange;

// The status check does not stop the test. A read that fails without writing returns 0, so look
// for the "id" failure first when a later comparison shows an unexpected 0.
std::int64_t Get(StreamsData& image, std::int32_t id) {
  std::int64_t value = 0;
  EXPECT_EQ(image.GetParam(id, &value), kOk) << "id " << id;
  return value;
}

// Addresses travel as 64-bit parameter values; going through intptr_t brings them to pointer width
// before the cast. The result is good until the buffer is resized or the image is destroyed.
std::uint8_t* Pointer(StreamsData& image, std::int32_t id) {
  return reinterpret_cast<std::uint8_t*>(static_cast<std::intptr_t>(Get(image, id)));
}

// Handed to ExpectSetCases as a function so that the helper can build images for itself.
std::unique_ptr<StreamsDataVideoImage> MakeImage() { return std::make_unique<StreamsDataVideoImage>(); }

// Every plain id that reads back: the walk compares them before and after.
constexpr std::initializer_list<Default> kDefaults = {
    {P::Width, 0},      {P::Height, 0},   {P::Fourcc, 0},     {P::RowBytes, 0},    {P::UserValue, 0},
    {P::Flip, 0},       {P::DataPointer, 0}, {P::DataSize, 0}, {P::ScanType, 0},   {P::Timecode, 0},
    {P::Value13, 0},    {P::Value14, 0},  {P::AuxSize, 0},    {P::AuxPointer, 0},  {P::CaptureTime, 0},
    {P::VancLines, 0},  {P::DropFrame, 0}, {P::DataBase, 0},  {P::DataOffset, 0},  {P::Capacity, 0},
};

TEST(VideoImage, ParameterWalk) {
  auto image = MakeImage();
  EXPECT_TRUE(image->IsName("StreamsDataVideoImage"));
  ExpectDefaults(*image, kDefaults);
  EXPECT_EQ(image->ParamAsRect(P::PictureRect), StreamsRect(0, 0, 0, 0));
  // The aspect rectangle starts as one by one, unlike the empty picture rectangle, so a reset that
  // merely zeroed everything would fail here.
  EXPECT_EQ(image->ParamAsRect(P::AspectRect), StreamsRect(0, 0, 1, 1));
  const VYXTimeBase time_base = image->ParamAsTimeBase(P::TimeBase);
  EXPECT_EQ(time_base.GetFrameTimeScale(), 30000);
  EXPECT_EQ(time_base.GetFrameDuration(), 1001);

  // The code is the four characters packed with the first one highest: 'v', '2', '1', '0' give
  // 0x76323130. One row below adds set upper bits and still expects this value back.
  const std::int64_t v210 = FourccCode("v210");
  // Each row gives an id, the value written, the expected answer and the value read back
  // afterwards. Width -640 reads 640 and 0x100000500 keeps its low half, 0x500 = 1280. Scan type
  // 0x100000001 is refused, though its low half alone would be the valid value 1, so narrowing
  // rules differ by id.
  ExpectSetCases(MakeImage, {
      {P::TimeStamp, 123456789, kOk, 123456789},
      {P::Width, 1920, kOk, 1920},
      {P::Width, -640, kOk, 640},
      {P::Width, 0x100000500, kOk, 1280},  // the low 32 bits
      {P::Width, INT32_MIN, kOk, 2147483648},  // exact, not a wrapped 32-bit difference
      {P::Height, 1080, kOk, 1080},
      {P::Height, -7, kOk, 7},
      {P::Fourcc, v210, kOk, v210},
      {P::Fourcc, static_cast<std::int64_t>(0xFFFFFFFF76323130), kOk, v210},
      {P::RowBytes, -7680, kOk, -7680},
      {P::RowBytes, 0x100000010, kOk, 16},
      {P::UserValue, INT64_MIN, kOk, INT64_MIN},
      {P::Flip, 5, kOk, 1},
      {P::Flip, 0, kOk, 0},
      {P::DataSize, 1000, kOk, 1000},
      {P::DataSize, P::kMaxDataSize, kOk, P::kMaxDataSize},
      {P::ScanType, 2, kOk, 2},
      {P::ScanType, 3, kOutOfRange, 0},
      {P::ScanType, -1, kOutOfRange, 0},
      {P::ScanType, 0x100000001, kOutOfRange, 0},  // the whole value is tested
      {P::Timecode, 0x123456789A, kOk, 0x123456789A},
      {P::Value13, -5, kOk, -5},
      {P::Value13, 0x1FFFFFFFF, kOk, -1},
      {P::Value14, INT64_MAX, kOk, INT64_MAX},
      {P::AuxSize, P::kMaxAuxSize, kOk, P::kMaxAuxSize},
      {P::CaptureTime, -42, kOk, -42},
      {P::VancLines, -1, kOk, 0xFFFFFFFF},
      {P::DropFrame, -1, kOk, 1},
      {P::DataOffset, 0, kOk, 0},
      // Over-limit sizes and an offset with no buffer behind it are refused.
      {P::DataSize, P::kMaxDataSize + 1, kSizeLimit, 0},
      {P::DataSize, -1, kSizeLimit, 0},
      {P::AuxSize, P::kMaxAuxSize + 1, kSizeLimit, 0},
      {P::AuxSize, -1, kSizeLimit, 0},
      {P::DataOffset, 16, kOutOfRange, 0},
      {P::DataOffset, -1, kOutOfRange, 0},
      // Read-only ids.
      {P::DataPointer, 1, kNotSupported, 0},
      {P::AuxPointer, 1, kNotSupported, 0},
      {P::DataBase, 1, kNotSupported, 0},
      {P::Capacity, 1, kNotSupported, 0},
  });

  // Typed-only ids answer 3 on the plain pair, like ids the image does not have.
  ExpectUnknownIds(*image,
                                    {P::PictureRect, P::TimeBase, P::AspectRect, 24, 25, 1000, -1, INT32_MIN, INT32_MAX},
                                    kDefaults);
  // Typed calls must check the id too: a rectangle call on a plain or time-base id is refused, and
  // the other way round. The filled-in objects hold values that differ from any default, so an
  // unwanted write would show.
  StreamsRect untouched(1, 2, 3, 4);
  EXPECT_EQ(image->SetRectParam(P::Width, StreamsRect(9, 9, 9, 9)), kNotSupported);
  EXPECT_EQ(image->GetRectParam(P::TimeBase, &untouched), kNotSupported);
  EXPECT_EQ(untouched, StreamsRect(1, 2, 3, 4));
  EXPECT_EQ(image->SetTimeBaseParam(P::PictureRect, VYXTimeBase(25, 1)), kNotSupported);
  VYXTimeBase kept(50, 1);
  EXPECT_EQ(image->GetTimeBaseParam(P::AspectRect, &kept), kNotSupported);
  EXPECT_EQ(kept.GetFrameTimeScale(), 50);
}

TEST(VideoImage, OverLimitSizesChangeNothing) {
  auto image = MakeImage();
  // All three values are made non-zero so that a refusal that cleared something would show. The
  // offset comes last, because it needs a buffer behind it and sizing sets it back to 0.
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  ASSERT_EQ(image->SetParam(P::AuxSize, 100), kOk);
  ASSERT_EQ(image->SetParam(P::DataOffset, 16), kOk);
  const std::vector<std::int64_t> before = Snapshot(*image, kDefaults);
  EXPECT_EQ(image->SetParam(P::DataSize, P::kMaxDataSize + 1), kSizeLimit);
  // The low 32 bits of INT64_MIN are all zero, so a check made after narrowing would take it for a
  // valid size of 0.
  EXPECT_EQ(image->SetParam(P::DataSize, INT64_MIN), kSizeLimit);
  EXPECT_EQ(image->SetParam(P::AuxSize, P::kMaxAuxSize + 1), kSizeLimit);
  EXPECT_EQ(Snapshot(*image, kDefaults), before);
}

TEST(VideoImage, TypedParametersRoundTrip) {
  auto image = MakeImage();
  EXPECT_EQ(image->SetRectParam(P::PictureRect, StreamsRect(-10, -20, 30, 40)), kOk);
  EXPECT_EQ(image->SetRectParam(P::AspectRect, StreamsRect(0, 0, 10, 11)), kOk);
  EXPECT_EQ(image->SetTimeBaseParam(P::TimeBase, VYXTimeBase(25, 1)), kOk);
  EXPECT_EQ(image->ParamAsRect(P::PictureRect), StreamsRect(-10, -20, 30, 40));
  // Width and height are derived from the picture rectangle: 30 - (-10) = 40 and 40 - (-20) = 60.
  EXPECT_EQ(Get(*image, P::Width), 40);
  EXPECT_EQ(Get(*image, P::Height), 60);
  EXPECT_EQ(image->ParamAsRect(P::AspectRect), StreamsRect(0, 0, 10, 11));
  EXPECT_EQ(image->ParamAsTimeBase(P::TimeBase).GetFrameTimeScale(), 25);
  // The widest rectangle reads its exact width.
  image->SetRectParam(P::PictureRect, StreamsRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  // INT32_MAX - INT32_MIN is 4294967295, which does not fit a signed 32-bit result; the
  // subtraction has to be done in 64 bits.
  EXPECT_EQ(Get(*image, P::Width), 0xFFFFFFFFll);
  EXPECT_EQ(Get(*image, P::Height), 0xFFFFFFFFll);
}

TEST(VideoImage, PixelBufferIsAlignedWithSlackAndReused) {
  auto image = MakeImage();
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  // Capacity is the size plus 1024 bytes: 1000 + 1024 = 2024. The data size still reads as the
  // 1000 asked for.
  EXPECT_EQ(Get(*image, P::Capacity), 2024);
  EXPECT_EQ(Get(*image, P::DataSize), 1000);
  std::uint8_t* base = Pointer(*image, P::DataBase);
  ASSERT_NE(base, nullptr);
  // The base is moved up to a multiple of 512, which is what part of the spare room pays for.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 512, 0u);
  EXPECT_EQ(Pointer(*image, P::DataPointer), base);
  // The data base lies at most 512 bytes into the allocation, so the size and another
  // 512 bytes are always there (the address sanitizer checks every byte).
  std::memset(base, 0x5C, 1000 + 512);

  // A smaller size fits the existing allocation, so capacity and base stay the same and addresses
  // taken earlier remain usable.
  ASSERT_EQ(image->SetParam(P::DataSize, 500), kOk);
  EXPECT_EQ(Get(*image, P::Capacity), 2024);
  EXPECT_EQ(Pointer(*image, P::DataBase), base);
  EXPECT_EQ(Get(*image, P::DataSize), 500);

  // 3000 is more than the 2024 bytes held, so a new allocation of 3000 + 1024 is made. The base
  // must be read again after this.
  ASSERT_EQ(image->SetParam(P::DataSize, 3000), kOk);
  EXPECT_EQ(Get(*image, P::Capacity), 4024);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Pointer(*image, P::DataBase)) % 512, 0u);
  std::memset(Pointer(*image, P::DataPointer), 0x5C, 3000 + 512);

  // Size 0 makes both addresses read 0 but gives no memory back: the capacity is still 4024. Do
  // not take a null data pointer to mean that nothing is allocated.
  ASSERT_EQ(image->SetParam(P::DataSize, 0), kOk);
  EXPECT_EQ(Get(*image, P::DataSize), 0);
  EXPECT_EQ(Get(*image, P::DataPointer), 0);
  EXPECT_EQ(Get(*image, P::DataBase), 0);
  EXPECT_EQ(Get(*image, P::Capacity), 4024);

  // Even on an image that never had a buffer, size 0 allocates the 1024 spare bytes, while the
  // data pointer still reads 0.
  auto fresh = MakeImage();
  ASSERT_EQ(fresh->SetParam(P::DataSize, 0), kOk);
  EXPECT_EQ(Get(*fresh, P::Capacity), 1024);
  EXPECT_EQ(Get(*fresh, P::DataPointer), 0);
}

TEST(VideoImage, DataOffsetStaysInsideTheAllocation) {
  auto image = MakeImage();
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  std::uint8_t* base = Pointer(*image, P::DataBase);
  ASSERT_EQ(image->SetParam(P::DataOffset, 16), kOk);
  // The offset moves the data pointer and leaves the base alone; the pixels are then written from
  // the new address for their full size.
  EXPECT_EQ(Pointer(*image, P::DataPointer), base + 16);
  std::memset(Pointer(*image, P::DataPointer), 1, 1000);

  // Refused offsets answer 8 and leave the offset as it was.
  for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{1024}, std::int64_t{2024}, INT64_MAX, INT64_MIN}) {
    EXPECT_EQ(image->SetParam(P::DataOffset, bad), kOutOfRange) << bad;
    EXPECT_EQ(Get(*image, P::DataOffset), 16);
  }
  // The largest accepted offset leaves exactly the data size before the allocation's end:
  // the sanitizer accepts writing the whole size there, and one more offset is refused.
  std::int64_t largest = 1023;
  while (largest >= 0 && image->SetParam(P::DataOffset, largest) != kOk) --largest;
  // With the base p bytes into the 2024-byte allocation, the largest offset is 2024 - 1000 - p =
  // 1024 - p. As p is at most 512, the search cannot end below 512. The exact value depends on
  // where the allocator put the block, so it is searched for and not fixed.
  EXPECT_GE(largest, 512);
  EXPECT_EQ(Pointer(*image, P::DataPointer), base + largest);
  std::memset(base + largest, 2, 1000);
  EXPECT_EQ(image->SetParam(P::DataOffset, largest + 1), kOutOfRange);

  // A smaller size leaves room for a larger offset; sizing puts the pixels back on the base.
  ASSERT_EQ(image->SetParam(P::DataSize, 400), kOk);
  // Each sizing call clears the offset, even when the allocation is reused, so callers must set
  // the offset again after it.
  EXPECT_EQ(Get(*image, P::DataOffset), 0);
  EXPECT_EQ(Pointer(*image, P::DataPointer), base);
  // Going from 1000 to 400 bytes frees 600, so the limit rises from largest to largest + 600, and
  // one byte more is refused.
  EXPECT_EQ(image->SetParam(P::DataOffset, largest + 600), kOk);
  EXPECT_EQ(image->SetParam(P::DataOffset, largest + 601), kOutOfRange);
  // A size that no longer fits behind the offset resets it rather than overrunning.
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  EXPECT_EQ(Pointer(*image, P::DataPointer), base);
}

TEST(VideoImage, ResetKeepsTheAllocation) {
  auto image = MakeImage();
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  ASSERT_EQ(image->SetParam(P::AuxSize, 100), kOk);
  std::uint8_t* base = Pointer(*image, P::DataBase);
  image->SetParam(P::Width, 720);
  image->SetParam(P::Fourcc, FourccCode("2vuy"));
  image->SetParam(P::DataOffset, 8);
  image->SetRectParam(P::AspectRect, StreamsRect(0, 0, 4, 3));
  image->SetTimeBaseParam(P::TimeBase, VYXTimeBase(25, 1));
  // A failing status is planted so that the Ok after Reset is known to come from Reset.
  image->SetLastStatus(kNotSupported);

  EXPECT_EQ(image->Reset(), kOk);
  EXPECT_EQ(image->GetLastStatus(), kOk);
  EXPECT_EQ(Get(*image, P::Capacity), 2024);
  std::vector<Default> defaults(kDefaults);
  // The capacity is the one plain value that does not return to its default: it stays at 2024
  // because the memory is kept.
  for (Default& d : defaults) {
    if (d.id == P::Capacity) d.value = 2024;
  }
  for (const Default& d : defaults) EXPECT_EQ(Get(*image, d.id), d.value) << "id " << d.id;
  EXPECT_EQ(image->ParamAsRect(P::AspectRect), StreamsRect(0, 0, 1, 1));
  EXPECT_EQ(image->ParamAsTimeBase(P::TimeBase).GetFrameTimeScale(), 30000);
  // The same allocation serves the next frame.
  ASSERT_EQ(image->SetParam(P::DataSize, 1000), kOk);
  // An unchanged base address shows that the kept block was used again instead of being freed and
  // allocated anew.
  EXPECT_EQ(Pointer(*image, P::DataBase), base);
}

TEST(VideoImage, AuxiliaryBufferIsSizedExactly) {
  auto image = MakeImage();
  // The whole 100 bytes are written to prove they exist. A smaller size keeps the same address,
  // and size 0 makes the address read 0.
  ASSERT_EQ(image->SetParam(P::AuxSize, 100), kOk);
  std::uint8_t* aux = Pointer(*image, P::AuxPointer);
  ASSERT_NE(aux, nullptr);
  std::memset(aux, 3, 100);
  ASSERT_EQ(image->SetParam(P::AuxSize, 50), kOk);
  EXPECT_EQ(Pointer(*image, P::AuxPointer), aux);
  ASSERT_EQ(image->SetParam(P::AuxSize, 0), kOk);
  EXPECT_EQ(Get(*image, P::AuxPointer), 0);
}

// An image with every value set, its pixels and auxiliary bytes numbered.
std::unique_ptr<StreamsDataVideoImage> FilledImage(std::uint32_t size, std::int64_t offset) {
  auto image = MakeImage();
  image->SetParam(P::TimeStamp, 777);
  image->SetParam(P::Width, 1920);
  image->SetParam(P::Height, 1080);
  image->SetParam(P::Fourcc, FourccCode("v210"));
  image->SetParam(P::RowBytes, 5120);
  image->SetParam(P::UserValue, -99);
  image->SetParam(P::Flip, 1);
  image->SetTimeBaseParam(P::TimeBase, VYXTimeBase(25, 1));
  image->SetParam(P::ScanType, 2);
  image->SetParam(P::Timecode, 1234);
  image->SetParam(P::Value13, 13);
  image->SetParam(P::Value14, 14);
  image->SetRectParam(P::AspectRect, StreamsRect(0, 0, 16, 15));
  image->SetParam(P::CaptureTime, 5555);
  image->SetParam(P::VancLines, 6);
  image->SetParam(P::DropFrame, 1);
  // Order matters: sizing resets the offset and may move the buffer, so the offset follows it and
  // the address is read after both.
  EXPECT_EQ(image->SetParam(P::DataSize, size), kOk);
  EXPECT_EQ(image->SetParam(P::DataOffset, offset), kOk);
  std::uint8_t* pixels = Pointer(*image, P::DataPointer);
  // The byte pattern i * 7 + 1 repeats after 256 bytes, so pixels shifted by less than that are
  // noticed. The auxiliary bytes run downwards from 200 to 137, a different pattern, so swapped
  // buffers would not match.
  for (std::uint32_t i = 0; i < size; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
  EXPECT_EQ(image->SetParam(P::AuxSize, 64), kOk);
  std::uint8_t* aux = Pointer(*image, P::AuxPointer);
  for (int i = 0; i < 64; ++i) aux[i] = static_cast<std::uint8_t>(200 - i);
  return image;
}

// The values a copy carries: every plain id but the addresses and the capacity.
constexpr std::int32_t kCopiedIds[] = {P::TimeStamp, P::Width,    P::Height,      P::Fourcc,    P::RowBytes,
                                       P::UserValue, P::Flip,     P::DataSize,    P::ScanType,  P::Timecode,
                                       P::Value13,   P::Value14,  P::AuxSize,     P::CaptureTime, P::VancLines,
                                       P::DropFrame};

// Usable just for sources made by FilledImage: the time scale of 25 and the 64 auxiliary bytes are
// written in here instead of being read from the source.
void ExpectSameImage(StreamsDataVideoImage& copy, StreamsDataVideoImage& source) {
  for (std::int32_t id : kCopiedIds) EXPECT_EQ(Get(copy, id), Get(source, id)) << "id " << id;
  EXPECT_EQ(copy.ParamAsRect(P::PictureRect), source.ParamAsRect(P::PictureRect));
  EXPECT_EQ(copy.ParamAsRect(P::AspectRect), source.ParamAsRect(P::AspectRect));
  EXPECT_EQ(copy.ParamAsTimeBase(P::TimeBase).GetFrameTimeScale(), 25);
  const auto size = static_cast<std::size_t>(Get(source, P::DataSize));
  // Two equal addresses would make the byte comparison pass trivially and mean that the copy
  // shares the source's buffer. The assertion leaves this helper, not the calling test.
  ASSERT_NE(Pointer(copy, P::DataPointer), Pointer(source, P::DataPointer));
  EXPECT_EQ(std::memcmp(Pointer(copy, P::DataPointer), Pointer(source, P::DataPointer), size), 0);
  EXPECT_EQ(std::memcmp(Pointer(copy, P::AuxPointer), Pointer(source, P::AuxPointer), 64), 0);
}

TEST(VideoImage, WholeImageCopyCarriesEveryValueAndThePixels) {
  auto source = FilledImage(3000, 0);
  auto copy = MakeImage();
  ASSERT_EQ(copy->SetData(source.get()), kOk);
  ExpectSameImage(*copy, *source);
  // The copy gets its own allocation by the usual rule, 3000 + 1024 = 4024.
  EXPECT_EQ(Get(*copy, P::Capacity), 4024);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Pointer(*copy, P::DataBase)) % 512, 0u);

  // GetData fills the other way; an empty source leaves the copy without a buffer.
  auto empty = MakeImage();
  // GetData writes into its argument, so here the empty image overwrites the filled copy. The
  // capacity goes to 0, unlike setting the data size to 0, which keeps the allocation.
  ASSERT_EQ(empty->GetData(copy.get()), kOk);
  EXPECT_EQ(Get(*copy, P::DataSize), 0);
  EXPECT_EQ(Get(*copy, P::Capacity), 0);
  EXPECT_EQ(Get(*copy, P::AuxPointer), 0);
  EXPECT_EQ(Get(*copy, P::Width), 0);

  // Onto itself: nothing moves.
  ASSERT_EQ(source->SetData(source.get()), kOk);
  EXPECT_EQ(Get(*source, P::DataSize), 3000);
}

TEST(VideoImage, WholeImageCopyOfAnOffsetImageCarriesThePixelsAtItsAddress) {
  // An offset close to the end of the source's room: the copy holds the same pixels on its
  // own data base, inside its own allocation.
  auto source = FilledImage(100, 0);
  // Growing to 3000 and shrinking back to 100 leaves 4024 bytes behind a small image. Offset 3000
  // then fits even with the base 512 bytes in: 512 + 3000 + 100 = 3612.
  source->SetParam(P::DataSize, 3000);
  source->SetParam(P::DataSize, 100);
  ASSERT_EQ(source->SetParam(P::DataOffset, 3000), kOk);
  std::uint8_t* pixels = Pointer(*source, P::DataPointer);
  for (int i = 0; i < 100; ++i) pixels[i] = static_cast<std::uint8_t>(i);
  auto copy = MakeImage();
  ASSERT_EQ(copy->SetData(source.get()), kOk);
  // The copy takes the pixels, not the layout: its offset is 0 and its capacity is 100 + 1024 =
  // 1124, whatever room the source had.
  EXPECT_EQ(Get(*copy, P::DataOffset), 0);
  EXPECT_EQ(Get(*copy, P::Capacity), 1124);
  EXPECT_EQ(std::memcmp(Pointer(*copy, P::DataPointer), pixels, 100), 0);
}

TEST(VideoImage, ParameterCopiesByIdCarryEveryValue) {
  auto source = FilledImage(3000, 0);
  auto copy = MakeImage();
  EXPECT_EQ(copy->CopyParams(source.get(), copy.get()), kOk);
  ExpectSameImage(*copy, *source);

  // The narrow copy moves the user value alone; a width still at 0 proves that the rest was left
  // out.
  auto user = MakeImage();
  EXPECT_EQ(user->CopyUserValue(source.get(), user.get()), kOk);
  EXPECT_EQ(Get(*user, P::UserValue), -99);
  EXPECT_EQ(Get(*user, P::Width), 0);

  // Id by id: the pixels land on the destination's data base; ids without a copy answer 3.
  auto pixels = MakeImage();
  // Copying the data pointer id copies bytes, not the address, and brings the data size with it,
  // since the destination has to be sized first.
  EXPECT_EQ(pixels->CopyParamFrom(source.get(), P::DataPointer), kOk);
  EXPECT_EQ(Get(*pixels, P::DataSize), 3000);
  EXPECT_EQ(std::memcmp(Pointer(*pixels, P::DataBase), Pointer(*source, P::DataPointer), 3000), 0);
  EXPECT_EQ(pixels->CopyParamFrom(source.get(), P::DataBase), kOk);
  // The capacity describes an image's own allocation, so it cannot be copied. Unknown ids and a
  // null source get the same answer.
  EXPECT_EQ(pixels->CopyParamFrom(source.get(), P::Capacity), kNotSupported);
  EXPECT_EQ(pixels->CopyParamFrom(source.get(), 24), kNotSupported);
  EXPECT_EQ(pixels->CopyParamFrom(source.get(), -1), kNotSupported);
  EXPECT_EQ(pixels->CopyParamFrom(nullptr, P::Width), kNotSupported);
}

TEST(VideoImage, CopyingAParameterOntoItselfChangesNothing) {
  // The non-zero offset is the sensitive part: a self-copy of the data size that went through the
  // normal sizing path would reset it to 0.
  auto image = FilledImage(1000, 24);
  const std::vector<std::int64_t> before = Snapshot(*image, kDefaults);
  std::vector<std::uint8_t> pixels(Pointer(*image, P::DataPointer), Pointer(*image, P::DataPointer) + 1000);
  // The loop covers the image's ids plus an unknown one at each end, -1 and 24. Answers are not
  // checked, as they differ by id. The snapshot includes the addresses and the capacity, so a
  // reallocation would be noticed as well.
  for (std::int32_t id = -1; id <= 24; ++id) image->CopyParam(image.get(), image.get(), id);
  image->CopyParams(image.get(), image.get());
  EXPECT_EQ(Snapshot(*image, kDefaults), before);
  EXPECT_EQ(std::memcmp(Pointer(*image, P::DataPointer), pixels.data(), 1000), 0);
}

TEST(VideoImage, CopiesOntoAnotherKindAnswer3AndChangeNeither) {
  auto image = FilledImage(1000, 0);
  // A buffer object is a different kind that also holds an address and a size, which makes it the
  // likeliest one to be mistaken for an image.
  StreamsDataBuffer other;
  const std::vector<std::int64_t> before = Snapshot(*image, kDefaults);
  EXPECT_EQ(image->CopyTo(&other), kNotSupported);
  EXPECT_EQ(image->CopyFrom(&other), kNotSupported);
  EXPECT_EQ(image->GetData(&other), kNotSupported);
  EXPECT_EQ(image->SetData(&other), kNotSupported);
  EXPECT_EQ(other.SetData(image.get()), kNotSupported);
  // CopyData is tried in both directions because the caller is an image each time; the kinds of
  // both arguments have to be checked, not just the caller's.
  EXPECT_EQ(image->CopyData(image.get(), &other), kNotSupported);
  EXPECT_EQ(image->CopyData(&other, image.get()), kNotSupported);
  // Bytes move only between images: addresses of another kind are never written through.
  EXPECT_EQ(image->CopyParam(image.get(), &other, P::DataPointer), kNotSupported);
  EXPECT_EQ(image->CopyParam(&other, image.get(), P::AuxPointer), kNotSupported);
  EXPECT_EQ(Snapshot(*image, kDefaults), before);
  EXPECT_EQ(image->GetData(nullptr), kNotSupported);
}

}  // namespace
