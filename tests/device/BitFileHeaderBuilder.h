// Flash headers of FPGA configuration files, built byte by byte as the FPGA tools write
// them: preamble, key-length-text fields, the bitstream length and the sync pattern.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A header built byte by byte as the FPGA tools write it.
class Header {
 public:
  Header() { bytes_ = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01}; }
  // A text field: key, big-endian length (the text and its NUL unless told otherwise).
  Header& Text(char key, const std::string& text, bool nul = true, int length = -1) {
    const std::size_t n = length >= 0 ? static_cast<std::size_t>(length) : text.size() + (nul ? 1 : 0);
    bytes_.push_back(static_cast<std::uint8_t>(key));
    bytes_.push_back(static_cast<std::uint8_t>(n >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(n));
    for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
    if (nul) bytes_.push_back(0);
    return *this;
  }
  Header& Fields(const std::string& part) {
    return Text('a', "qvb7_top.ncd").Text('b', part).Text('c', "2025/11/03").Text('d', "17:05:59");
  }
  // Key 'e', the bitstream length, then dummy bytes and the sync pattern `sync_offset` bytes
  // after the key.
  Header& Bitstream(std::uint32_t length, std::size_t sync_offset) {
    e_ = bytes_.size();
    bytes_.push_back('e');
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(length >> shift));
    while (bytes_.size() < e_ + sync_offset) bytes_.push_back(0xFF);
    for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66}) bytes_.push_back(b);
    return *this;
  }
  Header& Byte(std::size_t at, std::uint8_t value) {
    bytes_.at(at) = value;
    return *this;
  }
  // The 256 flash bytes (beyond the header: erased).
  void Into(std::uint8_t (&out)[256]) const {
    std::memset(out, 0xFF, sizeof out);
    std::memcpy(out, bytes_.data(), std::min<std::size_t>(bytes_.size(), sizeof out));
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t e_ = 0;
};
