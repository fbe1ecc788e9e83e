/*
 * Guards the byte layout of the records shared with a module and the host's watch over them. The
 * field maps are checked first for order and for which fields a module may write, then the fill
 * pattern in places the host leaves alone. The last test sends a small entry point through the
 * host's Call, lets it alter one byte, and expects a complaint exactly when the map does not give
 * that byte to the module.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/host/testhost/demanding_host.h"

namespace {

using namespace plat::host;

// The host's map of the acquire record: in order, without overlaps, within the record,
// and with exactly the fields the module hands over marked writable.
TEST(HostRecords, FieldMapsCoverTheRecordsInOrder) {
  for (auto [fields, bytes] : {std::pair{testhost::AcquireRecordFields(), testhost::kAcquireRecordBytes},
                               std::pair{testhost::AboutRecordFields(), testhost::kAboutRecordBytes}}) {
    // One past the end of the previous field. A field may start later than this, which leaves
    // padding, but not earlier, which would be an overlap.
    std::size_t end = 0;
    for (const testhost::RecordField& field : fields) {
      EXPECT_GE(field.offset, end) << field.name;
      EXPECT_GT(field.size, 0u) << field.name;
      end = field.offset + field.size;
    }
    EXPECT_LE(end, bytes);
  }
  // Compared as a set of names, so a field newly marked writable fails the test just as a missing
  // one does.
  std::set<std::string> writable;
  for (const testhost::RecordField& field : testhost::AcquireRecordFields()) {
    if (field.module_writes) writable.insert(field.name);
  }
  const std::set<std::string> expected = {
      "maxData",     "imageMode", "imageSize",    "depth",        "planes",
      "imageHRes",   "imageVRes", "redLUT",       "greenLUT",     "blueLUT",
      "data",        "theRect",   "loPlane",      "hiPlane",      "colBytes",
      "rowBytes",    "planeBytes", "canTranspose", "wantReadBack", "acquireAgain",
      "wantFinalize", "isFirstAlphaTransparency", "PluginUsing32BitCoordinates", "imageSize32", "theRect32",
  };
  EXPECT_EQ(writable, expected);
  // The About record is read-only to the module throughout.
  for (const testhost::RecordField& field : testhost::AboutRecordFields()) EXPECT_FALSE(field.module_writes);
}

// What the host leaves to the pattern: the fields it neither sets nor lets the module
// write, and the padding.
TEST(HostRecords, UntouchedFieldsHoldThePattern) {
  testhost::DemandingHost host;
  const auto* acquire = reinterpret_cast<const std::uint8_t*>(&host.record());
  // Includes both named fields and padding: 848 is the start of filename, while 1158 and 1575 lie
  // between or after fields.
  for (std::size_t offset : {848u, 1103u, 1124u, 1184u, 1304u, 1345u, 1472u, 1571u, 4u, 1158u, 1575u}) {
    EXPECT_EQ(acquire[offset], testhost::kRecordPattern) << offset;
  }
  const auto* about = reinterpret_cast<const std::uint8_t*>(&host.about());
  // 24 and 267 are the first and last bytes of the reserved field, and 271 is in the padding that
  // starts at 268.
  for (std::size_t offset : {24u, 267u, 271u}) EXPECT_EQ(about[offset], testhost::kRecordPattern) << offset;
}

// An entry point that flips one byte of the parameter block it is given.
std::size_t gFlipOffset = 0;
// An entry point has no parameter for a test's own data, so the offset arrives through the global.
// Flipping all bits changes the byte whatever it held; storing a fixed value could match the old
// one and go unseen.
void FlipOneByte(int16, void* block, std::intptr_t*, int16* result) {
  static_cast<std::uint8_t*>(block)[gFlipOffset] ^= 0xFF;
  *result = noErr;
}

TEST(HostRecords, OnlyTheModulesFieldsMayChangeInACall) {
  struct Case {
    int16 selector;
    std::size_t offset;
    const char* complaint;  // null: the write is allowed
  } cases[] = {
      {acquireSelectorStart, 24, nullptr},     // maxData
      {acquireSelectorStart, 1156, nullptr},   // canTranspose
      {acquireSelectorStart, 1344, nullptr},   // isFirstAlphaTransparency
      {acquireSelectorStart, 1415, nullptr},   // last byte of PluginUsing32BitCoordinates
      {acquireSelectorContinue, 1439, nullptr},  // last byte of theRect32
      {acquireSelectorPrepare, 1280, nullptr},   // wantFinalize
      {acquireSelectorStart, 848, "Start wrote acquire record.filename (offset 848)"},
      {acquireSelectorStart, 944, "Start wrote acquire record.filename (offset 848)"},
      {acquireSelectorContinue, 1232, "Continue wrote acquire record.bufferProcs (offset 1232)"},
      {acquireSelectorFinish, 1256, "Finish wrote acquire record.canReadBack (offset 1256)"},
      {acquireSelectorFinalize, 1408, "Finalize wrote acquire record.HostSupports32BitCoordinates (offset 1408)"},
      {acquireSelectorPrepare, 1158, "Prepare wrote acquire record.(padding) (offset 1158)"},
      {acquireSelectorStart, 1575, "Start wrote acquire record.(padding) (offset 1572)"},
      {acquireSelectorAbout, 0, "About wrote About record.platformData (offset 0)"},
      {acquireSelectorAbout, 200, "About wrote About record.reserved (offset 24)"},
      {acquireSelectorAbout, 270, "About wrote About record.(padding) (offset 268)"},
  };
  // A new host for each case keeps the flipped byte and the complaint of one case out of the next.
  // The complaint names the start of the field and not the byte changed: a write at 944 is
  // reported at 848, and one at 1575 at 1572.
  for (const Case& c : cases) {
    testhost::DemandingHost host;
    gFlipOffset = c.offset;
    host.Call(FlipOneByte, c.selector);
    const std::vector<std::string> complaints = host.Complaints();
    if (c.complaint == nullptr) {
      EXPECT_TRUE(complaints.empty()) << c.offset << ": " << complaints.front();
    } else {
      // Stops the test on an empty list, as the next line reads its first entry.
      ASSERT_EQ(complaints.size(), 1u) << c.offset;
      // rfind from position 0 finds the text only at the very start, so the complaint may go on
      // after the part given in the table.
      EXPECT_EQ(complaints[0].rfind(c.complaint, 0), 0u) << complaints[0];
    }
  }
}

}  // namespace
