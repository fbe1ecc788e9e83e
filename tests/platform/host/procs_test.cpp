/*
 * Checks the callback tables the host hands to the module, and the colour request the module hands
 * back, against fixed 64-bit offsets. A wrong offset would not fail to compile; it would send a
 * call through the wrong pointer. ExpectPlaced tests one member at a time on a fresh zeroed
 * buffer, so members that share bytes can be listed side by side.
 */
#include <gtest/gtest.h>

#include "platform/host/procs.h"
#include "tests/platform/host/placement.h"

namespace {

using namespace plat::host;

// Each table's head and the entries the module checks or calls, at 8 + 8 x index.
TEST(HostCallbackTables, EntriesSitAtTheirIndex) {
  // The two 2-byte head fields end at 4, and padding carries the first pointer to 8. The five
  // listed entries end at 48; the size of 72 covers three more pointers, which are checked only
  // through that total.
  const Placed<BufferProcs> buffer[] = {
      VYX_PLACED(BufferProcs, bufferProcsVersion, 0, 2), VYX_PLACED(BufferProcs, numBufferProcs, 2, 2),
      VYX_PLACED(BufferProcs, allocateProc, 8, 8),       VYX_PLACED(BufferProcs, lockProc, 16, 8),
      VYX_PLACED(BufferProcs, unlockProc, 24, 8),        VYX_PLACED(BufferProcs, freeProc, 32, 8),
      VYX_PLACED(BufferProcs, spaceProc, 40, 8),
  };
  ExpectPlaced<BufferProcs>(72, buffer);

  // The six listed entries end at 56, leaving room for two more pointers before 72.
  const Placed<HandleProcs> handle[] = {
      VYX_PLACED(HandleProcs, handleProcsVersion, 0, 2), VYX_PLACED(HandleProcs, numHandleProcs, 2, 2),
      VYX_PLACED(HandleProcs, newProc, 8, 8),            VYX_PLACED(HandleProcs, disposeProc, 16, 8),
      VYX_PLACED(HandleProcs, getSizeProc, 24, 8),       VYX_PLACED(HandleProcs, setSizeProc, 32, 8),
      VYX_PLACED(HandleProcs, lockProc, 40, 8),          VYX_PLACED(HandleProcs, unlockProc, 48, 8),
  };
  ExpectPlaced<HandleProcs>(72, handle);

  // The four entries fill the table exactly: 8 + 4 * 8 = 40.
  const Placed<ResourceProcs> resource[] = {
      VYX_PLACED(ResourceProcs, resourceProcsVersion, 0, 2), VYX_PLACED(ResourceProcs, numResourceProcs, 2, 2),
      VYX_PLACED(ResourceProcs, countProc, 8, 8),            VYX_PLACED(ResourceProcs, getProc, 16, 8),
      VYX_PLACED(ResourceProcs, deleteProc, 24, 8),          VYX_PLACED(ResourceProcs, addProc, 32, 8),
  };
  ExpectPlaced<ResourceProcs>(40, resource);

  const Placed<PropertyProcs> property[] = {
      VYX_PLACED(PropertyProcs, propertyProcsVersion, 0, 2), VYX_PLACED(PropertyProcs, numPropertyProcs, 2, 2),
      VYX_PLACED(PropertyProcs, getPropertyProc, 8, 8),      VYX_PLACED(PropertyProcs, setPropertyProc, 16, 8),
  };
  ExpectPlaced<PropertyProcs>(24, property);

  // Three entries give 8 + 3 * 8 = 32. Their order matters as much as their number, because all
  // have the same size and a swap would leave the total unchanged.
  const Placed<PIChannelPortProcs> ports[] = {
      VYX_PLACED(PIChannelPortProcs, channelPortProcsVersion, 0, 2),
      VYX_PLACED(PIChannelPortProcs, numChannelPortProcs, 2, 2),
      VYX_PLACED(PIChannelPortProcs, readPixelsProc, 8, 8),
      VYX_PLACED(PIChannelPortProcs, writeBasePixelsProc, 16, 8),
      VYX_PLACED(PIChannelPortProcs, readPortForWritePortProc, 24, 8),
  };
  ExpectPlaced<PIChannelPortProcs>(32, ports);
}

// The module fills the whole request; the host reads it at these places.
TEST(HostCallbackTables, ColorServicesRequest) {
  // The two 1-byte flags end at 12, and four bytes of padding align the first pointer to 16. The
  // last three rows overlap on purpose: pickerPrompt and specialColorID are alternatives that both
  // start at 48, where the parameter itself starts. specialColorID marks 4 of its 8 bytes, while
  // the whole parameter carries the record to 56.
  const Placed<ColorServicesInfo> fields[] = {
      VYX_PLACED(ColorServicesInfo, infoSize, 0, 4),
      VYX_PLACED(ColorServicesInfo, selector, 4, 2),
      VYX_PLACED(ColorServicesInfo, sourceSpace, 6, 2),
      VYX_PLACED(ColorServicesInfo, resultSpace, 8, 2),
      VYX_PLACED(ColorServicesInfo, resultGamutInfoValid, 10, 1),
      VYX_PLACED(ColorServicesInfo, resultInGamut, 11, 1),
      VYX_PLACED(ColorServicesInfo, reservedSourceSpaceInfo, 16, 8),
      VYX_PLACED(ColorServicesInfo, reservedResultSpaceInfo, 24, 8),
      VYX_PLACED(ColorServicesInfo, colorComponents, 32, 8),
      VYX_PLACED(ColorServicesInfo, reserved, 40, 8),
      VYX_PLACED(ColorServicesInfo, selectorParameter, 48, 8),
      VYX_PLACED(ColorServicesInfo, selectorParameter.pickerPrompt, 48, 8),
      VYX_PLACED(ColorServicesInfo, selectorParameter.specialColorID, 48, 4),
  };
  ExpectPlaced<ColorServicesInfo>(56, fields);
}

}  // namespace
