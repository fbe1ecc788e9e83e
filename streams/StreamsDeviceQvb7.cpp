#include "streams/StreamsDeviceQvb7.h"

#include "device/BoardCapabilities.h"
#include "device/CQVB7DeviceScanner.h"
#include "device/QVB7Register.h"
#include "streams/StreamsDataBuffer.h"
#include "system/VYXProcess.h"

namespace {

namespace P = StreamsDeviceParam;

// The application code that claims a board for any process.
constexpr std::uint32_t kAutoApplication = 0x6175746F;  // "auto"
constexpr std::uint32_t kRs422PresentBit = 0x100;
constexpr std::uint32_t kRs422Enable = 0xC9;

}  // namespace

bool SetUpSerialPort(CQVB7Card& card, SerialPortSetUp* port) {
  // A port set up before keeps the value it saved then; only its interrupt is set up again.
  if (!port->set_up) {
    std::uint32_t control = 0;
    card.ReadRegister(RegRS422Control, &control, kWholeRegister, 0);
    if ((control & kRs422PresentBit) == 0) {
      return true;
    }
    port->saved_control = control;
    port->set_up = true;
    card.WriteRegister(RegRS422Control, control | kRs422Enable, kWholeRegister, 0);
  }
  return card.EnableRS422Interrupt() && card.SubscribeRS422Interrupt();
}

void RestoreSerialPort(CQVB7Card& card, const SerialPortSetUp& port) {
  // Without set_up the register was never written, and saved_control holds no value read from the
  // board.
  if (!port.set_up) return;
  card.WriteRegister(RegRS422Control, port.saved_control, kWholeRegister, 0);
  card.DisableRS422Interrupt();
  card.UnsubscribeRS422Interrupt();
}

StreamsDevice* CreateStreamsDeviceQvb7() { return new StreamsDeviceQvb7; }

bool ScannedBoard(std::int32_t index, QVB7DeviceInfo* info) {
  // Checked before the cast below, which would turn -1 into 4294967295.
  if (index < 0) {
    return false;
  }
  CQVB7DeviceScanner scanner(true, CQVB7DeviceScanner::kDefaultBoardTypeMask);
  return scanner.GetDeviceInfoByIndex(static_cast<std::uint32_t>(index), *info, false);
}

StreamsDeviceQvb7::StreamsDeviceQvb7() : table_(std::make_unique<StreamsDeviceQvb7CardTable>()) {
  SetName(StreamsKindName::DeviceQvb7);
}

StreamsDeviceQvb7::~StreamsDeviceQvb7() { StreamsDeviceQvb7::Close(); }

std::int32_t StreamsDeviceQvb7::SetData(StreamsBase* data) { return StreamsDevice::SetData(data); }

std::int32_t StreamsDeviceQvb7::OpenDevice(bool) {
  Log("Open: %s\n", Name());
  StreamsDeviceQvb7CardTable& t = *table_;
  if (t.HoldsCards()) {
    return StreamsStatus::NotSupported;  // opened already: close first
  }
  StreamsDataDevice& settings = Settings();
  // The card objects open the board the scanner's record names, so that every report and
  // every card speak of the same board on a machine with boards of several types.
  QVB7DeviceInfo info;
  if (!ScannedBoard(settings.ParamAsInt(P::BoardIndex), &info)) {
    return StreamsStatus::NotSupported;
  }
  const auto number = static_cast<std::uint16_t>(info.boardNumber);
  const auto types = static_cast<std::uint16_t>(info.boardType);
  auto make_card = [&] { return std::make_unique<CQVB7Card>(number, false, types, nullptr); };
  auto make_component = [&] { return std::make_unique<CQVB7CardComponent>(number, types); };

  t.card_mask = settings.ParamAsInt64(P::CardMask);
  // A failure stored here lets the remaining parts be made, while a direct return abandons them.
  // The last one stored wins: a serial failure replaces the features' answer, and a ring failure
  // replaces both.
  std::int32_t result = StreamsStatus::Ok;

  if ((t.card_mask & StreamsCardMask::Owner) != 0) {
    const std::uint32_t code = settings.ParamAsUInt(P::AppSignature);
    t.owner = make_card();
    if (!t.owner->IsOpen()) {
      return StreamsStatus::DeviceFailed;
    }
    const std::uint32_t pid = code == kAutoApplication ? 0 : VYXProcess::GetPid();
    // The claim comes first: a board another live application owns is left untouched.
    if (!t.owner->AcquireBoardOwnership(code, pid)) {
      // The claimed flag is still false, so Close will drop the owner card without touching the
      // control mode or releasing a claim this node does not have.
      return StreamsStatus::OwnedElsewhere;
    }
    // Recorded before the board is changed, so that Close undoes the changes however the rest of
    // the open ends.
    t.claimed = true;
    t.claim_code = code;
    t.claim_pid = pid;
    t.owner->GetControlMode(&t.saved_control_mode);
    t.owner->SetControlMode(1);
    if ((settings.ParamAsInt64(P::Flags) & StreamsDeviceFlags::Audio) != 0) {
      t.owner->SetBoardInUseFlag(1);
      // Remembered separately because the audio flag in the settings may differ by the time of the
      // close.
      t.set_in_use = true;
    }
  }

  if ((t.card_mask & StreamsCardMask::Status) != 0) {
    t.status = make_card();
    result = FillBoardFeatures(*this, info);  // from the record this open scanned
  }

  if ((t.card_mask & StreamsCardMask::Component1) != 0) t.component1 = make_component();
  if ((t.card_mask & StreamsCardMask::Component2) != 0) t.component2 = make_component();
  if ((t.card_mask & StreamsCardMask::Component3) != 0) t.component3 = make_component();

  if ((t.card_mask & StreamsCardMask::Rs422) != 0) {
    t.rs422 = make_card();
    if (!SetUpSerialPort(*t.rs422, &t.serial)) {
      result = StreamsStatus::NotSupported;
    }
  }

  if ((t.card_mask & StreamsCardMask::Capture) != 0) {
    std::int64_t flags = 0;
    std::int32_t mode = 0;
    if (!ChannelModeFromSettings(settings, &flags, &mode)) {
      // Leaves at once, even if the parts above succeeded; their cards stay in the table until
      // Close.
      return StreamsStatus::NotSupported;
    }
    const std::uint32_t frames = settings.ParamAsUInt(P::BufferFrames);
    t.capture1 = make_component();
    if (!t.capture1->IsOpen()) {
      return StreamsStatus::DeviceFailed;
    }
    // The formats are worked out once, on the first channel's component, and passed to both rings,
    // so the two channels run with the same ones.
    const QVB7FrameBufferFormat fbf = t.capture1->FrameBufferFormatFromSettings(settings);
    const QVB7VideoFormat vf = t.capture1->VideoFormatFromSettings(settings);
    // A ring failure is only noted: the second channel is still tried and the audio lines still
    // run.
    if (!t.capture1->SetupFrameRing(flags, false, vf, fbf, mode, frames)) {
      result = StreamsStatus::DeviceFailed;
    }
    if ((flags & StreamsDeviceFlags::SecondChannel) != 0) {
      t.capture2 = make_component();
      // The ring set-up is skipped when the second component did not open; the first channel stays
      // as it is.
      if (!t.capture2->IsOpen() || !t.capture2->SetupFrameRing(flags, true, vf, fbf, mode, frames)) {
        result = StreamsStatus::DeviceFailed;
      }
    }
    t.capture1->SetAudioControlBit31(1, kQVB7Channel1);
    t.capture1->SetAudioChannelCount(BoardMaxAudioChannels(t.capture1->GetBoardID()), kQVB7Channel1);
  }
  return result;
}

// The data must be a byte buffer, since the result of the cast is used without a test. With a null
// port none of the outputs is written; with a zero address all three are, and the answer is
// NoData.
std::int32_t SerialBufferOf(CQVB7Card* port, StreamsBase* data, StreamsDataBuffer** buffer, std::uint8_t** bytes,
                            std::int64_t* length) {
  if (port == nullptr) {
    return StreamsStatus::DeviceFailed;
  }
  *buffer = StreamsCast<StreamsDataBuffer>(data);
  const std::int64_t address = (*buffer)->ParamAsInt64(StreamsBufferParam::Data);
  *length = (*buffer)->ParamAsInt64(StreamsBufferParam::Size);
  *bytes = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
  return address != 0 ? StreamsStatus::Ok : StreamsStatus::NoData;
}

// Works on a table filled only in part, because the cards that need a farewell step are tested
// first and resetting an empty pointer does nothing. Assigning a fresh table at the end also
// clears the mask, the claim and the serial record, so nothing of this open reaches the next.
std::int32_t StreamsDeviceQvb7::Close() {
  StreamsDeviceQvb7CardTable& t = *table_;
  // Each channel stops before its card (and so its handle) goes.
  for (auto* capture : {&t.capture2, &t.capture1}) {
    if (*capture) {
      (*capture)->StopFrameRing((*capture)->channel_spec());
      capture->reset();
    }
  }
  t.component1.reset();
  t.component2.reset();
  t.component3.reset();
  if (t.rs422) {
    // The port is restored through its own card, so this comes before that card is reset, and
    // before the owner's claim is released below.
    RestoreSerialPort(*t.rs422, t.serial);
    t.rs422.reset();
  }
  t.status.reset();
  if (t.owner) {
    // What the claim allowed the open to change goes back first; the claim is released with
    // the code and process id it was made with.
    if (t.claimed) {
      // Mode and in-use flag go back before the release, while the board is still this node's to
      // change.
      t.owner->SetControlMode(t.saved_control_mode);
      if (t.set_in_use) t.owner->SetBoardInUseFlag(0);
      t.owner->ReleaseBoardOwnership(t.claim_code, t.claim_pid);
    }
    t.owner.reset();
  }
  *table_ = StreamsDeviceQvb7CardTable{};
  Log("Close: %s\n", Name());
  return StreamsStatus::Ok;
}
