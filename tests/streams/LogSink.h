// A log sink for node tests: keeps the text of every byte buffer written to it.
#pragma once

#include <string>
#include <vector>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsLib.h"

class LogSink : public StreamsLib {
 public:
  std::int32_t Write(StreamsBase* data) override {
    const StreamsDataBuffer* buffer = StreamsCast<StreamsDataBuffer>(data);
    if (buffer == nullptr) return StreamsLib::Write(data);
    lines.emplace_back(reinterpret_cast<const char*>(buffer->Record().data),
                       static_cast<std::size_t>(buffer->Record().size));
    return StreamsStatus::Ok;
  }
  std::vector<std::string> lines;
};
