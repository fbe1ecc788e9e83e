// The Windows kernel-driver transport on a machine without the card (the test machine runs
// it under wine): it links against SetupAPI and answers as Windows does when no board is
// present.
#include <gtest/gtest.h>

#include "platform/driver.h"
#include "platform/module.h"

namespace {

// Each test steers the transport to a point where no card can answer, then checks both the
// returned value and the last error. The last error outlives the call that set it, so the first
// two tests clear it beforehand and know that what they read comes from the call under test. The
// third opens a file that does exist, so its failure belongs to the request and not to the open.
constexpr plat::GUID kType8Guid = {0x2BFA1669, 0x17F7, 0x4CF9, {0x8E, 0x05, 0x50, 0x0B, 0x8C, 0xB8, 0x14, 0x97}};
constexpr plat::GUID kType256Guid = {0x844B39E5, 0xC98E, 0x45A1, {0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14}};

TEST(WindowsDriverTransport, NoBoardMeansNoDeviceInterface) {
  for (const plat::GUID& set : {kType8Guid, kType256Guid}) {
    plat::DeviceInterface device;
    plat::SetLastError(0);
    EXPECT_FALSE(plat::GetDeviceInterface(set, 0, &device));
    // Index 0 already lies past the end, which is how an enumeration reports an empty set.
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(device.device_path.empty());
  }
  // The loop left ERROR_NO_MORE_ITEMS behind, so a different code here must come from this call.
  EXPECT_FALSE(plat::GetDeviceInterface(kType8Guid, 0, nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
}

TEST(WindowsDriverTransport, OpenOfAMissingDeviceFailsWithTheSystemError) {
  plat::SetLastError(0);
  const plat::HANDLE h = plat::CreateDeviceFileA("\\\\?\\vyx#no#such#device", plat::GENERIC_READ | plat::GENERIC_WRITE,
                                                 plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, 0);
  EXPECT_EQ(h, plat::INVALID_HANDLE_VALUE);
  EXPECT_NE(plat::GetLastError(), plat::ERROR_SUCCESS);
}

TEST(WindowsDriverTransport, RequestsOnAFileThatIsNoCardFail) {
  const plat::HANDLE h = plat::CreateDeviceFileA("NUL", plat::GENERIC_READ | plat::GENERIC_WRITE,
                                                 plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, 0);
  ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
  unsigned char record[40] = {};
  // A start value other than 0 proves that the failing request itself wrote the count.
  plat::DWORD returned = 99;
  EXPECT_FALSE(plat::DeviceIoControl(h, plat::IOCTL_KS_PROPERTY, record, sizeof record, record, sizeof record,
                                     &returned));
  EXPECT_NE(plat::GetLastError(), plat::ERROR_SUCCESS);
  EXPECT_EQ(returned, 0u);
  EXPECT_TRUE(plat::CloseDeviceHandle(h));
}

}  // namespace
