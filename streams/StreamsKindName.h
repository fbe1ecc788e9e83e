// Every kind name of the library, in one place. Objects are told apart by these names,
// compared byte for byte, never by run-time type information.
#pragma once

#include <cstring>

namespace StreamsKindName {

inline constexpr char Data[] = "StreamsData";
inline constexpr char DataDevice[] = "StreamsDataDevice";
inline constexpr char DataControl[] = "StreamsDataControl";
inline constexpr char DataVideoImage[] = "StreamsDataVideoImage";
inline constexpr char DataFrame[] = "StreamsDataFrame";
inline constexpr char DataBuffer[] = "StreamsDataBuffer";
inline constexpr char DataDeviceFeatures[] = "StreamsDataDeviceFeatures";
// Kinds no class of ours builds: objects of them come only from outside.
inline constexpr char DataBlip[] = "StreamsDataBlip";
inline constexpr char DataAncillary[] = "StreamsDataAncillary";
inline constexpr char DataStamp[] = "StreamsDataStamp";

inline constexpr char Lib[] = "StreamsLib";
inline constexpr char Device[] = "StreamsDevice";
inline constexpr char DeviceQvb7[] = "StreamsDeviceQvb7";
inline constexpr char Device2Qvb7[] = "StreamsDevice2Qvb7";

// Families. Every data kind's name begins with "StreamsData"; every node is "StreamsLib"
// or a device, whose names begin with "StreamsDevice".
inline bool IsDataKind(const char* name) {
  return std::strncmp(name, Data, sizeof(Data) - 1) == 0;
}
inline bool IsNodeKind(const char* name) {
  return std::strcmp(name, Lib) == 0 || std::strncmp(name, Device, sizeof(Device) - 1) == 0;
}

}  // namespace StreamsKindName
