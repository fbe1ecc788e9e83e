// The host's scripting descriptors: the parameter record and the reader and writer tables.
#pragma once

#include <cstddef>

#include "platform/host/types.h"

namespace plat::host {

using DescriptorKeyID = ResType;
using DescriptorTypeID = ResType;
using DescriptorClassID = ResType;
using DescriptorUnitID = ResType;
using DescriptorEnumID = ResType;
using DescriptorEnumTypeID = ResType;

// Declared and never defined here, so a token can be passed around but not dereferenced. Readers
// and writers get separate types so that the compiler rejects a read token handed to a put entry.
struct ReadDescriptorOpaque;
using PIReadDescriptor = ReadDescriptorOpaque*;
struct WriteDescriptorOpaque;
using PIWriteDescriptor = WriteDescriptorOpaque*;
using PIDescriptorHandle = Handle;

// A list of keys ended by 0.
using DescriptorKeyIDArray = DescriptorKeyID*;

inline constexpr int16 kCurrentReadDescriptorProcsVersion = 0;
// Must equal the number of function pointers in ReadDescriptorProcs, from openReadDescriptorProc
// to getPinnedUnitFloatProc. Changing the table means changing this and the size asserted below.
inline constexpr int16 kCurrentReadDescriptorProcsCount = 18;
inline constexpr int16 kCurrentWriteDescriptorProcsVersion = 0;
// Counts the function pointers of WriteDescriptorProcs, the open and close entries included: 2
// plus 14 put entries give 16.
inline constexpr int16 kCurrentWriteDescriptorProcsCount = 16;
inline constexpr int16 kCurrentDescriptorParametersVersion = 0;

inline constexpr int16 plugInDialogDisplay = 1;  // playInfo: show the dialog

// A binary table shared with the host, so the order of the entries is part of the contract.
// openReadDescriptorProc turns a descriptor handle and a zero-ended key list into a token, and all
// the other entries take that token. The value getters have no key parameter: which value they
// read depends on where the token stands, and getKeyProc is the entry that reports the key and its
// type.
struct ReadDescriptorProcs {
  int16 readDescriptorProcsVersion;
  int16 numReadDescriptorProcs;
  PIReadDescriptor (*openReadDescriptorProc)(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys);
  OSErr (*closeReadDescriptorProc)(PIReadDescriptor token);
  // Answers a Boolean where its neighbours answer an OSErr, so the result must not be tested as an
  // error code: zero is false here, not success.
  Boolean (*getKeyProc)(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type, int32* flags);
  OSErr (*getIntegerProc)(PIReadDescriptor token, int32* value);
  OSErr (*getFloatProc)(PIReadDescriptor token, double* value);
  OSErr (*getUnitFloatProc)(PIReadDescriptor token, DescriptorUnitID* unit, double* value);
  OSErr (*getBooleanProc)(PIReadDescriptor token, Boolean* value);
  OSErr (*getTextProc)(PIReadDescriptor token, Handle* text);
  OSErr (*getAliasProc)(PIReadDescriptor token, Handle* alias);
  // Gives back only the enumerated value. The enumeration's type, which putEnumeratedProc takes as
  // a separate argument, is not among the outputs.
  OSErr (*getEnumeratedProc)(PIReadDescriptor token, DescriptorEnumID* value);
  OSErr (*getClassProc)(PIReadDescriptor token, DescriptorClassID* value);
  OSErr (*getSimpleReferenceProc)(PIReadDescriptor token, void* reference);
  OSErr (*getObjectProc)(PIReadDescriptor token, DescriptorClassID* classID, PIDescriptorHandle* object);
  OSErr (*getCountProc)(PIReadDescriptor token, uint32* count);
  OSErr (*getStringProc)(PIReadDescriptor token, unsigned char* text);
  OSErr (*getPinnedIntegerProc)(PIReadDescriptor token, int32 minimum, int32 maximum, int32* value);
  // The limits go by pointer here, while getPinnedIntegerProc takes them by value. The pointed-to
  // doubles must stay alive for the length of the call.
  OSErr (*getPinnedFloatProc)(PIReadDescriptor token, const double* minimum, const double* maximum,
                              double* value);
  OSErr (*getPinnedUnitFloatProc)(PIReadDescriptor token, const double* minimum, const double* maximum,
                                  DescriptorUnitID* unit, double* value);
};

// The writing counterpart. Unlike the getters, each put entry names its key, so a value does not
// depend on a current position. Key, type, class, unit and enumeration ids are aliases of one
// type, ResType, so the compiler does not notice two of them swapped in a call.
struct WriteDescriptorProcs {
  int16 writeDescriptorProcsVersion;
  int16 numWriteDescriptorProcs;
  PIWriteDescriptor (*openWriteDescriptorProc)();
  // Closing is also what delivers the result: the descriptor comes out through `*descriptor`, and
  // no other entry of this table yields one. A writer has to be closed even when nothing more is
  // to be put.
  OSErr (*closeWriteDescriptorProc)(PIWriteDescriptor token, PIDescriptorHandle* descriptor);
  OSErr (*putIntegerProc)(PIWriteDescriptor token, DescriptorKeyID key, int32 value);
  // The double is an input although it is passed by address; putUnitFloatProc does the same, while
  // the integer, Boolean and count entries take their values directly.
  OSErr (*putFloatProc)(PIWriteDescriptor token, DescriptorKeyID key, const double* value);
  OSErr (*putUnitFloatProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorUnitID unit,
                            const double* value);
  OSErr (*putBooleanProc)(PIWriteDescriptor token, DescriptorKeyID key, Boolean value);
  OSErr (*putTextProc)(PIWriteDescriptor token, DescriptorKeyID key, Handle text);
  OSErr (*putAliasProc)(PIWriteDescriptor token, DescriptorKeyID key, Handle alias);
  OSErr (*putEnumeratedProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorEnumTypeID type,
                             DescriptorEnumID value);
  OSErr (*putClassProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type);
  OSErr (*putSimpleReferenceProc)(PIWriteDescriptor token, DescriptorKeyID key, const void* reference);
  OSErr (*putObjectProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID classID,
                         PIDescriptorHandle object);
  OSErr (*putCountProc)(PIWriteDescriptor token, DescriptorKeyID key, uint32 count);
  OSErr (*putStringProc)(PIWriteDescriptor token, DescriptorKeyID key, const unsigned char* text);
  OSErr (*putScopedClassProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type);
  OSErr (*putScopedObjectProc)(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID classID,
                               PIDescriptorHandle object);
};

// Ties a descriptor to the two tables that work on it. The record stores pointers to the tables,
// not copies, so they have to outlive its use. Check a table's version and count before calling
// through it.
struct PIDescriptorParameters {
  int16 descriptorParametersVersion;
  int16 playInfo;
  int16 recordInfo;
  // Has the type that openReadDescriptorProc takes and closeWriteDescriptorProc gives out, so a
  // handle from a finished writer can be stored here without conversion.
  PIDescriptorHandle descriptor;
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
};

// An 8-byte head (two int16 and 4 bytes of padding) and 18 pointers of 8 bytes make 152. Entry n,
// counted from 0, lies at 8 + 8n: getBooleanProc is entry 6, so 56. The checks hold only with
// 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(ReadDescriptorProcs) == 152 && alignof(ReadDescriptorProcs) == 8);
static_assert(offsetof(ReadDescriptorProcs, numReadDescriptorProcs) == 2);
static_assert(offsetof(ReadDescriptorProcs, openReadDescriptorProc) == 8);
static_assert(offsetof(ReadDescriptorProcs, closeReadDescriptorProc) == 16);
static_assert(offsetof(ReadDescriptorProcs, getKeyProc) == 24);
static_assert(offsetof(ReadDescriptorProcs, getBooleanProc) == 56);
static_assert(offsetof(ReadDescriptorProcs, getEnumeratedProc) == 80);
static_assert(offsetof(ReadDescriptorProcs, getObjectProc) == 104);
static_assert(offsetof(ReadDescriptorProcs, getCountProc) == 112);
static_assert(offsetof(ReadDescriptorProcs, getPinnedUnitFloatProc) == 144);

// Same scheme with 16 entries: 8 + 16 * 8 = 136. An entry inserted or moved in the middle shifts
// the offsets after it and trips one of these checks, where otherwise calls would land in the
// wrong host function.
static_assert(sizeof(WriteDescriptorProcs) == 136 && alignof(WriteDescriptorProcs) == 8);
static_assert(offsetof(WriteDescriptorProcs, numWriteDescriptorProcs) == 2);
static_assert(offsetof(WriteDescriptorProcs, openWriteDescriptorProc) == 8);
static_assert(offsetof(WriteDescriptorProcs, closeWriteDescriptorProc) == 16);
static_assert(offsetof(WriteDescriptorProcs, putUnitFloatProc) == 40);
static_assert(offsetof(WriteDescriptorProcs, putBooleanProc) == 48);
static_assert(offsetof(WriteDescriptorProcs, putEnumeratedProc) == 72);
static_assert(offsetof(WriteDescriptorProcs, putObjectProc) == 96);
static_assert(offsetof(WriteDescriptorProcs, putCountProc) == 104);
static_assert(offsetof(WriteDescriptorProcs, putScopedObjectProc) == 128);

// Three int16 fill 6 bytes, 2 bytes of padding follow, and the three pointers lie at 8, 16 and 24,
// which ends the record at 32.
static_assert(sizeof(PIDescriptorParameters) == 32 && alignof(PIDescriptorParameters) == 8);
static_assert(offsetof(PIDescriptorParameters, descriptorParametersVersion) == 0);
static_assert(offsetof(PIDescriptorParameters, playInfo) == 2);
static_assert(offsetof(PIDescriptorParameters, recordInfo) == 4);
static_assert(offsetof(PIDescriptorParameters, descriptor) == 8);
static_assert(offsetof(PIDescriptorParameters, writeDescriptorProcs) == 16);
static_assert(offsetof(PIDescriptorParameters, readDescriptorProcs) == 24);

}  // namespace plat::host
