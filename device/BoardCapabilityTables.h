// The board capability tables, as constexpr data laid out like the tables they come from:
// one row per current board, a row standing for every other ID, and the few rows of older
// boards that answer one question differently. BoardCapabilities.cpp answers from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "device/QVB7BoardID.h"
#include "system/QVB7Types.h"

// A set of board IDs, written as a list.
class BoardSet {
 public:
  static constexpr std::size_t kCapacity = 12;

  constexpr BoardSet(std::initializer_list<QVB7BoardID> ids) {
    for (QVB7BoardID id : ids) ids_[count_++] = id;  // a longer list does not compile
  }
  constexpr bool Contains(QVB7BoardID id) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (ids_[i] == id) return true;
    }
    return false;
  }
  constexpr std::size_t size() const { return count_; }
  constexpr const QVB7BoardID* begin() const { return ids_.data(); }
  constexpr const QVB7BoardID* end() const { return ids_.data() + count_; }

 private:
  std::array<QVB7BoardID, kCapacity> ids_{};
  std::size_t count_ = 0;
};

// A set of codes 0 to 127 (formats, geometries), written as inclusive ranges; every other
// value, negative ones included, is outside.
struct CodeRange {
  std::int32_t first;
  std::int32_t last;
};

class CodeSet {
 public:
  static constexpr std::int32_t kLimit = 128;

  constexpr CodeSet() = default;
  constexpr CodeSet(std::initializer_list<CodeRange> ranges) {
    for (const CodeRange& r : ranges) {
      for (std::int32_t code = r.first; code <= r.last; ++code) Add(code);
    }
  }
  constexpr bool Contains(std::int32_t code) const {
    return code >= 0 && code < kLimit &&
           ((words_[static_cast<std::size_t>(code) / 64] >> (code % 64)) & 1u) != 0;
  }

 private:
  constexpr void Add(std::int32_t code) {
    // A code outside 0 to 127 does not compile in a constant expression.
    words_.at(static_cast<std::size_t>(code) / 64) |= std::uint64_t{1} << (code % 64);
  }
  std::array<std::uint64_t, 2> words_{};
};

// Board groups.
inline constexpr BoardSet kBoardsWithPlainFrameSize{
    kQVB7BoardMerva3,    kQVB7BoardPelkin1,        kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI,
    kQVB7BoardMervaZpiT, kQVB7BoardMervaApExpress, kQVB7BoardPelkin22, kQVB7BoardPelkin3G,
    kQVB7BoardMervaZpePlus, kQVB7BoardApXT, kQVB7BoardRDock};
inline constexpr BoardSet kBoardsWithFormatDependentFrameSize{
    kQVB7BoardMerva3G,  kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24,  kQVB7BoardAp4K,
    kQVB7BoardAp4KTRV, kQVB7BoardMerva4,      kQVB7BoardMerva4TRV};

// One-argument questions. Each table lists the current boards in ascending order, then the
// older boards that answer one value differently, and ends with the row for every other ID.

struct BoardCountsRow {
  QVB7BoardID id;
  std::uint16_t c1, c2, c3, c4, c5, c6, c7, c8, c9, c11, c12, c13;  // c7 also fills count 10
};

// The last row stands for every ID not listed.
inline constexpr std::array<BoardCountsRow, 19> BoardCountsTable{{
    // board ID            C1  C2  C3  C4  C5  C6  C7  C8  C9  C11  C12  C13
    {0x10196500,            2,  2,  0,  1,  0,  0,  1,  1,  1,   1,   4,   1},
    {0x10244800,            1,  1,  0,  0,  0,  0,  0,  0,  0,   0,   2,   1},
    {0x10266400,            1,  1,  1,  1,  1,  1,  1,  1,  1,   1,   3,   1},
    {0x10266401,            1,  1,  1,  1,  1,  1,  0,  0,  0,   0,   3,   1},
    {0x10266402,            1,  1,  1,  1,  1,  1,  1,  1,  1,   1,   3,   1},
    {0x10280300,            1,  1,  0,  1,  1,  1,  1,  1,  0,   0,   2,   1},
    {0x10293000,            2,  2,  0,  0,  0,  0,  0,  0,  0,   0,   3,   2},
    {0x10294700,            2,  2,  0,  1,  0,  1,  1,  1,  1,   1,   2,   1},
    {0x10294900,            1,  1,  0,  0,  0,  0,  0,  0,  0,   0,   2,   1},
    {0x10322950,            4,  4,  0,  1,  0,  1,  0,  0,  0,   0,   2,   1},
    {0x10352300,            1,  2,  1,  1,  0,  0,  1,  1,  0,   1,   2,   1},
    {0x10378800,            2,  2,  0,  1,  1,  1,  1,  1,  1,   1,   2,   1},
    {0x10402100,            4,  4,  0,  0,  0,  0,  0,  0,  0,   0,   2,   2},
    {0x10416000,            0,  1,  0,  0,  0,  1,  0,  0,  0,   0,   2,   0},
    {0x10478300,            4,  5,  0,  0,  1,  1,  0,  0,  0,   0,   2,   1},
    {0x10478350,            2,  3,  0,  0,  1,  1,  1,  1,  1,   1,   2,   1},
    {0x10518400,            4,  4,  0,  1,  0,  1,  0,  1,  0,   0,   2,   1},
    {0x10518450,            2,  2,  0,  1,  0,  1,  1,  1,  1,   1,   2,   1},
    // Every other ID: older boards, no board, unknown boards.
    {kQVB7BoardIDNotFound,  1,  1,  0,  0,  0,  0,  0,  0,  0,   0,   3,   1},
}};

struct BoardFlagsRow {
  QVB7BoardID id;
  bool f1, f3, f5, f6, f7, f8, f9, f10, f11, f12, f14;
};

// The last row stands for every ID not listed.
inline constexpr std::array<BoardFlagsRow, 19> BoardFlagsTable{{
    // board ID            F1  F3  F5  F6  F7  F8  F9  F10  F11  F12  F14
    {0x10196500,            1,  1,  1,  1,  1,  1,  1,   1,   1,   1,   1},
    {0x10244800,            0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0},
    {0x10266400,            1,  1,  1,  1,  1,  0,  1,   1,   0,   1,   0},
    {0x10266401,            0,  1,  1,  1,  1,  0,  1,   1,   0,   1,   0},
    {0x10266402,            1,  1,  1,  1,  1,  0,  1,   1,   0,   1,   0},
    {0x10280300,            0,  1,  1,  1,  0,  0,  0,   0,   0,   0,   0},
    {0x10293000,            0,  0,  0,  0,  1,  0,  0,   1,   1,   0,   0},
    {0x10294700,            1,  1,  1,  1,  1,  1,  1,   1,   1,   1,   1},
    {0x10294900,            0,  0,  0,  1,  1,  0,  0,   1,   1,   0,   0},
    {0x10322950,            0,  1,  0,  1,  1,  1,  1,   1,   1,   1,   1},
    {0x10352300,            0,  1,  1,  1,  1,  0,  1,   1,   1,   1,   0},
    {0x10378800,            1,  1,  0,  1,  1,  1,  1,   1,   1,   0,   0},
    {0x10402100,            0,  0,  0,  0,  1,  0,  1,   1,   1,   0,   0},
    {0x10416000,            0,  1,  1,  1,  0,  0,  0,   0,   0,   0,   0},
    {0x10478300,            0,  1,  0,  1,  1,  1,  1,   1,   1,   0,   0},
    {0x10478350,            1,  1,  0,  1,  1,  1,  1,   1,   1,   0,   0},
    {0x10518400,            0,  1,  0,  1,  1,  1,  1,   1,   1,   1,   0},
    {0x10518450,            1,  1,  0,  1,  1,  1,  1,   1,   1,   1,   0},
    // Every other ID: older boards, no board, unknown boards.
    {kQVB7BoardIDNotFound,  0,  0,  0,  0,  1,  0,  0,   0,   0,   0,   0},
}};

// f15 is BoardSupportsQuadFrame, f21 also fills flag 22, s0 and s6 are bits 0 and 6 of the
// Streams capability mask. f17, f18, f19 and s6 are the index-0 answers of the per-index
// counts below and agree with them.
struct BoardFlags2Row {
  QVB7BoardID id;
  bool f15, f17, f18, f19, f20, f21, s0, s6;
};

// The last row stands for every ID not listed.
inline constexpr std::array<BoardFlags2Row, 19> BoardFlags2Table{{
    // board ID            F15  F17  F18  F19  F20  F21  S0  S6
    {0x10196500,             0,   0,   0,   0,   0,   1,  1,  1},
    {0x10244800,             0,   0,   1,   0,   1,   0,  1,  1},
    {0x10266400,             0,   1,   1,   1,   1,   0,  1,  1},
    {0x10266401,             0,   1,   1,   1,   1,   0,  1,  1},
    {0x10266402,             0,   1,   1,   1,   1,   0,  1,  1},
    {0x10280300,             0,   0,   1,   1,   1,   0,  1,  1},
    {0x10293000,             0,   1,   1,   1,   0,   1,  1,  1},
    {0x10294700,             0,   1,   1,   1,   0,   1,  1,  1},
    {0x10294900,             0,   1,   1,   0,   1,   0,  1,  1},
    {0x10322950,             1,   1,   1,   1,   0,   1,  1,  1},
    {0x10352300,             0,   0,   0,   0,   0,   0,  1,  1},
    {0x10378800,             0,   1,   1,   1,   1,   1,  1,  1},
    {0x10402100,             1,   1,   1,   1,   1,   1,  1,  1},
    {0x10416000,             0,   0,   0,   0,   0,   0,  0,  0},
    {0x10478300,             1,   1,   1,   1,   1,   1,  1,  1},
    {0x10478350,             0,   1,   1,   1,   1,   1,  1,  1},
    {0x10518400,             1,   1,   1,   1,   0,   1,  1,  1},
    {0x10518450,             0,   1,   1,   1,   0,   1,  1,  1},
    // Every other ID: older boards, no board, unknown boards.
    {kQVB7BoardIDNotFound,   0,   0,   0,   0,   0,   0,  1,  1},
}};

struct BoardAudioRow {
  QVB7BoardID id;
  bool analogInput, audio96k, sixChannels, eightChannels;
  std::uint32_t maxChannels;
  std::uint16_t audioSystems;  // the bound of BoardHasAudioSystem
  std::uint16_t a1, a2, a3, a4, a5, a6, a7, a8;
};

// The last row stands for every ID not listed.
inline constexpr std::array<BoardAudioRow, 20> BoardAudioTable{{
    // board ID            ANA  96K  CH6  CH8  MAXCH  AS  A1  A2  A3  A4  A5  A6  A7  A8
    {0x10196500,             0,   1,   0,   1,    16,  1,  0,  8, 16,  0,  8,  8, 16,  0},
    {0x10244800,             0,   0,   0,   1,    16,  1,  0,  0, 16,  0,  0,  0, 16,  0},
    {0x10266400,             1,   1,   0,   1,     8,  1,  2,  2,  8,  8,  2,  2,  8,  8},
    {0x10266401,             1,   1,   0,   1,     8,  1,  2,  2,  8,  8,  2,  2,  8,  8},
    {0x10266402,             1,   1,   0,   1,     8,  1,  2,  2,  8,  8,  2,  2,  8,  8},
    {0x10280300,             1,   1,   0,   1,     8,  1,  0,  2,  8,  8,  2,  2,  8,  8},
    {0x10293000,             0,   0,   0,   1,    16,  2,  0,  0, 16,  0,  0,  0, 16,  0},
    {0x10294700,             1,   1,   0,   1,    16,  2,  0, 16, 16,  0,  0, 16, 16,  8},
    {0x10294900,             0,   0,   0,   1,    16,  1,  0,  0, 16,  0,  0,  0, 16,  0},
    {0x10322950,             1,   1,   0,   1,    16,  4,  0, 16, 16,  0,  0, 16, 16,  8},
    {0x10352300,             1,   0,   0,   1,     8,  1,  2,  2,  8,  0,  2,  2,  8,  0},
    {0x10378800,             1,   1,   1,   1,    16,  2,  0,  0, 16,  8,  8,  0, 16,  0},
    {0x10402100,             0,   1,   0,   1,    16,  4,  0,  0, 16,  0,  0,  0, 16,  0},
    {0x10416000,             0,   1,   0,   1,     8,  1,  0,  0,  0,  0,  0,  0,  8,  8},
    {0x10478300,             1,   1,   0,   1,    16,  4,  0,  0, 16,  8,  8,  0, 16,  8},
    {0x10478350,             1,   1,   0,   1,    16,  2,  0,  0, 16,  8,  8, 16, 16,  8},
    {0x10518400,             1,   1,   0,   1,    16,  4,  0, 16, 16,  0,  0, 16, 16,  8},
    {0x10518450,             1,   1,   0,   1,    16,  2,  0, 16, 16,  0,  0, 16, 16,  8},
    // Older board: answers as the others, but A7 = 8.
    {kQVB7BoardTZ1,          0,   0,   1,   0,     0,  1,  0,  0,  0,  0,  0,  0,  8,  0},
    // Every other ID: older boards, no board, unknown boards.
    {kQVB7BoardIDNotFound,   0,   0,   1,   0,     0,  1,  0,  0,  0,  0,  0,  0,  0,  0},
}};

struct BoardMemoryRow {
  QVB7BoardID id;
  std::uint32_t frameBufferOffset, frameBufferSize, frameBufferCount, registerCount,
      capabilitySize;
  bool timingOffsetsAdd, canSetFrameBufferSize, bitFileInfoInFlash;
};

// The last row stands for every ID not listed.
inline constexpr std::array<BoardMemoryRow, 24> BoardMemoryTable{{
    // board ID                FBOFF    FBSIZE  FBCOUNT  REGS     SIZE  TADD  FBSET  FLASH
    {0x10196500,           0x2000000, 0x800000,      32,  237, 0x10000,    1,     0,     0},
    {0x10244800,                   0, 0x800000,      32,  151, 0x80000,    1,     0,     1},
    {0x10266400,                   0, 0x800000,      32,  235, 0x10000,    1,     0,     1},
    {0x10266401,                   0, 0x800000,      32,  235, 0x10000,    1,     0,     1},
    {0x10266402,                   0, 0x800000,      32,  235, 0x10000,    1,     0,     1},
    {0x10280300,                   0, 0x800000,      16,  235, 0x10000,    1,     0,     1},
    {0x10293000,                   0, 0x800000,      64,  255, 0x80000,    1,     0,     1},
    {0x10294700,                   0, 0x800000,      56,  255, 0x10000,    1,     1,     1},
    {0x10294900,                   0, 0x800000,      32,  251, 0x80000,    1,     0,     1},
    {0x10322950,                   0, 0x800000,      64,  309, 0x10000,    1,     0,     1},
    {0x10352300,                   0, 0x800000,      16,  239, 0x10000,    1,     0,     1},
    {0x10378800,                   0, 0x800000,      24,  255, 0x10000,    1,     1,     1},
    {0x10402100,                   0, 0x800000,      64,  313, 0x10000,    1,     1,     1},
    {0x10416000,                   0, 0x800000,      16,  235, 0x10000,    1,     0,     1},
    {0x10478300,                   0, 0x800000,     111,  375, 0x10000,    1,     1,     1},
    {0x10478350,                   0, 0x800000,     111,  375, 0x10000,    1,     1,     1},
    {0x10518400,                   0, 0x800000,     111,  358, 0x10000,    1,     1,     1},
    {0x10518450,                   0, 0x800000,     111,  358, 0x10000,    1,     1,     1},
    // Older boards that answer as the others but for one value each (TADD, SIZE or REGS).
    {kQVB7BoardMerva2,             0,        0,       0,    0, 0x80000,    1,     0,     0},
    {kQVB7BoardMervaZp,            0,        0,       0,    0, 0x10000,    0,     0,     0},
    {kQVB7BoardMervaXB,            0,        0,       0,    0, 0x80000,    1,     0,     0},
    {kQVB7BoardMervaX2,            0,        0,       0,    0, 0x80000,    1,     0,     0},
    {kQVB7BoardApHD,               0,        0,       0, 2624, 0x80000,    0,     0,     0},
    // Every other ID: older boards, no board, unknown boards.
    {kQVB7BoardIDNotFound,         0,        0,       0,    0, 0x80000,    0,     0,     0},
}};

// Formats by board: the listed boards support exactly the listed codes; every other board
// supports none.
struct BoardFormatRow {
  BoardSet boards;
  CodeSet formats;
};

// QVB7VideoFormat codes; no board has 0, 31, 94, 95, 98, 99 or 106 to 109.
inline constexpr std::array<BoardFormatRow, 8> BoardVideoFormatTable{{
    {{kQVB7BoardMerva3}, {{1, 17}, {21, 22}, {26, 30}, {32, 35}}},
    {{kQVB7BoardPelkin1, kQVB7BoardMervaApExpress}, {{1, 12}, {17, 17}, {28, 30}, {32, 33}}},
    {{kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI, kQVB7BoardMervaZpiT, kQVB7BoardPelkin22,
      kQVB7BoardPelkin3G, kQVB7BoardApXT},
     {{1, 30}, {32, 35}}},
    {{kQVB7BoardMerva3G}, {{1, 30}, {32, 35}, {64, 68}, {112, 113}}},
    {{kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24},
     {{1, 30}, {32, 33}, {80, 93}, {96, 97}, {112, 113}}},
    {{kQVB7BoardMervaZpePlus, kQVB7BoardRDock}, {{1, 17}, {26, 30}, {32, 33}}},
    {{kQVB7BoardAp4K, kQVB7BoardMerva4},
     {{1, 30}, {32, 33}, {80, 93}, {96, 97}, {100, 105}, {110, 114}}},
    {{kQVB7BoardAp4KTRV, kQVB7BoardMerva4TRV}, {{1, 30}, {32, 35}, {110, 114}}},
}};

// QVB7FrameBufferFormat codes; no board has 8, 10, 14 or 17 and above.
inline constexpr std::array<BoardFormatRow, 5> BoardFrameBufferFormatTable{{
    {{kQVB7BoardMerva3, kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI, kQVB7BoardMervaZpiT,
      kQVB7BoardMerva3G, kQVB7BoardMerva3GQuad, kQVB7BoardMervaZpePlus, kQVB7BoardApXT,
      kQVB7BoardAp4K, kQVB7BoardAp4KTRV, kQVB7BoardMerva4, kQVB7BoardMerva4TRV},
     {{0, 7}, {9, 9}, {11, 13}, {15, 16}}},
    {{kQVB7BoardPelkin1}, {{0, 1}, {5, 5}}},
    {{kQVB7BoardMervaApExpress, kQVB7BoardRDock}, {{0, 1}, {5, 5}, {9, 9}, {11, 11}}},
    {{kQVB7BoardPelkin22, kQVB7BoardPelkin3G}, {{0, 7}, {12, 13}, {15, 15}}},
    {{kQVB7BoardPelkin24}, {{0, 7}, {12, 13}, {15, 16}}},
}};

// Per-index questions: a (board, index) question holds for the indices below the board's
// count. Every current board is in one row of each table; the others have othersCount.
struct BoardIndexCountRow {
  std::uint16_t count;
  BoardSet boards;
};

template <std::size_t N>
struct BoardIndexCountTable {
  std::uint16_t othersCount;
  std::array<BoardIndexCountRow, N> rows;
};

inline constexpr BoardIndexCountTable<5> Board3GInputCounts{
    0,
    {{{0, {kQVB7BoardMerva3, kQVB7BoardPelkin1, kQVB7BoardMervaApExpress,
           kQVB7BoardMervaZpePlus, kQVB7BoardRDock}},
      {1, {kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI, kQVB7BoardMervaZpiT, kQVB7BoardPelkin3G}},
      {2, {kQVB7BoardPelkin22, kQVB7BoardMerva3G, kQVB7BoardApXT}},
      {4, {kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24, kQVB7BoardMerva4, kQVB7BoardMerva4TRV}},
      {5, {kQVB7BoardAp4K, kQVB7BoardAp4KTRV}}}}};

inline constexpr BoardIndexCountTable<3> BoardFlag18Counts{
    0,
    {{{0, {kQVB7BoardMerva3, kQVB7BoardMervaZpePlus, kQVB7BoardRDock}},
      {1, {kQVB7BoardPelkin1, kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI, kQVB7BoardMervaZpiT,
           kQVB7BoardMervaApExpress, kQVB7BoardPelkin3G, kQVB7BoardApXT, kQVB7BoardAp4K,
           kQVB7BoardAp4KTRV}},
      {2, {kQVB7BoardPelkin22, kQVB7BoardMerva3G, kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24,
           kQVB7BoardMerva4, kQVB7BoardMerva4TRV}}}}};

inline constexpr BoardIndexCountTable<3> BoardFlag19Counts{
    0,
    {{{0, {kQVB7BoardMerva3, kQVB7BoardPelkin1, kQVB7BoardPelkin3G, kQVB7BoardMervaZpePlus,
           kQVB7BoardRDock}},
      {1, {kQVB7BoardMervaZpi, kQVB7BoardMervaZpiDVI, kQVB7BoardMervaZpiT,
           kQVB7BoardMervaApExpress, kQVB7BoardApXT, kQVB7BoardAp4K, kQVB7BoardAp4KTRV}},
      {2, {kQVB7BoardPelkin22, kQVB7BoardMerva3G, kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24,
           kQVB7BoardMerva4, kQVB7BoardMerva4TRV}}}}};

// The others and the current boards not listed have 1.
inline constexpr BoardIndexCountTable<2> BoardFeatureBit6Counts{
    1,
    {{{0, {kQVB7BoardRDock}},
      {2, {kQVB7BoardPelkin22, kQVB7BoardMerva3G, kQVB7BoardMerva3GQuad, kQVB7BoardPelkin24,
           kQVB7BoardMerva4, kQVB7BoardMerva4TRV}}}}};

// Active frame size: BoardActiveFrameBufferSize = base size x m, BoardActiveFrameBufferCount
// = base count / m. The first row whose boards and geometries hold decides: m is
// formatMultiplier for the listed formats and otherMultiplier for every other format
// (values outside the codes included). Without a row, m = 1.
//
// An active frame holds the largest frame of any video format the board supports at that
// geometry: the rows marked "holds" raise m where the plain rule would leave a frame larger
// than its buffer (48-bit RGB at 1920 x 1080 is 12,441,600 bytes; 32-bit pixels with tall VANC
// 8,555,520 bytes at 1920 and 9,125,888 at 2048; 48-bit RGB at 2048 x 1556 is 19,120,128 bytes
// and with VANC 19,513,344). 48-bit RGB elsewhere fits one base frame and keeps m = 1.
struct ActiveFrameRule {
  BoardSet boards;
  CodeSet geometries;
  CodeSet formats;
  std::uint32_t formatMultiplier;
  std::uint32_t otherMultiplier;
};

inline constexpr std::array<ActiveFrameRule, 8> ActiveFrameRuleTable{{
    // Plain frame size.
    {kBoardsWithPlainFrameSize, {{8, 8}, {10, 13}}, {}, 2, 2},
    {kBoardsWithPlainFrameSize, {{0, 0}}, {{16, 16}}, 2, 1},  // holds
    {kBoardsWithPlainFrameSize, {{4, 5}}, {{2, 4}, {6, 7}, {15, 16}}, 2, 1},  // holds
    // Format-dependent frame size. The only board with 2048 x 1556 formats first.
    {{kQVB7BoardMerva3G}, {{11, 12}}, {{16, 16}, {22, 22}}, 4, 2},  // holds
    {kBoardsWithFormatDependentFrameSize, {{0, 0}}, {{16, 16}, {21, 22}}, 2, 1},
    {kBoardsWithFormatDependentFrameSize, {{4, 5}, {8, 8}, {10, 13}}, {{22, 22}}, 4, 2},
    {kBoardsWithFormatDependentFrameSize, {{16, 16}}, {{16, 16}, {21, 21}}, 8, 4},
    {kBoardsWithFormatDependentFrameSize, {{17, 17}}, {{2, 4}, {6, 7}, {15, 16}, {21, 21}}, 8, 4},
}};

// Video format of a register state: for the standard and rate of a row (kAnyRate: every
// rate), the first condition that holds and has a format (0: no entry) gives the result, in
// the order of the columns; otherwise the last column. A state without a row has no format.
inline constexpr std::int32_t kAnyRate = -1;

struct VideoFormatFromStateRow {
  QVB7Standard standard;
  std::int32_t rate;
  std::int32_t smpte372, quad1920, quad2048, wide2K, progressive, other;
};

inline constexpr std::array<VideoFormatFromStateRow, 27> VideoFormatFromStateTable{{
    // standard                rate  SMPTE 372  quad 1920  quad 2048  2K-wide  progressive  other
    {kQVB7Standard1080i,          3,        20,        95,        99,       0,          30,     3},
    {kQVB7Standard1080i,          4,        19,        94,        98,       0,          29,     2},
    {kQVB7Standard1080i,          5,        18,        82,        88,      27,          28,     1},
    {kQVB7Standard1080i,          6,         0,        81,        87,      16,           0,     7},
    {kQVB7Standard1080i,          7,         0,        80,        86,      15,           0,     6},
    {kQVB7Standard720,            1,         0,         0,         0,       0,           0,     5},
    {kQVB7Standard720,            2,         0,         0,         0,       0,           0,     4},
    {kQVB7Standard720,            5,         0,         0,         0,       0,           0,    22},
    {kQVB7Standard720,            7,         0,         0,         0,       0,           0,    21},
    {kQVB7Standard720,            8,         0,         0,         0,       0,           0,    17},
    {kQVB7Standard525,            4,         0,         0,         0,       0,          36,    32},
    {kQVB7Standard525,            6,         0,         0,         0,       0,           0,    35},
    {kQVB7Standard525,            7,         0,         0,         0,       0,           0,    34},
    {kQVB7Standard625,     kAnyRate,         0,         0,         0,       0,          37,    33},
    {kQVB7Standard1080p,          1,         0,       102,       105,     110,           0,    25},
    {kQVB7Standard1080p,          2,         0,       101,       104,     111,           0,    24},
    {kQVB7Standard1080p,          3,         0,        93,        97,     113,           0,     9},
    {kQVB7Standard1080p,          4,         0,        92,        96,     112,           0,     8},
    {kQVB7Standard1080p,          5,         0,        85,        91,      26,           0,    10},
    {kQVB7Standard1080p,          6,         0,        84,        90,      14,           0,    12},
    {kQVB7Standard1080p,          7,         0,        83,        89,      13,           0,    11},
    {kQVB7Standard1080p,          8,         0,       100,       103,     114,           0,    23},
    {kQVB7Standard2K,             5,         0,         0,         0,       0,           0,    68},
    {kQVB7Standard2K,             6,         0,         0,         0,       0,           0,    67},
    {kQVB7Standard2K,             7,         0,         0,         0,       0,           0,    66},
    {kQVB7Standard2K,            13,         0,         0,         0,       0,           0,    65},
    {kQVB7Standard2K,            14,         0,         0,         0,       0,           0,    64},
}};
