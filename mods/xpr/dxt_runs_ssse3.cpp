// DecodeDxtRun with SSSE3: a block's palette is computed in 16-bit lanes
// with the integer rules of dxt_block.h (divisions as exact multiplies), and
// its 2- and 3-bit indices become byte shuffles of the palette (a table of
// them for each byte of colour indices).
#include "mods/xpr/dxt_runs.h"

#include <immintrin.h>

namespace mods {

namespace {

#define GV_SSSE3 __attribute__((target("ssse3")))

// Byte-shuffle masks: -128 (0x80) makes a zero byte.
constexpr char Z = char(0x80);

// Where the GPU's byte p of a block is stored under a byte order.
template <uint32_t kEndian>
constexpr int StoredByte(int p) {
  return kEndian == 1 ? p ^ 1 : kEndian == 2 ? p ^ 3 : p;
}

// A shuffle index that takes the GPU's byte p of a block from the stored
// bytes (Z: a zero byte).
template <uint32_t kEndian>
constexpr char At(int p) {
  return p < 0 ? Z : char(StoredByte<kEndian>(p));
}

// The stored bytes in the order the GPU reads them.
template <uint32_t kEndian>
GV_SSSE3 __m128i UndoByteOrder(__m128i v) {
  if constexpr (kEndian == 1) return _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  if constexpr (kEndian == 2) return _mm_shuffle_epi8(v, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  return v;
}

// The two end colours of the colour half at byte kAt, expanded from 5-6-5:
// lanes 0-2 red, green, blue of c0, lanes 4-6 those of c1, lanes 3 and 7 zero.
template <int kAt, uint32_t kEndian>
GV_SSSE3 __m128i EndColours(__m128i v) {
  constexpr char c0 = At<kEndian>(kAt), c0h = At<kEndian>(kAt + 1), c1 = At<kEndian>(kAt + 2),
                 c1h = At<kEndian>(kAt + 3);
  const __m128i c = _mm_shuffle_epi8(v, _mm_setr_epi8(c0, c0h, c0, c0h, c0, c0h, Z, Z, c1, c1h, c1, c1h, c1, c1h, Z, Z));
  // Each field moved to the top of its lane, then down: c >> 11, (c >> 5) & 63, c & 31.
  const __m128i up = _mm_mullo_epi16(c, _mm_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0));
  const __m128i field = _mm_mulhi_epu16(up, _mm_setr_epi16(32, 64, 32, 0, 32, 64, 32, 0));
  // field x 255 / 31 (or / 63): exact for every field value.
  const __m128i scaled = _mm_mullo_epi16(field, _mm_set1_epi16(255));
  return _mm_srli_epi16(
      _mm_mulhi_epu16(scaled, _mm_setr_epi16(-31710 /* 33826 */, 16645, -31710, 0, -31710, 16645, -31710, 0)), 4);
}

// The four colours of a block whose colour half is at byte kAt: texel words
// of red, green, blue and alpha; alpha 0 (DXT3/5) or as DXT1 has it.
template <int kAt, bool kDxt1, uint32_t kEndian>
GV_SSSE3 __m128i Palette(__m128i v) {
  const __m128i e = EndColours<kAt, kEndian>(v);
  const __m128i swapped = _mm_shuffle_epi32(e, 0x4E);
  if constexpr (kDxt1) {
    const uint32_t ends = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, kAt)));
    if ((ends & 0xFFFF) <= (ends >> 16)) {
      // Three colours: the mean, and a transparent black fourth.
      const __m128i mean = _mm_srli_epi16(_mm_add_epi16(e, swapped), 1);
      const __m128i p = _mm_packus_epi16(e, _mm_and_si128(mean, _mm_setr_epi32(-1, -1, 0, 0)));
      return _mm_or_si128(p, _mm_setr_epi32(int(0xFF000000u), int(0xFF000000u), int(0xFF000000u), 0));
    }
  }
  // (2 c0 + c1) / 3 and (c0 + 2 c1) / 3, x / 3 exact as (x x 0xAAAB) >> 17.
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(e, e), swapped);
  const __m128i thirds = _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16(-21845 /* 0xAAAB */)), 1);
  const __m128i p = _mm_packus_epi16(e, thirds);
  return kDxt1 ? _mm_or_si128(p, _mm_set1_epi32(int(0xFF000000u))) : p;
}

// For each byte of colour indices (one row of four texels): the byte
// shuffle that takes each texel's colour out of the palette.
struct RowShuffles {
  alignas(16) uint8_t of[256][16];
};
constexpr RowShuffles MakeRowShuffles() {
  RowShuffles t{};
  for (int b = 0; b < 256; ++b) {
    for (int j = 0; j < 4; ++j) {
      for (int c = 0; c < 4; ++c) t.of[b][4 * j + c] = uint8_t(4 * ((b >> (2 * j)) & 3) + c);
    }
  }
  return t;
}
constexpr RowShuffles kRowShuffles = MakeRowShuffles();

// The colours of a row whose index byte is `indices`.
GV_SSSE3 inline __m128i ColourRow(__m128i palette, uint8_t indices) {
  return _mm_shuffle_epi8(palette, _mm_load_si128(reinterpret_cast<const __m128i*>(kRowShuffles.of[indices])));
}

// DXT5's sixteen alpha values, one byte each in texel order.
template <uint32_t kEndian>
GV_SSSE3 __m128i Dxt5Alphas(__m128i v) {
  constexpr char a0 = At<kEndian>(0), a1 = At<kEndian>(1);
  // a0 and a1 beside each other in every 16-bit lane, so that one
  // multiply-add gives w0 a0 + w1 a1 per lane.
  const __m128i ends = _mm_shuffle_epi8(v, _mm_setr_epi8(a0, a1, a0, a1, a0, a1, a0, a1, a0, a1, a0, a1, a0, a1, a0, a1));
  // a0 > a1: a0, a1 and six sevenths between; else four fifths, 0 and 255.
  const __m128i sevenths = _mm_mulhi_epu16(
      _mm_maddubs_epi16(ends, _mm_setr_epi8(7, 0, 0, 7, 6, 1, 5, 2, 4, 3, 3, 4, 2, 5, 1, 6)), _mm_set1_epi16(9363));
  const __m128i fifths = _mm_or_si128(
      _mm_mulhi_epu16(_mm_maddubs_epi16(ends, _mm_setr_epi8(5, 0, 0, 5, 4, 1, 3, 2, 2, 3, 1, 4, 0, 0, 0, 0)),
                      _mm_set1_epi16(13108)),
      _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, 255));
  const __m128i more =
      _mm_cmpgt_epi16(_mm_maddubs_epi16(ends, _mm_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1)),
                      _mm_setzero_si128());
  const __m128i table16 = _mm_or_si128(_mm_and_si128(more, sevenths), _mm_andnot_si128(more, fifths));
  const __m128i table = _mm_packus_epi16(table16, table16);
  // Texel k's 3 bits start at bit 3k of bytes 2-7: the 16 bits from byte
  // 2 + 3k / 8, moved so that bit 3k % 8 reaches bit 13, then down.
  constexpr char b2 = At<kEndian>(2), b3 = At<kEndian>(3), b4 = At<kEndian>(4), b5 = At<kEndian>(5),
                 b6 = At<kEndian>(6), b7 = At<kEndian>(7), b8 = At<kEndian>(8);
  const __m128i words0 = _mm_shuffle_epi8(v, _mm_setr_epi8(b2, b3, b2, b3, b2, b3, b3, b4, b3, b4, b3, b4, b4, b5, b4, b5));
  const __m128i words1 = _mm_shuffle_epi8(v, _mm_setr_epi8(b5, b6, b5, b6, b5, b6, b6, b7, b6, b7, b6, b7, b7, b8, b7, b8));
  const __m128i shift = _mm_setr_epi16(1 << 13, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8);
  const __m128i indices = _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(words0, shift), 13),
                                           _mm_srli_epi16(_mm_mullo_epi16(words1, shift), 13));
  return _mm_shuffle_epi8(table, indices);
}

// DXT3's sixteen explicit 4-bit alphas, x 17, one byte each in texel order.
GV_SSSE3 inline __m128i Dxt3Alphas(__m128i v) {
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  const __m128i n = _mm_unpacklo_epi8(_mm_and_si128(v, nibbles), _mm_and_si128(_mm_srli_epi16(v, 4), nibbles));
  return _mm_or_si128(_mm_slli_epi16(n, 4), n);  // no byte exceeds 15: nothing crosses
}

// The alphas of row kRow moved to byte 3 of each texel.
template <int kRow>
GV_SSSE3 __m128i AlphaRow(__m128i alphas) {
  constexpr char b = char(4 * kRow);
  return _mm_shuffle_epi8(alphas, _mm_setr_epi8(Z, Z, Z, b, Z, Z, Z, b + 1, Z, Z, Z, b + 2, Z, Z, Z, b + 3));
}

template <uint32_t kFormat, bool kIdentity, int kRow>
GV_SSSE3 void StoreRow(uint8_t* out, __m128i palette, uint8_t indices, __m128i alphas, __m128i swizzle,
                       __m128i constant) {
  __m128i row = ColourRow(palette, indices);
  if constexpr (kFormat != 18) row = _mm_or_si128(row, AlphaRow<kRow>(alphas));
  if constexpr (!kIdentity) row = _mm_or_si128(_mm_shuffle_epi8(row, swizzle), constant);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), row);
}

template <uint32_t kFormat, uint32_t kEndian, bool kIdentity>
GV_SSSE3 void Run(const DxtRun& run, __m128i swizzle, __m128i constant) {
  constexpr size_t kUnit = kFormat == 18 ? 8 : 16;
  constexpr int kColour = kUnit == 8 ? 0 : 8;
  constexpr int kIndices = kColour + 4;  // the row bytes of colour indices
  const uint8_t* src = run.src;
  const uint32_t* offsets = run.offsets;
  uint8_t* const out = run.out;
  const size_t count = run.count, row_bytes = run.row_bytes;
  for (size_t i = 0; i < count; ++i, src += kUnit) {
    __m128i v = kUnit == 8 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src))
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    // DXT5 reads its bytes through shuffles that undo the byte order as
    // they go; the others have it undone first.
    constexpr uint32_t kFolded = kFormat == 20 ? kEndian : 0;
    if constexpr (kFormat != 20) v = UndoByteOrder<kEndian>(v);
    const __m128i palette = Palette<kColour, kFormat == 18, kFolded>(v);
    __m128i alphas = _mm_setzero_si128();
    if constexpr (kFormat == 19) alphas = Dxt3Alphas(v);
    if constexpr (kFormat == 20) alphas = Dxt5Alphas<kFolded>(v);
    uint8_t* at = out + (offsets ? offsets[i] : 16 * i);
    StoreRow<kFormat, kIdentity, 0>(at, palette, src[StoredByte<kEndian>(kIndices)], alphas, swizzle, constant);
    StoreRow<kFormat, kIdentity, 1>(at + row_bytes, palette, src[StoredByte<kEndian>(kIndices + 1)], alphas,
                                    swizzle, constant);
    StoreRow<kFormat, kIdentity, 2>(at + 2 * row_bytes, palette, src[StoredByte<kEndian>(kIndices + 2)], alphas,
                                    swizzle, constant);
    StoreRow<kFormat, kIdentity, 3>(at + 3 * row_bytes, palette, src[StoredByte<kEndian>(kIndices + 3)], alphas,
                                    swizzle, constant);
  }
}

template <uint32_t kFormat, uint32_t kEndian>
void RunWith(const DxtRunFormat& f, const DxtRun& run) {
  // Byte c of each texel from byte s of the same texel (selectors 0-3);
  // zero or 255 otherwise.
  alignas(16) uint8_t shuffle[16], constant[16];
  for (int t = 0; t < 4; ++t) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t s = (f.swizzle >> (3 * c)) & 7;
      shuffle[4 * t + c] = s <= 3 ? uint8_t(4 * t + s) : 0x80;
      constant[4 * t + c] = s == 5 ? 0xFF : 0;
    }
  }
  if ((f.swizzle & 0xFFF) == 0x688) return Run<kFormat, kEndian, true>(run, _mm_setzero_si128(), _mm_setzero_si128());
  Run<kFormat, kEndian, false>(run, _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle)),
                               _mm_load_si128(reinterpret_cast<const __m128i*>(constant)));
}

template <uint32_t kFormat>
void RunWith(const DxtRunFormat& f, const DxtRun& run) {
  if (f.endian == 1) return RunWith<kFormat, 1>(f, run);
  if (f.endian == 2) return RunWith<kFormat, 2>(f, run);
  RunWith<kFormat, 0>(f, run);
}

}  // namespace

bool DxtRunsAvailable() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

void DecodeDxtRun(const DxtRunFormat& format, const DxtRun& run) {
  if (format.format == 18) return RunWith<18>(format, run);
  if (format.format == 19) return RunWith<19>(format, run);
  RunWith<20>(format, run);
}

}  // namespace mods
