/*
 * Rescans the boards on each call and builds a node only when the index is below the count found.
 */
#include "streams/StreamsCreateDevice.h"

#include "device/CQVB7DeviceScanner.h"
#include "streams/StreamsDevice2Qvb7.h"
#include "streams/StreamsDeviceQvb7.h"

std::uint32_t ScanDeviceCount() {
  CQVB7DeviceScanner scanner(true, CQVB7DeviceScanner::kDefaultBoardTypeMask);
  return static_cast<std::uint32_t>(scanner.GetDeviceInfoList().size());
}

std::uint32_t StreamsGetNumDevices() { return ScanDeviceCount(); }

StreamsDevice* StreamsCreateDevice(std::uint32_t board_index, bool single_card) {
  // With no board the count is 0 and every index gives null; beyond this test the index has no
  // effect on the node.
  if (board_index >= ScanDeviceCount()) {
    return nullptr;
  }
  // Each node's construction lives with the node.
  return single_card ? CreateStreamsDevice2Qvb7() : CreateStreamsDeviceQvb7();
}
