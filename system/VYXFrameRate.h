// Frame-rate codes and the table that gives a rate its code.
#pragma once

#include <array>
#include <cstdint>

// 0 stands for a rate that is in no row of FrameRateTable.
enum VYXFrameRate : std::int32_t {
  kVYXFrameRateNone = 0,
  kVYXFrameRate1498 = 1,
  kVYXFrameRate15 = 2,
  kVYXFrameRate1798 = 3,
  kVYXFrameRate18 = 4,
  kVYXFrameRate1898 = 5,
  kVYXFrameRate19 = 6,
  kVYXFrameRate2398 = 7,
  kVYXFrameRate24 = 8,
  kVYXFrameRate25 = 9,
  kVYXFrameRate2997 = 10,
  kVYXFrameRate30 = 11,
  kVYXFrameRate4795 = 12,
  kVYXFrameRate48 = 13,
  kVYXFrameRate50 = 14,
  kVYXFrameRate5994 = 15,
  kVYXFrameRate60 = 16,
};

struct VYXFrameRateRow {
  VYXFrameRate code;
  std::int64_t time_scale;
  std::int64_t frame_duration;
};

// Searched in this order: a rate takes the code of the first row it is close to.
inline constexpr std::array<VYXFrameRateRow, 16> FrameRateTable = {{
    // code               time scale  duration
    {kVYXFrameRate1498, 15000, 1001},
    {kVYXFrameRate15, 15000, 1000},
    {kVYXFrameRate1798, 18000, 1001},
    {kVYXFrameRate18, 18000, 1000},
    {kVYXFrameRate1898, 19000, 1001},
    {kVYXFrameRate19, 19000, 1000},
    {kVYXFrameRate2398, 24000, 1001},
    {kVYXFrameRate24, 24000, 1000},
    {kVYXFrameRate25, 25000, 1000},
    {kVYXFrameRate2997, 30000, 1001},
    {kVYXFrameRate30, 30000, 1000},
    {kVYXFrameRate4795, 48000, 1001},
    {kVYXFrameRate48, 48000, 1000},
    {kVYXFrameRate50, 50000, 1000},
    {kVYXFrameRate5994, 60000, 1001},
    {kVYXFrameRate60, 60000, 1000},
}};
