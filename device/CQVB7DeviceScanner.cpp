/*
 * Opens boards type by type through temporary card objects and builds one record for each in
 * list_, from which the queries then answer. A record's number, ID and slot are set first, because
 * the identifier text and both capability fills are derived from them. Without a rescan the
 * queries touch no board and reflect the last scan, copy or sort. The list getters hand out list_
 * itself, so a caller's change to it shows in later queries.
 */
#include "device/CQVB7DeviceScanner.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "device/BoardCapabilities.h"
#include "device/CQVB7Status.h"
#include "device/QVB7Register.h"

namespace {

constexpr std::uint32_t kAesInputBit = 0x200000u;  // register 24 bit 21
// Taken from the field itself, so the length checks follow if the record's field changes size.
constexpr std::size_t kIdentifierSize = sizeof(QVB7DeviceInfo{}.deviceIdentifier);
constexpr std::size_t kIdentifierCut = 8;

bool IsSingleBoardType(std::uint32_t type) { return type == BOARDTYPE_TZ1 || type == BOARDTYPE_PYLE; }

}  // namespace

// With the name "ABC ", board 0 and slot 3 the text is "ABC - 0, Slot 3"; with slot 0 it ends
// after the board number.
void ComposeDeviceIdentifier(QVB7DeviceInfo& info, const std::string& board_name) {
  std::string text = board_name + "- " + std::to_string(info.boardNumber);
  if (info.pciSlot != 0) text += ", Slot " + std::to_string(info.pciSlot);
  // With a single-digit slot the cut removes exactly the text ", Slot 3". A text of 35 characters
  // becomes 27 and fits whole; one of 45 becomes 37 and is shortened again by the copy below.
  if (text.size() >= kIdentifierSize) text.resize(text.size() - kIdentifierCut);
  // The whole field is zeroed and at most its size less one is copied, so a terminating NUL is
  // left whatever the length.
  std::memset(info.deviceIdentifier, 0, kIdentifierSize);
  std::memcpy(info.deviceIdentifier, text.data(), std::min(text.size(), kIdentifierSize - 1));
}

// Strictly less, as std::sort requires. The type is not compared, so board 0 of one type and board
// 0 of another count as equal.
bool DeviceInfoLess(const QVB7DeviceInfo& a, const QVB7DeviceInfo& b) { return a.boardNumber < b.boardNumber; }

CQVB7DeviceScanner::CQVB7DeviceScanner(bool scan_now, std::uint16_t board_type_mask) {
  // Called from the constructor, this runs this class's own ScanBoards even when a derived class
  // overrides it.
  if (scan_now) ScanBoards(board_type_mask);
}

CQVB7DeviceScanner::~CQVB7DeviceScanner() = default;

CQVB7DeviceScanner& CQVB7DeviceScanner::operator=(const CQVB7DeviceScanner& other) {
  if (&other != this) CopyDeviceInfoList(other);
  return *this;
}

void CQVB7DeviceScanner::ScanBoards(std::uint16_t board_type_mask) {
  list_.clear();
  // Each type is a single bit, so doubling steps from one type to the next.
  for (std::uint32_t type = 1; type <= BOARDTYPE_QVB7; type <<= 1) {
    // The caller's mask can only narrow the default one: 0x3 scans type 2 alone, as type 1 is not
    // in 0x1CE.
    if ((board_type_mask & type & kDefaultBoardTypeMask) == 0) continue;
    for (std::uint32_t number = 0; number <= kLastBoardNumber; ++number) {
      CQVB7Status card;
      // The first number that does not open ends the type, so numbers must be contiguous from 0:
      // with boards 0 and 2 present, only board 0 is listed.
      if (!card.Open(static_cast<std::uint16_t>(number), false, type, nullptr)) break;
      QVB7DeviceInfo info;
      info.boardType = type;
      info.boardNumber = number;
      info.boardID = card.GetBoardID();
      std::string name;
      card.GetBoardIDString(name);
      info.pciSlot = card.GetPCISlotNumber();
      info.register54And55 = card.GetRegister54And55();
      ComposeDeviceIdentifier(info, name);
      FillVideoCapabilities(info);
      // Has to run before Close, because it reads a register through the open card.
      FillAudioCapabilities(info, card);
      // The record is moved into the list, so info must not be read after this.
      list_.push_back(std::move(info));
      card.Close();
      if (IsSingleBoardType(type)) break;
    }
  }
}

std::uint32_t CQVB7DeviceScanner::GetNumDevices() { return static_cast<std::uint32_t>(GetDeviceInfoList().size()); }
std::uint32_t CQVB7DeviceScanner::GetNumDevices2() { return GetNumDevices(); }

// The type is compared for equality, not as a mask: 6 does not match records of type 2 or type 4.
bool CQVB7DeviceScanner::HasBoardType(std::uint32_t board_type, bool rescan) {
  if (rescan) ScanBoards(kDefaultBoardTypeMask);
  const QVB7DeviceInfoList& list = GetDeviceInfoList2();
  return std::any_of(list.begin(), list.end(), [&](const QVB7DeviceInfo& i) { return i.boardType == board_type; });
}

// Before a first scan the list is empty, so without a rescan the answer is false.
bool CQVB7DeviceScanner::HasBoardID(std::uint32_t board_id, bool rescan) {
  if (rescan) ScanBoards(kDefaultBoardTypeMask);
  const QVB7DeviceInfoList& list = GetDeviceInfoList2();
  return std::any_of(list.begin(), list.end(), [&](const QVB7DeviceInfo& i) { return i.boardID == board_id; });
}

// The index is a position in the list, not a board number. A rescan or a sort can put another
// board at the same index.
bool CQVB7DeviceScanner::GetDeviceInfo(std::uint32_t index, QVB7DeviceInfo& info, bool rescan) {
  if (rescan) ScanBoards(kDefaultBoardTypeMask);
  const QVB7DeviceInfoList& list = GetDeviceInfoList2();
  if (index >= list.size()) return false;
  info = list[index];
  return true;
}

bool CQVB7DeviceScanner::GetDeviceInfoByIndex(std::uint32_t index, QVB7DeviceInfo& info, bool rescan) {
  return GetDeviceInfo(index, info, rescan);
}

QVB7DeviceInfoList& CQVB7DeviceScanner::GetDeviceInfoList() { return list_; }
QVB7DeviceInfoList& CQVB7DeviceScanner::GetDeviceInfoList2() { return list_; }
QVB7DeviceInfoList& CQVB7DeviceScanner::GetDeviceInfoList3() { return list_; }
QVB7DeviceInfoList& CQVB7DeviceScanner::GetDeviceInfoList4() { return list_; }

void CQVB7DeviceScanner::SortDeviceInfoList() { std::sort(list_.begin(), list_.end(), DeviceInfoLess); }

void CQVB7DeviceScanner::CopyDeviceInfoList(const CQVB7DeviceScanner& other) { list_ = other.list_; }

// Works from info.boardID alone, which must be set before the call; no card is needed.
void CQVB7DeviceScanner::FillVideoCapabilities(QVB7DeviceInfo& info) {
  const QVB7BoardID id = info.boardID;
  info.capabilityCount1 = BoardCapabilityCount1(id);
  info.capabilityCount2 = BoardCapabilityCount2(id);
  info.capabilityCount3 = BoardCapabilityCount3(id);
  info.capabilityCount4 = BoardCapabilityCount4(id);
  info.capabilityCount5 = BoardCapabilityCount5(id);
  info.capabilityCount6 = BoardCapabilityCount6(id);
  info.capabilityCount7 = BoardCapabilityCount7(id);
  info.capabilityCount8 = BoardCapabilityCount8(id);
  info.capabilityCount9 = BoardCapabilityCount9(id);
  // Uses the lookup of count 7, so the two counts are equal in a record filled here. Flag 22
  // repeats flag 21 in the same way.
  info.capabilityCount10 = BoardCapabilityCount7(id);
  info.capabilityCount11 = BoardCapabilityCount11(id);
  info.capabilityFlag1 = BoardCapabilityFlag1(id);
  // Flags 2, 4, 13 and 16 are false for every board and have no lookup.
  info.capabilityFlag2 = false;
  info.capabilityFlag3 = BoardCapabilityFlag3(id);
  info.capabilityFlag4 = false;
  info.capabilityFlag5 = BoardCapabilityFlag5(id);
  info.capabilityFlag6 = BoardCapabilityFlag6(id);
  info.capabilityFlag7 = BoardCapabilityFlag7(id);
  info.capabilityFlag8 = BoardCapabilityFlag8(id);
  info.capabilityFlag9 = BoardCapabilityFlag9(id);
  info.capabilityFlag10 = BoardCapabilityFlag10(id);
  info.capabilityFlag11 = BoardCapabilityFlag11(id);
  info.capabilityFlag12 = BoardCapabilityFlag12(id);
  info.capabilityFlag13 = false;
  info.capabilityFlag14 = BoardCapabilityFlag14(id);
  info.capabilityFlag15 = BoardSupportsQuadFrame(id);
  info.capabilityFlag16 = false;
  info.capabilityFlag17 = BoardHas3GInput0(id);
  info.capabilityFlag18 = BoardCapabilityFlag18(id);
  info.capabilityFlag19 = BoardCapabilityFlag19(id);
  info.capabilityFlag20 = BoardCapabilityFlag20(id);
  info.capabilityFlag21 = BoardCapabilityFlag21(id);
  info.capabilityFlag22 = BoardCapabilityFlag21(id);
  info.capabilityCount12 = BoardCapabilityCount12(id);
  info.capabilityCount13 = BoardCapabilityCount13(id);
  info.capabilitySize = BoardCapabilitySize(id);
}

void CQVB7DeviceScanner::FillAudioCapabilities(QVB7DeviceInfo& info, CQVB7Card& card) {
  const QVB7BoardID id = info.boardID;
  // Clearing first keeps a second fill of the same record from doubling its entries, and leaves
  // the five lists empty for a board without audio system 0.
  info.audioSampleRates.clear();
  info.audioChannelCounts.clear();
  info.audioBitsPerSample.clear();
  info.audioInputSources.clear();
  info.audioOutputDestinations.clear();
  if (BoardHasAudioSystem0(id)) {
    std::uint32_t control = 0;
    // A failed read counts as a clear AES bit: the source is left out and the scan goes on.
    if (!card.ReadRegister(RegAudControl, &control, kWholeRegister, 0)) control = 0;
    info.audioSampleRates.push_back(48000);
    if (BoardSupportsAudio96k(id)) info.audioSampleRates.push_back(96000);
    info.audioBitsPerSample.push_back(32);
    info.audioInputSources.push_back(kQVB7AudioInputSdi);
    if ((control & kAesInputBit) != 0) info.audioInputSources.push_back(kQVB7AudioInputAes);
    if (BoardHasAnalogAudioInput(id)) info.audioInputSources.push_back(kQVB7AudioInputAnalog);
    info.audioOutputDestinations.push_back(kQVB7AudioOutput);
    // The two channel counts are tested independently, so the list can hold 6, 8, both or neither.
    if (BoardSupportsSixChannelAudio(id)) info.audioChannelCounts.push_back(6);
    if (BoardSupportsEightChannelAudio(id)) info.audioChannelCounts.push_back(8);
    info.audioSystemCount = BoardAudioSystemCount(id);
  }
  // These counts are looked up for every board, also for one without audio system 0.
  info.audioCount1 = BoardAudioCount1(id);
  info.audioCount2 = BoardAudioCount2(id);
  info.audioCount3 = BoardAudioCount3(id);
  info.audioCount4 = BoardAudioCount4(id);
  info.audioCount5 = BoardAudioCount5(id);
  info.audioCount6 = BoardAudioCount6(id);
  info.audioCount7 = BoardAudioCount7(id);
  info.audioCount8 = BoardAudioCount8(id);
}
