// The card's register numbers as the system uses them: hardware registers of the board, and
// the virtual registers (numbers from 10000) that the kernel driver keeps per board. Every
// access names a register, a 32-bit value, a mask and a shift: a read answers
// (register & mask) >> shift, a write replaces the bits under the mask by (value << shift) & mask.
#pragma once

#include <cstdint>

enum QVB7Register : std::uint32_t {
  // Hardware registers.
  RegGlobalControl = 0,        // rate 0-2 (+22), geometry 3-6, standard 7-9, SMPTE 372 15, RP188 modes 28, 29
  RegCh1Control = 1,           // channel control: mode 0, frame-buffer format 1-4 (+6), size code 20-21, 29
  RegCh2Control = 5,
  RegVidProcControl = 9,       // VANC enable 11-12
  RegOutputTimingControl = 14, // low 16 bits horizontal, high 16 bits vertical
  RegLineCount = 18,
  RegStatus = 21,              // bit 23: field ID of the current field
  RegInputStatus = 22,         // rate, geometry and scan of inputs 1 and 2
  RegAudControl = 24,          // audio control of channel 1
  RegRP188InOut1DBB = 29,
  RegBoardID = 50,
  RegReserved54 = 54,          // low half of the 64-bit board value
  RegReserved55 = 55,          // high half
  RegReserved58 = 58,          // flash command (busy bit 8)
  RegReserved59 = 59,          // flash address
  RegReserved61 = 61,          // flash data
  RegRP188InOut2DBB = 64,
  RegRS422Transmit = 70,
  RegRS422Receive = 71,
  RegRS422Control = 72,
  RegSDIInput3GStatus = 232,
  kRegAud2Control = 240,
  kRegCh3Control = 257,
  kRegCh4Control = 260,
  kRegGlobalControl2 = 267,    // four-frame enable 3, RP188 modes of channels 3 and 4 at 28, 29
  kRegRP188InOut3DBB = 268,
  kRegRP188InOut4DBB = 273,
  kRegAud3Control = 278,
  kRegAud4Control = 279,

  // Virtual registers of the driver, read and written whole.
  kVRegDriverWord = 10002,        // bit 13: the driver takes the newer event requests
  kVRegInputSelect = 10020,       // 1: the bit-file choice follows input 2
  kVRegSecondaryVideoFormat = 10021,
  kVRegLoadBitFile = 10050,       // write n: load bit file n
  kVRegClear10054 = 10054,
  kVRegOwnerUseCount = 10055,     // write 1 adds a use, 0 resets
  kVRegReleaseOneUse = 10056,     // write 1 releases one use
  kVRegBitFileChoice = 10100,     // bit 30: no bit-file choice is made
  kVRegOwnerProcessId = 10184,
  kVRegOwnerApplication = 10185,  // four-character code
  kVRegForceRelease = 10186,      // write a process id: forced release of that owner
  kVRegProgressivePicture = 10260,
  kVRegControlMode = 10270,
  kVRegPciDeviceNumber = 10371,   // written at open
  kVRegBoardInUse = 10374,        // low byte
};

// The mask of a whole-register access.
inline constexpr std::uint32_t kWholeRegister = 0xFFFFFFFFu;

// The driver word's bit of a driver that takes the newer event requests (Id 11).
inline constexpr std::uint32_t kQVB7DriverWordNewEvents = 0x2000u;
