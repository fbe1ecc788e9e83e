// BT.601 YCbCr to RGB factors, shared by the float colour tables and the vector kernels that
// compute the same products. Constants only: the vector translation units include it under
// their own instruction-set flags.
#pragma once

inline constexpr float kBt601LumaScale = 1.164f;
inline constexpr float kBt601CrToR = 1.596f;
inline constexpr float kBt601CrToG = 0.813f;
inline constexpr float kBt601CbToG = 0.39f;
inline constexpr float kBt601CbToB = 2.017f;
