// The remote forms of the bit-file operations.
#include "device/CQVB7DriverInterface.h"
#include "device/QVB7Remote.h"

bool CQVB7DriverInterface::DriverGetBitFileInformation(QVB7BitFileInfo* info, std::uint32_t fpga_selector) {
  if (QVB7DriverGetBitFileInformationRemote(&socket_, remote_handle_, remote_protocol_version_, info,
                                            fpga_selector) == kPeerSuccess) {
    return true;
  }
  DisplayError("QVB7DriverGetBitFileInformationRemote failed");
  return false;
}

// A local board has no connection, so it has no build information to give.
bool CQVB7DriverInterface::DriverGetBuildInformation(QVB7BuildInfo* info) {
  return QVB7DriverGetBuildInformationRemote(&socket_, remote_handle_, remote_protocol_version_, info) ==
         kPeerSuccess;
}

bool CQVB7DriverInterface::SwitchBitfile(QVB7BoardID, std::uint32_t) { return false; }
