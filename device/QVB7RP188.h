// SMPTE RP188 timecode words for the frame-ring transfer: the DBB word and the low and high
// halves of the SMPTE ST 12-1 timecode bits, built from a running frame count or from hours,
// minutes, seconds and frames for one of seven timecode formats.
//
// Word layout (ST 12-1 bits 0-31 in the low word, 32-63 in the high word):
//   low:  0-3 frame units, 8-9 frame tens (of frames / 2 at high frame rates), 4 and 5 the
//         low-word flags, 10 drop frame, 11 colour frame, 16-19 second units, 24-26 second
//         tens, 20-23 / 28-31 units / tens of the nominal rate (rate user bits), 27 field ID
//         outside the 25 family or BGF0 inside it
//   high: 0-3 minute units, 8-10 minute tens, 11 BGF0 (BGF2 in the 25 family), 16-19 hour
//         units, 24-25 hour tens, 26 BGF1, 27 BGF2 (field ID in the 25 family)
// The DBB word is 0 in every word set built here.
#pragma once

#include <cstdint>
#include <string>

#include "system/QVB7Types.h"

// The three words as the frame-ring transfer carries them.
struct QVB7RP188 {
  std::uint32_t DBB;
  std::uint32_t Low;
  std::uint32_t High;
};
static_assert(sizeof(QVB7RP188) == 12);

// 0 means not set; 4 and 7 are drop frame; 5, 6 and 7 are high frame rates; 2 and 5 the
// 25 family.
enum RP188TimecodeFormat : std::uint32_t {
  kRP188FormatNone = 0,
  kRP188Format24 = 1,
  kRP188Format25 = 2,
  kRP188Format30 = 3,
  kRP188Format30Drop = 4,
  kRP188Format50 = 5,
  kRP188Format60 = 6,
  kRP188Format60Drop = 7,
};

class CRP188 {
 public:
  // Init, then SetFrameCount(frame_count, format).
  CRP188(std::uint32_t frame_count, std::uint32_t format);
  virtual ~CRP188() = default;

  // Format 0, not valid, the words 0.
  void Init();
  // A non-zero format becomes the object's format; the count becomes a timecode of it.
  void SetFrameCount(std::uint32_t frame_count, std::uint32_t format);
  // Builds the words from hours, minutes, seconds and frames, carrying overflowing fields
  // upwards and wrapping at 24 hours. A format that is not one of 1 to 7 builds no words:
  // the words are 0, the object is not valid and the answer is false. Otherwise the answer
  // is whether the format is of the 25 family.
  bool SetTimecode(std::uint32_t frames, std::uint32_t seconds, std::uint32_t minutes, std::uint32_t hours,
                   std::uint32_t format);
  // The count as a timecode of `format` (0: the object's format), drop frame counting as
  // SMPTE drops frame numbers (2 a minute at 29.97, 4 at 59.94, not in every tenth minute).
  void FrameCountToHmsf(std::uint32_t frame_count, std::uint32_t format, std::uint32_t* hours,
                        std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames);
  // Copies the words; answers whether they were built from a valid timecode.
  bool GetRP188Words(QVB7RP188* words) const;

  // The format families and tables; a format of 0 asks about the object's format.
  bool IsDropFrame(std::uint32_t format = 0) const;
  bool IsHighFrameRate(std::uint32_t format = 0) const;
  bool Is25FpsFamily(std::uint32_t format = 0) const;
  std::uint32_t FramesPerSecond(std::uint32_t format = 0) const;
  QVB7FrameRate FrameRateCode(std::uint32_t format = 0) const;

  void SetDropFrameFlag(bool on);   // low bit 10
  void SetColorFrameFlag(bool on);  // low bit 11
  // which 0: low bit 5; any other: low bit 4.
  void SetLowWordFlag(bool on, std::uint32_t which);
  // The nominal rate of `rate` as two BCD digits in low bits 20-23 and 28-31; answers the
  // placed bits.
  std::uint32_t SetRateUserBits(QVB7FrameRate rate);
  // High bit 27 in the 25 family, else low bit 27; answers whether the format is of the 25
  // family.
  bool SetFieldIDFlag(bool on);
  bool SetBinaryGroupFlags(bool bgf0, bool bgf1, bool bgf2);
  // Builds the words from the timecode text.
  void EncodeTimecodeString();

  std::uint32_t GetFormat() const { return format_; }
  bool IsValid() const { return valid_; }
  const std::string& GetTimecodeString() const { return text_; }

 private:
  std::uint32_t Resolve(std::uint32_t format) const { return format != 0 ? format : format_; }

  std::uint32_t format_ = kRP188FormatNone;
  bool valid_ = false;
  bool low_bit5_ = false;
  bool low_bit4_ = false;
  std::uint32_t field_id_ = 0;
  bool drop_frame_ = false;
  bool color_frame_ = false;
  std::string text_;
  std::uint32_t frames_ = 0;
  std::uint32_t seconds_ = 0;
  std::uint32_t minutes_ = 0;
  std::uint32_t hours_ = 0;
  QVB7RP188 words_ = {};
};
