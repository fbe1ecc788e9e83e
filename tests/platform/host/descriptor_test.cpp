/*
 * Compares the descriptor records with the layout the host uses, since both sides read them as raw
 * memory and a shifted member would make the module call the wrong function. Each table pairs
 * members with expected offsets and sizes, and ExpectPlaced checks them along with the size of the
 * whole record.
 */
#include <gtest/gtest.h>

#include "platform/host/descriptor.h"
#include "tests/platform/host/placement.h"

namespace {

using namespace plat::host;

TEST(HostDescriptors, ParametersAndTheEntriesTheModuleCalls) {
  // The three 2-byte fields end at 6, and two bytes of padding bring the first pointer to 8.
  const Placed<PIDescriptorParameters> parameters[] = {
      VYX_PLACED(PIDescriptorParameters, descriptorParametersVersion, 0, 2),
      VYX_PLACED(PIDescriptorParameters, playInfo, 2, 2),
      VYX_PLACED(PIDescriptorParameters, recordInfo, 4, 2),
      VYX_PLACED(PIDescriptorParameters, descriptor, 8, 8),
      VYX_PLACED(PIDescriptorParameters, writeDescriptorProcs, 16, 8),
      VYX_PLACED(PIDescriptorParameters, readDescriptorProcs, 24, 8),
  };
  ExpectPlaced<PIDescriptorParameters>(32, parameters);

  // Entry n sits at 8 + 8 * n: getKeyProc is entry 2, at 24, and getPinnedUnitFloatProc is entry
  // 17, at 144, which ends the record at 152. Entries not listed still count, as leaving one out
  // would shift those after it.
  const Placed<ReadDescriptorProcs> read[] = {
      VYX_PLACED(ReadDescriptorProcs, readDescriptorProcsVersion, 0, 2),
      VYX_PLACED(ReadDescriptorProcs, numReadDescriptorProcs, 2, 2),
      VYX_PLACED(ReadDescriptorProcs, openReadDescriptorProc, 8, 8),
      VYX_PLACED(ReadDescriptorProcs, closeReadDescriptorProc, 16, 8),
      VYX_PLACED(ReadDescriptorProcs, getKeyProc, 24, 8),
      VYX_PLACED(ReadDescriptorProcs, getBooleanProc, 56, 8),
      VYX_PLACED(ReadDescriptorProcs, getEnumeratedProc, 80, 8),
      VYX_PLACED(ReadDescriptorProcs, getObjectProc, 104, 8),
      VYX_PLACED(ReadDescriptorProcs, getCountProc, 112, 8),
      VYX_PLACED(ReadDescriptorProcs, getPinnedUnitFloatProc, 144, 8),
  };
  ExpectPlaced<ReadDescriptorProcs>(152, read);

  // The same rule puts putUnitFloatProc, entry 4, at 40. The last listed entry ends at 112, so the
  // size of 136 accounts for three more pointers.
  const Placed<WriteDescriptorProcs> write[] = {
      VYX_PLACED(WriteDescriptorProcs, writeDescriptorProcsVersion, 0, 2),
      VYX_PLACED(WriteDescriptorProcs, numWriteDescriptorProcs, 2, 2),
      VYX_PLACED(WriteDescriptorProcs, openWriteDescriptorProc, 8, 8),
      VYX_PLACED(WriteDescriptorProcs, closeWriteDescriptorProc, 16, 8),
      VYX_PLACED(WriteDescriptorProcs, putUnitFloatProc, 40, 8),
      VYX_PLACED(WriteDescriptorProcs, putBooleanProc, 48, 8),
      VYX_PLACED(WriteDescriptorProcs, putEnumeratedProc, 72, 8),
      VYX_PLACED(WriteDescriptorProcs, putObjectProc, 96, 8),
      VYX_PLACED(WriteDescriptorProcs, putCountProc, 104, 8),
  };
  ExpectPlaced<WriteDescriptorProcs>(136, write);
}

}  // namespace
