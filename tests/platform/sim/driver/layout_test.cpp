// Invariants of the simulated driver's layout tables, and their agreement with the
// boundary's Windows vocabulary.
#include <set>

#include "platform/sim/driver/layout.h"
#include "tests/platform/sim/driver/fixture.h"

namespace {

namespace layout = plat::sim::layout;

// These tests use no fixture because the tables are constants and need no machine.
TEST(SimDriverLayout, RequestShapesHaveUniqueIdsAndRoomForAHead) {
  std::set<std::uint32_t> ids;
  for (const layout::RequestShape& shape : layout::kRequestShapes) {
    EXPECT_TRUE(ids.insert(shape.id).second) << shape.id;
    EXPECT_GE(shape.size, layout::kHeadSize) << shape.id;
    EXPECT_NE(shape.allowed, 0u) << shape.id;
    EXPECT_EQ(shape.allowed & ~(layout::kAllowGet | layout::kAllowSet), 0u) << shape.id;
    // Compares addresses, so the lookup must return this very row and not an equal copy.
    EXPECT_EQ(layout::FindRequestShape(shape.id), &shape);
  }
  for (std::uint32_t unused : {1u, 10u, 13u, 19u}) EXPECT_EQ(layout::FindRequestShape(unused), nullptr);
  // The shift is the last 4-byte field: the register request ends right behind it.
  EXPECT_EQ(layout::kRegisterShiftOffset + 4, layout::FindRequestShape(layout::kIdRegister)->size);
}

TEST(SimDriverLayout, BoardTypeGuidsAreDistinctAndMatchTheBoundaryForm) {
  std::set<layout::Bytes16> guids;
  for (const layout::BoardTypeInfo& info : layout::kBoardTypes) {
    EXPECT_TRUE(guids.insert(info.interface_guid).second) << info.type;
  }
  // The same GUIDs written as the boundary's struct and laid out by hand.
  const std::pair<std::uint32_t, plat::GUID> as_struct[] = {{8, kType8Guid}, {256, kType256Guid}, {2, kType2Guid}};
  for (const auto& [type, guid] : as_struct) {
    // Both forms are compared as 16 raw bytes, so a field laid out in the wrong byte order shows
    // up.
    Record bytes(16, 0);
    PutGuid(bytes, guid);
    const layout::BoardTypeInfo* info = layout::FindBoardType(type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Record(info->interface_guid.begin(), info->interface_guid.end()), bytes) << type;
  }
}

TEST(SimDriverLayout, ControlCodesAgreeWithTheWindowsFormula) {
  EXPECT_EQ(layout::kKsPropertyCode, plat::IOCTL_KS_PROPERTY);
  for (const layout::RequestShape& shape : layout::kRequestShapes) {
    // CTL_CODE shifts the function number left by two bits, so consecutive Ids are 4 apart,
    // starting from 0x221800.
    EXPECT_EQ(layout::kDirectCodeBase + layout::kDirectCodeStep * shape.id,
              plat::CTL_CODE(plat::FILE_DEVICE_UNKNOWN, 0x600 + shape.id, plat::METHOD_BUFFERED, plat::FILE_ANY_ACCESS));
  }
  // One code is pinned as a plain number: 0x221800 + 4 x 17 = 0x221844.
  EXPECT_EQ(layout::kDirectCodeBase + layout::kDirectCodeStep * layout::kIdBitFile, 0x221844u);
}

}  // namespace
