// The card's video format, the formats its inputs see, its frame geometry with the VANC
// variants, and the frame-buffer format of each channel.
#include "device/BoardCapabilities.h"
#include "device/CQVB7Card.h"
#include "device/QVB7FormatDescriptor.h"
#include "device/QVB7Register.h"
#include "device/QVB7VideoFormatTable.h"

namespace {

// Written whole to register 14 by SetVideoFormat, so it replaces both timing halves at once. It
// serves the boards that neither take the format's own default nor belong to the two types whose
// timing is left alone.
constexpr std::uint32_t kOutputTimingDefault = 0x08001000u;

// Register 232: input 1 carries a 3G signal (bit 0) of level B (bit 1); input 2 a 3G signal
// (bit 8).
constexpr std::uint32_t k3GInput1 = 1u << 0;
// Tested only together with bit 0, when input 2 is the second link: a 3G signal without this bit
// leaves that input without a format.
constexpr std::uint32_t k3GInput1LevelB = 1u << 1;
constexpr std::uint32_t k3GInput2 = 1u << 8;

// The input-status fields of one input: rate bits 0-2 at `rate_shift` with rate bit 3 at
// `rate_high`, raster bits 0-2 at `raster_shift` with bit 3 at `raster_high`, progressive.
struct InputFields {
  // Bit positions, not masks; DecodeInput supplies the widths. The initialisers below are
  // positional, so the order of these members matters.
  std::uint32_t rate_shift, rate_high, raster_shift, raster_high, progressive;
};
constexpr InputFields kInput1Fields = {0, 28, 4, 30, 7};
// The low fields lie 8 bits above those of input 1, but the high bits are direct neighbours (28
// and 29, 30 and 31), so one shift of the whole status word could not serve both inputs.
constexpr InputFields kInput2Fields = {8, 29, 12, 31, 15};

// Joins each split code, the high bit becoming bit 3. For input 1 a status of 0x40000085 gives
// rate 5 (bits 0-2), raster 8 (bits 4-6 are 0, bit 30 is set) and progressive 1 (bit 7).
QVB7VideoFormat DecodeInput(std::uint32_t status, const InputFields& f, bool is_3g, bool psf) {
  const std::uint32_t rate = ((status >> f.rate_shift) & 7u) | (((status >> f.rate_high) & 1u) << 3);
  const std::uint32_t raster = ((status >> f.raster_shift) & 7u) | (((status >> f.raster_high) & 1u) << 3);
  return CQVB7Card::VideoFormatFromInputBits(rate, raster, (status >> f.progressive) & 1u, is_3g, psf);
}

// The boards whose input 2 is the second link of input 1's level-B signal.
bool Input2IsSecondLink(QVB7BoardID id) {
  return id == kQVB7BoardMervaZpi || id == kQVB7BoardMervaZpiDVI || id == kQVB7BoardMervaZpiT;
}

// Boards whose timing defaults are the format's own (offsets 0), and those that keep theirs.
bool TimingFollowsTheFormat(std::uint32_t board_type, QVB7BoardID id) {
  return board_type == BOARDTYPE_MSD || board_type == BOARDTYPE_MHD || id == kQVB7BoardMervaZs ||
         id == kQVB7BoardMervaZr || id == kQVB7BoardMervaZs2 || id == kQVB7BoardMervaZp;
}

// The text depends on the standard alone, because GetVideoFormat asks for it only after the
// register state has matched no format.
const char* UnsupportedRateMessage(QVB7Standard standard) {
  switch (standard) {
    case kQVB7Standard1080i: return "Unsupported standard 1080 frame rate requested.";
    case kQVB7Standard720: return "Unsupported 720 frame rate requested.";
    case kQVB7Standard525: return "Unsupported 525 frame rate requested.";
    case kQVB7Standard625: return "Unsupported 625 frame rate requested.";
    case kQVB7Standard1080p: return "Unsupported 1080p frame rate requested.";
    case kQVB7Standard2K: return "Unsupported 2K frame rate requested.";
    default: return "Unsupported video standard requested.";
  }
}

// The switches of both VANC methods rely on this range check: their default branches take whatever
// is left for 2K in the getter and for 1080 in the setter, so a code let through here would be
// handled as the wrong raster.
bool IsStandardWithRaster(QVB7Standard standard) { return standard >= 0 && standard <= kQVB7Standard2K; }

}  // namespace

// --- Video format ---------------------------------------------------------------------------

bool CQVB7Card::SetVideoFormat(QVB7VideoFormat format, bool keep_timing, bool skip_if_same) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  if (row == nullptr) return false;
  std::uint32_t control_mode = 0;
  if (GetControlMode(&control_mode) && control_mode == 1) keep_timing = true;
  std::int32_t horizontal = 0;
  std::int32_t vertical = 0;
  // An offset is relative to the default of the format in force, so it has to be read before the
  // standard, geometry and rate change. It is applied again at the end, against the new format's
  // default and range.
  if (keep_timing) {
    GetHorizontalTimingOffset(&horizontal);  // each stays 0 when it cannot be read
    GetVerticalTimingOffset(&vertical);
  }
  QVB7Standard standard = kQVB7StandardUnknown;
  QVB7FrameRate rate = kQVB7FrameRateUnknown;
  const bool have_standard = GetStandard(&standard);
  const bool have_rate = GetFrameRate(&rate);

  // Has to run before the format registers are written: the choice compares `format` with the
  // format the card reports now, and after the writes a move between SD and HD would no longer
  // show. False only means that no other bit file was needed, so the result is not checked.
  SwitchBitfileForFormat(format);

  bool same = false;
  // A value that could not be read never counts as the same, so a failed read leads to the full
  // set of writes.
  if (skip_if_same && have_standard && have_rate && standard == row->standard && rate == row->rate) {
    QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
    same = GetFrameGeometry(&geometry) && geometry == row->geometry;
  }
  bool written = true;
  if (!same) {
    // The call stands to the left of && so that each write is attempted even after an earlier one
    // has failed; `written` remembers the failure.
    written = SetStandard(row->standard) && written;
    written = SetFrameGeometry(row->geometry) && written;
    written = SetFrameRate(row->rate) && written;
  }
  // Written even when the rest is skipped: the comparison above leaves out the SMPTE 372 and
  // progressive values, and GetVideoFormat uses both to tell formats apart.
  written = SetSmpte372(row->smpte372) && written;
  SetProgressivePicture(row->progressive);

  if (keep_timing) {
    SetHorizontalTimingOffset(horizontal);
    SetVerticalTimingOffset(vertical);
  } else if (TimingFollowsTheFormat(board_type_, board_id_)) {
    // Offset 0 puts the output on the default of the format just written, so this must follow the
    // standard, geometry and rate writes.
    SetHorizontalTimingOffset(0);
    SetVerticalTimingOffset(0);
  } else if (board_type_ != BOARDTYPE_TZ1 && board_type_ != BOARDTYPE_PYLE) {
    SetOutputTiming(kOutputTimingDefault);
  }
  return written;
}

// Rebuilds the format from five separately read fields, as no single register read here holds its
// code. Unlike the plain getters it assigns `*format` on failure too, so a caller's preset does
// not survive; `format` may be null.
bool CQVB7Card::GetVideoFormat(QVB7VideoFormat* format) {
  QVB7Standard standard = static_cast<QVB7Standard>(0);
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  QVB7FrameRate rate = kQVB7FrameRateUnknown;
  std::uint32_t smpte372 = 0;
  std::uint32_t progressive = 0;
  // A failed read counts as 0.
  GetStandard(&standard);
  GetFrameGeometry(&geometry);
  GetFrameRate(&rate);
  GetSmpte372(&smpte372);
  GetProgressivePicture(&progressive);
  QVB7VideoFormat found = kQVB7FormatUnknown;
  const bool known = VideoFormatFromState(found, rate, geometry, standard, smpte372, progressive);
  if (format != nullptr) *format = found;
  if (!known) DisplayError(UnsupportedRateMessage(standard));
  return known;
}

// --- Input formats --------------------------------------------------------------------------

QVB7VideoFormat CQVB7Card::GetInput1VideoFormat(bool psf) {
  std::uint32_t status = 0;
  if (!GetInputStatusRegister(&status)) return kQVB7FormatUnknown;
  std::uint32_t status_3g = 0;
  // The 3G register is read only on boards that have it for this input, and a failed read counts
  // as no 3G signal. The flag matters only for a 1080i raster with `psf` set, where it selects
  // other format codes.
  const bool is_3g = BoardHas3GInput0(board_id_) && GetSDIInput3GStatusRegister(&status_3g) &&
                     (status_3g & k3GInput1) != 0;
  return DecodeInput(status, kInput1Fields, is_3g, psf);
}

QVB7VideoFormat CQVB7Card::GetInput2VideoFormat(bool psf) {
  std::uint32_t status = 0;
  if (!GetInputStatusRegister(&status)) return kQVB7FormatUnknown;
  std::uint32_t status_3g = 0;
  const bool have_3g = GetSDIInput3GStatusRegister(&status_3g);
  if (Input2IsSecondLink(board_id_)) {
    // Both bits are required, so a 3G status of 1 gives no format while 3 lets input 2 be decoded
    // as 3G. Bit 8 is not consulted on these boards.
    const std::uint32_t both = k3GInput1 | k3GInput1LevelB;
    if (!have_3g || (status_3g & both) != both) return kQVB7FormatUnknown;
    return DecodeInput(status, kInput2Fields, true, psf);
  }
  // On the other boards a failed read of the 3G register only clears the 3G flag; the format is
  // still decoded from the input status.
  return DecodeInput(status, kInput2Fields, have_3g && (status_3g & k3GInput2) != 0, psf);
}

QVB7VideoFormat CQVB7Card::VideoFormatFromInputBits(std::uint32_t rate, std::uint32_t raster,
                                                    std::uint32_t progressive, bool is_3g, bool psf) {
  // The raster code is passed on beside the standard because the standard does not tell a
  // 2048-wide 1080 raster from a 1920-wide one.
  return VideoFormatFromInputState(rate, InputGeometryToStandard(raster, progressive != 0), is_3g, raster, psf);
}

// A pure table from codes to a format, with no register access. A rate that the standard does not
// list gives kQVB7FormatUnknown, so callers must be ready for that even when a signal is present.
QVB7VideoFormat CQVB7Card::VideoFormatFromInputState(std::uint32_t rate, QVB7Standard standard, bool is_3g,
                                                     std::uint32_t raster, bool psf) {
  const bool wide = raster == 8;  // a 2048-wide 1080 raster
  auto pick = [wide](int two_k, int plain) { return static_cast<QVB7VideoFormat>(wide ? two_k : plain); };
  auto V = [](int code) { return static_cast<QVB7VideoFormat>(code); };
  switch (standard) {
    case kQVB7Standard1080i:
      // `psf` and `is_3g` count only for rates 3 to 5. Rate 5 gives 1 for a plain signal, 28 with
      // `psf`, 18 with `psf` on 3G, and 27 for the wide raster whatever the flags are.
      switch (rate) {
        case 3: return V(is_3g && psf ? 20 : psf ? 30 : 3);
        case 4: return V(is_3g && psf ? 19 : psf ? 29 : 2);
        case 5:
          if (is_3g && psf) return pick(27, 18);
          return V(wide ? 27 : psf ? 28 : 1);
        case 6: return pick(16, 7);
        case 7: return pick(15, 6);
        default: return kQVB7FormatUnknown;
      }
    case kQVB7Standard720:
      switch (rate) {
        case 1: return V(5);
        case 2: return V(4);
        case 7: return V(21);
        case 8: return V(17);
        default: return kQVB7FormatUnknown;
      }
    case kQVB7Standard525:
      switch (rate) {
        case 4: return V(psf ? 36 : 32);
        case 6: return V(35);
        case 7: return V(34);
        default: return kQVB7FormatUnknown;
      }
    case kQVB7Standard625:
      return rate == 5 ? V(psf ? 37 : 33) : kQVB7FormatUnknown;
    case kQVB7Standard1080p:
      // The flags play no part here; only the width splits a rate. Rate 5 gives 26 for raster 8
      // and 10 for any other.
      switch (rate) {
        case 1: return pick(110, 25);
        case 2: return pick(111, 24);
        case 3: return pick(113, 9);
        case 4: return pick(112, 8);
        case 5: return pick(26, 10);
        case 6: return pick(14, 12);
        case 7: return pick(13, 11);
        case 8: return pick(114, 23);
        default: return kQVB7FormatUnknown;
      }
    case kQVB7Standard2K:
      switch (rate) {
        case 5: return V(68);
        case 6: return V(67);
        case 7: return V(66);
        case 13: return V(65);
        case 14: return V(64);
        default: return kQVB7FormatUnknown;
      }
    default:
      return kQVB7FormatUnknown;
  }
}

// --- Frame geometry --------------------------------------------------------------------------

bool CQVB7Card::SetFrameGeometry(QVB7FrameGeometry geometry) {
  const bool quad_board = BoardSupportsQuadFrame(board_id_);
  const bool quad = geometry == kQVB7GeometryQuad1920x1080 || geometry == kQVB7GeometryQuad2048x1080;
  // A value the four register bits cannot hold would select another geometry.
  if (geometry < 0 || geometry > kQVB7GeometryQuad2048x1080 || (quad && !quad_board)) return false;
  std::uint32_t control_mode = 0;
  GetControlMode(&control_mode);  // read as the driver expects; not used
  QVB7FrameGeometry current = kQVB7Geometry1920x1080;
  QVB7FrameBufferFormat format = kQVB7Fbf10BitYCbCr;
  // Both values describe the state before the change and are needed for the size comparison below,
  // so they are read before anything is written. If either read fails, the card is left as it was.
  if (!GetFrameGeometry(&current) || !GetLargestFrameBufferFormat(&format)) return false;
  std::uint32_t value = static_cast<std::uint32_t>(geometry);
  if (quad_board) {
    // The enable has to be cleared as well as set: register value 0 reads back as geometry 16
    // while it is on, so going from 16 to 0 without clearing it would change nothing. Geometry 17
    // shares value 10 in the same way.
    SetQuadFrameEnable(quad ? 1 : 0);
    value = GeometryToRegisterValue(geometry);
  }
  const bool size_changes = BoardSupportsEightChannelAudio(board_id_) &&
                            BoardActiveFrameBufferSize(board_id_, current, format) !=
                                BoardActiveFrameBufferSize(board_id_, geometry, format);
  // Mask 0x78 covers bits 3-6, so geometry 10 is stored as 0x50. Without the translation above, 16
  // and 17 would not fit into these four bits.
  const bool written = WriteRegister(RegGlobalControl, value, 0x78, 3);
  // The call must come first in the condition: when software has set the frame size, it refreshes
  // the stored size and count itself. Only when it answers false does a changed geometry decide
  // whether the pair is computed anew.
  if (!GetFrameBufferSizeInfo(&active_frame_buffer_size_, &active_frame_buffer_count_) && size_changes) {
    StoreActiveFrameBuffer(board_id_, geometry, format);
  }
  return written;
}

bool CQVB7Card::GetGeometryAndFrameBufferFormat(QVB7Channel channel, QVB7FrameGeometry* geometry,
                                                QVB7FrameBufferFormat* format) {
  // The format is not read when the geometry read fails. When only the format read fails,
  // `*geometry` has already been assigned although the answer is false.
  return GetFrameGeometry(geometry) && GetFrameBufferFormat(channel, format);
}

// SetFrameGeometry uses this so that the stored frame size fits the more demanding of the two
// channels. On equal sizes channel 1's format is taken, and `*format` is assigned only after all
// three reads have succeeded.
bool CQVB7Card::GetLargestFrameBufferFormat(QVB7FrameBufferFormat* format) {
  QVB7FrameBufferFormat first = kQVB7Fbf10BitYCbCr;
  QVB7FrameBufferFormat second = kQVB7Fbf10BitYCbCr;
  if (!GetFrameBufferFormat(kQVB7Channel1, &first) || !GetFrameBufferFormat(kQVB7Channel2, &second)) return false;
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  if (!GetFrameGeometry(&geometry)) return false;
  *format = BoardActiveFrameBufferSize(board_id_, geometry, first) >=
                    BoardActiveFrameBufferSize(board_id_, geometry, second)
                ? first
                : second;
  return true;
}

// --- Frame-buffer format -----------------------------------------------------------------------

bool CQVB7Card::SetFrameBufferFormat(QVB7Channel channel, QVB7FrameBufferFormat format, bool keep_bit_file) {
  // Above 22 the five field bits would hold another format.
  if (format < 0 || format >= kQVB7FrameBufferFormatEnd) return false;
  std::uint32_t control_mode = 0;
  if (GetControlMode(&control_mode) && control_mode == 1) keep_bit_file = true;
  if (format == kQVB7Fbf8BitTloxYCbCr && channel == kQVB7Channel2) return false;
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  QVB7FrameBufferFormat old_format = kQVB7Fbf10BitYCbCr;
  // The old format is needed for the size comparison at the end, so it is read before the field is
  // overwritten. This read also refuses a selector that names no channel, so the register looked
  // up next is a real one.
  if (!GetGeometryAndFrameBufferFormat(channel, &geometry, &old_format)) return false;
  const std::uint32_t control = ChannelControlRegister(channel);
  const std::uint32_t code = static_cast<std::uint32_t>(format);
  // The five-bit code is split over the register: bits 0-3 go to bits 1-4, and bit 4 goes to bit
  // 6. Format 22 (binary 10110) therefore sets 0x0C here and 0x40 in the next write.
  const bool low = WriteRegister(control, code & 0xF, 0x1E, 1);
  const bool high = WriteRegister(control, (code >> 4) & 1, 0x40, 6);
  // Comes after the writes because the choice for one board reads channel 1's format back: with an
  // HD video format in force, format 10 asks for bit file 13 and the others for 6. An unknown
  // format passed here means that the video format itself is not changing.
  if (!keep_bit_file) SwitchBitfileForFormat(kQVB7FormatUnknown);
  if (!GetFrameBufferSizeInfo(&active_frame_buffer_size_, &active_frame_buffer_count_) &&
      FrameBufferSizeChanges(channel, geometry, old_format, format)) {
    StoreActiveFrameBuffer(board_id_, geometry, format);
  }
  return low && high;
}

// --- VANC ------------------------------------------------------------------------------------------

bool CQVB7Card::GetEnableVANCData(bool* on, bool* tall) {
  QVB7Standard standard = kQVB7StandardUnknown;
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  const bool read = GetStandard(&standard) && GetFrameGeometry(&geometry);
  // Cleared before the checks, so both outputs are false whenever the answer is false.
  if (on != nullptr) *on = false;
  if (tall != nullptr) *tall = false;
  if (!read) return false;
  if (!IsStandardWithRaster(standard)) {
    DisplayError("CQVB7Card::GetEnableVANCData(): Unsupported QVB7Standard requested.");
    return false;
  }
  bool is_on = false;
  bool is_tall = false;
  switch (standard) {
    case kQVB7Standard1080i:
    case kQVB7Standard1080p:
      // The tall geometries are part of this list too, so `tall` is never true without `on`.
      is_on = geometry == kQVB7Geometry1920x1080TallVanc || geometry == kQVB7Geometry2048x1080TallVanc ||
              geometry == kQVB7Geometry1920x1080Vanc || geometry == kQVB7Geometry2048x1080Vanc;
      is_tall = geometry == kQVB7Geometry1920x1080TallVanc || geometry == kQVB7Geometry2048x1080TallVanc;
      break;
    case kQVB7Standard720:
      // This raster has no tall variant, so `is_tall` keeps its false; the same holds for 2K
      // below.
      is_on = geometry == kQVB7Geometry1280x720Vanc;
      break;
    case kQVB7Standard525:
      is_on = geometry == kQVB7Geometry525Vanc || geometry == kQVB7Geometry525TallVanc;
      is_tall = geometry == kQVB7Geometry525TallVanc;
      break;
    case kQVB7Standard625:
      is_on = geometry == kQVB7Geometry625Vanc || geometry == kQVB7Geometry625TallVanc;
      is_tall = geometry == kQVB7Geometry625TallVanc;
      break;
    default:  // 2K 1556
      is_on = geometry == kQVB7Geometry2048x1556Vanc;
      break;
  }
  if (on != nullptr) *on = is_on;
  if (tall != nullptr) *tall = is_tall;
  return true;
}

bool CQVB7Card::SetEnableVANCData(bool on, bool tall, QVB7Standard standard, QVB7FrameGeometry geometry) {
  if (!IsStandardWithRaster(standard)) {
    DisplayError("CQVB7Card::SetEnableVANCData(): Unsupported QVB7Standard requested.");
    return false;
  }
  // The plain, VANC and tall-VANC geometry of each raster.
  auto variant = [on, tall](QVB7FrameGeometry plain, QVB7FrameGeometry vanc, QVB7FrameGeometry tall_vanc) {
    // `tall` has no effect while `on` is false: the plain geometry is picked either way.
    return !on ? plain : tall ? tall_vanc : vanc;
  };
  QVB7FrameGeometry picked = geometry;
  switch (standard) {
    case kQVB7Standard720:
      // For 720, 525, 625 and 2K the standard alone fixes the raster, so the `geometry` argument
      // is not looked at. Only 1080 needs it, to keep the width.
      picked = on ? kQVB7Geometry1280x720Vanc : kQVB7Geometry1280x720;
      break;
    case kQVB7Standard525:
      picked = variant(kQVB7Geometry720x486, kQVB7Geometry525Vanc, kQVB7Geometry525TallVanc);
      break;
    case kQVB7Standard625:
      picked = variant(kQVB7Geometry720x576, kQVB7Geometry625Vanc, kQVB7Geometry625TallVanc);
      break;
    case kQVB7Standard2K:
      picked = on ? kQVB7Geometry2048x1556Vanc : kQVB7Geometry2048x1556;
      break;
    default:  // 1080: 1920 or 2048 wide; other geometries (the four-frame ones) stay
      switch (geometry) {
        case kQVB7Geometry1920x1080:
        // Any of the three variants may come in, so the choice does not depend on the VANC state
        // in force: the tall geometry with `on` true and `tall` false becomes the ordinary VANC
        // one, still 1920 wide.
        case kQVB7Geometry1920x1080TallVanc:
        case kQVB7Geometry1920x1080Vanc:
          picked = variant(kQVB7Geometry1920x1080, kQVB7Geometry1920x1080Vanc, kQVB7Geometry1920x1080TallVanc);
          break;
        case kQVB7Geometry2048x1080TallVanc:
        case kQVB7Geometry2048x1080:
        case kQVB7Geometry2048x1080Vanc:
          picked = variant(kQVB7Geometry2048x1080, kQVB7Geometry2048x1080Vanc, kQVB7Geometry2048x1080TallVanc);
          break;
        default:
          break;
      }
      break;
  }
  SetFrameGeometry(picked);
  // Boards whose timing offsets do not add also have a VANC setting in the video processor, which
  // is kept in step with `on` here.
  if (!BoardTimingOffsetsAdd(board_id_)) SetVidProcVANC(on ? 1 : 0);
  return true;
}

bool CQVB7Card::SetEnableVANCData(bool on, bool tall) {
  QVB7Standard standard = kQVB7StandardUnknown;
  QVB7FrameGeometry geometry = kQVB7Geometry1920x1080;
  if (!GetStandard(&standard) || !GetFrameGeometry(&geometry)) return false;
  // The geometry read back may itself be a VANC variant; the overload maps it within its own
  // raster, so repeated calls with the same flags end at the same geometry.
  return SetEnableVANCData(on, tall, standard, geometry);
}
