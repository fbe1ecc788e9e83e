// The capture device node of one QVB7 board. Opening creates card objects on the board, one
// per role the settings' card mask asks for: an owner card that claims the board, a status
// card for the reports, up to three component cards for frame waits, an RS-422 card for the
// serial port and one or two capture components that each run a frame-ring channel. Reads
// describe and capture frames, writes take control commands, play frames out and send serial
// bytes, GetData reports the board's state. Closing gives everything back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "device/CQVB7Card.h"
#include "device/QVB7DeviceInfo.h"
#include "streams/CQVB7CardComponent.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataFrame.h"
#include "streams/StreamsDevice.h"

// A serial port set up on a card and given back at the close: register 72 as it was and
// whether the port is present (and so was set up).
struct SerialPortSetUp {
  bool set_up = false;
  std::uint32_t saved_control = 0;
};

// The card objects of an open node and what the open changed on the board, for the close to
// give back.
struct StreamsDeviceQvb7CardTable {
  std::unique_ptr<CQVB7CardComponent> component1;
  std::unique_ptr<CQVB7CardComponent> component2;
  std::unique_ptr<CQVB7CardComponent> component3;
  std::unique_ptr<CQVB7Card> rs422;
  std::unique_ptr<CQVB7Card> owner;
  std::unique_ptr<CQVB7Card> status;
  std::unique_ptr<CQVB7CardComponent> capture1;
  std::unique_ptr<CQVB7CardComponent> capture2;
  std::int64_t card_mask = 0;
  std::uint32_t saved_control_mode = 1;

  // What the open claimed and changed, restored by the close exactly as it was.
  bool claimed = false;          // ownership acquired with the code and process id below
  std::uint32_t claim_code = 0;
  std::uint32_t claim_pid = 0;
  bool set_in_use = false;       // the board-in-use flag set to 1
  SerialPortSetUp serial;        // register 72 written and interrupt 15 enabled

  bool HoldsCards() const {
    return component1 || component2 || component3 || rs422 || owner || status || capture1 || capture2;
  }
};

class StreamsDeviceQvb7 : public StreamsDevice {
 public:
  static bool IsKindOf(const StreamsBase& object) { return object.IsName(StreamsKindName::DeviceQvb7); }

  StreamsDeviceQvb7();
  // Closes.
  ~StreamsDeviceQvb7() override;

  // Settings: the node's settings with the board's present state; a stamp object: the
  // ring's state and a frame stamp (7 without a status card); features as the base does.
  std::int32_t GetData(StreamsBase* data) override;
  std::int32_t SetData(StreamsBase* data) override;
  // Stops the channels, restores what the open changed, gives the board back and deletes
  // every card object; answers 0.
  std::int32_t Close() override;
  // A byte buffer: the serial receive. A frame, or a single image, audio or ancillary
  // item: prepare, then capture. Other kinds 3.
  std::int32_t Read(StreamsBase* data) override;
  // A control message: the command table. A byte buffer: the serial transmit. A frame or a
  // single item: played out. Other kinds as the base node.
  std::int32_t Write(StreamsBase* data) override;
  // Creates the card objects the settings ask for and sets the board up. Answers 0; 2 when
  // another live application owns the board (nothing written); 3 for a bad setting, an
  // index with no board, or a node that holds cards already; 7 when an owner or capture
  // card's board does not open or a channel cannot be set up; 3 when the features or the
  // serial port cannot be had.
  std::int32_t OpenDevice(bool reserved) override;

  // Describes every item of the frame from the board's present formats.
  virtual std::int32_t PrepareFrame(StreamsDataFrame* frame);
  // Moves one ring frame per channel into (capture) or out of (output) the frame's items.
  virtual std::int32_t TransferFrame(StreamsDataFrame* frame, bool output);
  // Fills the node's features from the scanner's record for the settings' board index; 3
  // when there is none (the features keep what they held). The card is not used.
  virtual std::int32_t GetFeatures(CQVB7Card* card);

  const StreamsDeviceQvb7CardTable& Table() const { return *table_; }

  // The call on a frame built on the spot around a single item, which it borrows: the item
  // stays its owner's.
  template <class Call>
  static std::int32_t OnWrappedItem(StreamsData* item, Call call) {
    StreamsDataFrame wrapper;
    wrapper.AddItem(item, true);
    return call(&wrapper);
  }
  // An image, audio or ancillary item, which the device takes wrapped in a frame.
  static bool IsFrameItem(const StreamsBase* data) {
    return data != nullptr && (data->IsName(StreamsKindName::DataVideoImage) ||
                               data->IsName(StreamsKindName::DataBlip) || data->IsName(StreamsKindName::DataAncillary));
  }

 private:
  std::int32_t ReceiveSerial(StreamsBase* data);
  std::int32_t TransmitSerial(StreamsBase* data);
  std::int32_t Command(std::int64_t command);
  std::int32_t SetupPlayout(std::uint32_t frames);
  std::int32_t ReportSettings(StreamsDataDevice* out);
  std::int32_t ReportStamp(StreamsData* out);

  std::unique_ptr<StreamsDeviceQvb7CardTable> table_;
};

// The scanner's record of the board at `index` (boards of types 0x1CE, scanned now); false
// for a negative index or one with no board.
bool ScannedBoard(std::int32_t index, QVB7DeviceInfo* info);

// How a node's transfer treats the ring and the captured frame. The defaults are the
// capture device node's.
struct StreamsFrameTransferRules {
  bool accept_state1 = true;       // a ring in state 1 counts as running
  bool wide_flip = true;           // a flipped image wider than 2048 goes line by line
  bool timecode_from_dbb = false;  // present by bit 17 of the status's DBB word, not register 29
  bool capture_time_88 = false;    // the capture time from the status's time at 88, not at 32
  bool ancillary = true;           // an ancillary item takes the frame's timecode
};

// Picture sizes with their display size and pixel aspect, as the device nodes describe their
// images: the last row of a picture size gives the display size; among the rows of that
// display size that are not widescreen, the last one gives the aspect.
struct StreamsPixelAspectRow {
  std::int32_t width;
  std::int32_t height;
  std::int32_t display_width;
  std::int32_t display_height;
  std::int32_t numerator;
  std::int32_t denominator;
  std::uint8_t widescreen;
};

inline constexpr std::array<StreamsPixelAspectRow, 14> StreamsPixelAspectTable = {{
    // width height display       aspect     widescreen
    {720, 486, 720, 486, 10, 11, 0},
    {720, 480, 720, 486, 10, 11, 0},
    {720, 576, 720, 576, 16, 15, 0},
    {1920, 1080, 1920, 1080, 1, 1, 0},
    {2048, 1080, 2048, 1080, 1, 1, 0},
    {1440, 1080, 1920, 1080, 4, 3, 0},
    {1280, 1080, 1920, 1080, 3, 2, 0},
    {1280, 720, 1280, 720, 1, 1, 0},
    {960, 720, 1280, 720, 4, 3, 0},
    {720, 486, 720, 486, 40, 33, 1},
    {720, 480, 720, 486, 40, 33, 1},
    {720, 576, 720, 576, 1024, 702, 1},
    {3840, 2160, 3840, 2160, 1, 1, 0},
    {4096, 2160, 4096, 2160, 1, 1, 0},
}};

// The pixel aspect (x, y) of a picture size by the rule above; 1:1 for a size the table
// does not hold.
void StreamsPixelAspect(std::int32_t width, std::int32_t height, std::int32_t* x, std::int32_t* y);

// The audio capacity of each blip of a frame as a read is handed the frame: the blip's
// ByteCount when it has a buffer (never below 0), else 0. The prepare step sets every blip's
// count to the prepared size; Limit brings each back to at most its capacity, so that the
// transfer asks the driver for no more audio than the caller's buffer holds.
class StreamsBlipCapacities {
 public:
  explicit StreamsBlipCapacities(StreamsDataFrame* frame);
  void Limit(StreamsDataFrame* frame) const;

 private:
  std::array<std::int64_t, StreamsDataFrame::kCapacity> capacity_{};
};

// Describes every item of the frame from the card's present formats and the settings; VANC
// lines only with `allow_vanc`. 3 without items or card, 7 for an unreadable format.
std::int32_t PrepareFrameOnCard(CQVB7Card* card, StreamsDataDevice& settings, StreamsDataFrame* frame,
                                bool allow_vanc);
// Moves one ring frame per present card (channel j on spec base + j, base 0 for output and
// 2 for capture) into or out of the frame's items. 3 without the first card.
std::int32_t TransferFrameOnCards(CQVB7Card* const cards[2], StreamsDataFrame* frame, bool output, std::int64_t flags,
                                  const StreamsFrameTransferRules& rules);

// The settings with the board's present state read from `card` and the ring of `spec`
// (`no_card` without a card; 7 when the video format cannot be read, the settings then as
// they were). With `fold_variants` the input format is folded onto its 1080p form, with its
// variant and register 10121's flag reported.
std::int32_t ReportBoardState(CQVB7Card* card, StreamsDevice& node, StreamsDataDevice* out, QVB7ChannelSpec spec,
                              bool fold_variants, std::int32_t no_card);
// The stamp object's state and frame stamp from the ring of `spec` (`no_card` without a card).
std::int32_t ReportRingStamp(CQVB7Card* card, QVB7ChannelSpec spec, StreamsData* out, std::int32_t no_card);
// Fills the node's features from the scanner's record for its settings' board index; 3 when
// there is none.
std::int32_t FillBoardFeatures(StreamsDevice& node);
// Fills the node's features from the board's record (an open has it from ScannedBoard); 0.
std::int32_t FillBoardFeatures(StreamsDevice& node, const QVB7DeviceInfo& info);

// The byte buffer of a serial read or write on `port`: 7 without the port, 18 without data.
std::int32_t SerialBufferOf(CQVB7Card* port, StreamsBase* data, StreamsDataBuffer** buffer, std::uint8_t** bytes,
                            std::int64_t* length);
// Reads register 72; when the port is present (bit 8), keeps it, enables the port (0xC9) and
// subscribes its interrupt. False when the interrupt cannot be enabled or subscribed. On a
// port set up already, only the interrupt is enabled and subscribed again.
bool SetUpSerialPort(CQVB7Card& card, SerialPortSetUp* port);
// Writes register 72 back and drops the port's interrupt, for a port that was set up.
void RestoreSerialPort(CQVB7Card& card, const SerialPortSetUp& port);
// The serial receive into a byte buffer on the port's card, and the transmit from one.
std::int32_t ReceiveSerialOn(CQVB7Card* port, StreamsBase* data);
std::int32_t TransmitSerialOn(CQVB7Card* port, StreamsBase* data);

// Waits for the card's next frame: for field 0 on interlaced and segmented-frame formats,
// else for the next vertical interrupt. A wait that times out simply ends: false.
bool WaitForCardFrame(CQVB7Card* card);

// A new capture device node, for the device factory.
StreamsDevice* CreateStreamsDeviceQvb7();
