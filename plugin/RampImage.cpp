/*
 * Generates a test image and hands it to the host in bands of rows, one plane at a time.
 * OnStartRampImage settles the parameters, with or without the dialog, and describes the image in
 * the acquire record. OnContinueRampImage fills one buffer again and again through EachBand and
 * delivers each band with StoreRows; for inversion a second pass fetches every band back, flips it
 * and stores it again. OnFinishRampImage tells the host whether to acquire again. The three share
 * PluginGlobals and report failures in *globals->result.
 */
#include "plugin/RampImage.h"

#include <algorithm>

#include "plugin/BufferWrappers.h"
#include "plugin/HostChecks.h"
#include "plugin/Numbers.h"
#include "plugin/ParameterDialog.h"
#include "plugin/ScriptingParameters.h"

using namespace plat::host;

namespace {

constexpr std::int16_t kBitmapDpi = 300;
constexpr std::int16_t kImageDpi = 72;
// Rows of buffer space left to the host beyond the bands.
constexpr int32 kSpareRows = 300;

bool Aborted(const AcquireRecord* params) { return params->abortProc != nullptr && params->abortProc() != 0; }

void Progress(const AcquireRecord* params, int32 done, int32 total) {
  if (params->progressProc != nullptr) params->progressProc(done, total);
}

// Serves both directions: wantReadBack alone tells the host whether to take the bytes or fill them
// in. It is cleared with data after the call, on failure too, so no buffer pointer or read-back
// request stays in the record.
OSErr Advance(AcquireRecord* params, void* buffer, const RowBand& band, const RowLayout& layout, bool read_back) {
  if (!RequireAdvanceState(params->advanceState)) return userCanceledErr;
  params->data = buffer;
  params->theRect = band.rect;
  params->loPlane = band.loPlane;
  params->hiPlane = band.hiPlane;
  params->rowBytes = layout.rowBytes;
  params->colBytes = static_cast<int16>(layout.colBytes);
  params->planeBytes = layout.planeBytes;
  params->wantReadBack = read_back ? 1 : 0;
  const OSErr error = params->advanceState();
  params->data = nullptr;
  params->wantReadBack = 0;
  return error;
}

// One pass over every plane and band: `before` runs first for each band (the read-back
// fetches it), `row` fills or changes one row of the buffer, `after` delivers the band;
// the first error of any of them stops the pass and is answered.
template <class Before, class Row, class After>
OSErr EachBand(int16 planes, int32 rows, int32 band_rows, int32 columns, Before before, Row row, After after) {
  // band_rows must be at least 1, or top would not advance. With 256 rows and bands of 100, the
  // bands are 0 to 100, 100 to 200 and 200 to 256, the bottom being exclusive. `row` gets the
  // image row and its place in the buffer, r - top.
  for (int16 plane = 0; plane < planes; ++plane) {
    for (int32 top = 0; top < rows; top += band_rows) {
      const int32 bottom = std::min(top + band_rows, rows);
      const RowBand band{Rect{static_cast<int16>(top), 0, static_cast<int16>(bottom), static_cast<int16>(columns)},
                         plane, plane};
      OSErr error = before(band);
      if (error != noErr) return error;
      for (int32 r = top; r < bottom; ++r) {
        error = row(plane, r, r - top);
        if (error != noErr) return error;
      }
      error = after(band);
      if (error != noErr) return error;
    }
  }
  return noErr;
}

}  // namespace

std::int16_t RampDepth(std::int16_t mode) { return mode == plugInModeBitmap ? 1 : 8; }

std::int16_t RampPlanes(std::int16_t mode) {
  if (mode == plugInModeBitmap) return 1;
  return mode == plugInModeRGBColor ? 4 : 2;
}

std::int32_t RampRowBytes(std::int16_t mode, std::int32_t columns) {
  // Bitmap rows are rounded up to whole bytes: 9 columns take (9 + 7) / 8 = 2.
  return RampDepth(mode) == 1 ? (columns + 7) / 8 : columns;
}

std::uint8_t RampByte(std::int16_t mode, std::int32_t plane, std::int32_t row, std::int32_t column) {
  // Each byte covers eight pixels and the column plays no part: row 0 gives 0xFF, row 3 0xF8, row
  // 7 0x80, and row 8 starts over.
  if (RampDepth(mode) == 1) return static_cast<std::uint8_t>(0xFF << (row % 8));
  // The cast keeps the low 8 bits, so the ramp wraps: row 200, column 100 gives 300 - 256 = 44.
  if (RampPlanes(mode) == 2) return static_cast<std::uint8_t>(row + column);
  switch (plane) {
    case 0: return static_cast<std::uint8_t>(column);
    case 1: return static_cast<std::uint8_t>(row);
    default: return static_cast<std::uint8_t>(row + column);
  }
}

OSErr StoreRows(AcquireRecord* params, void* buffer, const RowBand& band, const RowLayout& layout) {
  return Advance(params, buffer, band, layout, false);
}

OSErr ReadBackRows(AcquireRecord* params, void* buffer, const RowBand& band, const RowLayout& layout) {
  if (!params->canReadBack) return errPlugInHostInsufficient;
  return Advance(params, buffer, band, layout, true);
}

void OnStartRampImage(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  if (!RequireBufferProcs(params->bufferProcs)) {
    *globals->result = userCanceledErr;
    return;
  }
  globals->importAgain = 0;
  params->acquireAgain = 0;
  // Acts only while needsReset is set, and has to precede the descriptor: run later, it would
  // clear descriptorReader and put rows, columns and mode back to their defaults.
  ResetImportParameters(globals);
  ReadNextImageDescriptor(globals);

  if (globals->showDialog) {
    if (!ShowParameterDialog(globals)) {
      globals->showDialog = 0;
      EndDescriptorPlayback(globals);
      *globals->result = memFullErr;
      return;
    }
    if (!PumpParameterDialog(globals)) {
      globals->showDialog = 0;
      DestroyParameterDialog(globals);
      EndDescriptorPlayback(globals);
      *globals->result = userCanceledErr;
      return;
    }
    // OnFinishRampImage passes this on as acquireAgain. While showDialog stays set, the next Start
    // brings the open dialog back.
    globals->importAgain = 1;
    // Without canFinalize the dialog is not kept for another acquire: it is closed and the
    // playback ended within this call.
    if (!params->canFinalize) {
      globals->showDialog = 0;
      DestroyParameterDialog(globals);
      EndDescriptorPlayback(globals);
    }
  }

  const int16 mode = globals->mode;
  params->imageSize = Point{globals->rows, globals->columns};
  params->imageMode = mode;
  params->depth = RampDepth(mode);
  params->planes = RampPlanes(mode);
  const int16 dpi = mode == plugInModeBitmap ? kBitmapDpi : kImageDpi;
  params->imageHRes = FixedRatio(dpi, 1);
  params->imageVRes = FixedRatio(dpi, 1);
  if (mode == plugInModeIndexedColor) {
    for (int i = 0; i < 256; ++i) {
      params->redLUT[i] = static_cast<uint8>(i);
      params->greenLUT[i] = static_cast<uint8>(255 - i);
      params->blueLUT[i] = static_cast<uint8>(i);
    }
  }
  if (globals->alphaOptionAvailable) params->isFirstAlphaTransparency = globals->alphaIsTransparency;
  params->data = nullptr;
}

void OnContinueRampImage(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  const int16 mode = globals->mode;
  // Rows and columns were pinned to 1 to 30000 where they were set.
  const int32 rows = std::clamp<int32>(globals->rows, kMinImageExtent, kMaxImageExtent);
  const int32 columns = std::clamp<int32>(globals->columns, kMinImageExtent, kMaxImageExtent);
  const int16 planes = RampPlanes(mode);
  const bool second_pass = globals->invert && params->canReadBack;
  // A row counts once when generated and, with a second pass, again when read back and when
  // inverted: 256 RGB rows make 256 * 4 = 1024 steps, or 3072 with inversion.
  const int32 total = rows * planes * (second_pass ? 3 : 1);
  int32 done = 0;
  const RowLayout layout{RampRowBytes(mode, columns), 1, 0};

  // With 1,000,000 bytes free and rows of 1000 bytes, 1000 - 300 = 700 rows are asked for, or the
  // image's height if that is less. A negative result becomes 1. The division holds because
  // columns, and so rowBytes, is at least 1.
  const int32 band_rows = std::clamp<int32>(BufferSpace(params->bufferProcs) / layout.rowBytes - kSpareRows, 1, rows);
  int32 granted = 0;
  BufferID id = nullptr;
  OSErr error = BufferAllocateRows(params->bufferProcs, layout.rowBytes, 1, band_rows, 1, &granted, &id);
  params->data = nullptr;
  if (error != noErr || id == nullptr) {
    // Not even one row fits the host's space.
    *globals->result = error != noErr ? error : memFullErr;
    return;
  }
  auto* buffer = reinterpret_cast<uint8*>(BufferLock(params->bufferProcs, id, false));
  if (buffer == nullptr) {
    BufferFree(params->bufferProcs, id);
    *globals->result = memFullErr;
    return;
  }

  auto row_start = [&](int32 band_row) { return buffer + static_cast<std::int64_t>(band_row) * layout.rowBytes; };
  auto next_row = [&]() -> OSErr {
    // Asked before each row, so a cancel stops the pass at the next one. done is reported before
    // it is raised: progress runs from 0 to total - 1.
    if (Aborted(params)) return userCanceledErr;
    Progress(params, done, total);
    ++done;
    return noErr;
  };
  auto store = [&](const RowBand& band) { return StoreRows(params, buffer, band, layout); };
  auto nothing = [](const RowBand&) { return noErr; };

  error = EachBand(
      planes, rows, granted, columns, nothing,
      [&](int16 plane, int32 r, int32 band_row) {
        const OSErr stop = next_row();
        if (stop != noErr) return stop;
        uint8* out = row_start(band_row);
        for (int32 j = 0; j < layout.rowBytes; ++j) out[j] = RampByte(mode, plane, r, j);
        return noErr;
      },
      store);
  if (error == noErr && second_pass) {
    // The buffer now holds just the last band of the first pass, so each band is fetched from the
    // host, inverted and stored over the same rectangle. All planes are flipped, the fourth of RGB
    // too: 44 becomes 211.
    error = EachBand(
        planes, rows, granted, columns,
        [&](const RowBand& band) {
          const OSErr fetched = ReadBackRows(params, buffer, band, layout);
          if (fetched == noErr) done += band.rect.bottom - band.rect.top;
          return fetched;
        },
        [&](int16, int32, int32 band_row) {
          const OSErr stop = next_row();
          if (stop != noErr) return stop;
          uint8* out = row_start(band_row);
          for (int32 j = 0; j < layout.rowBytes; ++j) out[j] = static_cast<uint8>(~out[j]);
          return noErr;
        },
        store);
  }
  if (error != noErr) *globals->result = error;

  params->data = nullptr;
  // Advance leaves theRect at the last band; emptied, it shows the host no band still waiting when
  // the call returns.
  params->theRect = Rect{0, 0, 0, 0};
  BufferUnlock(params->bufferProcs, id);
  BufferFree(params->bufferProcs, id);
}

void OnFinishRampImage(PluginGlobals* globals) {
  AcquireRecord* params = globals->params;
  params->acquireAgain = globals->importAgain;
  RecordImageDescriptor(globals);
  if (!params->canFinalize) FlushRecordedDescriptors(globals);
}
