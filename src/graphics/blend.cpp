#include "graphics/blend.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MIRAVEL_BLEND_X86 1
#endif

namespace mrv::gfx {

// The mask is the share of the destination: 0 gives the picture, 255 leaves the destination. With
// s = 200, d = 100 and m = 128 the terms are 127 * 200 / 255 = 99 and 128 * 100 / 255 = 50, giving
// 149. The two shares add up to 255, so the sum can't pass 255.
static void BlendMaskedRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* m, int n) {
  for (int i = 0; i < n; ++i, d += 3, s += 3, m += 3) {
    const auto& ts = MulTable[255 - m[0]];
    const auto& td = MulTable[m[0]];
    d[0] = static_cast<uint8_t>(ts[s[0]] + td[d[0]]);
    d[1] = static_cast<uint8_t>(ts[s[1]] + td[d[1]]);
    d[2] = static_cast<uint8_t>(ts[s[2]] + td[d[2]]);
  }
}

static void BlendPremultipliedRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* m, int n) {
  for (int i = 0; i < n; ++i, d += 3, s += 3, m += 3) {
    if (m[0] == 255 && !(s[0] | s[1] | s[2])) continue;  // clear: d stays
    const auto& td = MulTable[m[0]];
    d[0] = static_cast<uint8_t>(std::min(255, td[d[0]] + s[0]));
    d[1] = static_cast<uint8_t>(std::min(255, td[d[1]] + s[1]));
    d[2] = static_cast<uint8_t>(std::min(255, td[d[2]] + s[2]));
  }
}

static void CopyUnkeyedRowPlain(uint8_t* d, const uint8_t* s, int n, const uint8_t key[3]) {
  for (int i = 0; i < n; ++i, d += 3, s += 3) {
    if (s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
}

// Not inlined: the vector rows end in a tail call to it after clearing the
// upper halves. Inlined, its loop is entered by a jump, which
// scripts/check-vzeroupper (reading the code in address order) counts as dirty.
__attribute__((noinline)) static void CrossFadeRowPlain(uint8_t* p, const uint8_t* s, const uint8_t* o, int bytes,
                              int first, int level) {
  const auto& tn = MulTable[level];
  const auto& to = MulTable[255 - level];
  for (int i = first; i < bytes; i += 2) p[i] = static_cast<uint8_t>(tn[s[i]] + to[o[i]]);
}

static void MaskFadeRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* o, const uint8_t* m,
                             int n, int level) {
  for (int i = 0; i < n; ++i, d += 3, s += 3, o += 3, m += 3) {
    const int v = level - m[0];
    if (v >= 255) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    } else if (v > 0) {
      const auto& tn = MulTable[v];
      const auto& to = MulTable[255 - v];
      d[0] = static_cast<uint8_t>(tn[s[0]] + to[o[0]]);
      d[1] = static_cast<uint8_t>(tn[s[1]] + to[o[1]]);
      d[2] = static_cast<uint8_t>(tn[s[2]] + to[o[2]]);
    }
  }
}

// From pixel `first` on, with the pixel there already darkened by the
// coverage before it: each pixel blended, then the next one darkened.
static void BlendTextRowPlain(uint8_t* d, const uint8_t* a, int first, int n, const uint8_t colour[3],
                              bool shadowRight) {
  const auto& T = MulTable;
  for (int i = first; i < n; ++i) {
    const int v = a[i];
    if (!v) continue;
    uint8_t* p = d + 3 * i;
    const auto& keep = T[255 - v];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, keep[p[c]] + T[colour[c]][v]));
    if (shadowRight)
      for (int c = 3; c < 6; ++c) p[c] = keep[p[c]];
  }
}

#ifdef MIRAVEL_BLEND_X86

// The unaligned forms are needed because three-byte pixels put row positions at addresses that are
// not multiples of 16.
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// floor(a * b / 255) for eight 16-bit products.
__attribute__((target("ssse3"))) static inline __m128i Div255(__m128i x) {
  // mulhi gives the product shifted right by 16, and the further 7 make up the 23. It must be the
  // unsigned form, since 0x8081 has its top bit set. For x = 254 the product is just below 2^23
  // and gives 0; for 255 it is just above and gives 1.
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// One 16-byte vector of picture bytes over destination bytes with the
// mask byte of each byte's pixel spread to it.
__attribute__((target("ssse3"))) static inline __m128i Blend16(__m128i vs, __m128i vd, __m128i vm) {
  // Bytes are widened to 16 bits, because a product can reach 255 * 255 = 65025, which still fits
  // an unsigned 16-bit lane.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i mLo = _mm_unpacklo_epi8(vm, zero), mHi = _mm_unpackhi_epi8(vm, zero);
  const __m128i sLo = _mm_mullo_epi16(_mm_unpacklo_epi8(vs, zero), _mm_sub_epi16(full, mLo));
  const __m128i sHi = _mm_mullo_epi16(_mm_unpackhi_epi8(vs, zero), _mm_sub_epi16(full, mHi));
  const __m128i dLo = _mm_mullo_epi16(_mm_unpacklo_epi8(vd, zero), mLo);
  const __m128i dHi = _mm_mullo_epi16(_mm_unpackhi_epi8(vd, zero), mHi);
  // Each product is divided before the addition, as in the plain loop; dividing the sum instead
  // could come out one higher. No sum exceeds 255, so the pack cuts nothing, and it puts the low
  // and high halves back in their byte order.
  return _mm_packus_epi16(_mm_add_epi16(Div255(sLo), Div255(dLo)),
                          _mm_add_epi16(Div255(sHi), Div255(dHi)));
}

// Whether sixteen pixels' mask bytes are all black (the picture is copied),
// all white (nothing changes) or mixed.
enum { kMaskMixed, kMaskOpaque, kMaskClear };
__attribute__((target("ssse3"))) static inline int MaskKind(__m128i o0, __m128i o1, __m128i o2) {
  const __m128i any = _mm_or_si128(_mm_or_si128(o0, o1), o2);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) return kMaskOpaque;
  const __m128i all = _mm_and_si128(_mm_and_si128(o0, o1), o2);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) == 0xFFFF) return kMaskClear;
  return kMaskMixed;
}

// The premultiplied blend of 16 bytes: min(255, T[d][m] + s).
__attribute__((target("ssse3"))) static inline __m128i Premultiplied16(__m128i vs, __m128i vd, __m128i vm) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i dLo = _mm_mullo_epi16(_mm_unpacklo_epi8(vd, zero), _mm_unpacklo_epi8(vm, zero));
  const __m128i dHi = _mm_mullo_epi16(_mm_unpackhi_epi8(vd, zero), _mm_unpackhi_epi8(vm, zero));
  return _mm_adds_epu8(_mm_packus_epi16(Div255(dLo), Div255(dHi)), vs);
}

// Sixteen pixels (three vectors of 16 bytes) a step; the rest goes plain.
// Byte p of a step takes the mask byte of pixel p / 3, at 3 * (p / 3).
// Where the whole step's mask is black the picture is copied; where it is
// all white the step is skipped, or with `addWhereClear` the picture is
// added to the destination with saturation (what the premultiplied blend
// gives there).
#define MIRAVEL_MASKED_ROW(Name, Target, Blend, Plain, addWhereClear, Leave)                   \
  __attribute__((target(Target))) static void Name(uint8_t* d, const uint8_t* s,              \
                                                   const uint8_t* m, int n) {                 \
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15); \
    const __m128i spread1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15); \
    const __m128i spread2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15); \
    int i = 0;                                                                                \
    for (; i + 16 <= n; i += 16, d += 48, s += 48, m += 48) {                                 \
      const __m128i m0 = Load(m), m1 = Load(m + 16), m2 = Load(m + 32);                       \
      const __m128i o0 = _mm_shuffle_epi8(m0, spread0);                                       \
      const __m128i o1 = _mm_shuffle_epi8(_mm_alignr_epi8(m1, m0, 15), spread1);              \
      const __m128i o2 = _mm_shuffle_epi8(_mm_alignr_epi8(m2, m1, 14), spread2);              \
      const int kind = MaskKind(o0, o1, o2);                                                  \
      if (kind == kMaskClear) {                                                               \
        if (addWhereClear) {                                                                  \
          Store(d, _mm_adds_epu8(Load(d), Load(s)));                                          \
          Store(d + 16, _mm_adds_epu8(Load(d + 16), Load(s + 16)));                           \
          Store(d + 32, _mm_adds_epu8(Load(d + 32), Load(s + 32)));                           \
        }                                                                                     \
        continue;                                                                             \
      }                                                                                       \
      if (kind == kMaskOpaque) {                                                              \
        Store(d, Load(s));                                                                    \
        Store(d + 16, Load(s + 16));                                                          \
        Store(d + 32, Load(s + 32));                                                          \
        continue;                                                                             \
      }                                                                                       \
      Store(d, Blend(Load(s), Load(d), o0));                                                  \
      Store(d + 16, Blend(Load(s + 16), Load(d + 16), o1));                                   \
      Store(d + 32, Blend(Load(s + 32), Load(d + 32), o2));                                   \
    }                                                                                         \
    Leave;                                                                                    \
    Plain(d, s, m, n - i);                                                                    \
  }

// The same with the products of 16 bytes in one 256-bit register.
__attribute__((target("avx2"))) static inline __m128i Blend16Avx2(__m128i vs, __m128i vd, __m128i vm) {
  const __m256i m16 = _mm256_cvtepu8_epi16(vm);
  const __m256i a = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(vs), _mm256_sub_epi16(_mm256_set1_epi16(255), m16));
  const __m256i b = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(vd), m16);
  const __m256i k = _mm256_set1_epi16(static_cast<short>(0x8081));
  const __m256i r = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(a, k), 7),
                                     _mm256_srli_epi16(_mm256_mulhi_epu16(b, k), 7));
  // The two 128-bit halves are packed as separate registers, because a 256-bit pack works within
  // each half and would leave the bytes out of order.
  return _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
}

// The AVX2 row clears the registers' upper halves before it leaves (also
// into the plain tail, which the compiler would reach by a jump without
// doing so): SSE code that runs with them dirty runs up to 2.5 times slower.
MIRAVEL_MASKED_ROW(BlendMaskedRowSsse3, "ssse3", Blend16, BlendMaskedRowPlain, false, (void)0)
MIRAVEL_MASKED_ROW(BlendMaskedRowAvx2, "avx2", Blend16Avx2, BlendMaskedRowPlain, false, _mm256_zeroupper())
MIRAVEL_MASKED_ROW(BlendPremultipliedRowSsse3, "ssse3", Premultiplied16, BlendPremultipliedRowPlain, true,
                   (void)0)

// The mask fade, sixteen pixels a step as the masked row: each mask byte m
// becomes the weight of the old picture, 255 - clamp(level - m, 0, 255),
// computed with saturating bytes as (m + A) - B; the new picture's weight
// is its complement. A pixel whose old weight is 255 has not started and
// keeps d.
// One vector of the fade's bytes with the old picture's weight w spread
// to them.
#define MIRAVEL_FADE_PUT(Name, Target, Blend)                                                  \
  __attribute__((target(Target))) static inline void Name(uint8_t* to, const uint8_t* from,   \
                                                          const uint8_t* old, __m128i w) {    \
    const __m128i keep = _mm_cmpeq_epi8(w, _mm_set1_epi8(-1));                                \
    const __m128i r = Blend(Load(from), Load(old), w);                                        \
    Store(to, _mm_or_si128(_mm_andnot_si128(keep, r), _mm_and_si128(keep, Load(to))));        \
  }
MIRAVEL_FADE_PUT(FadePutSsse3, "ssse3", Blend16)
MIRAVEL_FADE_PUT(FadePutAvx2, "avx2", Blend16Avx2)
#undef MIRAVEL_FADE_PUT

#define MIRAVEL_MASK_FADE_ROW(Name, Target, Put, Leave)                                         \
  __attribute__((target(Target))) static void Name(uint8_t* d, const uint8_t* s,              \
                                                   const uint8_t* o, const uint8_t* m, int n, \
                                                   int level) {                               \
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15); \
    const __m128i spread1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15); \
    const __m128i spread2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15); \
    const __m128i add = _mm_set1_epi8(static_cast<char>(std::clamp(255 - level, 0, 255)));     \
    const __m128i sub = _mm_set1_epi8(static_cast<char>(std::clamp(level - 255, 0, 255)));     \
    int i = 0;                                                                                \
    for (; i + 16 <= n; i += 16, d += 48, s += 48, o += 48, m += 48) {                        \
      const __m128i m0 = _mm_subs_epu8(_mm_adds_epu8(Load(m), add), sub);                     \
      const __m128i m1 = _mm_subs_epu8(_mm_adds_epu8(Load(m + 16), add), sub);                \
      const __m128i m2 = _mm_subs_epu8(_mm_adds_epu8(Load(m + 32), add), sub);                \
      const __m128i w0 = _mm_shuffle_epi8(m0, spread0);                                       \
      const __m128i w1 = _mm_shuffle_epi8(_mm_alignr_epi8(m1, m0, 15), spread1);              \
      const __m128i w2 = _mm_shuffle_epi8(_mm_alignr_epi8(m2, m1, 14), spread2);              \
      const int kind = MaskKind(w0, w1, w2);                                                  \
      if (kind == kMaskClear) continue;                                                       \
      if (kind == kMaskOpaque) {                                                              \
        Store(d, Load(s));                                                                    \
        Store(d + 16, Load(s + 16));                                                          \
        Store(d + 32, Load(s + 32));                                                          \
        continue;                                                                             \
      }                                                                                       \
      Put(d, s, o, w0);                                                                       \
      Put(d + 16, s + 16, o + 16, w1);                                                        \
      Put(d + 32, s + 32, o + 32, w2);                                                        \
    }                                                                                         \
    Leave;                                                                                    \
    MaskFadeRowPlain(d, s, o, m, n - i, level);                                               \
  }

MIRAVEL_MASK_FADE_ROW(MaskFadeRowSsse3, "ssse3", FadePutSsse3, (void)0)
MIRAVEL_MASK_FADE_ROW(MaskFadeRowAvx2, "avx2", FadePutAvx2, _mm256_zeroupper())
#undef MIRAVEL_MASKED_ROW
#undef MIRAVEL_MASK_FADE_ROW

// The cross fade touches every other byte: from an even start those are the
// low bytes of 16-bit lanes, so no unpacking is needed, and the high bytes
// are kept. An odd start moves the row one byte on.
__attribute__((target("ssse3"))) static void CrossFadeRowSsse3(uint8_t* p, const uint8_t* s,
                                                               const uint8_t* o, int bytes,
                                                               int first, int level) {
  p += first, s += first, o += first, bytes -= first;
  const __m128i wn = _mm_set1_epi16(static_cast<short>(level));
  const __m128i wo = _mm_set1_epi16(static_cast<short>(255 - level));
  const __m128i low = _mm_set1_epi16(0x00FF);
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_mullo_epi16(_mm_and_si128(Load(s + i), low), wn);
    const __m128i b = _mm_mullo_epi16(_mm_and_si128(Load(o + i), low), wo);
    const __m128i r = _mm_add_epi16(Div255(a), Div255(b));
    Store(p + i, _mm_or_si128(_mm_andnot_si128(low, Load(p + i)), r));
  }
  CrossFadeRowPlain(p + i, s + i, o + i, bytes - i, 0, level);
}

__attribute__((target("avx2"))) static inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) static void CrossFadeRowAvx2(uint8_t* p, const uint8_t* s,
                                                              const uint8_t* o, int bytes,
                                                              int first, int level) {
  p += first, s += first, o += first, bytes -= first;
  int i = 0;
  if (bytes >= 32) {
    const __m256i wn = _mm256_set1_epi16(static_cast<short>(level));
    const __m256i wo = _mm256_set1_epi16(static_cast<short>(255 - level));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i k = _mm256_set1_epi16(static_cast<short>(0x8081));
    for (; i + 32 <= bytes; i += 32) {
      const __m256i a = _mm256_mullo_epi16(_mm256_and_si256(Load32(s + i), low), wn);
      const __m256i b = _mm256_mullo_epi16(_mm256_and_si256(Load32(o + i), low), wo);
      const __m256i r = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(a, k), 7),
                                         _mm256_srli_epi16(_mm256_mulhi_epu16(b, k), 7));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i),
                          _mm256_or_si256(_mm256_andnot_si256(low, Load32(p + i)), r));
    }
  }
  _mm256_zeroupper();
  CrossFadeRowPlain(p + i, s + i, o + i, bytes - i, 0, level);
}

// Sixteen pixels a step. Each byte's key test is the AND of the byte
// comparisons of its pixel's three bytes, gathered with the spreads above
// from windows that start at the pixel's first, second and third byte.
__attribute__((target("ssse3"))) static void CopyUnkeyedRowSsse3(uint8_t* d, const uint8_t* s,
                                                                 int n, const uint8_t key[3]) {
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
  const __m128i spread1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
  const __m128i spread2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
  alignas(16) uint8_t pattern[48];
  for (int i = 0; i < 48; ++i) pattern[i] = key[i % 3];
  const __m128i k0 = Load(pattern), k1 = Load(pattern + 16), k2 = Load(pattern + 32);
  auto put = [](uint8_t* d, __m128i vs, __m128i keyed) {
    const __m128i vd = Load(d);
    Store(d, _mm_or_si128(_mm_andnot_si128(keyed, vs), _mm_and_si128(keyed, vd)));
  };
  int i = 0;
  for (; i + 16 <= n; i += 16, d += 48, s += 48) {
    const __m128i s0 = Load(s), s1 = Load(s + 16), s2 = Load(s + 32);
    const __m128i e0 = _mm_cmpeq_epi8(s0, k0), e1 = _mm_cmpeq_epi8(s1, k1), e2 = _mm_cmpeq_epi8(s2, k2);
    const __m128i q0 = _mm_and_si128(
        _mm_shuffle_epi8(e0, spread0),
        _mm_and_si128(_mm_shuffle_epi8(_mm_alignr_epi8(e1, e0, 1), spread0),
                      _mm_shuffle_epi8(_mm_alignr_epi8(e1, e0, 2), spread0)));
    const __m128i q1 = _mm_and_si128(
        _mm_shuffle_epi8(_mm_alignr_epi8(e1, e0, 15), spread1),
        _mm_and_si128(_mm_shuffle_epi8(e1, spread1),
                      _mm_shuffle_epi8(_mm_alignr_epi8(e2, e1, 1), spread1)));
    const __m128i q2 = _mm_and_si128(
        _mm_shuffle_epi8(_mm_alignr_epi8(e2, e1, 14), spread2),
        _mm_and_si128(_mm_shuffle_epi8(_mm_alignr_epi8(e2, e1, 15), spread2),
                      _mm_shuffle_epi8(e2, spread2)));
    put(d, s0, q0);
    put(d + 16, s1, q1);
    put(d + 32, s2, q2);
  }
  CopyUnkeyedRowPlain(d, s, n - i, key);
}

// T[x][y] for the sixteen byte pairs of x and y.
__attribute__((target("ssse3"))) static inline __m128i Mul16(__m128i x, __m128i y) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
  const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
  return _mm_packus_epi16(Div255(lo), Div255(hi));
}

// Sixteen pixels of a text row at p (48 bytes): each darkened by the
// coverage `left` of the pixel before it, then blended with its own.
__attribute__((target("ssse3"))) static inline void TextStep(uint8_t* p, __m128i own, __m128i left,
                                                             const __m128i colour[3]) {
  const __m128i spread[3] = {
      _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
      _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
  const __m128i keepOwn = _mm_xor_si128(own, _mm_set1_epi8(-1));  // 255 - a
  const __m128i keepLeft = _mm_xor_si128(left, _mm_set1_epi8(-1));
  for (int k = 0; k < 3; ++k, p += 16) {
    const __m128i kept = Mul16(Mul16(Load(p), _mm_shuffle_epi8(keepLeft, spread[k])),
                               _mm_shuffle_epi8(keepOwn, spread[k]));
    Store(p, _mm_adds_epu8(kept, Mul16(colour[k], _mm_shuffle_epi8(own, spread[k]))));
  }
}

// A text row sixteen pixels a step, in two passes that equal the plain
// order: every pixel is first darkened by the coverage of the pixel left of
// it (with the right-hand shadow), then blended with its own. The last
// step, of fewer pixels, runs over copies of them with the coverage after
// the row zero, which leaves those pixels as they are.
__attribute__((target("ssse3"))) static void BlendTextRowsSsse3(uint8_t* d, ptrdiff_t step, const uint8_t* a,
                                                                int n, int rows, const uint8_t colour[3],
                                                                bool shadowRight) {
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint8_t pattern[48];
  for (int k = 0; k < 48; ++k) pattern[k] = colour[k % 3];
  const __m128i c[3] = {Load(pattern), Load(pattern + 16), Load(pattern + 32)};
  for (int row = 0; row < rows; ++row, d += step, a += n) {
    uint8_t before = 0;  // the coverage of the pixel before the step
    int i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i own = Load(a + i);
      const __m128i left =
          shadowRight ? _mm_or_si128(_mm_slli_si128(own, 1), _mm_cvtsi32_si128(before)) : zero;
      before = a[i + 15];
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(own, left), zero)) == 0xFFFF) continue;
      TextStep(d + 3 * i, own, left, c);
    }
    if (i == n && (!shadowRight || !before)) continue;
    const int rest = n - i + (shadowRight ? 1 : 0);  // pixels the last step changes
    alignas(16) uint8_t cov[16] = {}, pixels[48] = {};
    std::memcpy(cov, a + i, static_cast<size_t>(n - i));
    std::memcpy(pixels, d + 3 * i, static_cast<size_t>(3 * rest));
    const __m128i own = Load(cov);
    const __m128i left =
        shadowRight ? _mm_or_si128(_mm_slli_si128(own, 1), _mm_cvtsi32_si128(before)) : zero;
    TextStep(pixels, own, left, c);
    std::memcpy(d + 3 * i, pixels, static_cast<size_t>(3 * rest));
  }
}

#endif

// Tests the higher level first. The explicit init call matters because gLevel's initialiser runs
// this before main, when the processor data behind the builtins may not have been filled in yet.
int BestBlendLevel() {
#ifdef MIRAVEL_BLEND_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return 2;
  if (__builtin_cpu_supports("ssse3")) return 1;
#endif
  return 0;
}

// Shared by both row functions. Until its initialiser has run it holds zero, which selects the
// plain loops.
static int gLevel = BestBlendLevel();

// Clamping to what the processor has keeps the row functions from reaching instructions it can't
// execute; a negative level becomes 0.
int SetBlendLevel(int level) {
  gLevel = std::clamp(level, 0, BestBlendLevel());
  return gLevel;
}

void BlendMaskedRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int n) {
#ifdef MIRAVEL_BLEND_X86
  if (gLevel == 2) return BlendMaskedRowAvx2(d, s, m, n);
  if (gLevel == 1) return BlendMaskedRowSsse3(d, s, m, n);
#endif
  BlendMaskedRowPlain(d, s, m, n);
}

void BlendPremultipliedRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int n) {
#ifdef MIRAVEL_BLEND_X86
  if (gLevel >= 1) return BlendPremultipliedRowSsse3(d, s, m, n);
#endif
  BlendPremultipliedRowPlain(d, s, m, n);
}

void BlendTextRows(uint8_t* d, ptrdiff_t step, const uint8_t* a, int n, int rows, const uint8_t colour[3],
                   bool shadowRight) {
#ifdef MIRAVEL_BLEND_X86
  if (gLevel >= 1) return BlendTextRowsSsse3(d, step, a, n, rows, colour, shadowRight);
#endif
  for (int row = 0; row < rows; ++row, d += step, a += n) BlendTextRowPlain(d, a, 0, n, colour, shadowRight);
}

void CrossFadeRow(uint8_t* p, const uint8_t* s, const uint8_t* o, int bytes, int first, int level) {
#ifdef MIRAVEL_BLEND_X86
  if (gLevel == 2) return CrossFadeRowAvx2(p, s, o, bytes, first, level);
  if (gLevel == 1) return CrossFadeRowSsse3(p, s, o, bytes, first, level);
#endif
  CrossFadeRowPlain(p, s, o, bytes, first, level);
}

void MaskFadeRow(uint8_t* d, const uint8_t* s, const uint8_t* o, const uint8_t* m, int n,
                 int level) {
#ifdef MIRAVEL_BLEND_X86
  if (gLevel == 2) return MaskFadeRowAvx2(d, s, o, m, n, level);
  if (gLevel == 1) return MaskFadeRowSsse3(d, s, o, m, n, level);
#endif
  MaskFadeRowPlain(d, s, o, m, n, level);
}

void CopyUnkeyedRow(uint8_t* d, const uint8_t* s, int n, const uint8_t key[3]) {
#ifdef MIRAVEL_BLEND_X86
  // There is no separate AVX2 copy, so level 2 takes the SSSE3 one as well.
  if (gLevel >= 1) return CopyUnkeyedRowSsse3(d, s, n, key);
#endif
  CopyUnkeyedRowPlain(d, s, n, key);
}

}  // namespace mrv::gfx
