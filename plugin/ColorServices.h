// Colour services through the host's colour-services callback.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

plat::host::OSErr ColorServicesRequestInit(plat::host::ColorServicesInfo* request);
plat::host::OSErr ColorSetComponents(std::int16_t* color, std::int16_t c0, std::int16_t c1, std::int16_t c2,
                               std::int16_t c3);
plat::host::OSErr ColorCopy(std::int16_t* to, const std::int16_t* from);
void ColorTo16Bit(std::int16_t* color);
void ColorTo8Bit(std::int16_t* color);
// Converts color[4] from one colour space to another.
plat::host::OSErr ColorConvert(plat::host::ColorServicesProc services, std::int16_t source_space, std::int16_t result_space,
                         std::int16_t* color);
// Lets the user pick a colour; *space is the space asked for, and then the one answered.
plat::host::OSErr ColorPick(plat::host::ColorServicesProc services, const unsigned char* prompt, std::int16_t* space,
                      std::int16_t* color);
