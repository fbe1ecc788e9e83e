// Simulated interrupts and events: enables, subscriptions in both request forms, the count
// query, the vertical interrupt on the virtual clock and the events the driver holds.
#include "tests/platform/sim/driver/fixture.h"

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

// Interrupt request (Id 3): type at 28; get enables, set disables.
Record InterruptRecord(const plat::GUID& set, std::uint32_t flags, std::uint32_t type) {
  // Bytes 24 to 27 have no field here. They must be zero: the malformed-request test below sets
  // them and expects a refusal.
  Record r = Head(32, set, 3, flags);
  Put32(r, 28, type);
  return r;
}

// Event request (Id 4 or 11): the handle field at 24 (8 bytes), type at 32, count at 36.
Record EventRecord(const plat::GUID& set, std::uint32_t id, std::uint32_t flags, std::uint64_t handle_field,
                   std::uint32_t type, std::uint32_t last = 0) {
  // The last field has two uses. A subscription must leave it 0; a count query (type 12) puts the
  // interrupt type to be counted there and gets the count back in the same place.
  Record r = Head(40, set, id, flags);
  Put64(r, 24, handle_field);
  Put32(r, 32, type);
  Put32(r, 36, last);
  return r;
}

// Turns a handle, or the address of a variable holding one, into the integer that the record's
// 8-byte field carries.
std::uint64_t ValueOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Opens one type-8 board for each test and offers short forms of the requests sent on that handle.
// A request for another handle must be built by hand from the record helpers above.
class InterruptTest : public SimDriverTest {
 protected:
  void SetUp() override {
    SimDriverTest::SetUp();
    // Taken before the test creates its events, so tests compare against this number and do not
    // depend on how many events the process already holds.
    events_before_ = plat::kernel_objects_test::LiveEvents();
    h_ = OpenBoard(kType8Guid, 0);
    ASSERT_NE(h_, plat::INVALID_HANDLE_VALUE);
  }
  plat::BOOL Enable(std::uint32_t type, bool on) {
    Record r = InterruptRecord(kType8Guid, on ? 1 : 2, type);
    return Send(h_, kKsCode, r);
  }
  // Flags 1 subscribes and 2 unsubscribes; the record is otherwise the same. A refusal returns
  // false and leaves its reason in GetLastError.
  plat::BOOL Subscribe(plat::HANDLE event, std::uint32_t type, std::uint32_t flags = 1) {
    Record r = EventRecord(kType8Guid, 11, flags, ValueOf(event), type);
    return Send(h_, kKsCode, r);
  }
  std::uint32_t Count(std::uint32_t type) {
    // Type 12 makes this a count query, which must carry a zero handle; the type being asked about
    // travels in the last field.
    Record r = EventRecord(kType8Guid, 11, 1, 0, 12, type);
    // The count overwrites the type in the record, so after a refused request the value returned
    // below would mean nothing.
    EXPECT_TRUE(Send(h_, kKsCode, r));
    return Get32(r, 36);
  }
  plat::HANDLE h_ = plat::INVALID_HANDLE_VALUE;
  int events_before_ = 0;
};

// Ticks from virtual time 0 to the k-th field of 1080i 59.94 (29.97 frames, two fields):
// ceil(k x 10^7 x 1001 / 60000).
std::int64_t FieldTime1080i5994(std::int64_t k) { return (k * 10'010'000'000LL + 59'999) / 60'000; }

// A wait moves the virtual clock to the exact tick of the field, so times are compared for
// equality. Each time is worked out from k, because adding a rounded period would drift: field 1
// is at 166834 and field 3 at 500500, not at 3 x 166834 = 500502.
TEST_F(InterruptTest, VerticalInterruptSignalsOncePerFieldOnTheVirtualClock) {
  // Auto-reset and initially unsignalled: each successful wait uses up one signal, so five waits
  // need five interrupts.
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(event, 0));
  ASSERT_TRUE(Enable(0, true));
  const std::int64_t start = plat::clock::NowTicks();
  // The clock need not stand at 0 here, so k is moved on to the first field strictly after the
  // current time.
  std::int64_t k = 1;
  while (FieldTime1080i5994(k) <= start) ++k;
  const std::uint32_t count_before = Count(0);
  for (int i = 0; i < 5; ++i, ++k) {
    // The 50 ms limit is almost three fields long, so a skipped field shows up as a wrong time in
    // the next check and not as a timeout.
    EXPECT_EQ(plat::WaitForSingleObject(event, 50), plat::WAIT_OBJECT_0);
    EXPECT_EQ(plat::clock::NowTicks(), FieldTime1080i5994(k));
  }
  EXPECT_EQ(Count(0), count_before + 5);
  // An auto-reset event is not signalled again until the next field.
  EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
  plat::CloseHandle(event);
}

// Register 0 (rate bits 0-2 with bit 22 as bit 3, standard bits 7-9, dual-link bit 15) and
// the ticks between two vertical interrupts: 10^7 / frames per second, halved for a standard
// with fields.
struct RasterCase {
  const char* what;
  // For example, 0x00400080 has rate bits 0-2 at 0 and bit 22 set, so rate 8 (50 frames), and
  // standard 1, which has no fields: 10^7 / 50 = 200000 ticks.
  std::uint32_t global_control;
  // Three are measured because one period may not be whole: a field at 59.94 lasts 166833 1/3
  // ticks, but three last exactly 500500, from whichever interrupt the count starts.
  std::int64_t three_interrupts;  // ticks spanned by three interrupts
};
// Standards 0, 3 and 5 interrupt twice per frame and 1 and 4 once. The dual-link bit turns
// standard 0 into one interrupt per frame, as 0x00008005 against 0x00000005 shows.
const RasterCase kRasters[] = {
    {"1080i 50: fields of 1/50 s", 0x00000005, 3 * 200'000},
    {"1080p 25: frames of 1/25 s", 0x00000205, 3 * 400'000},
    {"720p 50: frames of 1/50 s", 0x00400080, 3 * 200'000},
    {"720p 59.94: frames of 1001/60000 s", 0x00000082, 500'500},
    {"625i 50: fields", 0x00000185, 3 * 200'000},
    {"1080 dual link 25: frames", 0x00008005, 3 * 400'000},
    {"2048 x 1556 psf 25: fields", 0x00000285, 3 * 200'000},
    {"1080i 60 (rate 3, 30 frames): fields of 1/60 s", 0x00000003, 500'000},
};

TEST_F(InterruptTest, VerticalInterruptFollowsRegister0sRaster) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(event, 0));
  ASSERT_TRUE(Enable(0, true));
  for (const RasterCase& c : kRasters) {
    SCOPED_TRACE(c.what);
    // The raster changes while the interrupt is enabled and subscribed, so the board must take up
    // the new period without a new request.
    ASSERT_TRUE(machine().SetRegister({8, 0}, 0, c.global_control));
    // The change falls at some point within a period. This first wait lines the start time up with
    // an interrupt of the new raster, so that the span measured covers whole periods.
    ASSERT_EQ(plat::WaitForSingleObject(event, 100), plat::WAIT_OBJECT_0);  // onto an interrupt
    const std::int64_t start = plat::clock::NowTicks();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(plat::WaitForSingleObject(event, 100), plat::WAIT_OBJECT_0);
    EXPECT_EQ(plat::clock::NowTicks() - start, c.three_interrupts);
  }
  // A rate without a raster: no interrupt at all.
  ASSERT_TRUE(machine().SetRegister({8, 0}, 0, 0x00000000));
  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(plat::WaitForSingleObject(event, 100), plat::WAIT_TIMEOUT);
  // A wait that times out also moves the virtual clock, by exactly its timeout.
  EXPECT_EQ(plat::clock::NowTicks() - start, 100 * plat::clock::kTicksPerMillisecond);
  plat::CloseHandle(event);
}

// Subscribing and enabling are separate steps, and an event is signalled only when both are in
// force. At least two fields pass in each 50 ms wait, so a count of 0 proves that interrupts are
// not counted while disabled.
TEST_F(InterruptTest, DisabledOrUnsubscribedTypesSignalNothing) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(event, 0));
  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(plat::WaitForSingleObject(event, 50), plat::WAIT_TIMEOUT);  // not enabled
  EXPECT_EQ(plat::clock::NowTicks() - start, 50 * plat::clock::kTicksPerMillisecond);
  EXPECT_EQ(Count(0), 0u);
  ASSERT_TRUE(Enable(0, true));
  ASSERT_TRUE(Enable(0, false));
  EXPECT_EQ(plat::WaitForSingleObject(event, 50), plat::WAIT_TIMEOUT);
  EXPECT_EQ(Count(0), 0u);
  plat::CloseHandle(event);
}

TEST_F(InterruptTest, TestHookRaisesAnyEnabledType) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(event, 15));
  // The hook returns true because the board exists, not because anything was signalled: the type
  // is still disabled here.
  EXPECT_TRUE(machine().RaiseInterrupt({8, 0}, 15));
  EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);  // not enabled
  ASSERT_TRUE(Enable(15, true));
  EXPECT_TRUE(machine().InterruptEnabled({8, 0}, 15));
  EXPECT_TRUE(machine().RaiseInterrupt({8, 0}, 15));
  EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);
  // The first raise came while the type was disabled and was not counted, so the count is 1 and
  // not 2.
  EXPECT_EQ(Count(15), 1u);
  // There is no type-8 board with index 5, so the hook reports false.
  EXPECT_FALSE(machine().RaiseInterrupt({8, 5}, 15));
  plat::CloseHandle(event);
}

// LiveEvents counts event objects and not handles, which makes the driver's own reference visible
// once the test has closed its handle.
TEST_F(InterruptTest, TheDriverHoldsItsOwnReferenceToASubscribedEvent) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(event, 4));
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_ + 1);
  // Subscribing the same event to the same type again is refused.
  EXPECT_FALSE(Subscribe(event, 4));
  // 183 is ERROR_ALREADY_EXISTS.
  EXPECT_EQ(plat::GetLastError(), 183u);
  // The test's handle goes, but the object lives on through the driver's reference.
  ASSERT_TRUE(plat::CloseHandle(event));
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_ + 1);
  // The unsubscription names the value the event was subscribed with.
  EXPECT_TRUE(Subscribe(event, 4, 2));
  // The unsubscription released the last reference, so the object is gone.
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
  EXPECT_FALSE(Subscribe(event, 4, 2));
  // With the subscription gone there is nothing to match, which is an invalid parameter (87).
  EXPECT_EQ(plat::GetLastError(), 87u);
}

// Subscriptions belong to the device handle they were made on, even when two handles are open on
// the same board.
TEST_F(InterruptTest, ClosingTheHandleDropsItsSubscriptions) {
  plat::HANDLE other = OpenBoard(kType8Guid, 0);
  plat::HANDLE mine = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  plat::HANDLE theirs = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_TRUE(Subscribe(mine, 0));
  Record r = EventRecord(kType8Guid, 11, 1, ValueOf(theirs), 0);
  ASSERT_TRUE(Send(other, kKsCode, r));
  // With both event handles closed, only the driver keeps the events alive, so the last check
  // below measures the driver's releases alone.
  plat::CloseHandle(mine);
  plat::CloseHandle(theirs);
  // The count covers the whole board, across all its open handles.
  EXPECT_EQ(machine().SubscriptionCount({8, 0}), 2u);
  ASSERT_TRUE(plat::CloseDeviceHandle(h_));
  EXPECT_EQ(machine().SubscriptionCount({8, 0}), 1u);
  ASSERT_TRUE(machine().Configure(""));  // a new machine closes every handle
  EXPECT_EQ(machine().SubscriptionCount({8, 0}), 0u);
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), events_before_);
}

// Subscriptions and count queries pick their Id separately. A type-256 board on an older driver
// takes subscriptions as 11 but count queries as 4, so neither can be derived from the other.
TEST_F(InterruptTest, RequestFormsFollowTheDriverGeneration) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  struct Case {
    const char* what;
    std::uint32_t board_type;
    std::uint32_t driver_word;
    std::uint32_t subscribe_id;  // the Id the driver takes subscriptions as
    std::uint32_t count_id;      // ... and count queries
  };
  const Case cases[] = {
      {"type 8, older driver", 8, 0x0000, 4, 4},
      {"type 8, newer driver", 8, 0x2000, 11, 11},
      {"type 256, older driver", 256, 0x0000, 11, 4},
      {"type 256, newer driver", 256, 0x2000, 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from no boards makes the one added below index 0 of its type.
    ASSERT_TRUE(machine().Configure("boards=0"));
    plat::sim::BoardSpec spec = Spec(c.board_type);
    spec.driver_word = c.driver_word;
    machine().AddBoard(spec);
    const plat::GUID& set = c.board_type == 256 ? kType256Guid : kType8Guid;
    plat::HANDLE h = OpenBoard(set, 0);
    // Type 256 has a control code for each Id, so Id 11 goes to 0x221800 + 44 = 0x22182C. Type 8
    // sends every Id through one code, and the record's head tells them apart.
    auto code = [&](std::uint32_t id) { return c.board_type == 256 ? 0x221800 + 4 * id : kKsCode; };
    auto subscription = [&](std::uint32_t id, std::uint32_t flags) {
      // Id 4 carries the address of a variable that holds the handle.
      Record r = EventRecord(set, id, flags, id == 4 ? ValueOf(&event) : ValueOf(event), 0);
      return Send(h, code(id), r);
    };
    const std::uint32_t other_subscribe = c.subscribe_id == 4 ? 11 : 4;
    EXPECT_FALSE(subscription(other_subscribe, 1));
    // 1 is ERROR_INVALID_FUNCTION: the form is known, but not served by this driver.
    EXPECT_EQ(plat::GetLastError(), 1u);
    EXPECT_TRUE(subscription(c.subscribe_id, 1));
    EXPECT_TRUE(subscription(c.subscribe_id, 2));

    const std::uint32_t other_count = c.count_id == 4 ? 11 : 4;
    Record wrong = EventRecord(set, other_count, 1, 0, 12, 0);
    EXPECT_FALSE(Send(h, code(other_count), wrong));
    Record count = EventRecord(set, c.count_id, 1, 0, 12, 0);
    EXPECT_TRUE(Send(h, code(c.count_id), count));
  }
  plat::CloseHandle(event);
}

// Each record differs from a valid one in a single point. A malformed record gives 87 (invalid
// parameter); a well-formed one whose handle is no event gives 6 (invalid handle).
TEST_F(InterruptTest, MalformedInterruptAndEventRequestsAreRefused) {
  plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  plat::HANDLE null_variable = nullptr;
  struct Case {
    const char* what;
    Record record;
    std::uint32_t error;
  };
  Record interrupt_reserved = InterruptRecord(kType8Guid, 1, 0);
  Put32(interrupt_reserved, 24, 1);
  Record subscription_last = EventRecord(kType8Guid, 11, 1, ValueOf(event), 0, 5);
  Record count_with_handle = EventRecord(kType8Guid, 11, 1, ValueOf(event), 12, 0);
  // Interrupt types run from 0 to 31, so 32 is the first one refused, both for enabling and for
  // counting.
  const Case cases[] = {
      {"interrupt type 32", InterruptRecord(kType8Guid, 1, 32), 87},
      {"interrupt record's unnamed bytes", interrupt_reserved, 87},
      {"subscription without a handle", EventRecord(kType8Guid, 11, 1, 0, 0), 87},
      {"subscription of a handle that is no event", EventRecord(kType8Guid, 11, 1, 0x7777, 0), 6},
      {"subscription with a count", subscription_last, 87},
      {"subscription of type 40", EventRecord(kType8Guid, 11, 1, ValueOf(event), 40), 87},
      {"count query with a handle", count_with_handle, 87},
      {"count query as a set", EventRecord(kType8Guid, 11, 2, 0, 12, 0), 87},
      {"count query of type 32", EventRecord(kType8Guid, 11, 1, 0, 12, 32), 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Send writes the answer into the record it is given, so each constant row is copied first.
    Record r = c.record;
    EXPECT_FALSE(Send(h_, kKsCode, r));
    EXPECT_EQ(plat::GetLastError(), c.error);
  }
  // Id 4 on an older driver: the variable must not be null.
  ASSERT_TRUE(machine().Configure("driverword=0"));
  // Configure has closed h_ along with the old machine, so a new handle is needed.
  plat::HANDLE older = OpenBoard(kType8Guid, 0);
  Record no_variable = EventRecord(kType8Guid, 4, 1, 0, 0);
  EXPECT_FALSE(Send(older, kKsCode, no_variable));
  EXPECT_EQ(plat::GetLastError(), 87u);
  // The address is good but the variable holds null, so the failure concerns the handle (6) and
  // not the record (87).
  Record null_in_variable = EventRecord(kType8Guid, 4, 1, ValueOf(&null_variable), 0);
  EXPECT_FALSE(Send(older, kKsCode, null_in_variable));
  EXPECT_EQ(plat::GetLastError(), 6u);
  EXPECT_EQ(machine().SubscriptionCount({8, 0}), 0u);
  plat::CloseHandle(event);
}

}  // namespace
