// The whole acquire through the test host, the Streams capture device and the simulated
// card: what the host gets in every situation of the machine and the host, the virtual time
// it takes, and the pixels against a BT.601 model of the card's colour bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/host/testhost/app/image_file.h"
#include "device/BoardCapabilities.h"
#include "device/CQVB7Card.h"
#include "platform/sim/driver/input.h"
#include "platform/sim/driver/layout.h"
#include "platform/sim/driver/machine.h"
#include "platform/sim/driver/test_pattern.h"
#include "plugin/AcquireSelectors.h"
#include "streams/StreamsFourccTable.h"
#include "system/VYXVideoFormat.h"
#include "tests/plugin/PluginFixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"

namespace {

using namespace plat::host;
using plat::sim::LoggedRequest;

constexpr plat::sim::BoardKey kBoard{8, 0};
constexpr std::int32_t kFrameBytes = 1920 * 1080 * 4;
constexpr std::uint32_t kOwnerPid = 4321;

plat::sim::Machine& machine() { return plat::sim::Machine::Get(); }


bool IsRingRequest(const LoggedRequest& r) {
  using namespace plat::sim::layout;
  for (std::uint32_t id : {kIdRingControl, kIdRingStatus, kIdFrameStamp, kIdTransfer, kIdTransferBlock,
                           kIdTransferBlocks, kIdFrameStampBlock, kIdRingBlock, kIdRingInit}) {
    if (r.id == id) return true;
  }
  return false;
}
bool IsRegisterWrite(const LoggedRequest& r) { return r.id == plat::sim::layout::kIdRegister && r.flags == 2; }

// The expected 8-bit RGBA of a 10-bit studio-range Y'CbCr colour, by the BT.601 matrix in
// double precision, rounded.
struct Rgb {
  int r, g, b;
};
Rgb ModelRgb(const plat::sim::BarColour& c) {
  const double y = (c.y - 64) / 876.0;
  const double cb = (c.cb - 512) / 896.0;
  const double cr = (c.cr - 512) / 896.0;
  const double r = y + 1.402 * cr;
  const double g = y - (0.114 * 1.772 / 0.587) * cb - (0.299 * 1.402 / 0.587) * cr;
  const double b = y + 1.772 * cb;
  auto to8 = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return {to8(r), to8(g), to8(b)};
}

// The converter's road stays within three codes below or above the exact matrix: it drops
// the two low bits of each 10-bit sample (up to 0.75 of an 8-bit code, times 1.164 for Y'
// and up to 2.017 for chroma), uses factors of three decimals and truncates its result.
constexpr int kTolerance = 3;

// Checks the colour bars in an RGBA picture: every row but the first (which carries the
// frame's sequence number), the columns of each bar a few pixels clear of its edges, where
// chroma of the neighbouring bar may reach. Answers the number of samples off the model.
std::int64_t BarsOffTheModel(const std::uint8_t* rgba, std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kMargin = 4;
  std::int64_t off = 0;
  for (int bar = 0; bar < 8; ++bar) {
    const Rgb expected = ModelRgb(plat::sim::kBars10[bar]);
    // Bar b holds the columns x with x * 8 / width == b.
    const std::int32_t first = (bar * width + 7) / 8;
    const std::int32_t end = ((bar + 1) * width + 7) / 8;
    for (std::int32_t y = 1; y < height; ++y) {
      for (std::int32_t x = first + kMargin; x < end - kMargin; ++x) {
        const std::uint8_t* p = rgba + (static_cast<std::int64_t>(y) * width + x) * 4;
        if (std::abs(p[0] - expected.r) > kTolerance || std::abs(p[1] - expected.g) > kTolerance ||
            std::abs(p[2] - expected.b) > kTolerance || p[3] != 255) {
          ++off;
        }
      }
    }
  }
  return off;
}

// Advances the virtual clock to the next multiple of 1001 ms: the start of a frame (and of a
// field) of every 29.97 and 59.94 raster, which all run from virtual time 0.
void AlignToFrame() {
  constexpr std::int64_t k1001Ms = 1001 * plat::clock::kTicksPerMillisecond;
  const std::int64_t now = plat::clock::NowTicks();
  plat::clock::Advance((now / k1001Ms + 1) * k1001Ms - now);
}

class AcquireSelectorsCardTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_TRUE(machine().Configure(""));
    machine().SetLogging(true);
  }
  void TearDown() override {
    EXPECT_EQ(machine().OpenHandleCount(), 0u) << "a board handle was left open";
    machine().Configure("");
    PluginTest::TearDown();
  }

  // The answers of the selectors the host called, in order, as "Prepare 0, Start -36, ...".
  static std::string Answers(const testhost::AcquireOutcome& outcome) {
    std::string text;
    for (const testhost::SelectorCall& call : outcome.calls) {
      if (!text.empty()) text += ", ";
      text += std::string(testhost::SelectorName(call.selector)) + " " + std::to_string(call.result);
    }
    return text;
  }
  std::uint32_t Reg(std::uint32_t number) const { return machine().Register(kBoard, number).value_or(0xBAD0BAD0u); }

  // The board as the next application finds it: no owner and no use left, the capture ring
  // stopped, and its own claim granted at once.
  void ExpectBoardFree() {
    EXPECT_EQ(Reg(10184), 0u);  // owner process id
    EXPECT_EQ(Reg(10185), 0u);  // owner application code
    EXPECT_EQ(Reg(10055), 0u);  // use count
    machine().EditBoard(kBoard, [](plat::sim::Board& b) {
      EXPECT_EQ(b.frame_rings().Find(2)->state, plat::sim::kRingStopped);
    });
    CQVB7Card other(0, false, 8, nullptr);
    ASSERT_TRUE(other.IsOpen());
    const std::int64_t before = plat::clock::NowTicks();
    EXPECT_TRUE(other.AcquireBoardOwnership(FourccCode("othr"), kOwnerPid));
    EXPECT_EQ(plat::clock::NowTicks(), before) << "the claim waited for the board";
    EXPECT_TRUE(other.ReleaseBoardOwnership(FourccCode("othr"), kOwnerPid));
  }
};

// One acquire per row: the machine, the host's faults, the answers and what reached the host.
TEST_F(AcquireSelectorsCardTest, ScenarioTable) {
  using HostFault = std::function<void(testhost::DemandingHost&)>;
  struct Scenario {
    const char* name;
    const char* machine;
    std::int32_t buffer_space;
    HostFault host_fault;
    std::function<void()> card_fault;
    std::string answers;
    bool delivered;
    std::vector<std::string> alerts;
  };
  const std::string delivered = "Prepare 0, Start 0, Continue 0, Finish 0, Finalize 0";
  constexpr std::int32_t kSpace = testhost::HostOptions{}.buffer_space;
  const Scenario scenarios[] = {
      {"default", "", kSpace, nullptr, nullptr, delivered, true, {}},
      {"no board", "boards=0", kSpace, nullptr, nullptr, "Prepare 0, Start -36, Finalize 0", false, {}},
      {"no signal", "signal=none", kSpace, nullptr, nullptr,
       "Prepare 0, Start 0, Continue -36, Finish 0, Finalize 0", false, {}},
      {"owned by a live process", "owner=4321", kSpace, nullptr, nullptr, "Prepare 0, Start -36, Finalize 0", false,
       {}},
      {"owned by a process that has ended", "deadowner=4321", kSpace, nullptr, nullptr, delivered, true, {}},
      {"user cancels", "", kSpace,
       [](testhost::DemandingHost& h) {
         h.advance_answer = userCanceledErr;
         h.advance_answer_after = 1;
       },
       nullptr, "Prepare 0, Start 0, Continue -128, Finish 0, Finalize 0", false, {}},
      {"buffer space one byte short", "", kFrameBytes - 1, nullptr, nullptr,
       "Prepare 0, Start 0, Continue -108, Finish 0, Finalize 0", false, {}},
      {"buffer space exact", "", kFrameBytes, nullptr, nullptr, delivered, true, {}},
      {"buffer lock fails", "", kSpace, [](testhost::DemandingHost& h) { h.buffers().fail_locks = true; }, nullptr,
       "Prepare 0, Start 0, Continue -108, Finish 0, Finalize 0", false, {}},
      {"buffer callbacks of version 1", "", kSpace,
       [](testhost::DemandingHost& h) { h.buffer_procs().bufferProcsVersion = 1; }, nullptr,
       "Prepare -128, Finalize 0", false, {RequiresText("2.5")}},
      {"transfers refused", "", kSpace, nullptr,
       [] { machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().RefuseTransfers(2, -1); }); },
       "Prepare 0, Start 0, Continue -36, Finish 0, Finalize 0", false, {}},
      {"host ends the acquire after Start", "", kSpace, [](testhost::DemandingHost& h) { h.end_after_start = true; },
       nullptr, "Prepare 0, Start 0, Finalize 0", false, {}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    NewHost({s.buffer_space});
    ASSERT_TRUE(machine().Configure(s.machine));
    if (s.host_fault) s.host_fault(host);
    if (s.card_fault) s.card_fault();
    const testhost::AcquireOutcome outcome = host.RunAcquire(PluginMain);
    EXPECT_EQ(Answers(outcome), s.answers);
    EXPECT_EQ(host.image().delivered(), s.delivered);
    EXPECT_EQ(Alerts(), s.alerts);
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
    machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });
    if (machine().BoardCount(kBoard.type) != 0 && !std::string_view(s.machine).starts_with("owner=")) {
      ExpectBoardFree();
    }
  }
}

// Finalize after a Start without Finish releases the device as Finish does, request for
// request; after a Finish it asks the card nothing.
TEST_F(AcquireSelectorsCardTest, FinalizeReleasesTheDeviceFinishDidNotRelease) {
  auto release_log = [&](int16 release) {
    NewHost();
    machine().Configure("");
    AlignToFrame();
    EXPECT_EQ(Call(acquireSelectorPrepare), noErr);
    EXPECT_EQ(Call(acquireSelectorStart), noErr);
    machine().ClearLogs();
    EXPECT_EQ(Call(release), noErr);
    std::vector<std::string> log;
    for (const LoggedRequest& r : machine().BoardLog(kBoard)) {
      log.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags) + ":" + std::to_string(r.reg) + "=" +
                    std::to_string(r.value));
    }
    return log;
  };
  const std::vector<std::string> by_finish = release_log(acquireSelectorFinish);
  machine().ClearLogs();
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  EXPECT_TRUE(machine().BoardLog(kBoard).empty());
  ExpectBoardFree();

  const std::vector<std::string> by_finalize = release_log(acquireSelectorFinalize);
  EXPECT_FALSE(by_finish.empty());
  EXPECT_EQ(by_finalize, by_finish);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  ExpectBoardFree();
  // A Finish the host still sends afterwards finds nothing to release.
  machine().ClearLogs();
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_TRUE(machine().BoardLog(kBoard).empty());
}

// The virtual time of the road on the default board (1080i 59.94, a field every 1001/60 ms),
// started on a frame's beginning. Start: the channel set-up stops the ring and waits two
// vertical interrupts (2 fields), then the 1000 ms pause. Continue: the ring, started then,
// takes frames at 31 and 32 frame periods (1034.4 and 1067.7 ms); reads at 1033.4 and 1053.4
// find fewer than two, the third at 1073.4 transfers, and 20 ms follow it. Finish: the stop
// command waits two interrupts (the first already pending, the second at field 66), the
// close stops the ring again and waits fields 67 and 68.
TEST_F(AcquireSelectorsCardTest, VirtualTimeOfTheRoad) {
  constexpr std::int64_t kField = 10'000'000LL * 1001;  // ticks per field x 60000
  auto field = [](std::int64_t k) { return (k * kField + 59999) / 60000; };  // interrupt k's time
  AlignToFrame();
  const std::int64_t t0 = plat::clock::NowTicks();
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  EXPECT_EQ(plat::clock::NowTicks() - t0, field(2) + 1000 * plat::clock::kTicksPerMillisecond);
  const std::int64_t reads_from = plat::clock::NowTicks();
  ASSERT_EQ(Call(acquireSelectorContinue), noErr);
  EXPECT_EQ(plat::clock::NowTicks() - reads_from, 3 * 20 * plat::clock::kTicksPerMillisecond);
  ASSERT_EQ(Call(acquireSelectorFinish), noErr);
  ASSERT_EQ(Call(acquireSelectorFinalize), noErr);
  EXPECT_EQ(plat::clock::NowTicks() - t0, field(68));  // 1134.47 ms
  EXPECT_TRUE(host.image().delivered());
}

// No signal: ten reads, each followed by its 20 ms pause, find no frame.
TEST_F(AcquireSelectorsCardTest, NoSignalReadsTenTimes) {
  ASSERT_TRUE(machine().Configure("signal=none"));
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  machine().ClearLogs();
  const std::int64_t before = plat::clock::NowTicks();
  EXPECT_EQ(Call(acquireSelectorContinue), ioErr);
  EXPECT_EQ(plat::clock::NowTicks() - before, 10 * 20 * plat::clock::kTicksPerMillisecond);
  const std::vector<LoggedRequest> log = machine().BoardLog(kBoard);
  const auto status_reads = std::count_if(log.begin(), log.end(), [](const LoggedRequest& r) {
    return r.id == plat::sim::layout::kIdRingControl || r.id == plat::sim::layout::kIdRingStatus;
  });
  EXPECT_EQ(status_reads, 10);
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const LoggedRequest& r) {
    return r.id == plat::sim::layout::kIdTransfer || r.id == plat::sim::layout::kIdTransferBlock ||
           r.id == plat::sim::layout::kIdTransferBlocks;
  }));
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

// A board another live application owns: Start gives up after the ownership wait and leaves
// the board as it found it: owner, use count and control mode, and no channel touched.
TEST_F(AcquireSelectorsCardTest, BoardOwnedElsewhereIsLeftAlone) {
  ASSERT_TRUE(machine().Configure("owner=4321"));
  const std::uint32_t owner_registers[] = {10184, 10185, 10055, 10270, 10374};
  std::vector<std::uint32_t> before;
  for (std::uint32_t r : owner_registers) before.push_back(Reg(r));
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  const std::int64_t t0 = plat::clock::NowTicks();
  EXPECT_EQ(Call(acquireSelectorStart), ioErr);
  EXPECT_EQ(plat::clock::NowTicks() - t0, std::int64_t{CQVB7Card::kOwnershipAttempts - 1} *
                                              CQVB7Card::kOwnershipPollMs * plat::clock::kTicksPerMillisecond);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Reg(owner_registers[i]), before[i]) << owner_registers[i];
  const std::vector<LoggedRequest> log = machine().BoardLog(kBoard);
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), IsRingRequest));
  // The opens write only the driver's own registers; nothing of the claim or the channels.
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const LoggedRequest& r) {
    const std::uint32_t claim[] = {10055, 10056, 10184, 10185, 10186, 10270, 10374};
    return IsRegisterWrite(r) && (r.reg < 10000 || std::find(std::begin(claim), std::end(claim), r.reg) != std::end(claim));
  }));

  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
  EXPECT_TRUE(Alerts().empty());
}

// The reads of Continue while the ring holds fewer than two frames: nine such reads and
// then a frame deliver it; ten do not. The ring shows one frame until virtual time passes
// the ninth (or tenth) read.
TEST_F(AcquireSelectorsCardTest, NotReadyNineTimesDeliversTenTimesDoesNot) {
  for (int not_ready : {9, 10}) {
    SCOPED_TRACE(not_ready);
    NewHost();
    ASSERT_TRUE(machine().Configure(""));
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
    ASSERT_EQ(Call(acquireSelectorStart), noErr);
    machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, 3, 1); });
    struct Release {
      std::int64_t after;
      bool done;
    } release{plat::clock::NowTicks() + (not_ready - 1) * 20 * plat::clock::kTicksPerMillisecond, false};
    auto listener = [](void* context, std::int64_t now) {
      auto* r = static_cast<Release*>(context);
      if (r->done || now <= r->after) return;
      r->done = true;
      machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });
    };
    plat::clock::AddTimeListener(listener, &release);
    const std::int64_t before = plat::clock::NowTicks();
    const int16 answer = Call(acquireSelectorContinue);
    plat::clock::RemoveTimeListener(listener, &release);
    machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });
    EXPECT_EQ(plat::clock::NowTicks() - before, 10 * 20 * plat::clock::kTicksPerMillisecond);
    EXPECT_EQ(answer, not_ready == 9 ? noErr : ioErr);
    EXPECT_EQ(host.image().delivered(), not_ready == 9);
    EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  }
}

// A read the device answers 7 (a ring in no state that transfers) delivers nothing; Finish
// still closes the board.
TEST_F(AcquireSelectorsCardTest, ReadThatFailsDeliversNothing) {
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, 0, 2); });
  EXPECT_EQ(Call(acquireSelectorContinue), ioErr);
  EXPECT_EQ(host.advance_calls, 0);
  machine().EditBoard(kBoard, [](plat::sim::Board& b) { b.frame_rings().ClearFaults(); });
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

// The board changes format between Start and Continue: the frame it then captures is not
// the size Start described, and the host is given nothing.
TEST_F(AcquireSelectorsCardTest, FormatChangeBetweenStartAndContinueDeliversNothing) {
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  ASSERT_EQ(Call(acquireSelectorStart), noErr);
  const auto format = plat::sim::BoardFormatByName("720p59.94");
  ASSERT_TRUE(format.has_value());
  machine().EditBoard(kBoard, [&](plat::sim::Board& b) { b.SetInputSignal(0, format->signal); });
  ASSERT_TRUE(machine().SetRegister(kBoard, 0, format->global_control));
  ASSERT_TRUE(machine().SetRegister(kBoard, plat::sim::kProgressivePictureRegister, format->progressive_picture));
  machine().ClearLogs();
  EXPECT_EQ(Call(acquireSelectorContinue), ioErr);
  // A frame was captured and transferred; it is its size that keeps it from the host.
  const std::vector<LoggedRequest> log = machine().BoardLog(kBoard);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LoggedRequest& r) {
    return r.id == plat::sim::layout::kIdTransfer && r.error == 0;
  }));
  EXPECT_EQ(host.advance_calls, 0);
  EXPECT_EQ(host.buffers().allocations(), 0);
  EXPECT_EQ(Call(acquireSelectorFinish), noErr);
}

// The default frame, through the host's PNG file: 1920 x 1080 RGBA, opaque, the bars of the
// simulated input as the BT.601 model gives them.
TEST_F(AcquireSelectorsCardTest, DeliveredFrameMatchesTheBarsModelInThePngFile) {
  const testhost::AcquireOutcome outcome = host.RunAcquire(PluginMain);
  ASSERT_EQ(outcome.first_error, noErr);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vyx-acquire-test-" + std::to_string(plat::GetCurrentProcessId()) + ".png");
  ASSERT_EQ(testhost::WriteImageFile(host.image(), path.string()), "");
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  file.close();
  std::filesystem::remove(path);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(channels, 4);
  if (width == 1920 && height == 1080 && channels == 4) {
    EXPECT_EQ(BarsOffTheModel(pixels, width, height), 0);

    std::int64_t transparent = 0;
    for (std::int64_t i = 3; i < std::int64_t{kFrameBytes}; i += 4) transparent += pixels[i] != 255;
    EXPECT_EQ(transparent, 0);
  }
  stbi_image_free(pixels);
}

// Every format of the default board that has a VYX id, run on the board and shown on its
// input: the image has the size of the format's row in the video-format table, with the
// bars in it.
TEST_F(AcquireSelectorsCardTest, EveryFormatOfTheBoardIsAcquired) {
  int formats = 0;
  for (std::uint32_t code = 1; code < 128; ++code) {
    const plat::sim::WireFormat* wire = plat::sim::FindWireFormat(code);
    const auto qvb7 = static_cast<QVB7VideoFormat>(code);
    const std::int32_t id = VYXVideoFormatQvb7::FromQvb7(qvb7);
    if (wire == nullptr || id == 0 || !BoardSupportsVideoFormat(plat::sim::kDefaultBoardId, qvb7)) continue;
    SCOPED_TRACE(wire->name);
    ++formats;
    NewHost();
    ASSERT_TRUE(machine().Configure(std::string("format=") + wire->name));
    const testhost::AcquireOutcome outcome = host.RunAcquire(PluginMain);
    EXPECT_EQ(outcome.first_error, noErr);
    const VYXVideoFormat format(id);
    EXPECT_EQ(host.image().width(), format.GetWidth());
    EXPECT_EQ(host.image().height(), format.GetHeight());
    if (host.image().delivered()) {
      EXPECT_EQ(BarsOffTheModel(host.image().pixels().data(), host.image().width(), host.image().height()), 0);
    }
    EXPECT_EQ(machine().OpenHandleCount(), 0u);
    EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  }
  EXPECT_GT(formats, 10);
}

}  // namespace
