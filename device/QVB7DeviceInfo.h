// One board as the device scanner found it: how it was found (board type and number), what
// it is (board ID, the 64-bit value of registers 55 and 54, a printable identifier) and what
// it can do (capability answers of the board tables and the audio capabilities). Records are
// values: copying one copies its five lists too.
#pragma once

#include <cstdint>
#include <vector>

struct QVB7DeviceInfo {
  std::uint32_t boardType = 0;    // QVB7BoardType the board opened under
  std::uint32_t boardID = 0;      // register 50; 0xFFFFFFFF when unreadable
  std::uint32_t boardNumber = 0;  // among the boards of its type, from 0
  std::uint32_t pciSlot = 0;
  std::uint64_t register54And55 = 0;  // register 55 in the high half, 54 in the low half
  char deviceIdentifier[32] = {};     // always NUL-terminated
  std::uint16_t capabilityCount1 = 0;
  std::uint16_t capabilityCount2 = 0;
  std::uint16_t capabilityCount3 = 0;
  std::uint16_t capabilityCount4 = 0;
  std::uint16_t capabilityCount5 = 0;
  std::uint16_t capabilityCount6 = 0;
  std::uint16_t capabilityCount7 = 0;
  std::uint16_t capabilityCount8 = 0;
  std::uint16_t capabilityCount9 = 0;
  std::uint16_t capabilityCount10 = 0;
  std::uint16_t capabilityCount11 = 0;
  bool capabilityFlag1 = false;
  bool capabilityFlag2 = false;
  bool capabilityFlag3 = false;
  bool capabilityFlag4 = false;
  bool capabilityFlag5 = false;
  bool capabilityFlag6 = false;
  bool capabilityFlag7 = false;
  bool capabilityFlag8 = false;
  bool capabilityFlag9 = false;
  bool capabilityFlag10 = false;
  bool capabilityFlag11 = false;
  bool capabilityFlag12 = false;
  bool capabilityFlag13 = false;
  bool capabilityFlag14 = false;
  bool capabilityFlag15 = false;
  bool capabilityFlag16 = false;
  bool capabilityFlag17 = false;
  bool capabilityFlag18 = false;
  bool capabilityFlag19 = false;
  bool capabilityFlag20 = false;
  bool capabilityFlag21 = false;
  bool capabilityFlag22 = false;
  std::vector<std::uint32_t> audioSampleRates;         // Hz
  std::vector<std::uint32_t> audioChannelCounts;
  std::vector<std::uint32_t> audioBitsPerSample;
  std::vector<std::uint32_t> audioInputSources;        // four-character codes, first character high
  std::vector<std::uint32_t> audioOutputDestinations;  // four-character codes
  std::uint16_t audioSystemCount = 0;
  std::uint16_t audioCount1 = 0;
  std::uint16_t audioCount2 = 0;
  std::uint16_t audioCount3 = 0;
  std::uint16_t audioCount4 = 0;
  std::uint16_t audioCount5 = 0;
  std::uint16_t audioCount6 = 0;
  std::uint16_t audioCount7 = 0;
  std::uint16_t audioCount8 = 0;
  std::uint16_t capabilityCount12 = 0;
  std::uint16_t capabilityCount13 = 0;
  std::uint32_t capabilitySize = 0;
};

using QVB7DeviceInfoList = std::vector<QVB7DeviceInfo>;

// Audio four-character codes.
inline constexpr std::uint32_t kQVB7AudioInputSdi = 0x69736469u;     // 'isdi'
inline constexpr std::uint32_t kQVB7AudioInputAes = 0x69616573u;     // 'iaes'
inline constexpr std::uint32_t kQVB7AudioInputAnalog = 0x69616C67u;  // 'ialg'
inline constexpr std::uint32_t kQVB7AudioOutput = 0x6F757420u;       // 'out '
