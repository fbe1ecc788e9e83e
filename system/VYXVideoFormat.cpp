/*
 * Copies a table row's rate into a caller's time base and translates format codes by scanning the
 * pair map from the front.
 */
#include "system/VYXVideoFormat.h"

VYXVideoFormat::VYXVideoFormat(std::int32_t index) : index_(ClampIndex(index)) {}

void VYXVideoFormat::GetTimeBase(VYXTimeBase* out) const {
  if (out == nullptr) return;
  const VYXVideoFormatRow& row = GetRow();
  VYXTimeBase time_base;
  time_base.SetFrameRate(row.rate_numerator, row.rate_denominator);
  *out = time_base;
}

QVB7VideoFormat VYXVideoFormatQvb7::ToQvb7(std::int32_t index) {
  index = ClampIndex(index);
  for (const VYXVideoFormatQvb7Pair& pair : VYXVideoFormatQvb7Map) {
    if (pair.index == index) return pair.format;
  }
  return kQVB7FormatUnknown;
}

std::int32_t VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat format) {
  // Format 32 is paired with indices 2 and 3, and the scan stops at 2.
  for (const VYXVideoFormatQvb7Pair& pair : VYXVideoFormatQvb7Map) {
    if (pair.format == format) return ClampIndex(pair.index);
  }
  return 0;
}
