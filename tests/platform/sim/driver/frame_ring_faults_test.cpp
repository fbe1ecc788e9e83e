// The frame rings' test faults and the audio of a capture transfer: a forced status, refused
// transfers per channel spec, and the frame's audio bytes for register 24's channels.
#include "tests/platform/sim/driver/fixture.h"

#include "platform/clock.h"

namespace {

class RingFaultTest : public SimBoardTest {
 public:
  // Id 6: command 24, spec 28, first 32, last 36, options from 44.
  plat::BOOL Control(std::uint32_t command, std::uint32_t spec, std::uint32_t first = 0, std::uint32_t last = 0,
                     bool audio = false) {
    Record r = Head(56, kType8Guid, 6, 2);
    Put32(r, 24, command);
    Put32(r, 28, spec);
    Put32(r, 32, first);
    Put32(r, 36, last);
    r[44] = audio ? 1 : 0;
    return Send(h_, kKsCode, r);
  }
  // Id 7: the status at 32; state at +4, level at +64, first and last at +8 and +12.
  Record Status(std::uint32_t spec) {
    Record r = Head(112, kType8Guid, 7, 1);
    Put32(r, 24, 4);
    Put32(r, 28, spec);
    EXPECT_TRUE(Send(h_, kKsCode, r));
    return r;
  }
  // Id 9: command 8 at 24; the record at 32 (spec, video, sizes, audio, row bytes, count);
  // the answer is the 160-byte transfer status.
  plat::BOOL Transfer(std::uint32_t spec, std::vector<std::uint8_t>& video, std::vector<std::uint8_t>& audio,
                      Record* done) {
    Record r = Head(360, kType8Guid, 9, 1);
    Put32(r, 24, 8);
    Put32(r, 32, spec);
    Put64(r, 32 + 8, reinterpret_cast<std::uintptr_t>(video.data()));
    Put32(r, 32 + 16, static_cast<std::uint32_t>(video.size()));
    if (!audio.empty()) {
      Put64(r, 32 + 24, reinterpret_cast<std::uintptr_t>(audio.data()));
      Put32(r, 32 + 32, static_cast<std::uint32_t>(audio.size()));
    }
    Put32(r, 32 + 152, 5120);
    Put32(r, 32 + 156, static_cast<std::uint32_t>(video.size()));
    done->assign(160, 0);
    return plat::DeviceIoControl(h_, kKsCode, r.data(), 360, done->data(), 160, nullptr);
  }
};

TEST_F(RingFaultTest, AForcedStatusShowsItsStateAndLevelOverTheRingsRange) {
  ASSERT_TRUE(Control(0, 2, 0, 7));
  machine().EditBoard({8, 0}, [](plat::sim::Board& b) { b.frame_rings().ForceStatus(2, 1, 5); });
  Record s = Status(2);
  EXPECT_EQ(Get32(s, 32 + 4), 1u);
  EXPECT_EQ(Get32(s, 32 + 64), 5u);
  EXPECT_EQ(Get32(s, 32 + 12), 7u);
  // Other specs are not forced; clearing the faults ends the forcing.
  EXPECT_EQ(Get32(Status(3), 32 + 4), 0u);
  machine().ClearFaults();
  EXPECT_EQ(Get32(Status(2), 32 + 4), 6u);  // initialised, not started
}

TEST_F(RingFaultTest, RefusedTransfersOfOneSpecAndTheFramesAudio) {
  ASSERT_TRUE(Control(0, 2, 0, 7, true));
  ASSERT_TRUE(Control(1, 2));
  plat::Sleep(200);  // six frames of 29.97
  std::vector<std::uint8_t> video(5120 * 1080);
  std::vector<std::uint8_t> audio(200000, 0);
  Record done;
  machine().EditBoard({8, 0}, [](plat::sim::Board& b) { b.frame_rings().RefuseTransfers(2, 1); });
  EXPECT_FALSE(Transfer(2, video, audio, &done));
  EXPECT_EQ(plat::GetLastError(), 31u);
  // The next one goes; register 24 selects 6 channels (neither bit 16 nor bit 20): the
  // frame's 1601 or 1602 samples of 4 bytes each.
  ASSERT_TRUE(Transfer(2, video, audio, &done));
  const std::uint32_t bytes = Get32(done, 152);
  EXPECT_TRUE(bytes == 1601 * 6 * 4 || bytes == 1602 * 6 * 4) << bytes;
  EXPECT_NE(audio[bytes - 1], 0);
  EXPECT_EQ(audio[bytes], 0);
  // 16 channels (bit 20), into a smaller buffer: at most its size.
  ASSERT_TRUE(machine().SetRegister({8, 0}, 24, 1u << 20));
  std::vector<std::uint8_t> small(1000, 0);
  ASSERT_TRUE(Transfer(2, video, small, &done));
  EXPECT_EQ(Get32(done, 152), 1000u);
  std::vector<std::uint8_t> none;
  ASSERT_TRUE(Transfer(2, video, none, &done));
  EXPECT_EQ(Get32(done, 152), 0u);
}

}  // namespace
