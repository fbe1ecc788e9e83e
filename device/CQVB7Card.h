// The register-level API of one board: the driver interface (CQVB7WinDriverInterface) plus
// the card's own operations. Every accessor is one field access (register, mask, shift) or a
// short sequence of them and answers whether the driver carried it out; getters assign their
// outputs only when every read they make succeeded, so a caller's preset survives a failure.
//
// Per-channel operations take a QVB7Channel selector (1, 2, 9, 10 for channels 1 to 4); any
// other selector is refused with false before a request is sent.
#pragma once

#include <cstdint>
#include <string>

#include "device/CQVB7WinDriverInterface.h"
#include "device/OutputTimingRangeTable.h"
#include "device/QVB7BoardID.h"
#include "device/QVB7Channel.h"
#include "device/QVB7FrameRingRecords.h"
#include "system/QVB7Types.h"

class CQVB7Card : public CQVB7WinDriverInterface {
 public:
  // A card that is not open.
  CQVB7Card();
  // Tries the board types of `board_type_mask` in the order 2, 4, 8, 64, 256, 128 until one
  // opens; the object exists either way (IsOpen tells), with its active frame-buffer size and
  // count set for the raster in force.
  CQVB7Card(std::uint16_t board_number, bool display_errors, std::uint16_t board_type_mask,
            const char* host_name);
  // Closes an open board.
  ~CQVB7Card() override;

  using CQVB7WinDriverInterface::Open;
  // Opens with board type 0, which the driver interface refuses: always false.
  virtual bool Open(std::uint16_t board_number);
  // --- Bit-file choice (CQVB7CardBitfiles.cpp) ------------------------------------------
  // The bit file a board needs to run `format` (0: the current format) when it differs from
  // the loaded one; 0 when none is needed. `flag` (or control mode 1) lets the boards whose
  // choice follows the secondary format choose at all.
  virtual std::uint32_t BitfileNeededForFormat(QVB7BoardID board_id, QVB7VideoFormat format, bool flag);
  // Switches to the bit file `format` needs; false when none is needed.
  virtual bool SwitchBitfileForFormat(QVB7VideoFormat format);
  // -1, 0 or 1 as `a` has fewer, as many or more lines than `b` (GetFormatLines).
  virtual int CompareFormatLines(QVB7VideoFormat a, QVB7VideoFormat b);
  // 1080, 720, 525, 625 or 1556 lines; 0 for a format without a line count.
  virtual std::uint32_t GetFormatLines(QVB7VideoFormat format);

  bool IsOpen() const { return open_; }

  // --- Video and frame-buffer formats (CQVB7CardFormats.cpp) --------------------------------
  // Sets the card to a defined format (false, nothing written, for a code without a row of
  // QVB7VideoFormatTable); with `keep_timing` (or control mode 1) the output timing offsets
  // in force stay. With `skip_if_same` the standard, geometry and rate are written only when
  // one of them differs. The bit file the format needs is loaded first. False when a
  // register-0 write fails.
  bool SetVideoFormat(QVB7VideoFormat format, bool keep_timing = false, bool skip_if_same = false);
  // The format of the register state; false (with a message) when it is no format.
  bool GetVideoFormat(QVB7VideoFormat* format);
  // The formats the inputs see; 0 when there is none or the status cannot be read. `psf`
  // takes an interlaced-looking signal for a segmented-frame one.
  QVB7VideoFormat GetInput1VideoFormat(bool psf = false);
  QVB7VideoFormat GetInput2VideoFormat(bool psf = false);
  // The format of an input's rate code, raster code and progressive bit.
  static QVB7VideoFormat VideoFormatFromInputBits(std::uint32_t rate, std::uint32_t raster, std::uint32_t progressive,
                                                  bool is_3g, bool psf);
  static QVB7VideoFormat VideoFormatFromInputState(std::uint32_t rate, QVB7Standard standard, bool is_3g,
                                                   std::uint32_t raster, bool psf);
  // Geometries 0 to 17; 16 and 17 only on boards with four-frame rasters. Refreshes the stored
  // active frame-buffer size and count.
  bool SetFrameGeometry(QVB7FrameGeometry geometry);
  // Formats 0 to 22 (format 10 not on channel 2); switches the bit file the board then needs
  // unless `keep_bit_file` (or control mode 1). True when both field writes succeed.
  bool SetFrameBufferFormat(QVB7Channel channel, QVB7FrameBufferFormat format, bool keep_bit_file = false);
  bool GetGeometryAndFrameBufferFormat(QVB7Channel channel, QVB7FrameGeometry* geometry,
                                       QVB7FrameBufferFormat* format);
  // Of channels 1 and 2, the format with the larger active frame at the current geometry.
  bool GetLargestFrameBufferFormat(QVB7FrameBufferFormat* format);
  // Whether the geometry in force keeps VANC lines (`tall` may be null).
  bool GetEnableVANCData(bool* on, bool* tall = nullptr);
  // Picks the VANC variant of `geometry` for `standard` and sets it.
  bool SetEnableVANCData(bool on, bool tall, QVB7Standard standard, QVB7FrameGeometry geometry);
  // The same for the standard and geometry in force.
  bool SetEnableVANCData(bool on, bool tall);

  // --- Output timing (CQVB7CardTiming.cpp) -------------------------------------------------
  // The default and range of register 14's halves for the board and the format in force.
  // False for the boards without a range and when the format cannot be read. Null outputs
  // are skipped.
  bool GetOutputTimingRange(std::int32_t* horizontal_default, std::int32_t* horizontal_minimum,
                            std::int32_t* horizontal_maximum, std::int32_t* vertical_default,
                            std::int32_t* vertical_minimum, std::int32_t* vertical_maximum);
  // Moves the output to default +/- offset (by BoardTimingOffsetsAdd), clamped to the range.
  bool SetHorizontalTimingOffset(std::int32_t offset);
  bool SetVerticalTimingOffset(std::int32_t offset);
  bool GetHorizontalTimingOffset(std::int32_t* offset);
  bool GetVerticalTimingOffset(std::int32_t* offset);

  // --- Identity ----------------------------------------------------------------------------
  // Register 50 read whole; kQVB7BoardIDNotFound when the read fails.
  QVB7BoardID GetBoardID();
  // The board's display name (BoardIDToName of GetBoardID) in `name`, which it returns.
  std::string& GetBoardIDString(std::string& name);
  // Registers 54 and 55 read whole; 0 when the read fails.
  std::uint32_t GetRegister54();
  std::uint32_t GetRegister55();
  // (register 55 << 32) | register 54.
  std::uint64_t GetRegister54And55();

  // --- Frame-buffer size ------------------------------------------------------------------
  // The board can set its frame size and register 1 bit 29 says that software set it.
  bool IsFrameBufferSizeSetBySoftware();
  // Frame size and count of the size code in force (register 1 bits 20-21): codes 0 to 3
  // share the board's frame memory out as frames of a quarter, half, one and two base frames.
  // False unless the size is set by software. Either output may be null.
  bool GetFrameBufferSizeInfo(std::uint32_t* frame_size, std::uint32_t* frame_count);
  // Sets size code `code` (0 to 3) on a board that can set its frame size, with bit 29, and
  // refreshes the stored active size and count.
  bool SetFrameBufferSizeCode(std::uint32_t code);
  // Whether changing the frame-buffer format from `old_format` to `new_format` at `geometry`
  // changes the active frame size (the channel is not used).
  bool FrameBufferSizeChanges(QVB7Channel channel, QVB7FrameGeometry geometry, QVB7FrameBufferFormat old_format,
                              QVB7FrameBufferFormat new_format);

  // --- Register 0 and the virtual format registers ----------------------------------------
  bool SetControlMode(std::uint32_t mode);
  bool GetControlMode(std::uint32_t* mode);
  bool SetBoardInUseFlag(std::uint32_t value);  // writes value & 0xFF
  bool SetStandard(QVB7Standard standard);
  bool GetStandard(QVB7Standard* standard);
  // Rate bits 0-2 in register 0 bits 0-2, rate bit 3 in bit 22; true when both writes succeed.
  bool SetFrameRate(QVB7FrameRate rate);
  bool GetFrameRate(QVB7FrameRate* rate);
  bool SetSmpte372(std::uint32_t value);
  bool GetSmpte372(std::uint32_t* value);
  bool SetProgressivePicture(std::uint32_t value);
  // Yields 0 when the read fails.
  bool GetProgressivePicture(std::uint32_t* value);
  bool SetQuadFrameEnable(std::uint32_t value);
  // Yields 0 when the read fails.
  bool GetQuadFrameEnable(std::uint32_t* value);
  // Register 0 bits 3-6; on a board with four-frame geometries, register value 0 or 10 with
  // the four-frame enable set reads as geometry 16 or 17.
  bool GetFrameGeometry(QVB7FrameGeometry* geometry);
  bool GetSecondaryVideoFormat(std::uint32_t* format);
  bool GetInputSelect(std::uint32_t* select);

  // --- Channel control ------------------------------------------------------------------------
  bool GetMode(QVB7Channel channel, std::uint32_t* mode);  // 0 playout, 1 capture
  // Sets the mode, then switches the bit file the board then needs unless `keep_bit_file` (or
  // control mode 1); answers the write's result (CQVB7CardBitfiles.cpp).
  bool SetMode(QVB7Channel channel, std::uint32_t mode, bool keep_bit_file = false);
  bool SetChannelControlBit12(QVB7Channel channel, std::uint32_t value);
  bool GetFrameBufferFormat(QVB7Channel channel, QVB7FrameBufferFormat* format);
  bool GetFrameBufferSizeCode(QVB7Channel channel, std::uint32_t* code);

  // --- Status, timing, VANC, RP188 ------------------------------------------------------------
  bool SetOutputTiming(std::uint32_t timing);
  bool GetOutputTiming(std::uint32_t* timing);
  bool GetLineCount(std::uint32_t* count);
  bool GetStatusRegister(std::uint32_t* value);
  bool GetInputStatusRegister(std::uint32_t* value);
  bool GetSDIInput3GStatusRegister(std::uint32_t* value);
  bool SetVidProcVANC(std::uint32_t value);
  bool SetRP188Mode(QVB7Channel channel, std::uint32_t value);
  bool SetRP188DBBHighByte(QVB7Channel channel, std::uint32_t value);

  // --- Audio control ------------------------------------------------------------------------
  // The audio control register of the channel; 0xFFFFFFFF (which the driver refuses) for a
  // selector that names no channel. Sends nothing.
  std::uint32_t GetAudioControlRegister(QVB7Channel channel);
  // 6 or 8 channels clear bit 20 and set bit 16 for 8; 16 sets bit 20. Any other count is
  // refused without a request.
  bool SetAudioChannelCount(std::uint32_t count, QVB7Channel channel);
  bool GetAudioChannelCount(std::uint32_t* count, QVB7Channel channel);
  bool SetAudioControlBit31(std::uint32_t value, QVB7Channel channel);
  bool SetAudioControlBit3(std::uint32_t value, QVB7Channel channel);

  // --- Frame ring, interrupts and DMA (CQVB7CardFrameRing.cpp) ------------------------------
  // Each frame-ring wrapper builds one request, all fields zero but those it names, and
  // answers FrameRing's result. A last frame below 0 asks for the default ring (last frame
  // 10); a last frame of 0 or more below the first is refused without a request.
  bool InitFrameRing(QVB7ChannelSpec spec, std::int32_t first_frame, std::int32_t last_frame, const bool options[8],
                     bool flag);
  bool StartFrameRing(QVB7ChannelSpec spec);
  // Stop, two vertical-interrupt waits, then a status read: a ring that shows state 0 has
  // stopped (true); any other state, or a status that cannot be read, is aborted and the
  // abort's result answers.
  bool StopFrameRing(QVB7ChannelSpec spec);
  bool PauseFrameRing(QVB7ChannelSpec spec, bool pause);
  bool GetFrameRingStatus(QVB7ChannelSpec spec, QVB7FrameRingStatus* status);
  bool GetFrameStamp(QVB7ChannelSpec spec, std::uint32_t frame_number, QVB7FrameStamp* stamp);
  bool FlushFrameRing(QVB7ChannelSpec spec);
  // Refused without a request when the size limit that follows the video-buffer size is
  // non-zero and larger than it.
  bool TransferFrameRing(QVB7FrameRingTransfer* transfer, QVB7FrameRingTransferStatus* status);
  bool AbortFrameRing(QVB7ChannelSpec spec);
  // Command 15: true without a request on a local board.
  bool SendFrameRingCommand15(QVB7ChannelSpec spec, std::uint32_t value);

  bool EnableVerticalInterrupt();
  bool EnableRS422Interrupt();
  bool DisableRS422Interrupt();
  // Clears the counter of type 0 first.
  bool SubscribeVerticalInterrupt();
  bool UnsubscribeVerticalInterrupt();
  bool SubscribeRS422Interrupt();
  bool UnsubscribeRS422Interrupt();
  bool WaitForVerticalInterrupt();  // 50 ms at most
  bool WaitForRS422Interrupt(std::uint32_t timeout_ms);
  // One vertical-interrupt wait; a second when register 21 bit 23 does not show `field`
  // then (a failed read counts as field 0). Answers the last wait's result.
  bool WaitForFieldID(std::uint32_t field);

  bool DmaRead(std::uint32_t engine, std::uint32_t frame, void* host_buffer, std::uint32_t offset,
               std::uint32_t byte_count, bool sync);
  bool DmaWrite(std::uint32_t engine, std::uint32_t frame, void* host_buffer, std::uint32_t offset,
                std::uint32_t byte_count, bool sync);

  // --- Board ownership (CQVB7CardOwnership.cpp) ---------------------------------------------
  // The driver keeps the owner in virtual registers 10184 (process id), 10185 (application
  // code) and 10055 (use count). Acquire clears the ownership of an owner process that is
  // gone (one whose process cannot be opened for another reason than access denied), then
  // tries up to kOwnershipAttempts times, kOwnershipPollMs apart, to find the board free or
  // already its own. A failed read of the owner registers answers false and writes nothing.
  static constexpr int kOwnershipAttempts = 20;
  static constexpr std::uint32_t kOwnershipPollMs = 50;
  bool AcquireBoardOwnership(std::uint32_t application_code, std::uint32_t process_id);
  // Releases one use of the caller's ownership; false for a caller that is not the owner or
  // when the owner registers cannot be read.
  bool ReleaseBoardOwnership(std::uint32_t application_code, std::uint32_t process_id);
  // Writes the process id to 10186 (false when that fails), then 0 to 10055.
  bool ForceReleaseBoardOwnership(std::uint32_t application_code, std::uint32_t process_id);

  // What the per-channel register lookups answer for a selector that names no channel: a
  // register number the driver refuses.
  static constexpr std::uint32_t kNoChannelRegister = 0xFFFFFFFFu;
  // The channel control register of a selector; kNoChannelRegister for a selector that names
  // no channel.
  static std::uint32_t ChannelControlRegister(QVB7Channel channel);

 protected:
  // The timing range of the board and the format in force (CQVB7CardTiming.cpp).
  bool GetOutputTimingRange(QVB7TimingRange* range);
  // The register-14 half a timing offset asks for (horizontal or vertical) and register 14
  // as it reads now; false when there is no range or the register cannot be read.
  bool TimingTarget(bool vertical, std::int32_t offset, std::uint32_t* target, std::uint32_t* timing);
  // Stores the active frame-buffer size and count of the board for `geometry` and `format`.
  void StoreActiveFrameBuffer(QVB7BoardID board_id, QVB7FrameGeometry geometry, QVB7FrameBufferFormat format);
};
