// Requests the simulated driver refuses, and the log it keeps of every request per handle.
#include "tests/platform/sim/driver/fixture.h"

#include <functional>

namespace {

using plat::sim::LoggedRequest;

// A request as a test sends it: control code, request bytes and the answer buffer's size.
struct Request {
  // The defaults form a valid request, a whole-register write of 0x55 to register 1 of a type 8
  // board. A refusal can therefore be put down to what the case changed.
  std::uint32_t code = kKsCode;
  Record bytes = RegisterRecord(kType8Guid, 2, 1, 0x55, kWhole, 0);
  // Equals the record's length. Cases that resize the record change this too, so that the two
  // sizes still agree.
  std::size_t answer_size = 40;
};

// The board type picks the handle and the starting request, spoil edits that request in place, and
// error is the last error expected after the call.
struct RefusalCase {
  const char* what;
  std::uint32_t board_type;
  std::function<void(Request&)> spoil;
  std::uint32_t error;
};

// The edits go by byte offset: property set at 0, Id at 16, flags at 20, register at 24, shift at
// 36. For a register record, too short a record or answer gives 122 and too long a one gives 87. A
// foreign property set gives 1170, an unused Id 1168, and a control code of the wrong kind for the
// board 1. Adding 4 * 3 to the direct code moves its function number up by 3, because that number
// starts at bit 2, while the head still names Id 0.
const RefusalCase kRefusals[] = {
    {"record shorter than a head", 8, [](Request& r) { r.bytes.resize(23); r.answer_size = 23; }, 122},
    {"register record one byte short", 8, [](Request& r) { r.bytes.resize(39); r.answer_size = 39; }, 122},
    {"register record one byte long", 8, [](Request& r) { r.bytes.resize(41); r.answer_size = 41; }, 87},
    {"answer buffer too small", 8, [](Request& r) { r.answer_size = 36; }, 122},
    {"answer buffer too large", 8, [](Request& r) { r.answer_size = 48; }, 87},
    {"property set of another board type", 8, [](Request& r) { PutGuid(r.bytes, kType256Guid); }, 1170},
    {"property set of type 2 on type 256", 256,
     [](Request& r) { r.code = kDirectRegisterCode; PutGuid(r.bytes, kType2Guid); }, 1170},
    {"flags 0", 8, [](Request& r) { Put32(r.bytes, 20, 0); }, 87},
    {"flags get and set", 8, [](Request& r) { Put32(r.bytes, 20, 3); }, 87},
    {"flags 4", 8, [](Request& r) { Put32(r.bytes, 20, 4); }, 87},
    {"direct code to a property-code board", 8, [](Request& r) { r.code = kDirectRegisterCode; }, 1},
    {"property code to a direct-code board", 256, [](Request& r) { r.code = kKsCode; }, 1},
    {"direct code of another Id than the head's", 256, [](Request& r) { r.code = kDirectRegisterCode + 4 * 3; }, 87},
    {"unused Id 1", 8, [](Request& r) { Put32(r.bytes, 16, 1); }, 1168},
    {"unused Id 10", 8, [](Request& r) { Put32(r.bytes, 16, 10); }, 1168},
    {"unused Id 13", 8, [](Request& r) { Put32(r.bytes, 16, 13); }, 1168},
    {"Id beyond the last", 8, [](Request& r) { Put32(r.bytes, 16, 19); }, 1168},
    {"status request with set flags", 8,
     [](Request& r) { r.bytes = Head(112, kType8Guid, 7, 2); r.answer_size = 112; }, 87},
    {"ring control with get flags", 8,
     [](Request& r) { r.bytes = Head(56, kType8Guid, 6, 1); r.answer_size = 56; }, 87},
    {"transfer answered into the record instead of its own buffer", 8,
     [](Request& r) { r.bytes = Head(360, kType8Guid, 9, 1); r.answer_size = 360; }, 87},
    {"hardware register beyond the register space", 8, [](Request& r) { Put32(r.bytes, 24, 4096); }, 87},
    {"register between hardware and virtual", 8, [](Request& r) { Put32(r.bytes, 24, 9999); }, 87},
    {"virtual register beyond the driver's", 8, [](Request& r) { Put32(r.bytes, 24, 11000); }, 87},
    {"shift 32", 8, [](Request& r) { Put32(r.bytes, 36, 32); }, 87},
    {"read with shift 40", 8, [](Request& r) { Put32(r.bytes, 20, 1); Put32(r.bytes, 36, 40); }, 87},
    {"frame-ring status request whose command is not status", 8,
     [](Request& r) { r.bytes = Head(112, kType8Guid, 7, 1); r.answer_size = 112; }, 87},
};

// Runs each case on a newly opened handle and checks four things: the error, the untouched answer
// buffer, the unchanged target register and the log entry.
TEST_F(SimDriverTest, MalformedRequestsAreRefusedWithTheirErrorAndChangeNothing) {
  machine().AddBoard(Spec(256));
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.what);
    const plat::GUID& set = c.board_type == 256 ? kType256Guid : kType8Guid;
    plat::HANDLE h = OpenBoard(set, 0);
    ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
    // Built anew in each round, so the edits of one case do not carry over to the next.
    Request request;
    if (c.board_type == 256) {
      // The defaults address a type 8 board and have to be adapted before spoil runs. Done later,
      // this would overwrite the property set that the type 2 case puts in; left out, the type 256
      // cases could fail for a reason other than the one they name.
      request.code = kDirectRegisterCode;
      PutGuid(request.bytes, kType256Guid);
    }
    c.spoil(request);
    // Register 1 is the target of the default write, so a refused request that was carried out
    // anyway would leave 0x55 here.
    const std::uint32_t before = *machine().Register({c.board_type, 0}, 1);
    Record answer(request.answer_size, 0xAB);
    // Starts nonzero so that the 0 expected below proves the failing call wrote the count.
    plat::DWORD returned = 77;
    plat::SetLastError(0);
    EXPECT_FALSE(plat::DeviceIoControl(h, request.code, request.bytes.data(),
                                       static_cast<plat::DWORD>(request.bytes.size()), answer.data(),
                                       static_cast<plat::DWORD>(answer.size()), &returned));
    EXPECT_EQ(plat::GetLastError(), c.error);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(answer, Record(request.answer_size, 0xAB)) << "a refused request writes no answer";
    EXPECT_EQ(machine().Register({c.board_type, 0}, 1), before);

    const std::vector<LoggedRequest> log = machine().Log(h);
    // The handle is new in this round, so its log holds just this one request.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].result);
    EXPECT_EQ(log[0].error, c.error);
    // The bytes are logged as sent, even when the record is too short to hold a head, as with the
    // 23-byte case.
    EXPECT_EQ(log[0].bytes, request.bytes);
    EXPECT_EQ(log[0].control_code, request.code);
    EXPECT_TRUE(plat::CloseDeviceHandle(h));
  }
}

TEST_F(SimDriverTest, NullBuffersWithSizesAreRefused) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  // A valid read of register 50, used as request in one call and as answer buffer in another, so
  // the null pointer is what gets refused.
  Record r = RegisterRecord(kType8Guid, 1, 50, 0, kWhole, 0);
  EXPECT_FALSE(plat::DeviceIoControl(h, kKsCode, nullptr, 40, r.data(), 40, nullptr));
  EXPECT_EQ(plat::GetLastError(), 87u);
  EXPECT_FALSE(plat::DeviceIoControl(h, kKsCode, r.data(), 40, nullptr, 40, nullptr));
  EXPECT_EQ(plat::GetLastError(), 87u);
  // With no bytes announced, the null pointers are not the complaint: the request is shorter than
  // a head and gets 122 instead of 87.
  EXPECT_FALSE(plat::DeviceIoControl(h, kKsCode, nullptr, 0, nullptr, 0, nullptr));
  EXPECT_EQ(plat::GetLastError(), 122u);
  // Refused calls count too, including the two that passed no request bytes.
  EXPECT_EQ(machine().Log(h).size(), 3u);
  plat::CloseDeviceHandle(h);
}

TEST_F(SimDriverTest, EveryRequestIsLoggedWithItsHandle) {
  // Fixes the value behind the masked read through b: 0x4 & 0x7 is the 4 expected in its log.
  machine().SetRegister({8, 0}, 0, 0x4);
  plat::HANDLE a = OpenBoard(kType8Guid, 0);
  plat::HANDLE b = OpenBoard(kType8Guid, 0);
  // Both handles open the same board yet must differ, because the log is looked up by handle.
  ASSERT_NE(a, b);

  std::uint32_t value = 0;
  EXPECT_TRUE(WriteRegister(a, kType8Guid, kKsCode, 10371, 0xDB01));
  EXPECT_TRUE(ReadRegister(b, kType8Guid, kKsCode, 0, &value, 0x7, 0));
  // Register 5000 lies between the hardware and the virtual registers, so this write fails with
  // 87. It must still appear in the log, in its place between the two requests that succeed.
  EXPECT_FALSE(WriteRegister(a, kType8Guid, kKsCode, 5000, 1));
  EXPECT_TRUE(ReadRegister(a, kType8Guid, kKsCode, 10371, &value));
  EXPECT_TRUE(plat::CloseDeviceHandle(a));
  EXPECT_TRUE(plat::CloseDeviceHandle(b));

  struct Expect {
    std::uint32_t flags, reg, value, mask, shift;
    bool result;
    std::uint32_t error;
  };
  const Expect of_a[] = {
      {2, 10371, 0xDB01, kWhole, 0, true, 0},
      {2, 5000, 1, kWhole, 0, false, 87},
      {1, 10371, 0xDB01, kWhole, 0, true, 0},  // a read logs the value it answered
  };
  const std::vector<LoggedRequest> log_a = machine().Log(a);  // kept after close
  ASSERT_EQ(log_a.size(), std::size(of_a));
  for (std::size_t i = 0; i < log_a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log_a[i].id, 0u);
    EXPECT_EQ(log_a[i].control_code, kKsCode);
    EXPECT_EQ(log_a[i].flags, of_a[i].flags);
    EXPECT_EQ(log_a[i].reg, of_a[i].reg);
    EXPECT_EQ(log_a[i].value, of_a[i].value);
    EXPECT_EQ(log_a[i].mask, of_a[i].mask);
    EXPECT_EQ(log_a[i].shift, of_a[i].shift);
    EXPECT_EQ(log_a[i].result, of_a[i].result);
    EXPECT_EQ(log_a[i].error, of_a[i].error);
    EXPECT_EQ(log_a[i].in_size, 40u);
  }
  const std::vector<LoggedRequest> log_b = machine().Log(b);
  ASSERT_EQ(log_b.size(), 1u);
  EXPECT_TRUE(log_b[0].IsGet());
  EXPECT_EQ(log_b[0].reg, 0u);
  EXPECT_EQ(log_b[0].value, 4u);
  EXPECT_EQ(log_b[0].mask, 0x7u);
  // The board lists its handles in the order they were opened, and closing them did not remove
  // them.
  EXPECT_EQ(machine().Handles({8, 0}), (std::vector<plat::HANDLE>{a, b}));

  // The board's conversation over both handles, in the order it happened.
  const std::vector<LoggedRequest> all = machine().BoardLog({8, 0});
  // The read through b falls between the first and second requests of a, so joining the two handle
  // logs end to end would give the wrong order. The sequence numbers have to rise across handles.
  const plat::HANDLE order[] = {a, b, a, a};
  const std::uint32_t regs[] = {10371, 0, 5000, 10371};
  ASSERT_EQ(all.size(), std::size(order));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].handle, order[i]) << i;
    EXPECT_EQ(all[i].reg, regs[i]) << i;
    if (i > 0) {
      EXPECT_LT(all[i - 1].sequence, all[i].sequence);
    }
  }
}

TEST_F(SimDriverTest, LoggingCanBeTurnedOffForLongRuns) {
  plat::HANDLE h = OpenBoard(kType8Guid, 0);
  // Turning logging off stops the recording, not the driver: the read that follows still succeeds.
  machine().SetLogging(false);
  std::uint32_t value = 0;
  EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  EXPECT_TRUE(machine().Log(h).empty());
  machine().SetLogging(true);
  EXPECT_TRUE(ReadRegister(h, kType8Guid, kKsCode, 50, &value));
  // One entry, not two: the read made while logging was off is not added afterwards.
  EXPECT_EQ(machine().Log(h).size(), 1u);
  plat::CloseDeviceHandle(h);
}

}  // namespace
