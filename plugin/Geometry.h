// 16-bit rectangles and points of the host's classic coordinates.
#pragma once

#include <cstdint>

#include "platform/host/types.h"

bool RectSet(plat::host::Rect* rect, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
bool RectOffset(plat::host::Rect* rect, std::int16_t dh, std::int16_t dv);
bool RectInset(plat::host::Rect* rect, std::int16_t dh, std::int16_t dv);
// `point` holds the vertical coordinate in its low 16 bits, the horizontal in its high 16.
bool RectContainsPoint(std::int32_t point, const plat::host::Rect* rect);
