// The card's frame-ring, interrupt and DMA wrappers: each fills one frame-ring request or the
// arguments of one driver-interface operation.
#include "device/CQVB7Card.h"
#include "device/QVB7Register.h"

namespace {

constexpr std::uint32_t kVerticalInterrupt = 0;
constexpr std::uint32_t kRS422Interrupt = 15;
// Limit in milliseconds for one vertical wait. StopFrameRing waits twice, so it can spend about
// 100 ms there before it looks at the status.
constexpr std::uint32_t kVerticalWaitMs = 50;
constexpr std::int32_t kDefaultLastFrame = 10;
// Bit of RegStatus that WaitForFieldID shifts down to bit 0 and compares, so only the field values
// 0 and 1 can match.
constexpr std::uint32_t kFieldBit = 23;

// The request starts value-initialised, so that fields a command does not use go out as zero or
// null. Each wrapper then adds only its own values.
QVB7FrameRingRequest RingRequest(QVB7FrameRingCommand command, QVB7ChannelSpec spec) {
  QVB7FrameRingRequest request{};
  request.command = command;
  request.channelSpec = spec;
  return request;
}

}  // namespace

// A negative last_frame asks for the default last frame and skips the order check. Otherwise the
// range must not run backwards: 5 to 5 is sent, 5 to 4 is refused before any request is built.
bool CQVB7Card::InitFrameRing(QVB7ChannelSpec spec, std::int32_t first_frame, std::int32_t last_frame,
                              const bool options[8], bool flag) {
  if (last_frame >= 0 && last_frame < first_frame) return false;
  QVB7FrameRingRequest request = RingRequest(kQVB7FrameRingInit, spec);
  request.value1 = first_frame;
  request.value2 = last_frame < 0 ? kDefaultLastFrame : last_frame;
  request.value3 = flag ? 1 : 0;
  request.value4 = 1;
  // A null options array counts as eight false options.
  for (int i = 0; i < 8; ++i) request.options[i] = options != nullptr && options[i];
  return FrameRing(request);
}

bool CQVB7Card::StartFrameRing(QVB7ChannelSpec spec) { return FrameRing(RingRequest(kQVB7FrameRingStart, spec)); }

// Success means that the ring reports state 0 after two vertical waits. If it does not, or the
// status cannot be had, the ring is aborted and the abort's result is returned. A refused stop
// returns false at once, without an abort.
bool CQVB7Card::StopFrameRing(QVB7ChannelSpec spec) {
  if (!FrameRing(RingRequest(kQVB7FrameRingStop, spec))) return false;
  // The results of both waits are ignored on purpose: after a timeout the status below still
  // decides.
  WaitForVerticalInterrupt();
  WaitForVerticalInterrupt();
  QVB7FrameRingStatus status{};
  if (GetFrameRingStatus(spec, &status) && status.state == 0) return true;
  return AbortFrameRing(spec);
}

// One command serves both directions: options[0] is true to pause and false to resume.
bool CQVB7Card::PauseFrameRing(QVB7ChannelSpec spec, bool pause) {
  QVB7FrameRingRequest request = RingRequest(kQVB7FrameRingPause, spec);
  request.options[0] = pause;
  return FrameRing(request);
}

bool CQVB7Card::GetFrameRingStatus(QVB7ChannelSpec spec, QVB7FrameRingStatus* status) {
  QVB7FrameRingRequest request = RingRequest(kQVB7FrameRingStatus, spec);
  // The record itself names the channel too, so it is filled in before the request goes out. The
  // request holds only a pointer to it.
  if (status != nullptr) status->channelSpec = spec;
  request.pointer1 = status;
  return FrameRing(request);
}

bool CQVB7Card::GetFrameStamp(QVB7ChannelSpec spec, std::uint32_t frame_number, QVB7FrameStamp* stamp) {
  QVB7FrameRingRequest request = RingRequest(kQVB7FrameRingFrameStamp, spec);
  // The cast keeps the bits: frame number 0xFFFFFFFF travels as -1, while the stamp below keeps
  // the unsigned form.
  request.value1 = static_cast<std::int32_t>(frame_number);
  if (stamp != nullptr) {
    stamp->channelSpec = spec;
    stamp->frameNumber = frame_number;
  }
  request.pointer1 = stamp;
  return FrameRing(request);
}

bool CQVB7Card::FlushFrameRing(QVB7ChannelSpec spec) { return FrameRing(RingRequest(kQVB7FrameRingFlush, spec)); }

bool CQVB7Card::TransferFrameRing(QVB7FrameRingTransfer* transfer, QVB7FrameRingTransferStatus* status) {
  // A limit of 0 means no limit is checked. A limit equal to the buffer size passes; 4096 with a
  // buffer of 2048 is refused here and never reaches the driver.
  if (transfer != nullptr && transfer->videoSizeLimit != 0 && transfer->videoSizeLimit > transfer->videoBufferSize) {
    return false;
  }
  // The caller gives no channel, so the request carries this fixed one.
  QVB7FrameRingRequest request = RingRequest(kQVB7FrameRingTransfer, kQVB7ChannelSpecPlayout1);
  request.pointer1 = transfer;
  request.pointer2 = status;
  return FrameRing(request);
}

bool CQVB7Card::AbortFrameRing(QVB7ChannelSpec spec) { return FrameRing(RingRequest(kQVB7FrameRingAbort, spec)); }

bool CQVB7Card::SendFrameRingCommand15(QVB7ChannelSpec spec, std::uint32_t value) {
  QVB7FrameRingRequest request = RingRequest(static_cast<QVB7FrameRingCommand>(15), spec);
  request.value1 = static_cast<std::int32_t>(value);
  return FrameRing(request);
}

// --- Interrupts -------------------------------------------------------------------------------

bool CQVB7Card::EnableVerticalInterrupt() { return ConfigureInterrupt(true, kVerticalInterrupt); }
bool CQVB7Card::EnableRS422Interrupt() { return ConfigureInterrupt(true, kRS422Interrupt); }
bool CQVB7Card::DisableRS422Interrupt() { return ConfigureInterrupt(false, kRS422Interrupt); }

bool CQVB7Card::SubscribeVerticalInterrupt() {
  // Zeroed before subscribing, so that interrupts counted after the subscription starts are not
  // wiped. Type 0 has both a counter and an event slot, so neither lookup gives -1.
  event_counts_[EventCounter(kVerticalInterrupt)] = 0;
  return ConfigureSubscription(true, kVerticalInterrupt, &events_[EventSlot(kVerticalInterrupt)]);
}

bool CQVB7Card::UnsubscribeVerticalInterrupt() {
  return ConfigureSubscription(false, kVerticalInterrupt, &events_[EventSlot(kVerticalInterrupt)]);
}

// Type 15 has an event slot but no counter, so there is no count to reset here; indexing
// event_counts_ with its lookup would use -1.
bool CQVB7Card::SubscribeRS422Interrupt() {
  return ConfigureSubscription(true, kRS422Interrupt, &events_[EventSlot(kRS422Interrupt)]);
}

bool CQVB7Card::UnsubscribeRS422Interrupt() {
  return ConfigureSubscription(false, kRS422Interrupt, &events_[EventSlot(kRS422Interrupt)]);
}

bool CQVB7Card::WaitForVerticalInterrupt() { return WaitForInterrupt(kVerticalInterrupt, kVerticalWaitMs); }

bool CQVB7Card::WaitForRS422Interrupt(std::uint32_t timeout_ms) { return WaitForInterrupt(kRS422Interrupt, timeout_ms); }

// Waits for one vertical interrupt and then reads which field it is in. If that is the other
// field, one more wait is taken to reach the wanted one, and the field is not read again. With
// field 1 wanted and bit 23 clear, the result is that of the second wait.
bool CQVB7Card::WaitForFieldID(std::uint32_t field) {
  const bool waited = WaitForVerticalInterrupt();
  std::uint32_t status = 0;
  ReadRegister(RegStatus, &status, kWholeRegister, 0);
  if (((status >> kFieldBit) & 1u) == field) return waited;
  return WaitForVerticalInterrupt();
}

// --- DMA ----------------------------------------------------------------------------------------

bool CQVB7Card::DmaRead(std::uint32_t engine, std::uint32_t frame, void* host_buffer, std::uint32_t offset,
                        std::uint32_t byte_count, bool sync) {
  // Reads and writes share DmaTransfer; the second argument gives the direction, true for a read
  // into host_buffer.
  return DmaTransfer(engine, true, frame, host_buffer, offset, byte_count, sync);
}

bool CQVB7Card::DmaWrite(std::uint32_t engine, std::uint32_t frame, void* host_buffer, std::uint32_t offset,
                         std::uint32_t byte_count, bool sync) {
  return DmaTransfer(engine, false, frame, host_buffer, offset, byte_count, sync);
}
