// Raw requests to the simulated driver, built here byte by byte with the record layout
// (head: set GUID at 0, Id at 16, flags at 20; register request: number 24, value 28,
// mask 32, shift 36), independent of the simulator's own constants.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/driver.h"
#include "platform/sim/driver/machine.h"

using Record = std::vector<std::uint8_t>;

// Each of these GUIDs does two jobs: it names the device class that OpenBoard searches, and it
// fills bytes 0 to 15 of the requests sent to that board. The two must match for a request to name
// the right set.
inline constexpr plat::GUID kType8Guid = {0x2BFA1669, 0x17F7, 0x4CF9, {0x8E, 0x05, 0x50, 0x0B, 0x8C, 0xB8, 0x14, 0x97}};
inline constexpr plat::GUID kType256Guid = {0x844B39E5, 0xC98E, 0x45A1, {0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14}};
inline constexpr plat::GUID kType2Guid = {0x3280A641, 0x5159, 0x4F43, {0xB5, 0x5D, 0xE0, 0x5A, 0xBB, 0x47, 0xC3, 0x50}};

inline constexpr std::uint32_t kKsCode = 0x2F0003;
inline constexpr std::uint32_t kDirectRegisterCode = 0x221800;
inline constexpr std::uint32_t kWhole = 0xFFFFFFFF;

// Stores the value low byte first whatever the host's byte order: 0x11223344 at 24 gives 44 33 22
// 11 in bytes 24 to 27. The record must already reach at + 4, since nothing grows it here.
inline void Put32(Record& r, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t Get32(const Record& r, std::size_t at) {
  // The top byte is widened to unsigned before its shift; as a plain int, a byte of 0x80 or more
  // would be shifted into the sign bit.
  return r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<std::uint32_t>(r[at + 3]) << 24);
}

inline void Put64(Record& r, std::size_t at, std::uint64_t v) {
  Put32(r, at, static_cast<std::uint32_t>(v));
  Put32(r, at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline std::uint64_t Get64(const Record& r, std::size_t at) {
  return Get32(r, at) | (static_cast<std::uint64_t>(Get32(r, at + 4)) << 32);
}

// Data1 to Data3 go low byte first and Data4 in array order, so kType8Guid begins 69 16 FA 2B F7
// 17 F9 4C.
inline void PutGuid(Record& r, const plat::GUID& g) {
  Put32(r, 0, g.Data1);
  r[4] = static_cast<std::uint8_t>(g.Data2);
  r[5] = static_cast<std::uint8_t>(g.Data2 >> 8);
  r[6] = static_cast<std::uint8_t>(g.Data3);
  r[7] = static_cast<std::uint8_t>(g.Data3 >> 8);
  for (int i = 0; i < 8; ++i) r[8 + i] = g.Data4[i];
}

inline Record Head(std::size_t size, const plat::GUID& set, std::uint32_t id, std::uint32_t flags) {
  // Zero-filled, so a field that a test does not set is sent as 0. The size must be at least 24 to
  // hold the head.
  Record r(size, 0);
  PutGuid(r, set);
  Put32(r, 16, id);
  Put32(r, 20, flags);
  return r;
}

inline Record RegisterRecord(const plat::GUID& set, std::uint32_t flags, std::uint32_t reg, std::uint32_t value,
                             std::uint32_t mask, std::uint32_t shift) {
  Record r = Head(40, set, 0, flags);
  Put32(r, 24, reg);
  Put32(r, 28, value);
  Put32(r, 32, mask);
  Put32(r, 36, shift);
  return r;
}

inline plat::sim::BoardSpec Spec(std::uint32_t type) {
  plat::sim::BoardSpec spec;
  spec.type = type;
  return spec;
}

// One board opened as the system opens it: member `index` of the class, read-write, shared.
inline plat::HANDLE OpenBoard(const plat::GUID& set, plat::DWORD index) {
  plat::DeviceInterface device;
  // A class with no member at this index gives the same result as a failed open, so callers have
  // one value to test. The caller closes the handle.
  if (!plat::GetDeviceInterface(set, index, &device)) return plat::INVALID_HANDLE_VALUE;
  return plat::CreateDeviceFileA(device.device_path.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE,
                                 plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, 0);
}

// Sends `record` as both request and answer, as the system does.
inline plat::BOOL Send(plat::HANDLE h, std::uint32_t code, Record& record, plat::DWORD* returned = nullptr) {
  // The answer lands on top of the request, so a test that needs the same request again keeps a
  // copy.
  return plat::DeviceIoControl(h, code, record.data(), static_cast<plat::DWORD>(record.size()), record.data(),
                               static_cast<plat::DWORD>(record.size()), returned);
}

inline plat::BOOL ReadRegister(plat::HANDLE h, const plat::GUID& set, std::uint32_t code, std::uint32_t reg,
                               std::uint32_t* value, std::uint32_t mask = kWhole, std::uint32_t shift = 0) {
  Record r = RegisterRecord(set, 1, reg, 0, mask, shift);
  const plat::BOOL ok = Send(h, code, r);
  // On failure the caller's variable keeps its old value.
  if (ok) *value = Get32(r, 28);
  return ok;
}

inline plat::BOOL WriteRegister(plat::HANDLE h, const plat::GUID& set, std::uint32_t code, std::uint32_t reg,
                                std::uint32_t value, std::uint32_t mask = kWhole, std::uint32_t shift = 0) {
  // Flags 2 marks a write, where ReadRegister sends 1; the value travels at 28 in both directions.
  Record r = RegisterRecord(set, 2, reg, value, mask, shift);
  return Send(h, code, r);
}

// Each test starts from the default machine, whatever VYX_SIM says.
class SimDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine().Configure(""));
    machine().SetLogging(true);
  }
  // The machine outlives the fixture object, so it is configured again here to keep one test's
  // boards and registers from the next user.
  void TearDown() override { machine().Configure(""); }
  static plat::sim::Machine& machine() { return plat::sim::Machine::Get(); }
};

// Board 0 of type 8 open as the system opens it for the whole test.
class SimBoardTest : public SimDriverTest {
 protected:
  void SetUp() override {
    SimDriverTest::SetUp();
    h_ = OpenBoard(kType8Guid, 0);
    ASSERT_NE(h_, plat::INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    // The handle is closed while the machine that issued it is still configured; the base class
    // then replaces that configuration.
    plat::CloseDeviceHandle(h_);
    SimDriverTest::TearDown();
  }
  plat::HANDLE h_ = plat::INVALID_HANDLE_VALUE;
};

