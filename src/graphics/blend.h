// Row kernels of the hot mixing loops, with a vector path where the
// processor has one. Results equal the MulTable rules byte for byte:
// floor(x / 255) for x = a * b <= 255 * 255 is (x * 0x8081) >> 23.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mrv::gfx {

// n pixels of an Alpha sprite row over d: s the picture, m its mask (the
// first byte of each mask pixel counts); each channel becomes
// T[s][255 - m] + T[d][m].
void BlendMaskedRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int n);

// The same for a premultiplied picture: each channel becomes
// min(255, T[d][m] + s).
void BlendPremultipliedRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int n);

// `rows` rows of n coverage bytes a of a text cell over d (the next row
// `step` bytes on, the next coverage row n bytes on): from left to right
// each pixel becomes min(255, T[d][255 - a] + T[colour][a]) per channel
// (colour B, G, R), and with `shadowRight` the pixel right of it is then
// darkened to T[d][255 - a], so each row reaches pixel n.
void BlendTextRows(uint8_t* d, ptrdiff_t step, const uint8_t* a, int n, int rows, const uint8_t colour[3],
                   bool shadowRight);

// n pixels of a keyed sprite row over d: every pixel of s that is not the
// key colour (B, G, R bytes) is copied.
void CopyUnkeyedRow(uint8_t* d, const uint8_t* s, int n, const uint8_t key[3]);

// One row of a cross fade at `level` (0..255): of the `bytes` bytes of p,
// every other one from byte `first` (0 or 1) becomes
// T[level][s] + T[255 - level][o]; the others stay.
void CrossFadeRow(uint8_t* p, const uint8_t* s, const uint8_t* o, int bytes, int first, int level);

// n pixels of a mask fade at `level` (at least 1): with v = level - m (the
// first byte of each mask pixel), v <= 0 leaves d, v >= 255 copies s, and
// otherwise each channel becomes T[v][s] + T[255 - v][o].
void MaskFadeRow(uint8_t* d, const uint8_t* s, const uint8_t* o, const uint8_t* m, int n,
                 int level);

// The vector path the kernels take: 0 plain, 1 SSSE3, 2 AVX2. Starts at the
// best the processor has; a lower one can be chosen (tests compare them),
// a higher one than the processor has is lowered. Returns the level taken.
int SetBlendLevel(int level);
int BestBlendLevel();

}  // namespace mrv::gfx
