/*
 * Turns a frame count or a clock time into the SMPTE RP188 timecode words. SetFrameCount splits
 * the count and hands the parts to SetTimecode, which normalizes them, writes them as text and has
 * EncodeTimecodeString pack the digits of that text into the words. The flag setters then change
 * single bits of the same words, so they have to run after the encoding, which starts from zeroed
 * words. The object's format decides the rate, the drop rule and the place of the field bit;
 * without a known format no words are built.
 */
#include "device/QVB7RP188.h"

#include <cstdio>

namespace {

constexpr std::uint32_t kLowBit4 = 1u << 4;
constexpr std::uint32_t kLowBit5 = 1u << 5;
constexpr std::uint32_t kDropFrameBit = 1u << 10;
constexpr std::uint32_t kColorFrameBit = 1u << 11;
constexpr std::uint32_t kBit27 = 1u << 27;
constexpr std::uint32_t kBit26 = 1u << 26;
// Same position as kColorFrameBit, but used on the high word, where it carries a binary group
// flag.
constexpr std::uint32_t kBit11 = 1u << 11;
constexpr std::uint32_t kRateBits = 0xF0F00000u;

void Assign(std::uint32_t& word, std::uint32_t bit, bool on) {
  word = on ? (word | bit) : (word & ~bit);
}

bool IsKnownFormat(std::uint32_t format) { return format >= kRP188Format24 && format <= kRP188Format60Drop; }

std::uint32_t Digit(const std::string& text, std::size_t at) {
  return at < text.size() ? static_cast<std::uint32_t>(text[at] - '0') : 0;
}

}  // namespace

CRP188::CRP188(std::uint32_t frame_count, std::uint32_t format) {
  Init();
  SetFrameCount(frame_count, format);
}

void CRP188::Init() {
  format_ = kRP188FormatNone;
  valid_ = false;
  words_ = {};
}

bool CRP188::IsDropFrame(std::uint32_t format) const {
  const std::uint32_t f = Resolve(format);
  return f == kRP188Format30Drop || f == kRP188Format60Drop;
}

bool CRP188::IsHighFrameRate(std::uint32_t format) const {
  const std::uint32_t f = Resolve(format);
  return f == kRP188Format50 || f == kRP188Format60 || f == kRP188Format60Drop;
}

bool CRP188::Is25FpsFamily(std::uint32_t format) const {
  const std::uint32_t f = Resolve(format);
  return f == kRP188Format25 || f == kRP188Format50;
}

// The default serves both 30 formats and also an unset or unknown one, so a caller that divides by
// the result does not divide by zero.
std::uint32_t CRP188::FramesPerSecond(std::uint32_t format) const {
  switch (Resolve(format)) {
    case kRP188Format24: return 24;
    case kRP188Format25: return 25;
    case kRP188Format50: return 50;
    case kRP188Format60:
    case kRP188Format60Drop: return 60;
    default: return 30;
  }
}

QVB7FrameRate CRP188::FrameRateCode(std::uint32_t format) const {
  switch (Resolve(format)) {
    case kRP188Format24: return kQVB7FrameRate2400;
    case kRP188Format25: return kQVB7FrameRate2500;
    case kRP188Format30:
    case kRP188Format30Drop: return kQVB7FrameRate3000;
    case kRP188Format50: return kQVB7FrameRate5000;
    case kRP188Format60:
    case kRP188Format60Drop: return kQVB7FrameRate6000;
    default: return kQVB7FrameRateUnknown;
  }
}

// With no format set, the split runs at 30 frames per second, and SetTimecode then rejects the
// format and clears the words.
void CRP188::SetFrameCount(std::uint32_t frame_count, std::uint32_t format) {
  if (format != 0) format_ = format;
  std::uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
  FrameCountToHmsf(frame_count, format_, &hours, &minutes, &seconds, &frames);
  SetTimecode(frames, seconds, minutes, hours, format_);
}

void CRP188::FrameCountToHmsf(std::uint32_t count, std::uint32_t format, std::uint32_t* hours,
                              std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames) {
  const std::uint32_t n = FramesPerSecond(format);
  if (!IsDropFrame(format)) {
    // Wrapping at one day first keeps the hours below 24. At 25 frames per second, 90061 gives 1
    // hour and 61 frames, thus 01:00:02:11.
    count %= n * 86400u;
    *hours = count / (n * 3600u);
    std::uint32_t r = count % (n * 3600u);
    *minutes = r / (n * 60u);
    r %= n * 60u;
    *seconds = r / n;
    *frames = r % n;
    return;
  }
  const std::uint32_t d = format_ == kRP188Format60Drop ? 4u : 2u;
  // At 30 drop this is 1798, which makes ten minutes 17982 frames and an hour 107892.
  const std::uint32_t m1 = 59u * n + (n - d);  // frames of a minute that drops
  const std::uint32_t m10 = 60u * n + 9u * m1;  // frames of ten minutes
  const std::uint32_t hour = 6u * m10;
  count %= 24u * hour;
  *hours = count / hour;
  std::uint32_t r = count % hour;
  std::uint32_t m = 10u * (r / m10);
  r %= m10;
  // The short minutes begin after the full first one. At 30 drop, count 1800 is minute 1 with 0
  // frames left, and the skipped numbers added at the end make it 00:01:00;02.
  if (r >= 60u * n) {
    m += (r - 60u * n) / m1 + 1u;
    r = (r - 60u * n) % m1;
  }
  std::uint32_t s = 0;
  if (m % 10u == 0) {
    s = r / n;
    r %= n;
  } else if (r >= n - d) {
    // The first second of a dropping minute holds only n - d frames, so it is taken off before
    // dividing. At 30 drop, frame 28 of minute 1 becomes second 1, frame 0.
    s = (r - (n - d)) / n + 1u;
    r = (r - (n - d)) % n;
  }
  *minutes = m;
  *seconds = s;
  *frames = (s == 0 && m % 10u != 0) ? r + d : r;
}

bool CRP188::SetTimecode(std::uint32_t frames, std::uint32_t seconds, std::uint32_t minutes, std::uint32_t hours,
                         std::uint32_t format) {
  if (format != 0) format_ = format;
  if (!IsKnownFormat(format_)) {
    valid_ = false;
    words_ = {};
    return false;
  }
  const bool drop = IsDropFrame();
  const std::uint64_t n = FramesPerSecond();
  // The carry runs in 64 bits so that no field wraps before it is reduced.
  std::uint64_t f = frames, s = seconds, m = minutes, h = hours;
  // The lowest field goes first, so that a carry arrives before the next field is reduced: 59
  // minutes 61 seconds become 1 second, 0 minutes and one more hour.
  if (f >= n) {
    s += f / n;
    f %= n;
  }
  if (s > 59) {
    m += s / 60;
    s %= 60;
  }
  if (m > 59) {
    h += m / 60;
    m %= 60;
  }
  if (h >= 24) h %= 24;
  // Drop frame has no such numbers, so they move up to the first that exists: 00:01:00;00 and
  // 00:01:00;01 both become 00:01:00;02.
  if (s == 0 && m % 10 != 0) {
    if (format_ == kRP188Format30Drop && f <= 1) f = 2;
    if (format_ == kRP188Format60Drop && f <= 3) f = 4;
  }
  frames_ = static_cast<std::uint32_t>(f);
  seconds_ = static_cast<std::uint32_t>(s);
  minutes_ = static_cast<std::uint32_t>(m);
  hours_ = static_cast<std::uint32_t>(h);
  char text[16];
  std::snprintf(text, sizeof text, drop ? "%02u:%02u:%02u;%02u" : "%02u:%02u:%02u:%02u", hours_, minutes_, seconds_,
                frames_);
  text_ = text;
  // Has to follow the text, which it reads, and precede the flag setters, whose bits it would
  // erase.
  EncodeTimecodeString();
  valid_ = true;
  SetLowWordFlag(false, 0);
  SetLowWordFlag(false, 1);
  SetDropFrameFlag(drop);
  SetColorFrameFlag(false);
  SetRateUserBits(FrameRateCode());
  // At high frame rates the encoder has already stored the odd-frame bit here, and clearing it
  // would lose which frame of a pair this is.
  if (!IsHighFrameRate()) SetFieldIDFlag(false);
  return SetBinaryGroupFlags(false, false, false);
}

void CRP188::EncodeTimecodeString() {
  words_ = {};
  const std::string& t = text_;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // The digits sit at fixed places of hh:mm:ss:ff, so the separators at 2, 5 and 8 are skipped;
  // places beyond the text count as 0.
  high |= (Digit(t, 0) & 3u) << 24;
  high |= (Digit(t, 1) & 15u) << 16;
  high |= (Digit(t, 3) & 7u) << 8;
  high |= Digit(t, 4) & 15u;
  low |= (Digit(t, 6) & 7u) << 24;
  low |= (Digit(t, 7) & 15u) << 16;
  words_.High = high;
  words_.Low = low;
  if (!IsHighFrameRate()) {
    words_.Low |= ((Digit(t, 9) & 3u) << 8) | (Digit(t, 10) & 15u);
    return;
  }
  std::uint32_t f = 10u * Digit(t, 9) + Digit(t, 10);
  const std::uint32_t limit = FramesPerSecond() - 1u;
  if (f > limit) f = limit;
  SetFieldIDFlag((f & 1u) != 0);
  // Two consecutive frames share one number and differ in the field bit: frame 47 is stored as
  // tens 2 and units 3, with the bit set.
  const std::uint32_t half = f / 2u;
  words_.Low |= (((half / 10u) & 3u) << 8) | ((half % 10u) & 15u);
}

bool CRP188::GetRP188Words(QVB7RP188* words) const {
  *words = valid_ ? words_ : QVB7RP188{};
  return valid_;
}

void CRP188::SetDropFrameFlag(bool on) {
  drop_frame_ = on;
  Assign(words_.Low, kDropFrameBit, on);
}

void CRP188::SetColorFrameFlag(bool on) {
  color_frame_ = on;
  Assign(words_.Low, kColorFrameBit, on);
}

void CRP188::SetLowWordFlag(bool on, std::uint32_t which) {
  if (which == 0) {
    low_bit5_ = on;
    Assign(words_.Low, kLowBit5, on);
  } else {
    low_bit4_ = on;
    Assign(words_.Low, kLowBit4, on);
  }
}

std::uint32_t CRP188::SetRateUserBits(QVB7FrameRate rate) {
  std::uint32_t nominal = 0;
  switch (rate) {
    case 1: case 2: nominal = 60; break;
    case 3: case 4: nominal = 30; break;
    case 5: nominal = 25; break;
    case 6: case 7: nominal = 24; break;
    case 8: nominal = 50; break;
    case 13: case 14: nominal = 15; break;
    default: nominal = 0; break;
  }
  // A nominal 24 becomes 2 << 28 | 4 << 20, which is 0x20400000; a rate not listed above clears
  // both digits.
  const std::uint32_t bits = ((nominal / 10u) << 28) | ((nominal % 10u) << 20);
  words_.Low = (words_.Low & ~kRateBits) | bits;
  return bits;
}

bool CRP188::SetFieldIDFlag(bool on) {
  field_id_ = on ? 1u : 0u;
  const bool family25 = Is25FpsFamily();
  Assign(family25 ? words_.High : words_.Low, kBit27, on);
  return family25;
}

bool CRP188::SetBinaryGroupFlags(bool bgf0, bool bgf1, bool bgf2) {
  Assign(words_.High, kBit26, bgf1);
  const bool family25 = Is25FpsFamily();
  if (family25) {
    Assign(words_.Low, kBit27, bgf0);
    Assign(words_.High, kBit11, bgf2);
  } else {
    Assign(words_.High, kBit11, bgf0);
    Assign(words_.High, kBit27, bgf2);
  }
  return family25;
}
