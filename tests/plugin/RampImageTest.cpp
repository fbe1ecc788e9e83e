// The generated image: its description, the ramp's bytes in every mode with and without
// the inverting read-back pass, bands of any height giving the same picture, and the
// answers for a cancel, a host that cannot hold a row and a buffer that will not lock.

#include <vector>

#include "PluginFixture.h"
#include "plugin/RampImage.h"

namespace {

using namespace plat::host;

// The picture the road makes, written from its description: bitmap rows of 0xFF shifted
// left by the row number mod 8; two planes of (row + column); RGB planes column, row,
// row + column, row + column; all mod 256, inverted after a read-back pass.
std::uint8_t Expected(int16 mode, int plane, int row, int column, bool inverted) {
  int value = 0;
  if (mode == plugInModeBitmap) {
    value = 0xFF << (row % 8);
  } else if (mode != plugInModeRGBColor) {
    value = row + column;
  } else {
    value = plane == 0 ? column : plane == 1 ? row : row + column;
  }
  return static_cast<std::uint8_t>(inverted ? ~value : value);
}

class RampTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  }
  void TearDown() override {
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    PluginTest::TearDown();
  }
  // Start without the dialog, with these parameters.
  int16 Start(int16 rows, int16 columns, int16 mode, bool invert) {
    return Run([&](PluginGlobals* g) {
      g->showDialog = 0;
      g->rows = rows;
      g->columns = columns;
      g->mode = mode;
      g->invert = invert ? 1 : 0;
      OnStartRampImage(g);
    });
  }
  int16 Continue() {
    host.image().Describe(host.record());
    return Run(OnContinueRampImage);
  }
  // After Continue the record describes no band: no data, an empty rectangle, and no
  // read-back asked for once a band was handed over.
  void ExpectNothingLeftDescribed() {
    const AcquireRecord& r = host.record();
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.theRect.top, 0);
    EXPECT_EQ(r.theRect.left, 0);
    EXPECT_EQ(r.theRect.bottom, 0);
    EXPECT_EQ(r.theRect.right, 0);
    if (host.advance_calls > 0) {
      EXPECT_EQ(r.wantReadBack, 0);
    }
  }
  // Every stored byte against the model.
  void ExpectPicture(int16 rows, int16 columns, int16 mode, bool inverted) {
    const testhost::HostImage& image = host.image();
    ASSERT_EQ(image.height(), rows);
    ASSERT_EQ(image.width(), columns);
    int wrong = 0;
    if (mode == plugInModeBitmap) {
      const int row_bytes = (columns + 7) / 8;
      for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < row_bytes; ++j) {
          wrong += image.pixels()[static_cast<std::size_t>(r * row_bytes + j)] != Expected(mode, 0, r, j, inverted);
        }
      }
    } else {
      const int planes = image.planes();
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          for (int p = 0; p < planes; ++p) {
            wrong += image.pixels()[static_cast<std::size_t>((r * columns + c) * planes + p)] !=
                     Expected(mode, p, r, c, inverted);
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(RampTest, StartDescribesTheImageOfEachMode) {
  struct Case {
    int16 mode, depth, planes;
    Fixed resolution;
  } cases[] = {
      {plugInModeBitmap, 1, 1, 0x012C0000},  // 300 dpi
      {plugInModeGrayScale, 8, 2, 0x00480000},
      {plugInModeIndexedColor, 8, 2, 0x00480000},
      {plugInModeRGBColor, 8, 4, 0x00480000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    AcquireRecord& r = host.record();
    r.isFirstAlphaTransparency = 7;
    ASSERT_EQ(Start(120, 35, c.mode, false), noErr);
    EXPECT_EQ(r.imageMode, c.mode);
    EXPECT_EQ(r.imageSize.v, 120);
    EXPECT_EQ(r.imageSize.h, 35);
    EXPECT_EQ(r.depth, c.depth);
    EXPECT_EQ(r.planes, c.planes);
    EXPECT_EQ(r.imageHRes, c.resolution);
    EXPECT_EQ(r.imageVRes, c.resolution);
    EXPECT_EQ(r.isFirstAlphaTransparency, 0);  // the option is offered and off
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.acquireAgain, 0);
    if (c.mode == plugInModeIndexedColor) {
      for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(r.redLUT[i], i);
        EXPECT_EQ(r.greenLUT[i], 255 - i);
        EXPECT_EQ(r.blueLUT[i], i);
      }
    }
  }
}

TEST_F(RampTest, ThePictureOfEachModeWithAndWithoutTheReadBackPass) {
  struct Case {
    int16 mode, rows, columns;
    bool invert;
    Boolean can_read_back;
  } cases[] = {
      {plugInModeBitmap, 20, 13, false, 0},
      {plugInModeBitmap, 11, 16, true, 1},
      {plugInModeGrayScale, 9, 300, true, 1},       // columns past 256 wrap
      {plugInModeIndexedColor, 5, 4, false, 1},
      {plugInModeRGBColor, 260, 3, false, 1},       // rows past 256 wrap
      {plugInModeRGBColor, 7, 5, true, 1},
      {plugInModeRGBColor, 7, 5, true, 0},          // no read-back: no second pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.rows << "x" << c.columns << " " << c.invert
                                    << c.can_read_back + 0);
    host.record().canReadBack = c.can_read_back;
    host.progress.clear();
    ASSERT_EQ(Start(c.rows, c.columns, c.mode, c.invert), noErr);
    ASSERT_EQ(Continue(), noErr);
    ExpectNothingLeftDescribed();
    const bool second_pass = c.invert && c.can_read_back;
    ExpectPicture(c.rows, c.columns, c.mode, second_pass);
    EXPECT_EQ(host.image().read_backs() > 0, second_pass);
    // Progress: one report a row and pass, rising, below the total.
    const int planes = host.image().planes();
    const int total = c.rows * planes * (second_pass ? 3 : 1);
    ASSERT_EQ(host.progress.size(), static_cast<std::size_t>(c.rows * planes * (second_pass ? 2 : 1)));
    for (std::size_t i = 0; i < host.progress.size(); ++i) {
      EXPECT_EQ(host.progress[i].second, total);
      if (i > 0) {
        EXPECT_GT(host.progress[i].first, host.progress[i - 1].first);
      }
    }
    EXPECT_EQ(host.progress.back().first, total - 1);
  }
}

TEST_F(RampTest, BandsOfAnyHeightGiveTheSamePicture) {
  // Room for 7 rows beyond the 300 the road leaves to the host, then for all of them.
  const int16 rows = 50, columns = 40;
  for (int32 space : {40 * (300 + 7), 64 * 1024 * 1024}) {
    SCOPED_TRACE(space);
    host.buffers().set_space_limit(space);
    host.record().canReadBack = 1;
    ASSERT_EQ(Start(rows, columns, plugInModeRGBColor, true), noErr);
    ASSERT_EQ(Continue(), noErr);
    ExpectPicture(rows, columns, plugInModeRGBColor, true);
    // 4 planes, in bands of 7 rows (8 bands) or of all 50.
    EXPECT_EQ(host.image().deliveries(), space < 1024 * 1024 ? 2 * 4 * 8 : 2 * 4);
  }
}

TEST_F(RampTest, ACancelInTheHostStopsTheBands) {
  struct Case {
    const char* what;
    int abort_after;
    int advance_answer_after;
    bool invert;
  } cases[] = {
      {"abort test", 3, -1, false},
      {"advance state", -1, 2, false},
      // Two planes of one band each, then the read-back of the first.
      {"advance state reading back", -1, 3, true},
  };
  host.record().canReadBack = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.abort_after = c.abort_after;
    host.abort_calls = 0;
    host.advance_answer_after = c.advance_answer_after;
    host.advance_answer = userCanceledErr;
    host.advance_calls = 0;
    ASSERT_EQ(Start(10, 10, plugInModeGrayScale, c.invert), noErr);
    EXPECT_EQ(Continue(), userCanceledErr);
    ExpectNothingLeftDescribed();
    // Stopped at once: nothing asked or delivered after the cancel.
    if (c.abort_after > 0) {
      EXPECT_EQ(host.abort_calls, c.abort_after);
    }
    if (c.advance_answer_after > 0) {
      EXPECT_EQ(host.advance_calls, c.advance_answer_after);
    }
  }
}

TEST_F(RampTest, NoRowOfSpaceOrABufferThatWillNotLockAnswersMemFull) {
  ASSERT_EQ(Start(10, 100, plugInModeGrayScale, false), noErr);
  host.buffers().set_space_limit(99);  // less than one row
  EXPECT_EQ(Continue(), memFullErr);
  EXPECT_EQ(host.buffers().allocations(), 0);
  EXPECT_EQ(host.image().deliveries(), 0);

  host.buffers().set_space_limit(1 << 20);
  host.buffers().fail_locks = true;
  EXPECT_EQ(Continue(), memFullErr);
  EXPECT_EQ(host.buffers().allocations(), 1);  // allocated, and freed again
  EXPECT_EQ(host.image().deliveries(), 0);
  EXPECT_EQ(host.progress.size(), 0u);
}

TEST_F(RampTest, FinishRecordsTheImageAndWritesAtOnceWhenTheHostCannotFinalize) {
  host.OfferDescriptors(nullptr, 0);
  host.record().canFinalize = 0;
  ASSERT_EQ(Start(12, 34, plugInModeIndexedColor, false), noErr);
  Run([](PluginGlobals* g) { g->importAgain = 1; });
  EXPECT_EQ(Run(OnFinishRampImage), noErr);
  EXPECT_EQ(host.record().acquireAgain, 1);
  testhost::Descriptor held;
  ASSERT_TRUE(host.HeldDescriptor(&held));
  ASSERT_EQ(held.items.size(), 1u);
  EXPECT_EQ(held.items[0].key, FourCC("mulK"));
  EXPECT_EQ(held.items[0].count, 1u);
  ASSERT_EQ(held.items[0].objects.size(), 1u);
  EXPECT_EQ(held.items[0].objects[0].descriptor.items[0].number, 12.0);
}

TEST_F(RampTest, StartWithoutBufferCallbacksCancels) {
  host.record().bufferProcs = nullptr;
  EXPECT_EQ(Start(10, 10, plugInModeRGBColor, false), userCanceledErr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{RequiresText("2.5")});
}

}  // namespace
