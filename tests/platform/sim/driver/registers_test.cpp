// Register requests of the simulated driver: the mask-and-shift rule, virtual registers per
// board and their side effects, read-only registers, reset values.
#include "tests/platform/sim/driver/fixture.h"

namespace {

using plat::sim::BoardKey;

// Sends register reads and writes through board handles and compares the answers with the
// machine's own view of the same board. Plain registers follow one mask-and-shift rule, read-only
// ones accept a write and drop it, and the ownership registers act on what is written to them.
// Tests seed a starting value with SetRegister or by a request, send the request under test, then
// read back by handle or by board key. A board key pairs the board type with an index, and two
// boards share no register state.
struct FieldCase {
  const char* what;
  std::uint32_t before;
  std::uint32_t value;
  std::uint32_t mask;
  std::uint32_t shift;
  std::uint32_t after;  // the register after the write
  std::uint32_t read;   // the same field read back
};

// A write gives (before & ~mask) | ((value << shift) & mask), and a read gives (register & mask)
// >> shift. In the geometry case 5 << 3 is 0x28, and 0xFFFFFF87 | 0x28 is 0xFFFFFFAF. In the split
// case 0xFF << 4 is 0xFF0, of which the mask 0x0F0F keeps 0xF00; the read shifts that to 0xF0
// without closing the gap in the mask.
constexpr FieldCase kFieldCases[] = {
    {"whole register", 0xDEADBEEF, 0x12345678, kWhole, 0, 0x12345678, 0x12345678},
    {"geometry bits 3-6 among ones", 0xFFFFFFFF, 5, 0x78, 3, 0xFFFFFFAF, 5},
    {"value wider than the field is cut", 0x00000000, 0xFF, 0x1E, 1, 0x0000001E, 0xF},
    {"bit 6 alone", 0x00000000, 3, 0x40, 6, 0x00000040, 1},
    {"top bit", 0x00000001, 1, 0x80000000, 31, 0x80000001, 1},
    {"mask 0 changes nothing", 0xCAFEF00D, 0xFFFFFFFF, 0, 0, 0xCAFEF00D, 0},
    {"field value 0 clears only the field", 0xFFFFFFFF, 0, 0x300000, 20, 0xFFCFFFFF, 0},
    {"split mask", 0x00000000, 0xFF, 0x0F0F, 4, 0x00000F00, 0xF0},
    {"value bits outside the mask are dropped", 0x00000000, 0x1234, 0xFF00, 0, 0x00001200, 0x1200},
    {"byte field", 0x000000FF, 0x12, 0xFF00, 8, 0x000012FF, 0x12},
};

TEST_F(SimDriverTest, WriteChangesOnlyTheMaskedBitsAndReadAnswersTheShiftedField) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t reg : {1u, 10270u}) {  // a hardware and a virtual register
      // Seeding before the write makes the cases independent of their order in the table.
      ASSERT_TRUE(machine().SetRegister({8, 0}, reg, c.before));
      EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, reg, c.value, c.mask, c.shift));
      EXPECT_EQ(machine().Register({8, 0}, reg), c.after);
      // 0xBAD is the expected read of no case, so a read that succeeds without filling in the
      // value is caught.
      std::uint32_t read = 0xBAD;
      EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, reg, &read, c.mask, c.shift));
      EXPECT_EQ(read, c.read);
    }
  }
  EXPECT_TRUE(plat::CloseDeviceHandle(h));
}

TEST_F(SimDriverTest, ReadAnswersTheWholeRecordWithOnlyTheValueFilledIn) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  ASSERT_TRUE(machine().SetRegister({8, 0}, 0, 0x00000ABC));
  Record sent = RegisterRecord(kType8Guid, 1, 0, 0, 0x78, 3);
  // The 0xEE filler shows bytes the driver left unwritten, because the whole 40-byte answer is
  // compared with the request.
  Record answer(40, 0xEE);
  plat::DWORD returned = 0;
  ASSERT_TRUE(plat::DeviceIoControl(h, kKsCode, sent.data(), 40, answer.data(), 40, &returned));
  EXPECT_EQ(returned, 40u);
  Record expected = sent;
  // The value sits at byte 28. Here 0xABC & 0x78 is 0x38, and shifted right by 3 it is 7; the rest
  // of the record comes back as sent.
  Put32(expected, 28, (0xABCu & 0x78) >> 3);
  EXPECT_EQ(answer, expected);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, BoardsOfBothDirectAndPropertyCodesAnswerRegisterRequests) {
  // Indexes count per board type, so this board is {256, 0} although a type 8 board already has
  // index 0.
  machine().AddBoard(Spec(256));
  plat::HANDLE h = OpenBoard(kType256Guid, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  std::uint32_t id = 0;
  ASSERT_TRUE(ReadRegister(h, kType256Guid, kDirectRegisterCode, 50, &id));
  EXPECT_EQ(id, plat::sim::kDefaultBoardId);
  EXPECT_TRUE(WriteRegister(h, kType256Guid, kDirectRegisterCode, 10371, 0xDB02));
  EXPECT_EQ(machine().Register({256, 0}, 10371), 0xDB02u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, EveryBoardKeepsItsOwnRegistersAndVirtualRegisters) {
  plat::sim::BoardSpec merva4 = Spec(8);
  merva4.board_id = 0x10518400;
  // Joins the default type 8 board, so the new one is index 1 and opens as the second handle.
  machine().AddBoard(merva4);
  plat::HANDLE first = OpenBoard(kType8Guid, 0);
  plat::HANDLE second = OpenBoard(kType8Guid, 1);
  ASSERT_NE(first, plat::INVALID_HANDLE_VALUE);
  ASSERT_NE(second, plat::INVALID_HANDLE_VALUE);

  EXPECT_TRUE(WriteRegister(first, kType8Guid, kKsCode, 10270, 1));
  EXPECT_TRUE(WriteRegister(first, kType8Guid, kKsCode, 10371, 0xDB01));
  EXPECT_TRUE(WriteRegister(second, kType8Guid, kKsCode, 10371, 0xDB02));
  // The mask leaves bits 0 to 2 alone, so the default 4 survives beside the new field: 4 | (9 <<
  // 3) is 0x4C.
  EXPECT_TRUE(WriteRegister(second, kType8Guid, kKsCode, 0, 9, 0x78, 3));

  struct Expect {
    plat::HANDLE h;
    std::uint32_t reg;
    std::uint32_t value;
  };
  // Pairs the same register on both handles. A value leaking across boards would show as 1 in the
  // second board's 10270 or as equal values in 10371.
  const Expect expects[] = {
      {first, 10270, 1},           {second, 10270, 0},          {first, 10371, 0xDB01},
      {second, 10371, 0xDB02},     {first, 0, 0x4},             {second, 0, 0x4 | (9 << 3)},
      {first, 50, 0x10294700},     {second, 50, 0x10518400},    {first, 10002, 0x2000},
  };
  for (const Expect& e : expects) {
    std::uint32_t value = 0xBAD;
    EXPECT_TRUE(ReadRegister(e.h, kType8Guid, kKsCode, e.reg, &value));
    EXPECT_EQ(value, e.value) << "register " << e.reg;
  }
  plat::CloseDeviceHandle(first);
  plat::CloseDeviceHandle(second);
}

TEST_F(SimDriverTest, OwnershipRegistersCountUsesAndReleaseByProcessId) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  auto write = [&](std::uint32_t reg, std::uint32_t value) {
    EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, reg, value)) << reg;
  };
  auto read = [&](std::uint32_t reg) {
    std::uint32_t value = 0xBAD;
    EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, reg, &value)) << reg;
    return value;
  };
  const std::uint32_t code = 0x3842494D;  // '8BIM'
  // Taking a free board: forced release of process 0, reset, then code, count and pid.
  write(10186, 0);
  write(10055, 0);
  write(10185, code);
  // Writing 0 sets the count to zero and writing 1 adds to it, so this reset makes the next write
  // give exactly 1.
  write(10055, 0);
  write(10055, 1);
  write(10184, 4242);
  EXPECT_EQ(read(10185), code);
  EXPECT_EQ(read(10184), 4242u);
  EXPECT_EQ(read(10055), 1u);

  write(10055, 1);  // one more use
  write(10055, 1);
  EXPECT_EQ(read(10055), 3u);
  write(10056, 1);  // release one
  EXPECT_EQ(read(10055), 2u);
  // The release register acts on the write and keeps nothing, so it reads as 0 afterwards.
  EXPECT_EQ(read(10056), 0u);

  write(10186, 99);  // another process's id releases nothing
  EXPECT_EQ(read(10184), 4242u);
  // The id matches the one in 10184, so both the owner's id and its code are cleared.
  write(10186, 4242);
  EXPECT_EQ(read(10184), 0u);
  EXPECT_EQ(read(10185), 0u);
  EXPECT_EQ(read(10186), 0u);
  write(10055, 0);
  EXPECT_EQ(read(10055), 0u);
  write(10056, 1);  // never below 0
  EXPECT_EQ(read(10055), 0u);
  plat::CloseDeviceHandle(h);
}

// A masked write to the use count is merged into the count first: the side effect (1 adds
// a use, anything else is taken as the count) sees the merged value, not the written field.
TEST_F(SimDriverTest, MaskedWriteToTheUseCountIsMergedBeforeItActs) {
  struct UseCountCase {
    const char* what;
    std::uint32_t before, value, mask, shift, after;
  };
  // The merged value decides the effect. Writing 1 into the upper half of 2 merges to 0x00010002,
  // which is not 1 and is stored as the count. Clearing bit 1 of a count of 1 merges to 1 again,
  // and that adds a use and gives 2, although the field written was 0.
  constexpr UseCountCase kCases[] = {
      {"whole register, 1 adds a use", 3, 1, kWhole, 0, 4},
      {"whole register, 0 resets", 3, 0, kWhole, 0, 0},
      {"0 into the second byte leaves the count", 2, 0, 0xFF00, 8, 2},
      {"1 into the upper half is stored merged", 2, 1, 0xFFFF0000, 16, 0x00010002},
      {"merged to 1 adds a use", 1, 0, 0x2, 1, 2},
      {"a 1 in bit 0 of 6 makes 7", 6, 1, 0x1, 0, 7},
      {"mask 0 writes the count back as it is", 5, 0xFFFFFFFF, 0, 0, 5},
  };
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  for (const UseCountCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // SetRegister stores the count without the adding effect. Otherwise the case that starts from
    // 1 would add to the 0x00010002 left by the case before it.
    ASSERT_TRUE(machine().SetRegister({8, 0}, 10055, c.before));
    EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 10055, c.value, c.mask, c.shift));
    EXPECT_EQ(machine().Register({8, 0}, 10055), c.after);
  }
  // The release register reads as 0, so its merged value is the written field.
  ASSERT_TRUE(machine().SetRegister({8, 0}, 10055, 3));
  EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 10056, 1, 0x1, 0));
  EXPECT_EQ(machine().Register({8, 0}, 10055), 2u);
  EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, 10056, 1, 0x2, 0));  // field 0: no release
  EXPECT_EQ(machine().Register({8, 0}, 10055), 2u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, ReadOnlyRegistersAcceptWritesAndKeepTheirValue) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  for (std::uint32_t reg : {18u, 21u, 22u, 50u, 54u, 55u, 232u, 10002u, 10273u}) {
    // The inverted value differs from the old one in all 32 bits, so even one bit getting through
    // would show. The write must still report success.
    const std::uint32_t before = *machine().Register({8, 0}, reg);
    EXPECT_TRUE(WriteRegister(h, kType8Guid, kKsCode, reg, ~before)) << reg;
    EXPECT_EQ(machine().Register({8, 0}, reg), before) << reg;
  }
  plat::CloseDeviceHandle(h);
}

// Fixes the defaults other tests rely on: the two-board test expects 0x4 in register 0, 0x10294700
// in 50 and 0x2000 in 10002 without writing them.
TEST_F(SimDriverTest, DefaultBoardShowsALive1080i5994Signal) {
  EXPECT_EQ(machine().Register({8, 0}, 0), 0x4u);     // 1080i, geometry 0, rate 4
  EXPECT_EQ(machine().Register({8, 0}, 22), 0x44u);   // input 1: rate 4, geometry code 4, interlaced
  EXPECT_EQ(machine().Register({8, 0}, 50), 0x10294700u);
  EXPECT_EQ(machine().Register({8, 0}, 10002), 0x2000u);
  EXPECT_EQ(machine().Register({8, 0}, 10184), 0u);  // no owner
}

TEST_F(SimDriverTest, TestsSetTheDriversReportedVirtualRegisters) {
  // 10121, 10169, 10269 and 10367 store like any register; 10273 follows the input but a
  // test can set it directly.
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  for (std::uint32_t reg : {10121u, 10169u, 10269u, 10273u, 10367u}) {
    // 10273 drops writes sent by request, as the read-only test shows, so the value has to go in
    // through the machine.
    ASSERT_TRUE(machine().SetRegister({8, 0}, reg, 19));
    std::uint32_t v = 0;
    ASSERT_TRUE(ReadRegister(h, kType8Guid, kKsCode, reg, &v));
    EXPECT_EQ(v, 19u) << reg;
  }
  // Checked again after the loop: setting 10367 and reading registers did not make 10273 return to
  // the value taken from the input.
  EXPECT_EQ(machine().Register({8, 0}, 10273), 19u);
  plat::CloseDeviceHandle(h);
}

}  // namespace
