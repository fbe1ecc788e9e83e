// The value classes: colour conversion, the buffer's sizing rules, rectangles, paths and
// the 24-bit fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "streams/FillPixels24.h"
#include "streams/StreamsBuffer.h"
#include "streams/StreamsColor.h"
#include "streams/StreamsPath.h"
#include "streams/StreamsRect.h"

namespace {

// A space number doubles as the index of its row, so a row out of order would give one space the
// bounds of another. The strict low < high keeps each component's range above zero.
TEST(ColorSpaceTableTest, RowsAreNumberedInOrderWithOrderedBounds) {
  for (std::size_t i = 0; i < StreamsColorSpaceTable.size(); ++i) {
    const StreamsColorSpaceRow& row = StreamsColorSpaceTable[i];
    EXPECT_EQ(row.space, static_cast<std::int32_t>(i));
    // Spaces 0 to 5 are RGB, and those from 6 to the end of the table are YCbCr.
    EXPECT_EQ(row.kind, i < 6 ? StreamsColorKind::Rgb : StreamsColorKind::YCbCr);
    for (int k = 0; k < 4; ++k) {
      EXPECT_LT(row.low[k], row.high[k]) << i << " " << k;
    }
  }
  // The unit spaces through which the two kinds meet.
  for (std::int32_t unit : {StreamsColor::kUnitRgb, StreamsColor::kUnitYCbCr}) {
    // The fourth component is held to the same 0 to 1 range as the three colour components.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(StreamsColorSpaceTable[unit].low[k], 0.0);
      EXPECT_EQ(StreamsColorSpaceTable[unit].high[k], 1.0);
    }
  }
}

// The fifth value in the braces of the input colour is its own space; the expected values are in
// the units of the target space.
struct ColorCase {
  StreamsColor in;
  std::int32_t target;
  double expect[4];
};

// Within one kind a component is rescaled from range to range: 128 of 255 becomes 128 * 1023 /
// 255. Between kinds the colour also changes form, so white (1, 1, 1) in space 4 becomes (1, 0.5,
// 0.5) in space 9, where 0.5 is neutral chroma. In the limited-range case 501.5 is the midpoint of
// 64 and 939.
TEST(StreamsColorTest, Conversions) {
  const ColorCase cases[] = {
      {{255, 0, 128, 255, 0}, 1, {1023, 0, 128.0 * 1023 / 255, 1023}},
      {{64, 64, 64, 0, 3}, 0, {0, 0, 0, 0}},
      {{939, 939, 939, 1023, 3}, 0, {255, 255, 255, 255}},
      {{1, 1, 1, 1, 4}, 9, {1, 0.5, 0.5, 1}},
      {{1, 0.5, 0.5, 1, 9}, 4, {1, 1, 1, 1}},
      {{0, 0, 0, 1, 4}, 9, {0, 0.5, 0.5, 1}},
      // Above the bounds of its own space: clamped.
      {{300, -4, 10, 256, 0}, 0, {255, 0, 10, 255}},
      // Limited-range YCbCr black to full-range RGB.
      {{64, 501.5, 501.5, 1023, 8}, 0, {0, 0, 0, 255}},
  };
  for (const ColorCase& c : cases) {
    // No case expects -1, so a component that is left unwritten fails the comparison.
    double out[4] = {-1, -1, -1, -1};
    c.in.ConvertTo(out, c.target);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(out[k], c.expect[k], 1e-9) << c.in.space << "->" << c.target << " component " << k;
    }
  }
  // The first case again, against a literal instead of the formula: 130944 / 255 is 513.50588,
  // which lies within 5e-5 of 513.5059.
  double out[4] = {0, 0, 0, 0};
  StreamsColor({255, 0, 128, 255, 0}).ConvertTo(out, 1);
  EXPECT_NEAR(out[2], 513.5059, 5e-5);
}

TEST(StreamsColorTest, SpacesOutsideTheTableWriteNothing) {
  // Each pair has one side just outside the valid numbers 0 to 10, so source and target are
  // checked separately.
  for (const auto& [space, target] : {std::pair{0, 11}, std::pair{0, -1}, std::pair{11, 0}, std::pair{-1, 4}}) {
    StreamsColor color(1, 2, 3, 4, space);
    double out[4] = {7, 7, 7, 7};
    color.ConvertTo(out, target);
    for (double v : out) {
      EXPECT_EQ(v, 7.0);
    }
  }
}

// A colour at the top of all its YCbCr ranges lies outside RGB, so results have to be clamped
// after the conversion too. The comparisons have no tolerance: even a rounding error past a bound
// fails.
TEST(StreamsColorTest, EveryConversionStaysInsideTheTargetBounds) {
  for (std::int32_t s = 0; s < 11; ++s) {
    const StreamsColorSpaceRow& from = StreamsColorSpaceTable[s];
    for (double t : {0.0, 0.25, 1.0}) {
      StreamsColor color;
      color.space = s;
      for (int k = 0; k < 4; ++k) {
        // The same fraction is taken of each component's range; in space 0, t = 0.25 gives 63.75
        // of 255.
        color.c[k] = from.low[k] + t * (from.high[k] - from.low[k]);
      }
      for (std::int32_t target = 0; target < 11; ++target) {
        double out[4];
        color.ConvertTo(out, target);
        for (int k = 0; k < 4; ++k) {
          EXPECT_GE(out[k], StreamsColorSpaceTable[target].low[k]);
          EXPECT_LE(out[k], StreamsColorSpaceTable[target].high[k]);
        }
      }
    }
  }
}

// Aligned sizing asks for the size plus 1024 bytes and allocates only when the capacity is below
// that sum. From a capacity of 1124, a size of 50 needs 1074 and keeps the block, while 200 needs
// 1224 and gets a new one.
TEST(StreamsBufferTest, AlignedSizingKeepsALargeEnoughAllocation) {
  StreamsBuffer b;
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Alignment(), 1u);
  b.SetSizeAligned(100);
  EXPECT_EQ(b.Capacity(), 1124u);
  EXPECT_EQ(b.Size(), 100u);
  EXPECT_EQ(b.Alignment(), 512u);
  std::uint8_t* first = b.Data();
  ASSERT_NE(first, nullptr);
  first[1123] = 1;  // the whole capacity is usable
  b.SetSizeAligned(50);
  EXPECT_EQ(b.Data(), first);
  EXPECT_EQ(b.Capacity(), 1124u);
  EXPECT_EQ(b.Size(), 50u);
  b.SetSizeAligned(200);
  EXPECT_EQ(b.Capacity(), 1224u);
  EXPECT_EQ(b.Size(), 200u);
  b.Data()[1223] = 1;
}

TEST(StreamsBufferTest, PlainSizing) {
  StreamsBuffer b;
  // A size of zero on an empty buffer allocates nothing, so the data pointer stays null.
  b.SetSize(0);
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.Capacity(), 0u);
  b.SetSize(16);
  EXPECT_EQ(b.Capacity(), 16u);
  b.Data()[15] = 1;
  // Plain sizing adds no slack, and a smaller size changes only Size(), not the capacity.
  b.SetSize(4);
  EXPECT_EQ(b.Capacity(), 16u);
  EXPECT_EQ(b.Size(), 4u);
  EXPECT_EQ(b.Alignment(), 1u);
  b.SetSizeAligned(4);  // 16 < 4 + 1024: made anew
  EXPECT_EQ(b.Capacity(), 1028u);
  b.SetSize(8);  // keeps the aligned allocation and its alignment
  EXPECT_EQ(b.Capacity(), 1028u);
  EXPECT_EQ(b.Alignment(), 512u);
  b.Release();
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Capacity(), 0u);
  EXPECT_EQ(b.Size(), 0u);
}

// In 32 bits 0xFFFFFFFF + 1024 wraps to 1023, which would seem to fit the 1034 bytes already held.
// The request must throw instead, and the earlier block is given up as well.
TEST(StreamsBufferTest, AlignedSizeWhoseSlackWouldWrapFailsAndLeavesTheBufferEmpty) {
  StreamsBuffer b;
  b.SetSizeAligned(10);
  EXPECT_THROW(b.SetSizeAligned(0xFFFFFFFFu), std::bad_alloc);
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.Capacity(), 0u);
}

TEST(StreamsRectTest, WidthAndHeightSetting) {
  StreamsRect r;
  // A negative width puts the left edge at -5 and the right edge at 0, so the edges stay in order
  // and Width() is positive.
  r.SetWidth(-5);
  EXPECT_EQ(r, StreamsRect(-5, 0, 0, 0));
  EXPECT_EQ(r.Width(), 5);
  StreamsRect h(0, 9, 0, 3);
  // The height is laid out from 0, not from the old top: edges 9 and 3 become 0 and 7, and a
  // height of -2 then gives -2 and 0.
  h.SetHeight(7);
  EXPECT_EQ(h.top, 0);
  EXPECT_EQ(h.bottom, 7);
  EXPECT_EQ(h.Height(), 7);
  h.SetHeight(-2);
  EXPECT_EQ(h.top, -2);
  EXPECT_EQ(h.bottom, 0);
  // A rectangle given out of order is put in order by either setter.
  StreamsRect o(0, 8, 0, 2);
  o.SetWidth(3);
  EXPECT_EQ(o, StreamsRect(0, 2, 3, 8));
}

// The full span is 2^32 - 1, which does not fit in 32 signed bits, so the subtraction has to be
// done in 64.
TEST(StreamsRectTest, ExtentsDoNotOverflow) {
  StreamsRect r(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(r.Width(), 0xFFFFFFFFll);
  EXPECT_EQ(r.Height(), 0xFFFFFFFFll);
}

TEST(StreamsPathTest, CopiesAndClears) {
  StreamsPath p(u"C:\\Caps\\\u00e9t\u00e9");
  StreamsPath q;
  EXPECT_TRUE(q.IsEmpty());
  q = p;
  EXPECT_EQ(q, p);
  // The length counts UTF-16 units without the terminator: 8 up to and including the second
  // backslash, then 3 for the name.
  EXPECT_EQ(q.Length(), 11u);
  EXPECT_EQ(q.Text()[8], u'\u00e9');
  EXPECT_TRUE(p.Clear());
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.Text()[0], u'\0');
  // The copy has its own text, so clearing the source leaves it whole.
  EXPECT_EQ(q.Length(), 11u);
  q.Assign(nullptr);
  EXPECT_TRUE(q.IsEmpty());
}

TEST(FillPixels24Test, WritesCountPixels) {
  // There is room for three pixels but only two are written, so the last three bytes show any
  // overrun.
  std::uint8_t bytes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  FillPixels24(bytes, 1, 2, 3, 2);
  const std::uint8_t expect[9] = {1, 2, 3, 1, 2, 3, 0, 0, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(bytes[i], expect[i]) << i;
  }
  FillPixels24(bytes, 9, 9, 9, 0);
  EXPECT_EQ(bytes[0], 1);
  // A null destination is accepted even with a count above zero, and nothing is written.
  FillPixels24(nullptr, 9, 9, 9, 5);
}

}  // namespace
