#include "platform/sim/driver/input.h"

namespace plat::sim {
namespace {

// Raster codes of the receivers.
constexpr std::uint32_t k525 = 1;
constexpr std::uint32_t k625 = 2;
constexpr std::uint32_t k720 = 3;
constexpr std::uint32_t k1080 = 4;
constexpr std::uint32_t k2K1080 = 8;
constexpr std::uint32_t k2K1556 = 9;

// Rate codes of the receivers (frames per second).
constexpr std::uint32_t k60 = 1, k5994 = 2, k30 = 3, k2997 = 4, k25 = 5, k24 = 6, k2398 = 7, k50 = 8;
constexpr std::uint32_t k15 = 13, k1498 = 14;

constexpr bool P = true;   // progressive on the wire
constexpr bool I = false;  // interlaced or segmented on the wire

constexpr Level3G kNo = Level3G::kNone;
constexpr Level3G kA = Level3G::kA;
constexpr Level3G kB = Level3G::kB;

// Codes and names must stay unique, because the searches stop at the first match. Rows may still
// look alike on the wire: codes 2 and 29 share rate, raster and flag, so only the video-format
// register tells them apart. The spelling matters too: BoardFormatByName takes a letter "i" in a
// name to mean interlaced.
constexpr WireFormat kWireFormats[] = {
    {1, "1080i50", k25, k1080, I, kNo},
    {2, "1080i59.94", k2997, k1080, I, kNo},
    {3, "1080i60", k30, k1080, I, kNo},
    {4, "720p59.94", k5994, k720, P, kNo},
    {5, "720p60", k60, k720, P, kNo},
    {6, "1080psf23.98", k2398, k1080, I, kNo},
    {7, "1080psf24", k24, k1080, I, kNo},
    {8, "1080p29.97", k2997, k1080, P, kNo},
    {9, "1080p30", k30, k1080, P, kNo},
    {10, "1080p25", k25, k1080, P, kNo},
    {11, "1080p23.98", k2398, k1080, P, kNo},
    {12, "1080p24", k24, k1080, P, kNo},
    {13, "2Kp23.98", k2398, k2K1080, P, kNo},
    {14, "2Kp24", k24, k2K1080, P, kNo},
    {15, "2Kpsf23.98", k2398, k2K1080, I, kNo},
    {16, "2Kpsf24", k24, k2K1080, I, kNo},
    {17, "720p50", k50, k720, P, kNo},
    // Level B: two interlaced-looking streams at the frame rate of the picture's fields.
    {18, "1080p50b", k25, k1080, I, kB},
    {19, "1080p59.94b", k2997, k1080, I, kB},
    {20, "1080p60b", k30, k1080, I, kB},
    {21, "720p23.98", k2398, k720, P, kNo},
    {22, "720p25", k25, k720, P, kNo},
    {23, "1080p50a", k50, k1080, P, kA},
    {24, "1080p59.94a", k5994, k1080, P, kA},
    {25, "1080p60a", k60, k1080, P, kA},
    {26, "2Kp25", k25, k2K1080, P, kNo},
    {27, "2Kpsf25", k25, k2K1080, I, kNo},
    {28, "1080psf25", k25, k1080, I, kNo},
    {29, "1080psf29.97", k2997, k1080, I, kNo},
    {30, "1080psf30", k30, k1080, I, kNo},
    {32, "525i59.94", k2997, k525, I, kNo},
    {33, "625i50", k25, k625, I, kNo},
    {34, "525p23.98", k2398, k525, P, kNo},
    {35, "525p24", k24, k525, P, kNo},
    {36, "525psf29.97", k2997, k525, I, kNo},
    {37, "625psf25", k25, k625, I, kNo},
    {64, "1556psf14.98", k1498, k2K1556, I, kNo},
    {65, "1556psf15", k15, k2K1556, I, kNo},
    {66, "1556psf23.98", k2398, k2K1556, I, kNo},
    {67, "1556psf24", k24, k2K1556, I, kNo},
    {68, "1556psf25", k25, k2K1556, I, kNo},
    {110, "2Kp60a", k60, k2K1080, P, kA},
    {111, "2Kp59.94a", k5994, k2K1080, P, kA},
    {112, "2Kp29.97", k2997, k2K1080, P, kNo},
    {113, "2Kp30", k30, k2K1080, P, kNo},
    {114, "2Kp50a", k50, k2K1080, P, kA},
};

// One input's status bits at the positions of input 1: rate bits 0-2 and 28, raster bits
// 4-6 and 30, progressive bit 7. Input 2's bits lie 8 places higher (rate bit 3 at 29,
// raster bit 3 at 31).
std::uint32_t StatusBits(const InputSignal& signal, std::uint32_t low_shift, std::uint32_t high_shift) {
  const WireFormat* wire = FindWireFormat(signal.format);
  if (wire == nullptr) return 0;
  // Rate and raster codes go up to 14 and 9, so each needs four bits, but only three fit here. For
  // "1556psf15", rate 13 leaves 5 and raster 9 leaves 1, giving 0x15.
  const std::uint32_t low = (wire->rate & 7u) | ((wire->raster & 7u) << 4) | (wire->progressive ? 0x80u : 0u);
  // The fourth bits land at positions 0 and 2, leaving a gap that the other input's bits fill.
  // Rate 13 and raster 9 both have theirs set, giving 5; on input 1 the whole status is then
  // 0x50000015.
  const std::uint32_t high = ((wire->rate >> 3) & 1u) | (((wire->raster >> 3) & 1u) << 2);
  return (low << low_shift) | (high << high_shift);
}

}  // namespace

std::span<const WireFormat> WireFormats() { return kWireFormats; }

// The result points into the constant table, so it stays valid and the caller must not free it.
// Code 0 has no row, so an absent signal gives nullptr just as an unknown code does.
const WireFormat* FindWireFormat(std::uint32_t format) {
  for (const WireFormat& wire : kWireFormats) {
    if (wire.format == format) return &wire;
  }
  return nullptr;
}

std::optional<InputSignal> SignalByName(std::string_view name) {
  // An absent signal is a valid answer with format 0, distinct from the nullopt of an unknown
  // name.
  if (name == "none") return InputSignal{};
  for (const WireFormat& wire : kWireFormats) {
    if (name == wire.name) return InputSignal{wire.format, wire.level, true};
  }
  return std::nullopt;
}

std::optional<BoardFormat> BoardFormatByName(std::string_view name) {
  const std::optional<InputSignal> signal = SignalByName(name);
  const WireFormat* wire = signal ? FindWireFormat(signal->format) : nullptr;
  // This catches "none" as well: it yields a signal, but its format 0 has no row.
  if (wire == nullptr) return std::nullopt;
  // Standards and geometries of register 0.
  constexpr std::uint32_t kStd1080i = 0, kStd720 = 1, kStd525 = 2, kStd625 = 3, kStd1080p = 4, kStd2K = 5;
  constexpr std::uint32_t kGeo1080 = 0, kGeo720 = 1, kGeo525 = 2, kGeo625 = 3, kGeo2K1080 = 10, kGeo2K1556 = 11;
  std::uint32_t standard = 0;
  std::uint32_t geometry = 0;
  // The standard follows the flag on the wire, so segmented and level-B formats take the 1080i
  // standard. The 2048-wide rasters of 1080 lines share their standards with 1080 and differ only
  // in geometry.
  switch (wire->raster) {
    case k1080: standard = wire->progressive ? kStd1080p : kStd1080i; geometry = kGeo1080; break;
    case k2K1080: standard = wire->progressive ? kStd1080p : kStd1080i; geometry = kGeo2K1080; break;
    case k720: standard = kStd720; geometry = kGeo720; break;
    case k525: standard = kStd525; geometry = kGeo525; break;
    case k625: standard = kStd625; geometry = kGeo625; break;
    case k2K1556: standard = kStd2K; geometry = kGeo2K1556; break;
    default: return std::nullopt;
  }
  BoardFormat format;
  format.signal = *signal;
  // For "720p60", rate 1, geometry 1 shifted to 8 and standard 1 shifted to 0x80 give 0x89.
  // "1080p59.94b" has rate 4 with geometry and standard 0, so bit 15 makes it 0x8004.
  format.global_control = (wire->rate & 7u) | (((wire->rate >> 3) & 1u) << 22) | (geometry << 3) | (standard << 7) |
                          (wire->level == Level3G::kB ? 1u << 15 : 0u);
  // Every picture but the interlaced ones (the names with an "i") is progressive.
  format.progressive_picture = std::string_view(wire->name).find('i') == std::string_view::npos ? 1u : 0u;
  return format;
}

InputRegisters EncodeInputs(const InputSignal& input1, const InputSignal& input2) {
  InputRegisters regs;
  // The high parts are shifted by 28 and 29, not 8 apart, so that they interleave in bits 28 to 31
  // without overlapping.
  regs.status = StatusBits(input1, 0, 28) | StatusBits(input2, 8, 29);
  const bool seen1 = FindWireFormat(input1.format) != nullptr;
  const bool seen2 = FindWireFormat(input2.format) != nullptr;
  // The level comes from the caller's signal, not from the table row, and counts only when the
  // format is recognised.
  if (seen1 && input1.level != Level3G::kNone) regs.status_3g |= 1u;
  if (seen1 && input1.level == Level3G::kB) regs.status_3g |= 2u;
  if (seen2 && input2.level != Level3G::kNone) regs.status_3g |= 1u << 8;
  regs.video_format = input1.format;
  regs.timecode = seen1 && input1.timecode;
  return regs;
}

}  // namespace plat::sim
