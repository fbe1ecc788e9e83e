// The host's callback tables. Each begins with an int16 version and an int16 entry count;
// the entries follow at the first pointer-aligned offset.
#pragma once

#include <cstddef>

#include "platform/host/types.h"

namespace plat::host {

// Buffers: blocks of the host's memory for image data.
struct BufferOpaque;
using BufferID = BufferOpaque*;

using AllocateBufferProc = OSErr (*)(int32 size, BufferID* bufferID);
using LockBufferProc = Ptr (*)(BufferID bufferID, Boolean moveHigh);
using UnlockBufferProc = void (*)(BufferID bufferID);
using FreeBufferProc = void (*)(BufferID bufferID);
using BufferSpaceProc = int32 (*)();

inline constexpr int16 kCurrentBufferProcsVersion = 2;
// Includes the three UncalledProc slots at the end of the table: five typed entries and three
// placeholders make 8.
inline constexpr int16 kCurrentBufferProcsCount = 8;

// Allocation yields a BufferID, not an address. The address comes from lockProc, and unlockProc
// and freeProc take the id again, so a caller must keep the id for as long as it holds the block.
// allocateProc reports failure through its OSErr, with the id delivered through a pointer.
struct BufferProcs {
  int16 bufferProcsVersion;
  int16 numBufferProcs;
  AllocateBufferProc allocateProc;
  LockBufferProc lockProc;
  UnlockBufferProc unlockProc;
  FreeBufferProc freeProc;
  BufferSpaceProc spaceProc;
  // These three slots have no callable signature here but must stay: they keep the table at its
  // full size and its count at 8. Without them it would end at 8 + 5 * 8 = 48 bytes instead of 72.
  UncalledProc reserveProc;
  UncalledProc allocateProc64;
  UncalledProc spaceProc64;
};

// Handles: movable blocks of the host's memory. A locked handle keeps its address and
// contents; an unlocked one may move.
using NewPIHandleProc = Handle (*)(int32 size);
using DisposePIHandleProc = void (*)(Handle handle);
using GetPIHandleSizeProc = int32 (*)(Handle handle);
using SetPIHandleSizeProc = OSErr (*)(Handle handle, int32 newSize);
using LockPIHandleProc = Ptr (*)(Handle handle, Boolean moveHigh);
using UnlockPIHandleProc = void (*)(Handle handle);
using RecoverSpaceProc = void (*)(int32 size);
using DisposeRegularHandleProc = void (*)(Handle handle);

inline constexpr int16 kCurrentHandleProcsVersion = 1;
// Counts all the pointers of HandleProcs, from newProc to disposeRegularHandleProc.
inline constexpr int16 kCurrentHandleProcsCount = 8;

// A handle is created, locked to get at its bytes, unlocked and disposed of. A pointer from
// lockProc is good only while the lock lasts, since an unlocked block may move; after unlocking,
// lock again and use the new address. newProc has no error code, so its returned handle is the
// only sign of the outcome.
struct HandleProcs {
  int16 handleProcsVersion;
  int16 numHandleProcs;
  NewPIHandleProc newProc;
  DisposePIHandleProc disposeProc;
  GetPIHandleSizeProc getSizeProc;
  // Resizing can fail, so check the OSErr before writing past the old size.
  SetPIHandleSizeProc setSizeProc;
  LockPIHandleProc lockProc;
  UnlockPIHandleProc unlockProc;
  RecoverSpaceProc recoverSpaceProc;
  // A second disposal entry with the same signature as disposeProc. The compiler cannot tell the
  // two apart, so a swap goes unnoticed at build time.
  DisposeRegularHandleProc disposeRegularHandleProc;
};

// Resources of the host's document, by type and 1-based index.
using CountPIResourcesProc = int16 (*)(ResType type);
using GetPIResourceProc = Handle (*)(ResType type, int16 index);
using DeletePIResourceProc = void (*)(ResType type, int16 index);
using AddPIResourceProc = OSErr (*)(ResType type, Handle data);

inline constexpr int16 kCurrentResourceProcsVersion = 3;
inline constexpr int16 kCurrentResourceProcsCount = 4;

// countProc gives the number of resources of one type, and with 1-based indexes a walk runs from 1
// to that count inclusive; index 0 names nothing. Counts and indexes are int16, which limits a
// type to 32767 reachable entries.
struct ResourceProcs {
  int16 resourceProcsVersion;
  int16 numResourceProcs;
  CountPIResourcesProc countProc;
  GetPIResourceProc getProc;
  DeletePIResourceProc deleteProc;
  AddPIResourceProc addProc;
};

// Properties of the host, by signature, key and index: simple ones as a pointer-sized
// value, complex ones as a handle.
using GetPropertyProc = OSErr (*)(ResType signature, ResType key, int32 index, std::intptr_t* simpleProperty,
                                  Handle* complexProperty);
using SetPropertyProc = OSErr (*)(ResType signature, ResType key, int32 index, std::intptr_t simpleProperty,
                                  Handle complexProperty);

inline constexpr int16 kCurrentPropertyProcsVersion = 1;
inline constexpr int16 kCurrentPropertyProcsCount = 2;

// One pair of entries serves both kinds of property, so each call carries a simple and a complex
// slot side by side. The getter takes addresses for both, the setter takes both values directly.
struct PropertyProcs {
  int16 propertyProcsVersion;
  int16 numPropertyProcs;
  GetPropertyProc getPropertyProc;
  SetPropertyProc setPropertyProc;
};

// Channel ports: pixel access to the host's channels. The module only checks the table,
// so the ports and their descriptions stay opaque.
struct ChannelPortOpaque;
using PIChannelPort = ChannelPortOpaque*;
using ReadPixelsProc = OSErr (*)(PIChannelPort port, const void* scaling, const VRect* writeRect,
                                 const void* destination, VRect* wroteRect);
using WriteBasePixelsProc = OSErr (*)(PIChannelPort port, const VRect* writeRect, const void* source);
using ReadPortForWritePortProc = OSErr (*)(PIChannelPort* readPort, PIChannelPort writePort);

inline constexpr int16 kCurrentChannelPortProcsVersion = 1;
// Two pixel transfers and the lookup of a read port for a write port: three pointers, matching the
// 32 bytes asserted below.
inline constexpr int16 kCurrentChannelPortProcsCount = 3;

struct PIChannelPortProcs {
  int16 channelPortProcsVersion;
  int16 numChannelPortProcs;
  ReadPixelsProc readPixelsProc;
  WriteBasePixelsProc writeBasePixelsProc;
  ReadPortForWritePortProc readPortForWritePortProc;
};

// Image services: the host's resampling calls. The module never uses them.
struct ImageServicesProcs;

// Colour services: one call with a request record.
struct ColorServicesInfo {
  int32 infoSize;  // sizeof(ColorServicesInfo)
  // Decides which member of selectorParameter is meaningful, so set the two together.
  int16 selector;  // kColorServicesChooseColor or kColorServicesConvertColor
  int16 sourceSpace;
  int16 resultSpace;
  // Qualifies the next field: read resultInGamut only when this one is true.
  Boolean resultGamutInfoValid;
  Boolean resultInGamut;
  void* reservedSourceSpaceInfo;
  void* reservedResultSpaceInfo;
  // The one component array of the record, though it has both a source and a result space. The
  // converted colour replaces the one passed in, so copy the input first if it is still needed.
  int16 colorComponents[4];
  void* reserved;
  // What the selector needs: the prompt (a length-prefixed string) when choosing a colour.
  union {
    // The first byte is the length and the characters follow, so "Pick" is stored as 4, 'P', 'i',
    // 'c', 'k'. One length byte limits the prompt to 255 characters.
    uint8* pickerPrompt;
    Point* globalSamplePoint;
    // Fills only 4 of the union's 8 bytes; the others are not part of this value, so do not read
    // the union back through a pointer member after setting it.
    int32 specialColorID;
  } selectorParameter;
};

inline constexpr int16 kColorServicesChooseColor = 0;
inline constexpr int16 kColorServicesConvertColor = 1;
// Negative, so it cannot collide with a space number such as kColorSpaceRGB, which is 0.
inline constexpr int16 kColorSpaceChosen = -1;
inline constexpr int16 kColorSpaceRGB = 0;

using ColorServicesProc = OSErr (*)(ColorServicesInfo* info);

// The other single callbacks of the acquire record.
using TestAbortProc = Boolean (*)();
using ProgressProc = void (*)(int32 done, int32 total);
using AdvanceStateProc = OSErr (*)();

// The two int16 take 4 bytes and 4 bytes of padding align the first pointer at 8. Eight pointers
// follow: 8 + 8 * 8 = 72. The host fills or reads the table by these offsets, so a mismatch has to
// fail the build and not a call.
static_assert(sizeof(BufferProcs) == 72 && alignof(BufferProcs) == 8);
static_assert(offsetof(BufferProcs, bufferProcsVersion) == 0);
static_assert(offsetof(BufferProcs, numBufferProcs) == 2);
static_assert(offsetof(BufferProcs, allocateProc) == 8);
static_assert(offsetof(BufferProcs, lockProc) == 16);
static_assert(offsetof(BufferProcs, unlockProc) == 24);
static_assert(offsetof(BufferProcs, freeProc) == 32);
static_assert(offsetof(BufferProcs, spaceProc) == 40);
static_assert(offsetof(BufferProcs, spaceProc64) == 64);

// Also eight entries, hence the same 72 bytes as BufferProcs. Equal sizes mean the size check
// alone would not tell the two tables apart; the offsets by name pin the order.
static_assert(sizeof(HandleProcs) == 72 && alignof(HandleProcs) == 8);
static_assert(offsetof(HandleProcs, handleProcsVersion) == 0);
static_assert(offsetof(HandleProcs, numHandleProcs) == 2);
static_assert(offsetof(HandleProcs, newProc) == 8);
static_assert(offsetof(HandleProcs, disposeProc) == 16);
static_assert(offsetof(HandleProcs, getSizeProc) == 24);
static_assert(offsetof(HandleProcs, setSizeProc) == 32);
static_assert(offsetof(HandleProcs, lockProc) == 40);
static_assert(offsetof(HandleProcs, unlockProc) == 48);
static_assert(offsetof(HandleProcs, disposeRegularHandleProc) == 64);

// Four entries after the 8-byte head: 8 + 4 * 8 = 40, the last one, addProc, at 32.
static_assert(sizeof(ResourceProcs) == 40 && alignof(ResourceProcs) == 8);
static_assert(offsetof(ResourceProcs, numResourceProcs) == 2);
static_assert(offsetof(ResourceProcs, countProc) == 8);
static_assert(offsetof(ResourceProcs, getProc) == 16);
static_assert(offsetof(ResourceProcs, deleteProc) == 24);
static_assert(offsetof(ResourceProcs, addProc) == 32);

static_assert(sizeof(PropertyProcs) == 24 && alignof(PropertyProcs) == 8);
static_assert(offsetof(PropertyProcs, numPropertyProcs) == 2);
static_assert(offsetof(PropertyProcs, getPropertyProc) == 8);
static_assert(offsetof(PropertyProcs, setPropertyProc) == 16);

// Three entries: 8 + 3 * 8 = 32.
static_assert(sizeof(PIChannelPortProcs) == 32 && alignof(PIChannelPortProcs) == 8);
static_assert(offsetof(PIChannelPortProcs, numChannelPortProcs) == 2);
static_assert(offsetof(PIChannelPortProcs, readPixelsProc) == 8);
static_assert(offsetof(PIChannelPortProcs, writeBasePixelsProc) == 16);
static_assert(offsetof(PIChannelPortProcs, readPortForWritePortProc) == 24);

// The fields up to resultInGamut fill 4 + 3 * 2 + 2 = 12 bytes, and 4 bytes of padding bring the
// first pointer to 16. Two pointers reach 32, four int16 reach 40, `reserved` reaches 48 and the
// union closes the record at 56, the value infoSize must carry.
static_assert(sizeof(ColorServicesInfo) == 56 && alignof(ColorServicesInfo) == 8);
static_assert(offsetof(ColorServicesInfo, infoSize) == 0);
static_assert(offsetof(ColorServicesInfo, selector) == 4);
static_assert(offsetof(ColorServicesInfo, sourceSpace) == 6);
static_assert(offsetof(ColorServicesInfo, resultSpace) == 8);
static_assert(offsetof(ColorServicesInfo, resultGamutInfoValid) == 10);
static_assert(offsetof(ColorServicesInfo, resultInGamut) == 11);
static_assert(offsetof(ColorServicesInfo, reservedSourceSpaceInfo) == 16);
static_assert(offsetof(ColorServicesInfo, reservedResultSpaceInfo) == 24);
static_assert(offsetof(ColorServicesInfo, colorComponents) == 32);
static_assert(offsetof(ColorServicesInfo, reserved) == 40);
static_assert(offsetof(ColorServicesInfo, selectorParameter) == 48);
// The pointer members set the union's size. A larger member would grow the record beyond the 56
// bytes checked above.
static_assert(sizeof(ColorServicesInfo::selectorParameter) == 8);

}  // namespace plat::host
