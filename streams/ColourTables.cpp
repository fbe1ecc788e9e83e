/*
 * Builds the lookup tables that replace per-pixel arithmetic in colour conversion. Range tables
 * come from a StreamsLut that is compressed or expanded between two points and then exported,
 * product tables from a matrix, and the float tables from the BT.601 factors. One shared set is
 * filled completely before any caller receives it.
 */
#include "streams/ColourTables.h"

#include "streams/FloatClamp.h"
#include "streams/StreamsLut.h"

namespace {

void FillProducts(const YCbCrMatrix& m, ProductTables& t) {
  std::array<std::int32_t, 256>* const tables[9] = {&t.y_r,  &t.y_g,  &t.y_b,  &t.cb_r, &t.cb_g,
                                                    &t.cb_b, &t.cr_r, &t.cr_g, &t.cr_b};
  const float k[9] = {m.y[0], m.y[1], m.y[2], m.cb[0], m.cb[1], m.cb[2], m.cr[0], m.cr[1], m.cr[2]};
  for (int n = 0; n < 9; ++n) {
    // Truncation goes toward zero on both sides: with the BT.601 matrix, entry 255 of y_g is
    // 128.55 and becomes 128, while entry 255 of cb_r is -37.80 and becomes -37.
    for (int i = 0; i < 256; ++i) {
      (*tables[n])[i] = ClampTruncate(static_cast<float>(i) * k[n], -255.0f, 255.0f);
    }
  }
}

void FillRange(bool compress, float black, float white, RangeTables& t) {
  BuildRangeTables(compress, black, white, t.table8.data(), t.table1024.data(), t.table1024To8.data(),
                   t.table256.data());
}

ColourTables* BuildColourTables() {
  auto* t = new ColourTables{};
  FillRange(true, 64.0f, 940.0f, t->luma_compress);
  FillRange(false, 64.0f, 940.0f, t->luma_expand);
  FillRange(true, 64.0f, 960.0f, t->chroma_compress);
  FillRange(false, 64.0f, 960.0f, t->chroma_expand);
  for (int i = 0; i < 256; ++i) {
    // The cast wraps modulo 256, so an expanded 200 becomes 328 - 256 = 72.
    t->chroma_expand_signed[i] = static_cast<std::uint8_t>(t->chroma_expand.table8[i] + 128);
    // Flipping the top bit of the index makes entry 0 read the compressed value of 128.
    t->chroma_compress_signed[i] = t->chroma_compress.table8[i ^ 0x80];
  }
  FillProducts(kBt601Matrix, t->bt601);
  FillProducts(kBt709Matrix, t->bt709);
  for (int i = 0; i < 256; ++i) {
    const float f = static_cast<float>(i);
    const float c = static_cast<float>(i - 128);
    t->bt601_luma[i] = (f - 16.0f) * kBt601LumaScale;
    t->bt601_cr_to_r[i] = c * kBt601CrToR;
    t->bt601_cr_to_g[i] = c * kBt601CrToG;
    t->bt601_cb_to_g[i] = c * kBt601CbToG;
    t->bt601_cb_to_b[i] = c * kBt601CbToB;
  }
  return t;
}

}  // namespace

const ColourTables& GetColourTables() {
  // Built once, on the first call from any thread; never freed.
  static const ColourTables* const tables = BuildColourTables();
  return *tables;
}

void BuildRangeTables(bool compress, float black, float white, std::uint8_t* out8,
                      std::int32_t* out1024, std::int32_t* out1024To8, std::int32_t* out256) {
  StreamsLut lut;
  lut.SetIdentity();
  lut.SetBlack(black);
  lut.SetWhite(white);
  if (compress) {
    lut.CompressRange();
  } else {
    lut.ExpandRange();
  }
  lut.ExportTables8(out8, nullptr, nullptr);
  const float* l = lut.Channel(0);
  for (int i = 0; i < 1024; ++i) {
    const std::int32_t v = ClampTruncate(l[i], 0.0f, 1023.0f);
    if (out1024 != nullptr) out1024[i] = v;
    if (out1024To8 != nullptr) out1024To8[i] = v >> 2;
  }
  if (out256 != nullptr) {
    for (int i = 0; i < 256; ++i) {
      // Adding 0.5 before the truncation rounds to nearest, whereas the 1024-entry table above
      // drops the fraction.
      out256[i] = ClampTruncate(l[StreamsLut::ExportIndex(i)] + 0.5f, 0.0f, 1023.0f);
    }
  }
}
