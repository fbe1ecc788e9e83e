/*
 * Pins the layout of the large record that the host and the module share during an acquire, and of
 * the two smaller records for the about call and the platform data. The host and the module touch
 * the same bytes, so a field of the wrong width or a missing one would shift what follows and
 * corrupt values silently. Fields are named by path, so members of nested points and rectangles
 * are checked one by one.
 */
#include <gtest/gtest.h>

#include "platform/host/records.h"
#include "tests/platform/host/placement.h"

namespace {

using namespace plat::host;

// Every field of the acquire record that the module reads or writes, at the offset and
// size of the host's published 64-bit layout.
TEST(HostRecords, AcquireRecordFieldsSitWhereTheHostHasThem) {
  // Offsets follow from sizes and alignment. The three 256-byte tables run from 48 to 304, 560 and
  // 816, where the data pointer starts. colBytes ends at 838, so two bytes of padding precede the
  // 4-byte rowBytes at 840. Where the list jumps, as from 848 to 1156, the fields between are not
  // checked by name, but a wrong total there would move the later ones. Points store v before h,
  // and rectangles run top, left, bottom, right, in both the 16-bit and the 32-bit forms.
  const Placed<AcquireRecord> fields[] = {
      VYX_PLACED(AcquireRecord, abortProc, 8, 8),
      VYX_PLACED(AcquireRecord, progressProc, 16, 8),
      VYX_PLACED(AcquireRecord, maxData, 24, 4),
      VYX_PLACED(AcquireRecord, imageMode, 28, 2),
      VYX_PLACED(AcquireRecord, imageSize.v, 30, 2),
      VYX_PLACED(AcquireRecord, imageSize.h, 32, 2),
      VYX_PLACED(AcquireRecord, depth, 34, 2),
      VYX_PLACED(AcquireRecord, planes, 36, 2),
      VYX_PLACED(AcquireRecord, imageHRes, 40, 4),
      VYX_PLACED(AcquireRecord, imageVRes, 44, 4),
      VYX_PLACED(AcquireRecord, redLUT, 48, 256),
      VYX_PLACED(AcquireRecord, greenLUT, 304, 256),
      VYX_PLACED(AcquireRecord, blueLUT, 560, 256),
      VYX_PLACED(AcquireRecord, data, 816, 8),
      VYX_PLACED(AcquireRecord, theRect.top, 824, 2),
      VYX_PLACED(AcquireRecord, theRect.left, 826, 2),
      VYX_PLACED(AcquireRecord, theRect.bottom, 828, 2),
      VYX_PLACED(AcquireRecord, theRect.right, 830, 2),
      VYX_PLACED(AcquireRecord, loPlane, 832, 2),
      VYX_PLACED(AcquireRecord, hiPlane, 834, 2),
      VYX_PLACED(AcquireRecord, colBytes, 836, 2),
      VYX_PLACED(AcquireRecord, rowBytes, 840, 4),
      VYX_PLACED(AcquireRecord, planeBytes, 844, 4),
      VYX_PLACED(AcquireRecord, canTranspose, 1156, 1),
      VYX_PLACED(AcquireRecord, platformData, 1224, 8),
      VYX_PLACED(AcquireRecord, bufferProcs, 1232, 8),
      VYX_PLACED(AcquireRecord, resourceProcs, 1240, 8),
      VYX_PLACED(AcquireRecord, canReadBack, 1256, 1),
      VYX_PLACED(AcquireRecord, wantReadBack, 1257, 1),
      VYX_PLACED(AcquireRecord, acquireAgain, 1258, 1),
      VYX_PLACED(AcquireRecord, canFinalize, 1259, 1),
      VYX_PLACED(AcquireRecord, handleProcs, 1272, 8),
      VYX_PLACED(AcquireRecord, wantFinalize, 1280, 1),
      VYX_PLACED(AcquireRecord, colorServices, 1288, 8),
      VYX_PLACED(AcquireRecord, advanceState, 1296, 8),
      VYX_PLACED(AcquireRecord, propertyProcs, 1320, 8),
      VYX_PLACED(AcquireRecord, descriptorParameters, 1328, 8),
      VYX_PLACED(AcquireRecord, isFirstAlphaTransparency, 1344, 1),
      VYX_PLACED(AcquireRecord, sSPBasic, 1352, 8),
      VYX_PLACED(AcquireRecord, plugInRef, 1360, 8),
      VYX_PLACED(AcquireRecord, PluginUsing32BitCoordinates, 1412, 4),
      VYX_PLACED(AcquireRecord, imageSize32.v, 1416, 4),
      VYX_PLACED(AcquireRecord, imageSize32.h, 1420, 4),
      VYX_PLACED(AcquireRecord, theRect32.top, 1424, 4),
      VYX_PLACED(AcquireRecord, theRect32.left, 1428, 4),
      VYX_PLACED(AcquireRecord, theRect32.bottom, 1432, 4),
      VYX_PLACED(AcquireRecord, theRect32.right, 1436, 4),
      VYX_PLACED(AcquireRecord, channelPortProcs, 1456, 8),
  };
  // The last listed field ends at 1464, so the remaining 112 bytes are checked only through the
  // total size.
  ExpectPlaced<AcquireRecord>(1576, fields);
}

TEST(HostRecords, AboutRecordAndPlatformData) {
  // Three pointers take 24 bytes; the other 248 of the 272 are covered by the size check alone.
  const Placed<AboutRecord> about[] = {
      VYX_PLACED(AboutRecord, platformData, 0, 8),
      VYX_PLACED(AboutRecord, sSPBasic, 8, 8),
      VYX_PLACED(AboutRecord, plugInRef, 16, 8),
  };
  ExpectPlaced<AboutRecord>(272, about);
  // One pointer-sized window handle is the entire record, so its offset is 0 and its size equals
  // the total.
  const Placed<PlatformData> platform[] = {VYX_PLACED(PlatformData, hwnd, 0, 8)};
  ExpectPlaced<PlatformData>(8, platform);
}

}  // namespace
