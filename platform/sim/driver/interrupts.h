// Interrupts of one simulated board: the enabled types, the events subscribed to them per
// device handle, the count of each type's interrupts, and the vertical interrupt that the
// board's raster raises on the virtual clock.
//
// The simulator's choices:
// - Types 0 to 31 exist. A type counts its interrupts only while it is enabled; an
//   interrupt signals every event subscribed to its type (on any handle of the board) only
//   while the type is enabled.
// - Type 0, the vertical interrupt, falls due with the raster (raster.h); when register 0
//   changes, the new raster's interrupts count from that moment on. Every other type is
//   raised only by a test (Machine::RaiseInterrupt).
// - A subscription holds its own handle to the event (a duplicate), so the event lives while
//   it is subscribed even if the caller closes its handle, and a handle value that Windows
//   reuses for another object cannot be signalled by mistake. An unsubscription names the
//   caller's handle value it subscribed with. Closing a device handle drops its subscriptions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/driver/raster.h"
#include "platform/types.h"

namespace plat::sim {

inline constexpr std::uint32_t kInterruptTypeCount = 32;
inline constexpr std::uint32_t kVerticalInterrupt = 0;

class Interrupts {
 public:
  Interrupts() = default;
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  // Brings the board up to `now` with its raster as register 0 gives it: due vertical
  // interrupts are counted and signalled.
  void CatchUp(std::int64_t now, const Raster& raster);
  // The time of the next vertical interrupt that would signal an event; -1 when none would.
  std::int64_t NextSignalledTime() const;

  void Enable(std::uint32_t type, bool on);
  bool IsEnabled(std::uint32_t type) const;
  // Raises `type` once (counted and signalled when enabled).
  void Raise(std::uint32_t type);
  std::uint32_t Count(std::uint32_t type) const;

  // False, with the system error, when the event cannot be held or (for an unsubscription)
  // no such subscription exists.
  bool Subscribe(HANDLE device, std::uint32_t type, HANDLE event, std::uint32_t* error);
  bool Unsubscribe(HANDLE device, std::uint32_t type, HANDLE event, std::uint32_t* error);
  void DropHandle(HANDLE device);
  // Subscriptions of one device handle (all handles: null).
  std::size_t SubscriptionCount(HANDLE device) const;

 private:
  struct Subscription {
    HANDLE device;
    std::uint32_t type;
    HANDLE caller_event;  // the value the caller subscribed with
    HANDLE held_event;    // the simulator's own handle to it
  };
  void Fire(std::uint32_t type, std::uint64_t times);

  std::uint32_t enabled_ = 0;  // bit per type
  std::uint32_t counts_[kInterruptTypeCount] = {};
  std::vector<Subscription> subscriptions_;
  bool raster_started_ = false;
  Raster raster_;
  std::uint64_t last_index_ = 0;  // the last interrupt of the raster already raised
};

}  // namespace plat::sim
