/*
 * Detects writes by a module to parts of a parameter block that it must leave alone. Two tables
 * give the offset, size and name of each field and whether the module may write it; a RecordWatch
 * holds one such table with the record's size. Before copies the block's bytes, the call being
 * watched runs, and After compares the block with that copy, adding a complaint for each protected
 * field or gap that differs. Before must therefore run ahead of each call that is to be checked.
 */
#include "platform/host/testhost/host_records.h"

#include <cstring>

namespace testhost {

namespace {

// The host's published 64-bit layout of the acquire record.
constexpr RecordField kAcquireRecordFields[] = {
    {0, 4, "serialNumber", false},
    {8, 8, "abortProc", false},
    {16, 8, "progressProc", false},
    {24, 4, "maxData", true},
    {28, 2, "imageMode", true},
    {30, 4, "imageSize", true},
    {34, 2, "depth", true},
    {36, 2, "planes", true},
    {40, 4, "imageHRes", true},
    {44, 4, "imageVRes", true},
    {48, 256, "redLUT", true},
    {304, 256, "greenLUT", true},
    {560, 256, "blueLUT", true},
    {816, 8, "data", true},
    {824, 8, "theRect", true},
    {832, 2, "loPlane", true},
    {834, 2, "hiPlane", true},
    {836, 2, "colBytes", true},
    {840, 4, "rowBytes", true},
    {844, 4, "planeBytes", true},
    {848, 256, "filename", false},
    {1104, 2, "vRefNum", false},
    {1106, 1, "dirty", false},
    {1108, 4, "hostSig", false},
    {1112, 8, "hostProc", false},
    {1120, 4, "hostModes", false},
    {1124, 32, "planeMap", false},
    {1156, 1, "canTranspose", true},
    {1157, 1, "needTranspose", false},
    {1160, 8, "duotoneInfo", false},
    {1168, 4, "diskSpace", false},
    {1176, 8, "spaceProc", false},
    {1184, 40, "monitor", false},
    {1224, 8, "platformData", false},
    {1232, 8, "bufferProcs", false},
    {1240, 8, "resourceProcs", false},
    {1248, 8, "processEvent", false},
    {1256, 1, "canReadBack", false},
    {1257, 1, "wantReadBack", true},
    {1258, 1, "acquireAgain", true},
    {1259, 1, "canFinalize", false},
    {1264, 8, "displayPixels", false},
    {1272, 8, "handleProcs", false},
    {1280, 1, "wantFinalize", true},
    {1281, 3, "reserved1", false},
    {1288, 8, "colorServices", false},
    {1296, 8, "advanceState", false},
    {1304, 8, "imageServicesProcs", false},
    {1312, 2, "tileWidth", false},
    {1314, 2, "tileHeight", false},
    {1316, 4, "tileOrigin", false},
    {1320, 8, "propertyProcs", false},
    {1328, 8, "descriptorParameters", false},
    {1336, 8, "errorString", false},
    {1344, 1, "isFirstAlphaTransparency", true},
    {1345, 1, "padding0", false},
    {1346, 1, "padding1", false},
    {1347, 1, "padding2", false},
    {1348, 4, "maxValue", false},
    {1352, 8, "sSPBasic", false},
    {1360, 8, "plugInRef", false},
    {1368, 4, "transparentIndex", false},
    {1376, 8, "iCCprofileData", false},
    {1384, 4, "iCCprofileSize", false},
    {1388, 4, "canUseICCProfiles", false},
    {1392, 8, "pushDataSource", false},
    {1400, 4, "lutCount", false},
    {1404, 4, "convertMode", false},
    {1408, 4, "HostSupports32BitCoordinates", false},
    {1412, 4, "PluginUsing32BitCoordinates", true},
    {1416, 8, "imageSize32", true},
    {1424, 16, "theRect32", true},
    {1440, 8, "diskSpace64", false},
    {1448, 8, "unicodeFilename", false},
    {1456, 8, "channelPortProcs", false},
    {1464, 8, "documentInfo", false},
    {1472, 100, "reserved", false},
};

// The About record: the module writes none of it.
constexpr RecordField kAboutRecordFields[] = {
    {0, 8, "platformData", false},
    {8, 8, "sSPBasic", false},
    {16, 8, "plugInRef", false},
    {24, 244, "reserved", false},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and a
// RecordWatch can keep it.
std::span<const RecordField> AcquireRecordFields() { return kAcquireRecordFields; }
std::span<const RecordField> AboutRecordFields() { return kAboutRecordFields; }

// Replaces any earlier snapshot. The block must hold at least bytes_ bytes.
void RecordWatch::Before(const void* block) {
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  before_.assign(bytes, bytes + bytes_);
}

// Reads the snapshot without changing it. A field rewritten with the bytes it already held counts
// as unchanged.
void RecordWatch::After(const void* block, const std::string& call, std::vector<std::string>* complaints) const {
  const auto* now = static_cast<const std::uint8_t*>(block);
  // Walks the record field by field; a gap before a field (or after the last) is padding.
  std::size_t at = 0;
  // Compares raw bytes, so one changed byte or a wholly changed range gives a single complaint, at
  // the offset where the range starts.
  auto check = [&](std::size_t offset, std::size_t size, const std::string& what) {
    if (std::memcmp(now + offset, before_.data() + offset, size) != 0) {
      complaints->push_back(call + " wrote " + record_ + "." + what + " (offset " + std::to_string(offset) +
                            "), which the module must leave alone");
    }
  };
  for (const RecordField& field : fields_) {
    // In the acquire record serialNumber ends at 4 and abortProc starts at 8, so bytes 4 to 7 are
    // compared as padding. This works only while the table is in offset order.
    if (field.offset > at) check(at, field.offset - at, "(padding)");
    if (!field.module_writes) check(field.offset, field.size, field.name);
    // Moves past writable fields too; otherwise their bytes would be compared as part of the next
    // gap.
    at = field.offset + field.size;
  }
  // The acquire table ends at 1472 + 100 = 1572 and its record at 1576, so the last 4 bytes are
  // checked here.
  if (bytes_ > at) check(at, bytes_ - at, "(padding)");
}

}  // namespace testhost
