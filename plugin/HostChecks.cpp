/*
 * Decides whether each of the host's callback tables can be used and, in the Require routines,
 * tells the user when one cannot. A table check goes from the pointer to the version and entry
 * count and then to the entries themselves, stopping at the first failure. The Require routines
 * pass that answer, together with the flag for a newer table, to RequireOrAlert, which shows an
 * alert on failure and hands the answer back. Single callbacks have no version, so for them only
 * presence is tested.
 */
#include "plugin/HostChecks.h"


#include "plugin/Alerts.h"
#include "plugin/NumberText.h"
#include "plugin/PString.h"

using namespace plat::host;

namespace {

// Version and entry count of a table head; the count is compared unsigned.
bool HeadAvailable(int16 version, int16 count, int16 known_version, int16 known_count, bool* newer) {
  // Only an exact match goes on; older and newer versions both fail, and the flag tells them
  // apart. It is set to true but not cleared, so callers start it at false.
  if (version != known_version) {
    if (version > known_version && newer != nullptr) *newer = true;
    return false;
  }
  // Extra entries are accepted. Because of the unsigned comparison a count of -1 reads as 65535
  // and passes.
  return static_cast<uint16>(count) >= static_cast<uint16>(known_count);
}

// The module calls only the first five buffer entries, so a table that ends after them
// will do.
constexpr int16 kBufferProcsNeeded = 5;

// Folds the null tests with &&, so one null entry makes the whole answer false. The entries may be
// of different function pointer types.
template <class... Entries>
bool AllPresent(Entries... entries) {
  return ((entries != nullptr) && ...);
}

// Shows "requires version ..." (or "incompatible" for a newer table) when `available` is false.
bool RequireOrAlert(bool available, bool newer, double version, int16 decimals, bool patch_level) {
  if (available) return true;
  PString version_text;
  // Index 0 of the text is its length, so index 4 is the fourth character: in "2.502" that is the
  // '0' which becomes the second dot. The length test below keeps shorter texts unchanged.
  RealToPString(version_text, version, decimals);
  // "2.502" becomes "2.5.2".
  if (patch_level && version_text[0] >= 4) version_text[4] = '.';
  // A newer table gets the incompatibility message, because asking for a minimum version would
  // mislead a user whose host is already past it. The version text is passed in both cases.
  ShowAlert(nullptr, 1, newer ? kStringIncompatibleHost : kStringRequiresHost, version_text, nullptr);
  return false;
}

}  // namespace

// The order of the tests matters: the pointer is tested before the head is read, and the head
// before the entries, since a table with too small a count may end before them. The resource,
// property and channel port checks follow the same pattern.
bool BufferProcsAvailable(const BufferProcs* p, bool* newer) {
  return p != nullptr &&
         HeadAvailable(p->bufferProcsVersion, p->numBufferProcs, kCurrentBufferProcsVersion,
                       kBufferProcsNeeded, newer) &&
         AllPresent(p->allocateProc, p->lockProc, p->unlockProc, p->freeProc, p->spaceProc);
}

bool HandleProcsAvailable(const HandleProcs* p, bool* newer) {
  // The wrappers call lockProc and unlockProc too, so they are required with the rest.
  return p != nullptr &&
         HeadAvailable(p->handleProcsVersion, p->numHandleProcs, kCurrentHandleProcsVersion,
                       kCurrentHandleProcsCount, newer) &&
         AllPresent(p->newProc, p->disposeProc, p->getSizeProc, p->setSizeProc, p->lockProc, p->unlockProc);
}

bool ResourceProcsAvailable(const ResourceProcs* p, bool* newer) {
  return p != nullptr &&
         HeadAvailable(p->resourceProcsVersion, p->numResourceProcs, kCurrentResourceProcsVersion,
                       kCurrentResourceProcsCount, newer) &&
         AllPresent(p->countProc, p->getProc, p->deleteProc, p->addProc);
}

bool PropertyProcsAvailable(const PropertyProcs* p, bool* newer) {
  return p != nullptr &&
         HeadAvailable(p->propertyProcsVersion, p->numPropertyProcs, kCurrentPropertyProcsVersion,
                       kCurrentPropertyProcsCount, newer) &&
         AllPresent(p->getPropertyProc, p->setPropertyProc);
}

// The three entries tested must be non-null even if a caller needs just one of them.
bool ChannelPortProcsAvailable(const PIChannelPortProcs* p, bool* newer) {
  return p != nullptr &&
         HeadAvailable(p->channelPortProcsVersion, p->numChannelPortProcs, kCurrentChannelPortProcsVersion,
                       kCurrentChannelPortProcsCount, newer) &&
         AllPresent(p->readPixelsProc, p->writeBasePixelsProc, p->readPortForWritePortProc);
}

// Three versions have to match here: that of the parameter block, and those of the read and the
// write table it points to. Any of them can set the newer flag.
bool DescriptorProcsAvailable(const PIDescriptorParameters* d, bool* newer) {
  if (d == nullptr) return false;
  if (d->descriptorParametersVersion != kCurrentDescriptorParametersVersion) {
    if (d->descriptorParametersVersion > kCurrentDescriptorParametersVersion && newer != nullptr) *newer = true;
    return false;
  }
  const ReadDescriptorProcs* r = d->readDescriptorProcs;
  const WriteDescriptorProcs* w = d->writeDescriptorProcs;
  // Reading and writing are accepted only together; one missing table makes both unavailable.
  if (r == nullptr || w == nullptr) return false;
  // The write table's head is looked at only if the read table's head passes, so a newer write
  // table goes unreported behind a read table that fails.
  const bool heads = HeadAvailable(r->readDescriptorProcsVersion, r->numReadDescriptorProcs,
                                   kCurrentReadDescriptorProcsVersion, kCurrentReadDescriptorProcsCount, newer) &&
                     HeadAvailable(w->writeDescriptorProcsVersion, w->numWriteDescriptorProcs,
                                   kCurrentWriteDescriptorProcsVersion, kCurrentWriteDescriptorProcsCount, newer);
  // The head result is tested first, so no entry is read from a table whose version or count did
  // not fit.
  return heads &&
         AllPresent(r->openReadDescriptorProc, r->closeReadDescriptorProc, r->getKeyProc, r->getIntegerProc,
                    r->getFloatProc, r->getUnitFloatProc, r->getBooleanProc, r->getTextProc, r->getAliasProc,
                    r->getEnumeratedProc, r->getClassProc, r->getSimpleReferenceProc, r->getObjectProc,
                    r->getCountProc, r->getStringProc, r->getPinnedIntegerProc, r->getPinnedFloatProc,
                    r->getPinnedUnitFloatProc) &&
         AllPresent(w->openWriteDescriptorProc, w->closeWriteDescriptorProc, w->putIntegerProc, w->putFloatProc,
                    w->putUnitFloatProc, w->putBooleanProc, w->putTextProc, w->putAliasProc,
                    w->putEnumeratedProc, w->putClassProc, w->putSimpleReferenceProc, w->putObjectProc,
                    w->putCountProc, w->putStringProc, w->putScopedClassProc, w->putScopedObjectProc);
}

// A lone callback carries no version or count, so the null test is the whole check.
bool AdvanceStateAvailable(AdvanceStateProc callback) { return CallbackAvailable(callback); }
bool ColorServicesAvailable(ColorServicesProc callback) { return CallbackAvailable(callback); }

bool RequireBufferProcs(const BufferProcs* procs) {
  bool newer = false;
  // The check runs in a statement of its own so that the flag is settled before it is passed by
  // value. Written inside the call below, the flag could be read before the check had set it.
  const bool available = BufferProcsAvailable(procs, &newer);
  return RequireOrAlert(available, newer, 2.5, 1, false);
}

bool RequireColorServices(ColorServicesProc callback) {
  // There is no table version to compare, so the flag is a plain false and a failure leads to the
  // "requires" message.
  return RequireOrAlert(ColorServicesAvailable(callback), false, 2.5, 1, false);
}

bool RequirePropertyProcs(const PropertyProcs* procs) {
  bool newer = false;
  const bool available = PropertyProcsAvailable(procs, &newer);
  return RequireOrAlert(available, newer, 2.5, 1, false);
}

bool RequireAdvanceState(AdvanceStateProc callback) {
  // The version and its decimals affect only the alert's text; the host's own version is not
  // compared.
  return RequireOrAlert(AdvanceStateAvailable(callback), false, 3.0, 1, false);
}

bool RequireResourceProcs(const ResourceProcs* procs) {
  bool newer = false;
  const bool available = ResourceProcsAvailable(procs, &newer);
  return RequireOrAlert(available, newer, 3.0, 1, false);
}

bool RequireHandleProcs(const HandleProcs* procs) {
  bool newer = false;
  const bool available = HandleProcsAvailable(procs, &newer);
  return RequireOrAlert(available, newer, 3.0, 1, false);
}

bool RequireChannelPortProcs(const PIChannelPortProcs* procs) {
  bool newer = false;
  const bool available = ChannelPortProcsAvailable(procs, &newer);
  return RequireOrAlert(available, newer, 4.0, 1, false);
}

bool RequireDescriptorProcs(const PIDescriptorParameters* parameters) {
  bool newer = false;
  // The alert does not tell which of the tables failed; a missing parameter block and a missing
  // write entry both ask for 4.0.
  const bool available = DescriptorProcsAvailable(parameters, &newer);
  return RequireOrAlert(available, newer, 4.0, 1, false);
}

// The three decimals and the patch flag belong together: they give a text long enough for its
// fourth character to be replaced by a dot.
bool RequireCallbackPresent(bool present) { return RequireOrAlert(present, false, 2.502, 3, true); }
