// The single-card device node of one QVB7 board: one card object drives the board and the
// node keeps channel 1's frame-ring record in its own fields. The open only claims the board
// and prepares the interrupts; a control command sets the channel up from the settings.
// Reads capture frames, writes take control commands, play frames out and send serial bytes,
// GetData reports the board's state, and the format operations act on the board directly.
#pragma once

#include <cstdint>

#include "device/CQVB7Card.h"
#include "streams/CQVB7CardComponent.h"
#include "streams/StreamsDataFrame.h"
#include "streams/StreamsDevice.h"
#include "streams/StreamsDeviceQvb7.h"

class StreamsDevice2Qvb7 : public StreamsDevice {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::Device2Qvb7); }

  StreamsDevice2Qvb7();
  // Closes.
  ~StreamsDevice2Qvb7() override;

  // Settings: the node's settings with the board's present state (3 without a card); a
  // stamp object: the ring's state and frame stamp (3 without a card); others as the base.
  std::int32_t GetData(StreamsBase* data) override;
  std::int32_t SetData(StreamsBase* data) override;
  // Gives back what the claiming open changed, releases the claim and deletes the card;
  // answers 0.
  std::int32_t Close() override;
  // A byte buffer: the serial receive. A frame, or a single image, audio or ancillary item:
  // prepare, then capture. Other kinds 3.
  std::int32_t Read(StreamsBase* data) override;
  // A control message: the command table. A byte buffer: the serial transmit. A frame or a
  // single item: played out. Other kinds as the base node.
  std::int32_t Write(StreamsBase* data) override;
  // Makes the card on the scanner's board at the settings' index; with `acquire` and an
  // application code, claims the board and prepares it. 0, or the features' answer after a
  // claim; 2 when the claim is refused; 3 for an index with no board or a serial set-up that
  // fails (the claim kept); 6 when the card cannot be had. A node that holds a claim keeps
  // it: it answers 0 when its claiming open ran to the end, else the open runs the steps
  // after the claim.
  std::int32_t OpenDevice(bool acquire) override;

  void SetVideoFormat(std::int32_t video_format) override;
  std::int32_t GetVideoFormat() override;
  void SetPixelFormat(std::int32_t pixel_format) override;
  std::int32_t GetPixelFormat() override;
  std::int32_t GetInputVideoFormat() override;
  std::int32_t GetDefaultPixelFormat() override;
  bool IsVReg10367Clear() override;

  // Describes every item of the frame from the board's present formats (no VANC lines).
  virtual std::int32_t PrepareFrame(StreamsDataFrame* frame);
  // Moves one ring frame of channel 1 into (capture) or out of (output) the frame's items.
  virtual std::int32_t TransferFrame(StreamsDataFrame* frame, bool output);
  // The capture node's: fills the node's features from the scanner's record for the
  // settings' board index; 3 when there is none (the features keep what they held). The
  // card is not used.
  virtual std::int32_t GetFeatures(CQVB7Card* card);

  // Sets channel 1 up from the settings: 3 without a card, without the video flag or with a
  // direction other than playout or capture, 7 when the ring cannot be initialised.
  std::int32_t ConfigureFromSettings();
  // Programs channel 1 for capture (mode 1) or playout (0) and initialises its ring of
  // frames 0 to 6 (0 to 2 with the second-channel flag), stopped. False without a card.
  bool SetupFrameRing(std::int64_t flags, QVB7VideoFormat video_format, QVB7FrameBufferFormat frame_buffer_format,
                      std::int32_t mode);
  // The frame-buffer format the settings ask for (pixel format 0: the card's default pixel
  // kind, written back); 23 for an id with none.
  QVB7FrameBufferFormat FrameBufferFormatFromSettings(StreamsDataDevice& settings);
  // The video format the settings ask for (0: the input's format for capture, the board's
  // for playout, its VYX id written back; format 0 without a card).
  QVB7VideoFormat VideoFormatFromSettings(StreamsDataDevice& settings);
  // Waits for the card's next frame; returns at once without a card.
  void WaitForFrame();

  CQVB7Card* card() const { return card_; }
  bool acquired() const { return acquired_; }
  const QVB7ChannelRecord& channel_record() const { return record_; }
  std::uint32_t vreg10121() const { return vreg10121_; }

 private:
  std::int32_t Command(std::int64_t command);
  std::int32_t ReportSettings(StreamsDataDevice* out);
  std::uint32_t ReadWhole(std::uint32_t reg, std::uint32_t preset) const;

  CQVB7Card* card_ = nullptr;
  std::uint32_t saved_control_mode_ = 1;
  // Channel 1's record, with the values a capture set-up gives until the first one.
  QVB7ChannelRecord record_;
  std::uint32_t vreg10121_ = 0;
  bool acquired_ = false;
  bool prepared_ = false;  // the claiming open ran to its end: serial port, vertical interrupt, features
  // What the claiming open used and changed, for the close to give back.
  std::uint32_t claim_code_ = 0;
  std::uint32_t claim_pid_ = 0;
  SerialPortSetUp serial_;
};

// A new single-card device node, for the device factory.
StreamsDevice* CreateStreamsDevice2Qvb7();
