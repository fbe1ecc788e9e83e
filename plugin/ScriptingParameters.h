// The host's scripting descriptor: playback reads the plug-in's parameters from it (one
// 'mulS' object per image in the 'mulK' list), recording collects what the user chose and
// hands it back to the host at Finalize.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "plugin/PluginGlobals.h"

// Keys, classes, types and enumerators of the module's scripting terminology.
inline constexpr plat::host::ResType kKeyMultiImport = plat::host::FourCC("mulK");
inline constexpr plat::host::ResType kClassImportInfo = plat::host::FourCC("mulS");
inline constexpr plat::host::ResType kKeyRows = plat::host::FourCC("Hrzn");
inline constexpr plat::host::ResType kKeyColumns = plat::host::FourCC("Vrtc");
inline constexpr plat::host::ResType kKeyMode = plat::host::FourCC("Md  ");
inline constexpr plat::host::ResType kKeyInvert = plat::host::FourCC("Invr");
inline constexpr plat::host::ResType kKeyAlphaTransparency = plat::host::FourCC("alpT");
inline constexpr plat::host::ResType kUnitPixels = plat::host::FourCC("#Pxl");
inline constexpr plat::host::ResType kTypeImageMode = plat::host::FourCC("grmT");
inline constexpr plat::host::ResType kEnumBitmap = plat::host::FourCC("bitM");
inline constexpr plat::host::ResType kEnumGrayscale = plat::host::FourCC("gryS");
inline constexpr plat::host::ResType kEnumIndexed = plat::host::FourCC("indX");
inline constexpr plat::host::ResType kEnumRGB = plat::host::FourCC("rgbC");

bool DescriptorShowsDialog(const plat::host::PIDescriptorParameters* parameters);

// Opens the host's descriptor for reading, takes the count of its 'mulK' list into
// imagesToPlay and whether to show the dialog; the reader stays open in descriptorReader.
void BeginDescriptorPlayback(PluginGlobals* globals);
// Reads the next image's object of the list into the globals; ends playback after the last.
void ReadNextImageDescriptor(PluginGlobals* globals);
// Closes the reader (disposing of the host's descriptor) and ends playback.
void EndDescriptorPlayback(PluginGlobals* globals);
// Reads the keys of one image's object: rows and columns pinned to 1 to 30000, mode and
// the two options.
void ReadImageDescriptorKeys(PluginGlobals* globals, plat::host::PIReadDescriptor reader);
// Closes the reader of the host's descriptor and disposes of that descriptor.
plat::host::OSErr DescriptorCloseReader(plat::host::PIDescriptorParameters* parameters,
                                        const plat::host::HandleProcs* handle_procs,
                                        plat::host::PIReadDescriptor* reader);

// Writes the recorded objects back to the host when there are any.
plat::host::OSErr FlushRecordedDescriptors(PluginGlobals* globals);
// Writes the 'mulK' list of the recorded objects as the host's new descriptor. A put that
// fails stops there: the partial descriptor is disposed of, the host's stays as it was, the
// remaining objects are disposed of and the error is answered.
plat::host::OSErr WriteRecordedDescriptors(PluginGlobals* globals);
// Records the globals' parameters as one image's object; the 51st replaces the 50th.
plat::host::OSErr RecordImageDescriptor(PluginGlobals* globals);
// Puts the object; on success it is the host's and *object is disposed of and cleared.
plat::host::OSErr DescriptorPutObjectAndDispose(plat::host::PIDescriptorParameters* parameters,
                                                const plat::host::HandleProcs* handle_procs,
                                                plat::host::PIWriteDescriptor writer, plat::host::ResType key,
                                                plat::host::ResType class_id, plat::host::Handle* object);
// Closes the writer into the host's new descriptor, disposing of the old one.
plat::host::OSErr DescriptorCloseWriter(plat::host::PIDescriptorParameters* parameters,
                                        const plat::host::HandleProcs* handle_procs,
                                        plat::host::PIWriteDescriptor* writer);

plat::host::ResType ImageModeToEnumerator(std::int16_t mode);
std::int16_t EnumeratorToImageMode(plat::host::ResType enumerator);
// A row or column count read from the host: within 1 to 30000, truncated; NaN gives 1.
std::int16_t PinImageExtent(double value);
