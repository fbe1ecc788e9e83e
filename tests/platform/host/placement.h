// Finds a declared member at the host's offset: the member's bytes are marked through the
// declaration, then looked for in the raw bytes of the record, where exactly the host's
// offset and size must carry the mark.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

template <class Record>
struct Placed {
  const char* name;
  std::size_t offset;  // the host's numbers
  std::size_t size;
  std::span<std::uint8_t> (*member)(Record&);
};

// A Placed entry for `member` of the record `Record` at the host's offset and size.
#define VYX_PLACED(Record, member, offset, size) \
  Placed<Record> {                                 \
    #member, offset, size, [](Record& r) {         \
      return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&r.member), sizeof r.member); \
    }                                              \
  }

template <class Record>
void ExpectPlaced(std::size_t host_size, std::span<const Placed<Record>> fields) {
  EXPECT_EQ(sizeof(Record), host_size);
  for (const Placed<Record>& field : fields) {
    // Room for the host's size even when the declaration is shorter.
    std::vector<std::uint8_t> bytes(std::max(sizeof(Record), host_size));
    auto* record = reinterpret_cast<Record*>(bytes.data());
    const std::span<std::uint8_t> member = field.member(*record);
    std::memset(member.data(), 0xFF, member.size());
    std::size_t marked = 0;
    for (std::uint8_t byte : bytes) marked += byte == 0xFF;
    EXPECT_EQ(marked, field.size) << field.name << " is not of the host's size";
    const bool in_place = field.offset + field.size <= bytes.size() &&
                          std::all_of(bytes.begin() + field.offset, bytes.begin() + field.offset + field.size,
                                      [](std::uint8_t byte) { return byte == 0xFF; });
    EXPECT_TRUE(in_place) << field.name << " is not at the host's offset " << field.offset;
  }
}
