// The device factory: the number of capture boards in the machine and the device node for a
// board index. Each counts the boards anew with the device scanner.
#pragma once

#include <cstdint>

#include "streams/StreamsDevice.h"

// The boards the scanner finds with the board types every caller scans (0x1CE).
std::uint32_t ScanDeviceCount();
std::uint32_t StreamsGetNumDevices();
// A new node owned by the caller, or null for an index at or above the count. The node
// reads its board from its settings when it opens; the index is not stored. `single_card`
// asks for the single-card node, otherwise the capture device node.
StreamsDevice* StreamsCreateDevice(std::uint32_t board_index, bool single_card);
