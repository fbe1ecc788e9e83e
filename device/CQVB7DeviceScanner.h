// Finds the boards the kernel driver offers and describes each in a QVB7DeviceInfo record.
// A scan opens every board of every type in the mask briefly through a temporary card
// object (display errors off), reads its identity and register 24, and closes it again; it
// takes no ownership and writes no register of its own (the open writes the PCI device
// number, as every open does). Nothing is kept between scans: each question of a caller
// that asks with a rescan costs a full scan.
#pragma once

#include <cstdint>
#include <string>

#include "device/CQVB7Card.h"
#include "device/QVB7DeviceInfo.h"

class CQVB7DeviceScanner {
 public:
  // The mask every caller of the system scans with: types 2, 4, 8, 64, 128 and 256.
  static constexpr std::uint16_t kDefaultBoardTypeMask = 0x1CE;
  // The highest board number a type is scanned to.
  static constexpr std::uint32_t kLastBoardNumber = 0xFFFF;

  // An empty list; when `scan_now` is set, ScanBoards(board_type_mask).
  CQVB7DeviceScanner(bool scan_now, std::uint16_t board_type_mask);
  CQVB7DeviceScanner(const CQVB7DeviceScanner&) = delete;

  // CopyDeviceInfoList unless `other` is this scanner.
  virtual CQVB7DeviceScanner& operator=(const CQVB7DeviceScanner& other);
  // Rebuilds the list: for each board type 1, 2, 4, ... 256 in the mask and in 0x1CE, the
  // boards 0, 1, 2 ... until one does not open (types 64 and 128 only board 0), in scan
  // order (by type, then board number).
  virtual void ScanBoards(std::uint16_t board_type_mask);
  virtual std::uint32_t GetNumDevices();
  // With `rescan` these first scan with kDefaultBoardTypeMask.
  virtual bool HasBoardType(std::uint32_t board_type, bool rescan);
  virtual bool HasBoardID(std::uint32_t board_id, bool rescan);
  // A copy of record `index`; false (the record untouched) when there is none.
  virtual bool GetDeviceInfo(std::uint32_t index, QVB7DeviceInfo& info, bool rescan);
  virtual bool GetDeviceInfoByIndex(std::uint32_t index, QVB7DeviceInfo& info, bool rescan);
  // The list itself, valid until the next scan; the numbered entries are the same.
  virtual QVB7DeviceInfoList& GetDeviceInfoList();
  virtual QVB7DeviceInfoList& GetDeviceInfoList2();
  // By board number (DeviceInfoLess); equal numbers keep no defined order.
  virtual void SortDeviceInfoList();
  virtual std::uint32_t GetNumDevices2();
  virtual QVB7DeviceInfoList& GetDeviceInfoList3();
  virtual QVB7DeviceInfoList& GetDeviceInfoList4();
  virtual ~CQVB7DeviceScanner();
  // The audio lists and counts of `info` from its board ID and register 24 of `card`.
  virtual void FillAudioCapabilities(QVB7DeviceInfo& info, CQVB7Card& card);
  // The capability counts, flags and size of `info` from its board ID.
  virtual void FillVideoCapabilities(QVB7DeviceInfo& info);
  virtual void CopyDeviceInfoList(const CQVB7DeviceScanner& other);

 private:
  QVB7DeviceInfoList list_;
};

bool DeviceInfoLess(const QVB7DeviceInfo& a, const QVB7DeviceInfo& b);

// The record's identifier: the board name (with its trailing blank), "- " and the board
// number, then ", Slot " and the PCI slot when the slot is not 0; a text of 32 characters or
// more loses its last 8, and the field keeps at most 31 of the rest, NUL-terminated.
void ComposeDeviceIdentifier(QVB7DeviceInfo& info, const std::string& board_name);
