/*
 * Counts interrupts and signals the Windows events subscribed to them, on a clock whose time the
 * caller passes in. Raster interrupts and those raised by hand both end in Fire, which drops them
 * while their type is disabled. CatchUp should run before the vertical count or the next signalled
 * time is read, since both reflect the last moment it was given. The subscription list owns its
 * duplicated handles, and whatever removes an entry also closes its handle.
 */
#include "platform/sim/driver/interrupts.h"

#include "platform/sim/driver/errors.h"
#include "platform/sync.h"

namespace plat::sim {

Interrupts::~Interrupts() {
  for (const Subscription& s : subscriptions_) CloseHandle(s.held_event);
}

void Interrupts::CatchUp(std::int64_t now, const Raster& raster) {
  if (raster_started_) {
    // The old raster is settled up to now before a changed one is adopted; otherwise its last
    // interrupts would be lost.
    const std::uint64_t due = LastInterruptAt(raster_, now);
    if (due > last_index_) {
      Fire(kVerticalInterrupt, due - last_index_);
      // Advances even if Fire dropped the interrupts, so enabling the type later does not replay
      // them.
      last_index_ = due;
    }
  }
  if (!raster_started_ || !(raster == raster_)) {
    raster_started_ = true;
    raster_ = raster;
    last_index_ = LastInterruptAt(raster, now);
  }
}

std::int64_t Interrupts::NextSignalledTime() const {
  if (!raster_started_ || !raster_.Runs() || !IsEnabled(kVerticalInterrupt)) return -1;
  for (const Subscription& s : subscriptions_) {
    if (s.type == kVerticalInterrupt) return InterruptTime(raster_, last_index_ + 1);
  }
  return -1;
}

void Interrupts::Enable(std::uint32_t type, bool on) {
  if (type >= kInterruptTypeCount) return;
  if (on) {
    enabled_ |= 1u << type;
  } else {
    enabled_ &= ~(1u << type);
  }
}

bool Interrupts::IsEnabled(std::uint32_t type) const {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined; it also
  // guards Fire's array index.
  return type < kInterruptTypeCount && (enabled_ & (1u << type)) != 0;
}

void Interrupts::Raise(std::uint32_t type) { Fire(type, 1); }

void Interrupts::Fire(std::uint32_t type, std::uint64_t times) {
  if (!IsEnabled(type)) return;
  counts_[type] += static_cast<std::uint32_t>(times);  // wraps as a 32-bit counter does
  for (const Subscription& s : subscriptions_) {
    // Set once per call: three overdue interrupts add 3 to the count but signal each event once.
    if (s.type == type) SetEvent(s.held_event);
  }
}

std::uint32_t Interrupts::Count(std::uint32_t type) const { return type < kInterruptTypeCount ? counts_[type] : 0; }

bool Interrupts::Subscribe(HANDLE device, std::uint32_t type, HANDLE event, std::uint32_t* error) {
  for (const Subscription& s : subscriptions_) {
    if (s.device == device && s.type == type && s.caller_event == event) {
      *error = kErrorAlreadyExists;
      return false;
    }
  }
  HANDLE held = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &held, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    *error = kErrorInvalidHandle;
    return false;
  }
  subscriptions_.push_back({device, type, event, held});
  return true;
}

bool Interrupts::Unsubscribe(HANDLE device, std::uint32_t type, HANDLE event, std::uint32_t* error) {
  for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it) {
    if (it->device == device && it->type == type && it->caller_event == event) {
      CloseHandle(it->held_event);
      subscriptions_.erase(it);
      return true;
    }
  }
  *error = kErrorInvalidParameter;
  return false;
}

void Interrupts::DropHandle(HANDLE device) {
  std::erase_if(subscriptions_, [device](const Subscription& s) {
    if (s.device != device) return false;
    // The predicate runs once per element, so each handle is closed exactly once.
    CloseHandle(s.held_event);
    return true;
  });
}

std::size_t Interrupts::SubscriptionCount(HANDLE device) const {
  std::size_t count = 0;
  for (const Subscription& s : subscriptions_) {
    if (device == nullptr || s.device == device) ++count;
  }
  return count;
}

}  // namespace plat::sim
