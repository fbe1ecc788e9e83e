#include <gtest/gtest.h>

#include "platform/host/suites.h"
#include "tests/platform/host/placement.h"

namespace {

using namespace plat::host;

// Suite entries counted from 0: the file-list suite's fourth entry is index 3, the access
// suite's third and seventh are indexes 2 and 6.
TEST(HostSuites, EntriesTheModuleCallsAndTheRecordsItProvides) {
  const Placed<SPBasicSuite> basic[] = {
      VYX_PLACED(SPBasicSuite, AcquireSuite, 0, 8),
      VYX_PLACED(SPBasicSuite, ReleaseSuite, 8, 8),
  };
  ExpectPlaced<SPBasicSuite>(56, basic);

  const Placed<GetFileListSuite4> file_list[] = {VYX_PLACED(GetFileListSuite4, BrowseUrl, 24, 8)};
  ExpectPlaced<GetFileListSuite4>(72, file_list);

  const Placed<SPAccessSuite3> access[] = {
      VYX_PLACED(SPAccessSuite3, GetPluginAccess, 16, 8),
      VYX_PLACED(SPAccessSuite3, GetAccessInfo, 48, 8),
  };
  ExpectPlaced<SPAccessSuite3>(96, access);

  // The host writes all 24 bytes of the access record.
  const Placed<SPPlatformAccessInfo> info[] = {
      VYX_PLACED(SPPlatformAccessInfo, defaultAccess, 0, 8),
      VYX_PLACED(SPPlatformAccessInfo, resourceAccess, 8, 8),
      VYX_PLACED(SPPlatformAccessInfo, lastAccessTicks, 16, 4),
  };
  ExpectPlaced<SPPlatformAccessInfo>(24, info);
}

}  // namespace
