// A table-driven walk over a data kind's plain parameters: defaults, values stored and read
// back (or refused), unknown ids, all on fresh objects of the kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "streams/StreamsData.h"

struct Default {
  std::int32_t id;
  std::int64_t value;
};

// SetParam (id, set) answers status; GetParam (id) then reads read.
struct SetCase {
  std::int32_t id;
  std::int64_t set;
  std::int32_t status;
  std::int64_t read;
};

inline std::vector<std::int64_t> Snapshot(StreamsData& data, std::initializer_list<Default> known) {
  std::vector<std::int64_t> values;
  for (const Default& d : known) {
    std::int64_t v = 0;
    data.GetParam(d.id, &v);
    values.push_back(v);
  }
  return values;
}

inline void ExpectDefaults(StreamsData& data, std::initializer_list<Default> defaults) {
  for (const Default& d : defaults) {
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(data.GetParam(d.id, &v), StreamsStatus::Ok) << "id " << d.id;
    EXPECT_EQ(v, d.value) << "id " << d.id;
  }
}

// Each case on a fresh object made by make().
template <class Make>
void ExpectSetCases(Make make, std::initializer_list<SetCase> cases) {
  for (const SetCase& c : cases) {
    auto data = make();
    EXPECT_EQ(data->SetParam(c.id, c.set), c.status) << "id " << c.id << " value " << c.set;
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(data->GetParam(c.id, &v), StreamsStatus::Ok) << "id " << c.id;
    EXPECT_EQ(v, c.read) << "id " << c.id << " value " << c.set;
  }
}

// Unknown ids answer 3 on both sides, leave the caller's value alone and change nothing.
inline void ExpectUnknownIds(StreamsData& data, std::initializer_list<std::int32_t> ids,
                             std::initializer_list<Default> known) {
  const std::vector<std::int64_t> before = Snapshot(data, known);
  for (std::int32_t id : ids) {
    EXPECT_EQ(data.SetParam(id, 1), StreamsStatus::NotSupported) << "id " << id;
    std::int64_t v = 0x5A5A;
    EXPECT_EQ(data.GetParam(id, &v), StreamsStatus::NotSupported) << "id " << id;
    EXPECT_EQ(v, 0x5A5A) << "id " << id;
    EXPECT_EQ(data.ParamAsInt(id), 0);
    EXPECT_EQ(data.GetLastStatus(), StreamsStatus::NotSupported);
    EXPECT_EQ(data.AddToParam(id, 1), StreamsStatus::NotSupported) << "id " << id;
  }
  EXPECT_EQ(Snapshot(data, known), before);
}

