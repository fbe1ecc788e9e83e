/*
 * Supplies the names and search paths for the optional image-processing library and keeps track of
 * whether it is loaded. LoadIpp hands both tables to the StreamsDynlib base and then loads by key;
 * converters afterwards fetch entry points by their position in the function table.
 */
#include "streams/DynlibIpp.h"

// A row's position is its index in DynlibIppFunction, for example row 22 is the BGRA to CbYCr
// 4:2:2 entry. Inserting or reordering rows without changing the enum would make converters call a
// function with the wrong signature.
const std::array<StreamsDynlibFunctionRow, kDynlibIppFunctionCount> DynlibIppFunctionTable = {{
    {"SwapChannels_8u_C3C4R", nullptr},
    {"SwapChannels_8u_C4C3R", nullptr},
    {"SwapChannels_8u_C3R", nullptr},
    {"SwapChannels_8u_AC4R", nullptr},
    {"BGRToYCbCr422_8u_C3C2R", nullptr},
    {"BGRToYCbCr422_8u_AC4C2R", nullptr},
    {"YCbCr422ToBGR_8u_C2C4R", nullptr},
    {"YCbCr422ToBGR_8u_C2C3R", nullptr},
    {"CbYCr422ToBGR_709HDTV_8u_C2C3R", nullptr},
    {"CbYCr422ToBGR_709HDTV_8u_C2C4R", nullptr},
    {"BGRToCbYCr422_709HDTV_8u_C3C2R", nullptr},
    {"BGRToCbYCr422_709HDTV_8u_AC4C2R", nullptr},
    {"GammaFwd_8u_C3R", nullptr},
    {"GammaFwd_8u_C3IR", nullptr},
    {"GammaInv_8u_C3R", nullptr},
    {"GammaInv_8u_C3IR", nullptr},
    {"GammaFwd_8u_AC4R", nullptr},
    {"GammaFwd_8u_AC4IR", nullptr},
    {"GammaInv_8u_AC4R", nullptr},
    {"GammaInv_8u_AC4IR", nullptr},
    {"YCrCb420ToCbYCr422_8u_P3C2R", nullptr},
    {"YCrCb420ToYCbCr422_8u_P3C2R", nullptr},
    {"BGRToCbYCr422_8u_AC4C2R", nullptr},
    {"ResizeYUV422_8u_C2R", nullptr},
    {"ResizeSqrPixel_8u_AC4R", nullptr},
    {"ResizeSqrPixel_8u_C4R", nullptr},
    {"ResizeSqrPixel_8u_C3R", nullptr},
    {"ResizeGetBufSize", nullptr},
    {"Mirror_8u_C3R", nullptr},
    {"Mirror_8u_C4R", nullptr},
    {"Mirror_8u_C3IR", nullptr},
    {"Mirror_8u_C4IR", nullptr},
    {"WarpPerspective_8u_C3R", nullptr},
    {"WarpPerspective_8u_C4R", nullptr},
    {"CbYCr422ToBGR_8u_C2C4R", nullptr},
    {"ImageJaehne_8u_AC4R", nullptr},
    {"ImageRamp_8u_AC4R", nullptr},
    {"QualityIndex_8u32f_C1R", nullptr},
    {"QualityIndex_8u32f_C3R", nullptr},
    {"QualityIndex_8u32f_AC4R", nullptr},
    {"YCbCr422ToYCrCb420_8u_C2P3R", nullptr},
    {"CbYCr422ToYCrCb420_8u_C2P3R", nullptr},
    {"CopyManaged_8u_C1R", nullptr},
    {"CFAToRGB_8u_C1C3R", nullptr},
    {"CFAToRGB_16u_C1C3R", nullptr},
}};

// Each location appears twice, once per key, so both library widths are looked for in the same
// order of places.
const std::array<StreamsDynlibPathRow, kDynlibIppPathCount> DynlibIppPathTable = {{
    {0, "streamsipp.dll", "streamsipp.dll"},
    {1, "streamsipp_64.dll", "streamsipp_64.dll"},
    {0, "libs\\streamsipp.dll", "streamsipp.dll"},
    {1, "libs\\streamsipp_64.dll", "streamsipp_64.dll"},
    {0, "bin\\streamsipp.dll", "streamsipp.dll"},
    {1, "bin\\streamsipp_64.dll", "streamsipp_64.dll"},
    {0, "c:\\vyxapi\\bin\\streamsipp.dll", "streamsipp.dll"},
    {1, "c:\\vyxapi\\bin\\streamsipp_64.dll", "streamsipp_64.dll"},
    {0, "c:\\Windows\\system32\\streamsipp.dll", "streamsipp.dll"},
    {1, "c:\\Windows\\system32\\streamsipp_64.dll", "streamsipp_64.dll"},
}};

DynlibIpp::~DynlibIpp() { loaded_ = false; }

void DynlibIpp::Unload() {
  // The flag drops before the base unloads, so IsLoaded does not report a library that is being
  // released.
  loaded_ = false;
  StreamsDynlib::Unload();
}

bool DynlibIpp::LoadIpp(bool use64) {
  // The tables must be installed first, because Load receives nothing but the key. A failed load
  // also clears a flag left set by an earlier success.
  SetTables(kDynlibIppFunctionCount, DynlibIppFunctionTable.data(), kDynlibIppPathCount, DynlibIppPathTable.data());
  const bool ok = Load(use64 ? 1 : 0);
  loaded_ = ok;
  return ok;
}
