// DynlibIpp: the loader of the optional image-processing library (`streamsipp_64.dll`, or
// `streamsipp.dll` for a 32-bit build), with its 45 entry-point names and 10 candidate paths,
// and the signatures of the entry points the converters call. Each entry point converts a
// whole block and answers 0 when done.
#pragma once

#include <array>
#include <cstdint>

#include "streams/StreamsDynlib.h"

// Indices into DynlibIppFunctionTable of the entry points the converters call.
enum DynlibIppFunction : std::int32_t {
  kIppSwapChannels_8u_C3C4R = 0,
  kIppSwapChannels_8u_C4C3R = 1,
  kIppSwapChannels_8u_C3R = 2,
  kIppYCbCr422ToBGR_8u_C2C4R = 6,
  kIppYCrCb420ToCbYCr422_8u_P3C2R = 20,
  kIppBGRToCbYCr422_8u_AC4C2R = 22,
  kIppCbYCr422ToBGR_8u_C2C4R = 34,
  kIppYCbCr422ToYCrCb420_8u_C2P3R = 40,
  kIppCbYCr422ToYCrCb420_8u_C2P3R = 41,
};

struct IppBlockSize {
  std::int32_t width;
  std::int32_t height;
};

// Source, its stride, destination, its stride, size, order (3 marks the channel that gets the
// value), value.
using IppSwapC3C4Fn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, IppBlockSize,
                                       const std::int32_t[4], std::uint8_t);
// Source, its stride, destination, its stride, size, order of three.
using IppSwap3Fn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, IppBlockSize,
                                    const std::int32_t[3]);
// 4:2:2 to BGRA: source, its stride, destination, its stride, size, alpha.
using Ipp422ToBGRAFn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, IppBlockSize,
                                        std::uint8_t);
// BGRA to 4:2:2: source, its stride, destination, its stride, size.
using IppBGRATo422Fn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, IppBlockSize);
// 4:2:0 planes (Y, Cr, Cb) and their steps to 4:2:2: planes, steps, destination, its stride, size.
using Ipp420To422Fn = std::int32_t (*)(const std::uint8_t* const[3], const std::int32_t[3], std::uint8_t*,
                                       std::int32_t, IppBlockSize);
// 4:2:2 to 4:2:0 planes: source, its stride, planes (Y, Cr, Cb), steps, size.
using Ipp422To420Fn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t* const[3],
                                       const std::int32_t[3], IppBlockSize);

inline constexpr int kDynlibIppFunctionCount = 45;
extern const std::array<StreamsDynlibFunctionRow, kDynlibIppFunctionCount> DynlibIppFunctionTable;

inline constexpr int kDynlibIppPathCount = 10;
// Key 0 for the 32-bit library, 1 for the 64-bit one, in search order.
extern const std::array<StreamsDynlibPathRow, kDynlibIppPathCount> DynlibIppPathTable;

class DynlibIpp : public StreamsDynlib {
 public:
  DynlibIpp() = default;
  ~DynlibIpp() override;

  void Unload() override;
  // Installs the two tables and loads with key 1 (use64) or 0.
  virtual bool LoadIpp(bool use64);

  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};
