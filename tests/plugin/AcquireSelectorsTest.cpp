// The acquire selectors against a scripted device node of the tests' own, handed to Start
// through the selectors' device source: what the host is told and given, and every way a
// frame does not reach it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "plugin/AcquireSelectors.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataDevice.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsDevice.h"
#include "streams/StreamsFourccTable.h"
#include "streams/StreamsStatus.h"
#include "system/VYXVideoFormat.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using namespace plat::host;

// Runs the selectors against a fake device that logs what it is asked and answers from a script.
// The fixture installs its own device source and points gScript at its script; Start then creates
// a FakeDevice through that source, and Continue and Finish go on using it. A test sets the script
// first, calls Prepare, Start, Continue and Finish, and compares the call log, the virtual clock
// and the host's record with what it expects. A device that Start kept must be released by Finish
// before the fixture is torn down, since TearDown counts live devices.
constexpr std::int32_t k1080i = 17;  // 1920 x 1080 interlaced, 29.97 frames a second
constexpr std::int32_t k720p = 11;   // 1280 x 720
// The size of the 8-bit four-channel picture the host receives: 8294400 bytes, which still fits
// the 32-bit buffer space of the host options.
constexpr std::int64_t kFrameBytes = 1920LL * 1080 * 4;

// What the scripted device answers, and what it was asked.
struct DeviceScript {
  std::int32_t open = StreamsStatus::Ok;
  std::int32_t start = StreamsStatus::Ok;
  std::int32_t report = StreamsStatus::Ok;
  std::int32_t reported_format = k1080i;  // the settings' video format after the start
  std::int32_t frame_format = k1080i;     // the format of the frames it captures
  std::vector<std::int32_t> reads;        // answers of the reads in turn, then 0
  bool throw_on_report = false;           // the report runs out of memory
  bool throw_on_read = false;             // the read runs out of memory

  std::vector<std::string> calls;
  // The recorded settings begin at -2, a value no test expects. Board index and video format are
  // expected to be 0, so starting at 0 would hide a SetData that never came.
  std::int64_t board_index = -2;
  std::int64_t card_mask = -2;
  std::int64_t app_signature = -2;
  std::int64_t direction = -2;
  std::int64_t flags = -2;
  std::int64_t pixel_format = -2;
  std::int64_t video_format = -2;
  std::int64_t open_time = -1;   // virtual time of the open, in counter ticks
  std::int64_t start_time = -1;  // and of the start command
  std::vector<std::int64_t> read_times;
  // Deletion lowers live but not created, so after a second Start the test sees 2 created and 1
  // live.
  int created = 0;
  int live = 0;
};

// The functions of a device source take no context argument, so the fake finds its script through
// this pointer. It refers to a member of the fixture and stays valid when a test assigns a fresh
// script. The destructor of FakeDevice writes through it too, so it may be cleared only after the
// last device is gone.
DeviceScript* gScript = nullptr;

// One v210 frame of a single 10-bit colour: Y', Cb and Cr the same in every pixel.
void FillV210(std::uint8_t* pixels, std::int32_t row_bytes, std::int32_t rows, std::uint32_t y, std::uint32_t cb,
              std::uint32_t cr) {
  // v210 packs six 4:2:2 pixels into four words of three 10-bit samples, at bits 0, 10 and 20, in
  // the order Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y. For white (940, 512, 512) the first word is
  // 0x200EB200 and the second 0x3AC803AC.
  const std::uint32_t words[4] = {cb | y << 10 | cr << 20, y | cb << 10 | y << 20, cr | y << 10 | cb << 20,
                                  y | cr << 10 | y << 20};
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* row = pixels + static_cast<std::int64_t>(r) * row_bytes;
    // Writes whole 16-byte groups only, so a row length that is no multiple of 16 would keep its
    // last bytes unwritten. The 1920 pixels of a row take 320 groups, or 5120 bytes.
    for (std::int32_t i = 0; i + 16 <= row_bytes; i += 16) std::memcpy(row + i, words, 16);
  }
}

// Every override logs its call before it does anything that can fail, so the log also shows calls
// that were refused or threw. The selectors own the device they are given: deletion is logged as a
// step of its own, apart from Close.
class FakeDevice : public StreamsDevice {
 public:
  FakeDevice() {
    ++gScript->created;
    ++gScript->live;
  }
  ~FakeDevice() override {
    --gScript->live;
    gScript->calls.push_back("delete");
  }

  std::int32_t SetData(StreamsBase* data) override {
    auto* settings = StreamsCast<StreamsDataDevice>(data);
    gScript->calls.push_back("SetData");
    // Data of another type is refused before any setting is recorded, leaving the fields at -2.
    if (settings == nullptr) return StreamsStatus::NotSupported;
    gScript->board_index = settings->ParamAsInt64(StreamsDeviceParam::BoardIndex);
    gScript->card_mask = settings->ParamAsInt64(StreamsDeviceParam::CardMask);
    gScript->app_signature = settings->ParamAsInt64(StreamsDeviceParam::AppSignature);
    gScript->direction = settings->ParamAsInt64(StreamsDeviceParam::Direction);
    gScript->flags = settings->ParamAsInt64(StreamsDeviceParam::Flags);
    gScript->pixel_format = settings->ParamAsInt64(StreamsDeviceParam::PixelFormat);
    gScript->video_format = settings->ParamAsInt64(StreamsDeviceParam::VideoFormat);
    return StreamsDevice::SetData(data);
  }
  std::int32_t OpenDevice(bool) override {
    gScript->calls.push_back("Open");
    // Taken even when the open is scripted to fail; the distance to start_time is the pause Start
    // makes.
    gScript->open_time = plat::clock::NowTicks();
    return gScript->open;
  }
  std::int32_t Write(StreamsBase* data) override {
    auto* control = StreamsCast<StreamsDataControl>(data);
    // Data that is no control object is logged as "Write -1", so it cannot pass for a real
    // command.
    const std::int64_t command = control != nullptr ? control->ParamAsInt64(StreamsControlParam::Command) : -1;
    gScript->calls.push_back("Write " + std::to_string(command));
    // Only command 7 has a scripted answer. Others succeed, among them the 12 that the expected
    // logs show before Close.
    if (command == 7) {
      gScript->start_time = plat::clock::NowTicks();
      return gScript->start;
    }
    return StreamsStatus::Ok;
  }
  std::int32_t GetData(StreamsBase* data) override {
    gScript->calls.push_back("GetData");
    // Thrown with the device already open and started, so the selector has something to release.
    if (gScript->throw_on_report) throw std::bad_alloc();
    const std::int32_t status = StreamsDevice::GetData(data);
    if (auto* settings = StreamsCast<StreamsDataDevice>(data)) {
      // Set after the base class has filled the settings, so that the scripted format wins. It is
      // set even when the report is scripted to fail, which leaves the status as the only sign of
      // that failure.
      settings->SetParam(StreamsDeviceParam::VideoFormat, gScript->reported_format);
    }
    // A failure of the base class goes before the scripted answer and is not masked by it.
    return status != StreamsStatus::Ok ? status : gScript->report;
  }
  std::int32_t Read(StreamsBase* data) override {
    gScript->calls.push_back("Read");
    // Recorded before the throw and before the status is chosen, so the size of read_times counts
    // failed reads as well.
    gScript->read_times.push_back(plat::clock::NowTicks());
    if (gScript->throw_on_read) throw std::bad_alloc();
    const std::size_t n = gScript->read_times.size() - 1;
    // The index of this read picks its answer. With nine NotReady entries, the tenth read has n =
    // 9, falls past the end and captures a frame.
    const std::int32_t answer = n < gScript->reads.size() ? gScript->reads[n] : StreamsStatus::Ok;
    if (answer != StreamsStatus::Ok) return answer;
    auto* image = StreamsCast<StreamsDataVideoImage>(data);
    if (image == nullptr) return StreamsStatus::NotSupported;
    // Uses the captured format, not the reported one, so a test can let the two differ.
    const VYXVideoFormat format(gScript->frame_format);
    const std::int32_t row_bytes = StreamsFourcc(FourccCode("v210")).GetRowBytes(format.GetWidth());
    image->SetParam(StreamsVideoImageParam::Width, format.GetWidth());
    image->SetParam(StreamsVideoImageParam::Height, format.GetHeight());
    image->SetParam(StreamsVideoImageParam::Fourcc, FourccCode("v210"));
    image->SetParam(StreamsVideoImageParam::RowBytes, row_bytes);
    image->SetParam(StreamsVideoImageParam::DataSize, std::int64_t{row_bytes} * format.GetHeight());
    // The parameter carries an address as an integer. The caller must have attached a buffer that
    // holds row_bytes times the height before it reads, as the fill below writes that much.
    auto* pixels = reinterpret_cast<std::uint8_t*>(image->ParamAsInt64(StreamsVideoImageParam::DataPointer));
    // 100 % white in studio range.
    FillV210(pixels, row_bytes, format.GetHeight(), 940, 512, 512);
    return StreamsStatus::Ok;
  }
  std::int32_t Close() override {
    gScript->calls.push_back("Close");
    return StreamsStatus::Ok;
  }
};

std::uint32_t OneBoard() { return 1; }
std::uint32_t NoBoards() { return 0; }
StreamsDevice* CreateFake(std::uint32_t board_index, bool single_card) {
  // The flag shows in the log as a suffix, so the expected "create 0" also checks that Start
  // passes false for single_card.
  gScript->calls.push_back("create " + std::to_string(board_index) + (single_card ? " single" : ""));
  return new FakeDevice();
}
// Stands for a board that is counted but for which the factory makes no device. It logs nothing,
// hence the empty call list expected in that case.
StreamsDevice* CreateNothing(std::uint32_t, bool) { return nullptr; }

// Swaps the device source for the length of one test and checks at the end that no device or host
// resource is left. Tests that run several cases assign a fresh script between them; that is sound
// only while no device is alive, because a later deletion would take the new live count from 0 to
// -1.
class AcquireSelectorsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Must point at the script before a selector can reach CreateFake, which logs through it.
    gScript = &script;
    previous_ = SetAcquireDeviceSource(&source);
  }
  void TearDown() override {
    // The source is a member of this fixture, so the earlier one has to be back in place before
    // the fixture goes away.
    SetAcquireDeviceSource(previous_);
    EXPECT_EQ(script.live, 0) << "a device node was not deleted";
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    gScript = nullptr;
    PluginTest::TearDown();
  }

  // Prepare and Start, each answering noErr.
  void StartCapture() {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
    ASSERT_EQ(Call(acquireSelectorStart), noErr);
  }
  // Integer division drops any part of a millisecond, so the comparisons hold to whole
  // milliseconds.
  std::int64_t Milliseconds(std::int64_t ticks) const { return ticks / plat::clock::kTicksPerMillisecond; }

  DeviceScript script;
  // Installed by address. A test that needs another source, as the start failures do, assigns to
  // this member instead of installing a new one.
  AcquireDeviceSource source{OneBoard, CreateFake};

 private:
  const AcquireDeviceSource* previous_ = nullptr;
};

TEST_F(AcquireSelectorsTest, StartOpensBoardZeroAndDescribesTheFrame) {
  StartCapture();
  const AcquireRecord& r = host.record();
  // The settings must reach the device before it opens, and the format is asked for only once the
  // start command has been accepted.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"create 0", "SetData", "Open", "Write 7", "GetData"}));
  EXPECT_EQ(script.app_signature, 0x3842494D);  // '8BIM'
  EXPECT_EQ(script.board_index, 0);
  EXPECT_EQ(script.card_mask, 62);
  EXPECT_EQ(script.direction, 2);
  EXPECT_EQ(script.flags, 1);
  EXPECT_EQ(script.pixel_format, 1);
  EXPECT_EQ(script.video_format, 0);
  // The pause is measured on the virtual clock.
  EXPECT_EQ(Milliseconds(script.start_time - script.open_time), 1000);

  EXPECT_EQ(r.imageMode, plugInModeRGBColor);
  EXPECT_EQ(r.imageSize.v, 1080);
  EXPECT_EQ(r.imageSize.h, 1920);
  EXPECT_EQ(r.depth, 8);
  EXPECT_EQ(r.planes, 4);
  EXPECT_EQ(r.imageHRes, 0x00480000);
  EXPECT_EQ(r.imageVRes, 0x00480000);
  EXPECT_EQ(r.PluginUsing32BitCoordinates, 1);
  EXPECT_EQ(r.imageSize32.v, 1080);
  EXPECT_EQ(r.imageSize32.h, 1920);
  EXPECT_EQ(r.theRect32.top, 0);
  EXPECT_EQ(r.theRect32.left, 0);
  EXPECT_EQ(r.theRect32.bottom, 1080);
  EXPECT_EQ(r.theRect32.right, 1920);
  EXPECT_EQ(r.canTranspose, 0);
  // Start describes a row of three 16-bit samples a pixel, 11520 bytes. Continue replaces this
  // with the 7680 bytes of the 8-bit rows it really delivers.
  EXPECT_EQ(r.rowBytes, 1920 * 6);  // a b48r row
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.isFirstAlphaTransparency, 0);

  ASSERT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(script.live, 0);
}

TEST_F(AcquireSelectorsTest, ContinueDeliversTheWholeFrameInOneAdvance) {
  StartCapture();
  ASSERT_EQ(Call(acquireSelectorContinue), noErr);
  const AcquireRecord& r = host.record();
  EXPECT_EQ(host.advance_calls, 1);
  EXPECT_EQ(host.image().deliveries(), 1);
  // The buffer is freed after the advance, so the record must not go on pointing at it.
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.theRect32.top, 0);
  EXPECT_EQ(r.theRect32.left, 0);
  EXPECT_EQ(r.theRect32.bottom, 1080);
  EXPECT_EQ(r.theRect32.right, 1920);
  EXPECT_EQ(r.loPlane, 0);
  EXPECT_EQ(r.hiPlane, 3);
  // Four interleaved planes of one byte each: a step of 4 bytes to the next pixel, 1 to the next
  // plane, and 1920 x 4 = 7680 to the next row.
  EXPECT_EQ(r.colBytes, 4);
  EXPECT_EQ(r.planeBytes, 1);
  EXPECT_EQ(r.rowBytes, 7680);
  EXPECT_EQ(r.wantReadBack, 0);
  EXPECT_EQ(host.buffers().allocations(), 1);
  EXPECT_EQ(host.buffers().live(), 0);  // freed after the advance
  // Studio-range white is full-scale white (within the converter's three-decimal BT.601
  // factors, which give 254); alpha is opaque.
  const std::vector<std::uint8_t>& pixels = host.image().pixels();
  EXPECT_EQ(static_cast<std::int64_t>(pixels.size()), kFrameBytes);
  // Bad samples are counted and checked once, as an expectation inside the loop could fail 8294400
  // times.
  std::size_t off = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Every fourth byte is alpha and must be exactly 255; the colour bytes may be as low as 253,
    // one below the 254 the converter gives.
    const int expected_low = i % 4 == 3 ? 255 : 253;
    if (pixels[i] < expected_low) ++off;
  }
  EXPECT_EQ(off, 0u);
  ASSERT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(script.calls.back(), "delete");
  // Counted back from the end: stop command, close, delete. StartCapture has already logged five
  // calls, so the subtraction cannot go below zero.
  EXPECT_EQ(script.calls[script.calls.size() - 3], "Write 12");
  EXPECT_EQ(script.calls[script.calls.size() - 2], "Close");
}

// The reads Continue makes while the device is not ready, and what it answers.
TEST_F(AcquireSelectorsTest, ReadsRetryWhileNotReadyTenTimesAtMost) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> reads;
    std::size_t expected_reads;
    int16 expected_result;
    int expected_deliveries;
  };
  // Parentheses make nine copies of the status; braces would make a list of two numbers.
  const std::vector<std::int32_t> nine(9, StreamsStatus::NotReady);
  const std::vector<std::int32_t> ten(10, StreamsStatus::NotReady);
  // Only NotReady leads to another read; any other failure ends Continue at once. The limit is ten
  // reads in all, so nine refusals still leave one read to succeed, while ten use them up.
  const Case cases[] = {
      {"ready at once", {}, 1, noErr, 1},
      {"not ready nine times", nine, 10, noErr, 1},
      {"not ready ten times", ten, 10, ioErr, 0},
      {"device failed", {StreamsStatus::DeviceFailed}, 1, ioErr, 0},
      {"no image after not ready", {StreamsStatus::NotReady, StreamsStatus::NoImage}, 2, ioErr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = DeviceScript{};
    script.reads = c.reads;
    NewHost();
    StartCapture();
    // Taken after StartCapture, so the 1000 ms pause of Start is not part of the measured time.
    // Ten reads then account for 200 ms.
    const std::int64_t before = plat::clock::NowTicks();
    EXPECT_EQ(Call(acquireSelectorContinue), c.expected_result);
    const std::int64_t after = plat::clock::NowTicks();
    ASSERT_EQ(script.read_times.size(), c.expected_reads);
    // A 20 ms pause after every read, the last one included.
    EXPECT_EQ(Milliseconds(after - before), 20 * static_cast<std::int64_t>(c.expected_reads));
    // Starts at the second read, as each step compares a read with the one before it.
    for (std::size_t i = 1; i < script.read_times.size(); ++i) {
      EXPECT_EQ(Milliseconds(script.read_times[i] - script.read_times[i - 1]), 20);
    }
    EXPECT_EQ(host.image().deliveries(), c.expected_deliveries);
    EXPECT_EQ(host.record().data, nullptr);
    // Finish closes the device whatever Continue answered.
    EXPECT_EQ(Call(acquireSelectorFinish), noErr);
    EXPECT_EQ(script.live, 0);
    EXPECT_EQ(script.calls.back(), "delete");
    EXPECT_TRUE(host.Outstanding().empty());
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
}

// What the host's buffers and its answer to the advance make of a delivery.
TEST_F(AcquireSelectorsTest, HostBufferAndAdvanceAnswers) {
  struct Case {
    const char* name;
    std::int32_t space;
    bool fail_locks;
    OSErr advance_answer;
    int16 expected_result;
    int expected_advances;
  };
  // The picture needs 8294400 bytes. With 8294399 on offer, or with a lock that fails, Continue
  // answers memFullErr and never advances. A cancel is the host's reply to the advance itself, so
  // that case counts one advance, and Continue hands the code on unchanged.
  const Case cases[] = {
      {"space one byte short", static_cast<std::int32_t>(kFrameBytes - 1), false, noErr, memFullErr, 0},
      {"space exact", static_cast<std::int32_t>(kFrameBytes), false, noErr, noErr, 1},
      {"lock fails", static_cast<std::int32_t>(kFrameBytes), true, noErr, memFullErr, 0},
      {"user cancels", static_cast<std::int32_t>(kFrameBytes), false, userCanceledErr, userCanceledErr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = DeviceScript{};
    // The space is an option of the host's construction, so each case builds its own host; the
    // faults below are then set on that new host.
    NewHost(testhost::HostOptions{c.space});
    host.buffers().fail_locks = c.fail_locks;
    if (c.advance_answer != noErr) {
      host.advance_answer = c.advance_answer;
      host.advance_answer_after = 1;
    }
    StartCapture();
    EXPECT_EQ(Call(acquireSelectorContinue), c.expected_result);
    EXPECT_EQ(host.advance_calls, c.expected_advances);
    EXPECT_EQ(host.record().data, nullptr);
    EXPECT_EQ(host.buffers().live(), 0);  // nothing kept, locked or not
    EXPECT_EQ(Call(acquireSelectorFinish), noErr);
    EXPECT_EQ(script.live, 0);
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
}

TEST_F(AcquireSelectorsTest, StartFailuresAnswerIoErrAndKeepNoDevice) {
  struct Case {
    const char* name;
    AcquireDeviceSource source;
    std::int32_t open;
    std::int32_t start;
    std::int32_t report;
    std::int32_t reported_format;
    std::vector<std::string> calls;
  };
  // The full log of a Start that fails after the start command: the device is stopped, closed and
  // deleted before Start returns.
  const std::vector<std::string> after_start{"create 0", "SetData", "Open", "Write 7", "GetData", "Write 12", "Close",
                                             "delete"};
  // The clean-up follows how far Start came. A failed open gets Close without the stop command,
  // whereas a refused start still gets Write 12. In the last case every status is Ok, and the
  // reported format of 0 alone makes Start fail.
  const Case cases[] = {
      {"no board", {NoBoards, CreateFake}, 0, 0, 0, k1080i, {}},
      {"no device from the factory", {OneBoard, CreateNothing}, 0, 0, 0, k1080i, {}},
      {"board owned elsewhere", {OneBoard, CreateFake}, StreamsStatus::OwnedElsewhere, 0, 0, k1080i,
       {"create 0", "SetData", "Open", "Close", "delete"}},
      {"board does not open", {OneBoard, CreateFake}, StreamsStatus::DeviceFailed, 0, 0, k1080i,
       {"create 0", "SetData", "Open", "Close", "delete"}},
      {"start refused", {OneBoard, CreateFake}, 0, StreamsStatus::DeviceFailed, 0, k1080i,
       {"create 0", "SetData", "Open", "Write 7", "Write 12", "Close", "delete"}},
      {"report fails", {OneBoard, CreateFake}, 0, 0, StreamsStatus::DeviceFailed, k1080i, after_start},
      {"no format detected", {OneBoard, CreateFake}, 0, 0, 0, 0, after_start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = DeviceScript{};
    script.open = c.open;
    script.start = c.start;
    script.report = c.report;
    script.reported_format = c.reported_format;
    source = c.source;
    NewHost();
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
    EXPECT_EQ(Call(acquireSelectorStart), ioErr);
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(script.live, 0);
    // Continue has no device; Finish has nothing to do.
    EXPECT_EQ(Call(acquireSelectorContinue), ioErr);
    EXPECT_EQ(Call(acquireSelectorFinish), noErr);
    // The same list a second time shows that neither Continue nor Finish reached a device.
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(host.advance_calls, 0);
    // These failures are told through the result code alone.
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
}

TEST_F(AcquireSelectorsTest, FrameOfAnotherSizeThanStartDescribedIsNotDelivered) {
  // The reported format stays 1080i, so Start describes 1920 x 1080 while the read brings 1280 x
  // 720.
  script.frame_format = k720p;
  StartCapture();
  EXPECT_EQ(Call(acquireSelectorContinue), ioErr);
  EXPECT_EQ(host.advance_calls, 0);
  // The size is compared before the host is asked for memory, so there is no buffer to give back.
  EXPECT_EQ(host.buffers().allocations(), 0);
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
}

TEST_F(AcquireSelectorsTest, SecondStartClosesTheFirstDevice) {
  StartCapture();
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  EXPECT_EQ(script.created, 2);
  EXPECT_EQ(script.live, 1);
  // The old device is stopped, closed and deleted before the new one is created, so the two never
  // hold the board together.
  const std::vector<std::string> expected{"create 0", "SetData", "Open", "Write 7", "GetData", "Write 12", "Close",
                                          "delete",   "create 0", "SetData", "Open", "Write 7", "GetData"};
  EXPECT_EQ(script.calls, expected);
  ASSERT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(script.live, 0);
}

TEST_F(AcquireSelectorsTest, OldBufferCallbacksAlertAndCancel) {
  host.buffer_procs().bufferProcsVersion = 1;
  EXPECT_EQ(Call(acquireSelectorPrepare), userCanceledErr);
  // Start makes the version check itself and does not rely on the answer of Prepare, which is why
  // two alerts are expected.
  EXPECT_EQ(Call(acquireSelectorStart), userCanceledErr);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_EQ(Alerts(), (std::vector<std::string>{RequiresText("2.5"), RequiresText("2.5")}));
}

// Memory running out inside a handler is answered at the entry point; what the handler
// made (the device, the images, the converter) goes with it.
TEST_F(AcquireSelectorsTest, AllocationFailureLeaksNothing) {
  // The exception leaves GetData after the open and the start command, so Start has a running
  // device to release before it answers memFullErr.
  script.throw_on_report = true;
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  EXPECT_EQ(Call(acquireSelectorStart), memFullErr);
  EXPECT_EQ(script.live, 0);
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);

  // Also clears throw_on_report, so that this time Start succeeds and the failure moves to the
  // read. The first device is gone by now, as the live count requires.
  script = DeviceScript{};
  script.throw_on_read = true;
  // No second Prepare is made: after Finish, the same acquire can be started again.
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  EXPECT_EQ(Call(acquireSelectorContinue), memFullErr);
  EXPECT_EQ(host.advance_calls, 0);
  EXPECT_EQ(script.live, 1);  // the device stays for Finish
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(script.live, 0);
}

}  // namespace
