// The module's compiled resource file (.res), as windres wrote it from VYXCapture.rc.
#pragma once

#include <cstddef>
#include <cstdint>

extern const unsigned char* const kCompiledResources;
extern const std::size_t kCompiledResourcesSize;

// The type of the ELF note, named "VYX", whose descriptor is an image's .res file ("RES1").
inline constexpr std::uint32_t kResourceNoteType = 0x31534552;
