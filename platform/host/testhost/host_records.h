// The parameter blocks as the host lays them out, written down apart from the module's
// declarations: every field of the About and acquire records at the host's offset, with
// the ones the module may write marked. The demanding host allocates each record at the
// host's size, fills it with a pattern and, after each call, names every field the module
// changed that it must leave alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testhost {

inline constexpr std::size_t kAcquireRecordBytes = 1576;
inline constexpr std::size_t kAboutRecordBytes = 272;

// What the host fills the bytes with that it does not set itself.
inline constexpr std::uint8_t kRecordPattern = 0xA5;

struct RecordField {
  std::size_t offset;
  std::size_t size;
  const char* name;
  bool module_writes;
};

// In the order of their offsets; the gaps between them are alignment padding.
std::span<const RecordField> AcquireRecordFields();
std::span<const RecordField> AboutRecordFields();

// The record's bytes before a call, and the check after it.
class RecordWatch {
 public:
  RecordWatch(const char* record, std::span<const RecordField> fields, std::size_t bytes)
      : record_(record), fields_(fields), bytes_(bytes) {}

  void Before(const void* block);
  // One complaint per field (or padding gap) that changed though the module may not write
  // it; `call` says which call changed it.
  void After(const void* block, const std::string& call, std::vector<std::string>* complaints) const;

 private:
  const char* record_;
  std::span<const RecordField> fields_;
  std::size_t bytes_;
  std::vector<std::uint8_t> before_;
};

}  // namespace testhost
