// The remote forms of the bit-file operations. The remote-access client is not built yet, so
// a remote board answers no connection.
#include "device/CQVB7DriverInterface.h"

bool CQVB7DriverInterface::DriverGetBitFileInformation(QVB7BitFileInfo*, std::uint32_t) {
  DisplayError("QVB7DriverGetBitFileInformationRemote failed");  // no connection
  return false;
}

bool CQVB7DriverInterface::DriverGetBuildInformation(QVB7BuildInfo*) {
  return false;  // no connection; a local board has no build information to give
}

bool CQVB7DriverInterface::SwitchBitfile(QVB7BoardID, std::uint32_t) { return false; }
