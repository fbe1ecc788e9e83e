// Scripting parameters through the test host's descriptor model: playback of the 'mulK'
// list, recording and writing back, the 50-object limit, a failed put, and host values that
// need pinning.

#include <cmath>
#include <limits>
#include <vector>

#include "PluginFixture.h"
#include "plugin/ScriptingParameters.h"

namespace {

using namespace plat::host;
using testhost::Descriptor;
using testhost::DescriptorItem;
using testhost::DescriptorObject;

// The module's terminology, written out independently of its constants.
constexpr ResType kMulK = FourCC("mulK");
constexpr ResType kMulS = FourCC("mulS");
constexpr ResType kHrzn = FourCC("Hrzn");
constexpr ResType kVrtc = FourCC("Vrtc");
constexpr ResType kMd = FourCC("Md  ");
constexpr ResType kInvr = FourCC("Invr");
constexpr ResType kAlpT = FourCC("alpT");
constexpr ResType kPxl = FourCC("#Pxl");
constexpr ResType kGrmT = FourCC("grmT");

// One image's object as the module records it.
DescriptorObject Image(double rows, double columns, const char (&mode)[5], bool invert = false, bool alpha = false) {
  // Rows are stored under 'Hrzn' and columns under 'Vrtc'; the expected values below depend on
  // this pairing.
  Descriptor d{{DescriptorItem::UnitFloat(kHrzn, kPxl, rows), DescriptorItem::UnitFloat(kVrtc, kPxl, columns),
                DescriptorItem::Enumerated(kMd, kGrmT, FourCC(mode))}};
  // A flag gets an item only when it is set, so an image with neither flag has three items and one
  // with a single flag has four.
  if (invert) d.items.push_back(DescriptorItem::Bool(kInvr, true));
  if (alpha) d.items.push_back(DescriptorItem::Bool(kAlpT, true));
  return DescriptorObject{kMulS, d};
}

Descriptor List(std::vector<DescriptorObject> images) {
  // The count is taken before the vector is moved from, since its size can't be relied on
  // afterwards.
  const auto count = static_cast<uint32>(images.size());
  return Descriptor{{DescriptorItem::List(kMulK, count, std::move(images))}};
}

// Drives the module through the host's acquire calls and, in between, works on its globals inside
// Run. Prepare offers a descriptor and starts an acquire, PlayNext reads one image from it, and
// Record adds one image to what finalize writes back.
class ScriptingTest : public PluginTest {
 protected:
  void TearDown() override {
    // The message calls front() only when the expectation fails, which means the list has an
    // element to show.
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    PluginTest::TearDown();
  }
  // Prepare of a new acquire, with `initial` as the host's descriptor.
  void Prepare(const Descriptor* initial, int16 play_info = 0) {
    // The descriptor has to be in place before the call, because the module looks for it during
    // prepare.
    host.OfferDescriptors(initial, play_info);
    ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  }
  struct Params {
    int16 rows, columns, mode;
    Boolean invert, alpha;
    // Comparing all five fields at once lets a test check a whole played-back image with one
    // EXPECT_EQ.
    bool operator==(const Params&) const = default;
  };
  // The next image played back into the globals.
  Params PlayNext() {
    // The values are copied out of the globals inside Run, so the caller can compare them after
    // the globals are no longer at hand.
    Params p{};
    Run([&](PluginGlobals* g) {
      ReadNextImageDescriptor(g);
      p = Params{g->rows, g->columns, g->mode, g->invert, g->alphaIsTransparency};
    });
    return p;
  }
  void Record(int16 rows, int16 columns, int16 mode, Boolean invert = 0, Boolean alpha = 0) {
    // RecordImageDescriptor takes its values from the globals, so all five fields are set first;
    // none keeps a value from an earlier record.
    Run([&](PluginGlobals* g) {
      g->rows = rows;
      g->columns = columns;
      g->mode = mode;
      g->invert = invert;
      g->alphaIsTransparency = alpha;
      EXPECT_EQ(RecordImageDescriptor(g), noErr);
    });
  }
};

TEST_F(ScriptingTest, RecordedImagesGoBackAtFinalizeAndPlayBackInTheNextAcquire) {
  Prepare(nullptr);
  // The two images differ in every field, so a swapped order or a value carried over from one to
  // the other would show.
  Record(100, 200, plugInModeBitmap, 1, 0);
  Record(5, 6, plugInModeIndexedColor, 0, 1);
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  Descriptor held;
  ASSERT_TRUE(host.HeldDescriptor(&held));
  EXPECT_EQ(held, List({Image(100, 200, "bitM", true), Image(5, 6, "indX", false, true)}));
  EXPECT_EQ(host.descriptor_parameters().recordInfo, 0);

  // The next acquire (a new globals block) plays the two images back.
  host.handles().Dispose(reinterpret_cast<Handle>(host.data_word()));
  // The old globals block is disposed of first, because clearing the data word drops the host's
  // reference to it. The zero then makes the next prepare start with new globals, so what is
  // played back can come only from the host's descriptor.
  host.data_word() = 0;
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);
  Run([](PluginGlobals* g) { EXPECT_EQ(g->imagesToPlay, 2); });
  // Kept now, because the host's field becomes null once the last image has been read.
  const Handle descriptor = host.descriptor_parameters().descriptor;
  EXPECT_EQ(PlayNext(), (Params{100, 200, plugInModeBitmap, 1, 0}));
  // The image's own reader closed without the host's descriptor, which the next read needs.
  EXPECT_TRUE(host.handles().Knows(descriptor));
  // One reader stays open between images: the one on the list, which the second PlayNext continues
  // from.
  EXPECT_EQ(host.descriptors().open_readers(), 1);
  EXPECT_EQ(PlayNext(), (Params{5, 6, plugInModeIndexedColor, 0, 1}));
  // After the last image the reader is closed and the host's descriptor disposed of.
  EXPECT_EQ(host.descriptors().open_readers(), 0);
  EXPECT_EQ(host.descriptor_parameters().descriptor, nullptr);
  Run([](PluginGlobals* g) {
    EXPECT_EQ(g->imagesToPlay, 0);
    EXPECT_EQ(g->importAgain, 0);
    EXPECT_EQ(g->descriptorReader, nullptr);
  });
}

// The image count must come from the list wherever it stands among the keys, and be 0 when there
// is no list. Among these cases only play_info 1 shows the dialog; 0 and 2 both suppress it.
TEST_F(ScriptingTest, PrepareFindsTheListCountAfterOtherKeysAndTheDialogChoice) {
  struct Case {
    const char* what;
    Descriptor descriptor;
    int16 play_info;
    int32 images;
    Boolean show_dialog;
  } cases[] = {
      {"'mulK' after other keys",
       Descriptor{{DescriptorItem::Integer(FourCC("xxxx"), 9), DescriptorItem::Bool(FourCC("yyyy"), true),
                   DescriptorItem::List(kMulK, 3, {Image(1, 1, "rgbC"), Image(2, 2, "rgbC"), Image(3, 3, "rgbC")})}},
       1, 3, 1},
      {"no keys", Descriptor{}, 1, 0, 1},
      {"silent playback", List({Image(1, 1, "rgbC")}), 2, 1, 0},
      {"no dialog", List({Image(1, 1, "rgbC")}), 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from new globals, so a count or dialog flag left by the case before can't
    // make it pass.
    host.data_word() = 0;
    Prepare(&c.descriptor, c.play_info);
    Run([&](PluginGlobals* g) {
      EXPECT_EQ(g->imagesToPlay, c.images);
      EXPECT_EQ(g->showDialog, c.show_dialog);
    });
    EXPECT_EQ(Call(acquireSelectorFinalize), noErr);  // closes the reader Prepare opened
    EXPECT_EQ(host.descriptors().open_readers(), 0);
    host.handles().Dispose(reinterpret_cast<Handle>(host.data_word()));
  }
  // The last block was disposed of in the loop, so the data word must not go on pointing to it.
  host.data_word() = 0;
}

// A host without descriptor parameters is no error: the dialog is shown, and recording returns
// noErr while leaving the count at 0, so finalize has nothing to write.
TEST_F(ScriptingTest, WithoutDescriptorParametersNothingIsReadOrWritten) {
  ASSERT_EQ(Call(acquireSelectorPrepare), noErr);  // the host offers none
  Run([](PluginGlobals* g) {
    EXPECT_EQ(g->showDialog, 1);
    EXPECT_EQ(g->descriptorReader, nullptr);
    EXPECT_EQ(RecordImageDescriptor(g), noErr);
    EXPECT_EQ(g->recordedCount, 0);
  });
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
}

TEST_F(ScriptingTest, TheFiftyFirstRecordReplacesTheFiftieth) {
  Prepare(nullptr);
  // The row number tells the records apart. Records 1 to 50 fill the slots, and 51 then overwrites
  // the last one, so the list ends 48, 49, 51 and the count stays 50.
  for (int16 i = 1; i <= 51; ++i) Record(i, 7, plugInModeRGBColor);
  Run([](PluginGlobals* g) { EXPECT_EQ(g->recordedCount, 50); });
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  std::vector<DescriptorObject> expected;
  for (int i = 1; i <= 49; ++i) expected.push_back(Image(i, 7, "rgbC"));
  expected.push_back(Image(51, 7, "rgbC"));
  Descriptor held;
  ASSERT_TRUE(host.HeldDescriptor(&held));
  EXPECT_EQ(held, List(expected));
}

TEST_F(ScriptingTest, AFailedPutLeavesTheHostsDescriptorAndNoHandleAlive) {
  const Descriptor initial = List({Image(9, 9, "gryS")});
  // The count put fails, or the second object's.
  for (int fail_after : {0, 2}) {
    SCOPED_TRACE(fail_after);
    host.data_word() = 0;
    host.OfferDescriptors(&initial, 0);
    const Handle before = host.descriptor_parameters().descriptor;
    // Three records leave one still unwritten when the second object's put fails, so the cleanup
    // has to cover written and unwritten handles alike.
    Record(1, 2, plugInModeRGBColor);
    Record(3, 4, plugInModeRGBColor);
    Record(5, 6, plugInModeRGBColor);
    // The limit is relative to the puts made so far, so it is set after recording. With 0 the very
    // next put fails, which is the count; with 2 the count and the first object go through and the
    // second object fails.
    host.descriptors().fail_puts_after = host.descriptors().puts() + fail_after;
    host.descriptors().put_error = memFullErr;
    Run([](PluginGlobals* g) {
      EXPECT_EQ(WriteRecordedDescriptors(g), memFullErr);
      // A failed write still gives up the records: the count is 0 and every slot is null, so no
      // later call can write or dispose of them again.
      EXPECT_EQ(g->recordedCount, 0);
      for (Handle recorded : g->recorded) EXPECT_EQ(recorded, nullptr);
    });
    // The host keeps the same handle with the same contents, so a partly written list never
    // replaces a good one.
    EXPECT_EQ(host.descriptor_parameters().descriptor, before);
    Descriptor held;
    ASSERT_TRUE(host.HeldDescriptor(&held));
    EXPECT_EQ(held, initial);
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    // Turns the failure off again so that the next round can record its images.
    host.descriptors().fail_puts_after = -1;
    host.handles().Dispose(reinterpret_cast<Handle>(host.data_word()));
    // The failed write left this handle with the host, so the test has to dispose of it.
    host.handles().Dispose(before);
  }
  host.data_word() = 0;
}

TEST_F(ScriptingTest, RowsAndColumnsFromTheHostArePinnedAgain) {
  host.descriptors().pin_values = false;  // a host that hands the stored values over
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values are held to 1 through 30000 and lose their fraction: 0 becomes 1, 40000 becomes 30000
  // and 12.9 becomes 12. NaN and minus infinity give 1, plus infinity gives 30000.
  struct Case {
    double rows, columns;
    int16 want_rows, want_columns;
  } cases[] = {
      {0, 40000, 1, 30000},
      {nan, 12.9, 1, 12},
      {-inf, inf, 1, 30000},
      {30000, 1, 30000, 1},
  };
  std::vector<DescriptorObject> images;
  for (const Case& c : cases) images.push_back(Image(c.rows, c.columns, "rgbC"));
  // One object without its mode: the missing key is not an error of the acquire.
  images.push_back(DescriptorObject{kMulS, Descriptor{{DescriptorItem::UnitFloat(kHrzn, kPxl, 77)}}});
  const Descriptor descriptor = List(images);
  Prepare(&descriptor);
  for (const Case& c : cases) {
    const Params p = PlayNext();
    EXPECT_EQ(p.rows, c.want_rows) << c.rows;
    EXPECT_EQ(p.columns, c.want_columns) << c.columns;
    EXPECT_EQ(result, noErr);
  }
  // The fifth image has rows only; its 77 is still read although the mode and columns are absent.
  EXPECT_EQ(PlayNext().rows, 77);
  EXPECT_EQ(result, noErr);
  // Five images were offered and five read, so the last read has closed the reader.
  EXPECT_EQ(host.descriptors().open_readers(), 0);
}

// Neither image is played, so the reader is still open at finalize, which must close it and clear
// the host's descriptor just as reading the last image would.
TEST_F(ScriptingTest, FinalizeClosesTheReaderPrepareOpened) {
  const Descriptor descriptor = List({Image(1, 1, "rgbC"), Image(2, 2, "rgbC")});
  Prepare(&descriptor, 1);
  EXPECT_EQ(host.descriptors().open_readers(), 1);
  EXPECT_EQ(Call(acquireSelectorFinalize), noErr);
  EXPECT_EQ(host.descriptors().open_readers(), 0);
  EXPECT_EQ(host.descriptor_parameters().descriptor, nullptr);
}

TEST(ImageModeEnumerators, MapBothWays) {
  // The way back has its own field because the mapping isn't one to one: modes 7 and -1 both
  // become "rgbC", which returns as 3.
  struct Case {
    int16 mode;
    const char* enumerator;
    int16 back;
  } cases[] = {
      {0, "bitM", 0}, {1, "gryS", 1}, {2, "indX", 2}, {3, "rgbC", 3}, {7, "rgbC", 3}, {-1, "rgbC", 3},
  };
  for (const Case& c : cases) {
    // FourCC takes an array of five characters, so the pointer is viewed as one. This holds only
    // while each enumerator is a literal of exactly four characters and its NUL.
    const ResType code = FourCC(*reinterpret_cast<const char(*)[5]>(c.enumerator));
    EXPECT_EQ(ImageModeToEnumerator(c.mode), code) << c.mode;
    EXPECT_EQ(EnumeratorToImageMode(code), c.back) << c.mode;
  }
  EXPECT_EQ(EnumeratorToImageMode(FourCC("xxxx")), 3);
  EXPECT_EQ(EnumeratorToImageMode(0), 3);
}

}  // namespace
