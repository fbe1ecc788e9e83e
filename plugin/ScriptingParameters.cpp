/*
 * Carries image parameters between the host's scripting descriptor and PluginGlobals. For
 * playback, BeginDescriptorPlayback leaves an open reader in the globals, ReadNextImageDescriptor
 * takes one object from it per call, and EndDescriptorPlayback closes it. For recording,
 * RecordImageDescriptor builds one object per image in `recorded`, and FlushRecordedDescriptors
 * later writes them out as one list. Both paths end by disposing of the host's old descriptor
 * handle, and both do nothing when the descriptor procs are unavailable.
 */
#include "plugin/ScriptingParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/HandleWrappers.h"
#include "plugin/HostChecks.h"
#include "plugin/ParameterDialog.h"

using namespace plat::host;

namespace {

PIDescriptorParameters* Descriptors(PluginGlobals* globals) { return globals->params->descriptorParameters; }

// The descriptor tables, or null when they cannot be used.
PIDescriptorParameters* AvailableDescriptors(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = Descriptors(globals);
  return DescriptorProcsAvailable(parameters) ? parameters : nullptr;
}

// A successful close leaves *result alone, so an error stored there earlier is not wiped out.
void ReportCloseError(PluginGlobals* globals, OSErr error) {
  // An expected key that was absent is no fault of the acquire.
  if (error != noErr && error != errMissingParameter) *globals->result = error;
}

}  // namespace

bool DescriptorShowsDialog(const PIDescriptorParameters* parameters) {
  return parameters != nullptr && parameters->playInfo == plugInDialogDisplay;
}

// Any mode without an enumerator of its own is recorded as RGB, so such a mode does not survive a
// round trip through EnumeratorToImageMode.
ResType ImageModeToEnumerator(std::int16_t mode) {
  switch (mode) {
    case plugInModeBitmap: return kEnumBitmap;
    case plugInModeGrayScale: return kEnumGrayscale;
    case plugInModeIndexedColor: return kEnumIndexed;
    default: return kEnumRGB;
  }
}

std::int16_t EnumeratorToImageMode(ResType enumerator) {
  switch (enumerator) {
    case kEnumBitmap: return plugInModeBitmap;
    case kEnumGrayscale: return plugInModeGrayScale;
    case kEnumIndexed: return plugInModeIndexedColor;
    default: return plugInModeRGBColor;
  }
}

std::int16_t PinImageExtent(double value) {
  // NaN fails both comparisons below and would reach the cast, where converting it to an integer
  // is undefined. The bounds come before the cast for the same reason: 0.4 gives 1, 299.9 gives
  // 299 and 40000 gives 30000.
  if (std::isnan(value)) return static_cast<std::int16_t>(kMinImageExtent);
  if (value < kMinImageExtent) return static_cast<std::int16_t>(kMinImageExtent);
  if (value > kMaxImageExtent) return static_cast<std::int16_t>(kMaxImageExtent);
  return static_cast<std::int16_t>(value);
}

void BeginDescriptorPlayback(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = AvailableDescriptors(globals);
  if (parameters == nullptr) return;
  const ReadDescriptorProcs* reader = parameters->readDescriptorProcs;
  globals->descriptorReader = reader->openReadDescriptorProc(parameters->descriptor, nullptr);
  if (globals->descriptorReader != nullptr) {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32 flags = 0;
    while (reader->getKeyProc(globals->descriptorReader, &key, &type, &flags)) {
      // The loop stops at this key so that later getObjectProc calls on the same reader take up
      // the list's objects.
      if (key == kKeyMultiImport) {
        uint32 count = 0;
        reader->getCountProc(globals->descriptorReader, &count);
        // Without this cap a count of 3,000,000,000 would turn negative as an int32.
        // ReadNextImageDescriptor tests for above zero and for exactly zero, so a negative count
        // would neither read an object nor close the reader.
        constexpr uint32 kMostImages = static_cast<uint32>(std::numeric_limits<int32>::max());
        globals->imagesToPlay = static_cast<int32>(count < kMostImages ? count : kMostImages);
        break;
      }
    }
  }
  // Set even when no reader could be opened, since playInfo does not depend on the descriptor's
  // contents.
  globals->showDialog = DescriptorShowsDialog(parameters) ? 1 : 0;
}

// The caller must have found the descriptor procs available, because they are used here unchecked.
void ReadImageDescriptorKeys(PluginGlobals* globals, PIReadDescriptor reader) {
  const ReadDescriptorProcs* procs = Descriptors(globals)->readDescriptorProcs;
  DescriptorKeyID key = 0;
  DescriptorTypeID type = 0;
  int32 flags = 0;
  while (procs->getKeyProc(reader, &key, &type, &flags)) {
    switch (key) {
      case kKeyRows:
      case kKeyColumns: {
        const double minimum = kMinImageExtent;
        const double maximum = kMaxImageExtent;
        DescriptorUnitID unit = kUnitPixels;
        // Stands if the host stores nothing, giving an extent of 1.
        double value = 1.0;
        procs->getPinnedUnitFloatProc(reader, &minimum, &maximum, &unit, &value);
        // Pinned again: a host's value is outside input.
        (key == kKeyRows ? globals->rows : globals->columns) = PinImageExtent(value);
        break;
      }
      case kKeyMode: {
        DescriptorEnumID value = kEnumRGB;
        procs->getEnumeratedProc(reader, &value);
        globals->mode = EnumeratorToImageMode(value);
        break;
      }
      case kKeyInvert:
      case kKeyAlphaTransparency: {
        Boolean& field = key == kKeyInvert ? globals->invert : globals->alphaIsTransparency;
        // Starts from the current setting, so a read that stores nothing changes nothing.
        Boolean value = field;
        procs->getBooleanProc(reader, &value);
        field = value != 0 ? 1 : 0;
        break;
      }
      default: break;  // passed over
    }
  }
}

void ReadNextImageDescriptor(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = AvailableDescriptors(globals);
  if (parameters == nullptr || globals->descriptorReader == nullptr) return;
  const ReadDescriptorProcs* procs = parameters->readDescriptorProcs;
  if (globals->imagesToPlay > 0) {
    // RecordImageDescriptor writes the invert key only when the option is on. An object without
    // the key therefore means off, and must not inherit the previous image's setting.
    globals->invert = 0;
    DescriptorClassID class_id = 0;
    PIDescriptorHandle object = nullptr;
    procs->getObjectProc(globals->descriptorReader, &class_id, &object);
    // The zero ends the list of expected keys. One that is absent shows up as an error at close,
    // which ReportCloseError passes over.
    DescriptorKeyID keys[] = {kKeyRows, kKeyColumns, kKeyMode, 0};
    PIReadDescriptor sub_reader = object != nullptr ? procs->openReadDescriptorProc(object, keys) : nullptr;
    if (sub_reader != nullptr) {
      ReadImageDescriptorKeys(globals, sub_reader);
      // Only the sub-reader closes here: the host's descriptor is still being read.
      ReportCloseError(globals, procs->closeReadDescriptorProc(sub_reader));
      globals->importAgain = 1;
    }
    // The object is ours once the host gave it, read or not.
    HandleDispose(globals->params->handleProcs, object);
    // Counted down even when the object could not be opened, so a bad entry cannot stall the list.
    --globals->imagesToPlay;
  }
  // With two images, the first call leaves imagesToPlay at 1 and importAgain at 1. The second
  // brings the count to 0, and ending playback clears importAgain again. An empty list closes the
  // reader on the first call.
  if (globals->imagesToPlay == 0) EndDescriptorPlayback(globals);
}

// Can be called again after playback has ended: the close nulls descriptorReader, so a second call
// only zeroes the two fields.
void EndDescriptorPlayback(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = AvailableDescriptors(globals);
  if (parameters != nullptr && globals->descriptorReader != nullptr) {
    ReportCloseError(globals,
                     DescriptorCloseReader(parameters, globals->params->handleProcs, &globals->descriptorReader));
  }
  globals->imagesToPlay = 0;
  globals->importAgain = 0;
}

OSErr DescriptorCloseReader(PIDescriptorParameters* parameters, const HandleProcs* handle_procs,
                            PIReadDescriptor* reader) {
  const OSErr error = parameters->readDescriptorProcs->closeReadDescriptorProc(*reader);
  // The reader works on this handle, so it is closed first. The pointer is then nulled so that
  // DescriptorCloseWriter does not dispose of the same handle twice.
  HandleDispose(handle_procs, parameters->descriptor);
  parameters->descriptor = nullptr;
  *reader = nullptr;
  return error;
}

OSErr FlushRecordedDescriptors(PluginGlobals* globals) {
  return globals->recordedCount > 0 ? WriteRecordedDescriptors(globals) : noErr;
}

OSErr WriteRecordedDescriptors(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = AvailableDescriptors(globals);
  if (parameters == nullptr) return noErr;
  const WriteDescriptorProcs* procs = parameters->writeDescriptorProcs;
  const HandleProcs* handle_procs = globals->params->handleProcs;
  PIWriteDescriptor writer = procs->openWriteDescriptorProc();
  if (writer == nullptr) return noErr;
  // Keeps the index inside `recorded` whatever the counter holds.
  const int count = std::clamp<int>(globals->recordedCount, 0, kMaxRecordedDescriptors);
  OSErr error = procs->putCountProc(writer, kKeyMultiImport, static_cast<uint32>(count));
  for (int i = 0; i < count && error == noErr; ++i) {
    error = DescriptorPutObjectAndDispose(parameters, handle_procs, writer, kKeyMultiImport, kClassImportInfo,
                                          &globals->recorded[i]);
  }
  if (error != noErr) {
    // The list is incomplete: it does not replace the host's descriptor.
    PIDescriptorHandle partial = nullptr;
    procs->closeWriteDescriptorProc(writer, &partial);
    HandleDispose(handle_procs, partial);
    // Objects already put were nulled by DescriptorPutObjectAndDispose. The one that failed and
    // those after it still hold their handles and are released here.
    for (int i = 0; i < count; ++i) {
      HandleDispose(handle_procs, globals->recorded[i]);
      globals->recorded[i] = nullptr;
    }
    globals->recordedCount = 0;
    return error;
  }
  // Cleared before the close, whose error may be returned: the objects are gone either way, and a
  // later flush must not write them again.
  globals->recordedCount = 0;
  return DescriptorCloseWriter(parameters, handle_procs, &writer);
}

OSErr DescriptorPutObjectAndDispose(PIDescriptorParameters* parameters, const HandleProcs* handle_procs,
                                    PIWriteDescriptor writer, ResType key, ResType class_id, Handle* object) {
  const OSErr error = parameters->writeDescriptorProcs->putObjectProc(writer, key, class_id, *object);
  // On failure *object is untouched and still belongs to the caller, which has to dispose of it.
  if (error != noErr) return error;
  HandleDispose(handle_procs, *object);
  *object = nullptr;
  return noErr;
}

OSErr DescriptorCloseWriter(PIDescriptorParameters* parameters, const HandleProcs* handle_procs,
                            PIWriteDescriptor* writer) {
  // The close below overwrites this pointer, so the old handle would leak if it were not released
  // first.
  if (parameters->descriptor != nullptr) {
    HandleDispose(handle_procs, parameters->descriptor);
    parameters->descriptor = nullptr;
  }
  const OSErr error = parameters->writeDescriptorProcs->closeWriteDescriptorProc(*writer, &parameters->descriptor);
  parameters->recordInfo = 0;
  *writer = nullptr;
  return error;
}

OSErr RecordImageDescriptor(PluginGlobals* globals) {
  PIDescriptorParameters* parameters = AvailableDescriptors(globals);
  if (parameters == nullptr) return noErr;
  const WriteDescriptorProcs* procs = parameters->writeDescriptorProcs;
  PIWriteDescriptor writer = procs->openWriteDescriptorProc();
  if (writer == nullptr) return noErr;
  const double rows = globals->rows;
  const double columns = globals->columns;
  procs->putUnitFloatProc(writer, kKeyRows, kUnitPixels, &rows);
  procs->putUnitFloatProc(writer, kKeyColumns, kUnitPixels, &columns);
  procs->putEnumeratedProc(writer, kKeyMode, kTypeImageMode, ImageModeToEnumerator(globals->mode));
  // Options are written only when on; playback reads a missing invert key as off.
  if (globals->invert) procs->putBooleanProc(writer, kKeyInvert, 1);
  if (globals->alphaIsTransparency) procs->putBooleanProc(writer, kKeyAlphaTransparency, 1);
  PIDescriptorHandle object = nullptr;
  const OSErr error = procs->closeWriteDescriptorProc(writer, &object);
  const HandleProcs* handle_procs = globals->params->handleProcs;
  // A null object without an error records nothing and still returns noErr.
  if (error != noErr || object == nullptr) {
    HandleDispose(handle_procs, object);
    return error;
  }
  if (globals->recordedCount >= kMaxRecordedDescriptors) {
    // With all 50 slots taken, index 49 is reused. Its old handle is released first, as nothing
    // else would free it once overwritten.
    HandleDispose(handle_procs, globals->recorded[kMaxRecordedDescriptors - 1]);
    globals->recorded[kMaxRecordedDescriptors - 1] = object;
    globals->recordedCount = kMaxRecordedDescriptors;
  } else {
    globals->recorded[globals->recordedCount++] = object;
  }
  return noErr;
}
