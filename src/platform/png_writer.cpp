// The PNG writer (platform/png_writer.h): the picture kept between calls,
// row filters, runs and row copies, Huffman codes, the deflate stream and
// the file around it.
//
// Each row is coded on its own, its bits kept: a row whose pixels, and the
// two rows above it, are unchanged since the last picture has the same
// filtered bytes and the same runs and copies (a copy reads the filtered
// row above, which depends on the row above that), so while the picture's
// Huffman code stays the same its bits are used again as they are. The code
// is kept while it codes the new picture within a few per cent of a code
// made for it.
#include "platform/png_writer.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/files.h"
#include "platform/lazylibs.h"

namespace mrv {

namespace {

// A repeat shorter than this goes as literals: a run's length and distance
// codes cost about what three literals of a gradient do.
constexpr int kMinMatch = 8;
constexpr int kMaxMatch = 258;
constexpr size_t kMaxDistance = 32768;
constexpr int kSymbols = 286;  // literals, end of block, lengths
constexpr int kFixedSymbols = 288;  // the fixed code counts two more, never used
constexpr int kDistances = 30;
constexpr int kEndOfBlock = 256;
constexpr int kCodeBits = 15;  // longest Huffman code deflate allows
constexpr size_t kStoredMax = 65535;
// Readable bytes before and after the filtered rows and the pixels: the
// comparisons read whole blocks of 16 and 64 bytes.
constexpr size_t kPad = 64;
// The kept code is used while it costs at most this share more than a new one.
constexpr uint64_t kKeepSlack = 50;  // 1/50 = 2 %
// A new code is weighed against it after this many pictures, or sooner when
// the kept code's cost has moved by this share since it was last weighed.
constexpr int kWeighEvery = 8;
constexpr uint64_t kWeighDrift = 16;  // 1/16

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2 };
// A token: its kind in the low two bits, its length above them.
enum Token : uint32_t { kLiterals = 0, kRun = 1, kCopy = 2 };

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[kDistances] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[kDistances] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kRunDistanceCode = 2;  // distance 3, one pixel back

int DistanceCode(size_t distance) {
  int c = kDistances - 1;
  while (kDistanceBase[c] > distance) --c;
  return c;
}

uint32_t Reverse(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = r << 1 | (code & 1);
  return r;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bits written least significant first, as deflate packs them. Put takes
// at most 56 bits after a Flush (the bits held stay below 64); Flush stores
// 8 bytes at once, so the buffer needs 8 bytes of room past the end.
struct BitWriter {
  uint8_t* out;
  uint64_t bits = 0;
  unsigned count = 0;  // bits held, fewer than 8 after Flush

  void Put(uint64_t value, unsigned n) {
    bits |= value << count;
    count += n;
  }
  void Flush() {
    std::memcpy(out, &bits, 8);
    out += count >> 3;
    bits >>= count & ~7u;
    count &= 7;
  }
  // Appends `n` bits kept by another writer (read 8 bytes at a time: the
  // source needs 8 readable bytes past its bits).
  void Append(const uint8_t* from, size_t n) {
    const size_t words = n / 64;
    if (count == 0) {
      std::memcpy(out, from, words * 8);
    } else {
      for (size_t i = 0; i < words; ++i) {
        const uint64_t w = Load64(from + 8 * i);
        const uint64_t v = bits | w << count;
        std::memcpy(out + 8 * i, &v, 8);
        bits = w >> (64 - count);
      }
    }
    out += words * 8;
    from += words * 8;
    n -= words * 64;
    if (n == 0) return;
    uint64_t w = Load64(from) & (~0ull >> (64 - n));
    const unsigned low = n < 32 ? static_cast<unsigned>(n) : 32;
    Put(w & ((1ull << low) - 1), low);
    Flush();
    if (n > low) {
      Put(w >> 32, static_cast<unsigned>(n - 32));
      Flush();
    }
  }
  // Pads to a whole byte.
  void Align() {
    Flush();  // the partial byte is stored with the rest
    if (count) ++out;
    bits = 0;
    count = 0;
  }
  void PutByte(uint8_t b) { *out++ = b; }
};

// A Huffman code and what coding with it costs.
struct Code {
  int type = 0;                      // 1 fixed, 2 dynamic (the block types)
  uint64_t generation = 0;           // 0: none yet
  uint8_t literalBits[kFixedSymbols] = {};
  uint8_t distanceBits[kDistances] = {};
  uint32_t literal[kSymbols] = {};   // reversed code | its length << 16
  // Whole matches by length: codes and extra bits | their count << 56.
  uint64_t run[kMaxMatch + 1] = {};
  uint64_t copy[kMaxMatch + 1] = {};
  std::vector<uint8_t> header;       // a dynamic block's code lengths, coded
  size_t headerBits = 0;
};

// Code lengths of at most `limit` bits for symbols with these counts (0:
// no code). Minimum-redundancy lengths by Moffat and Katajainen's in-place
// method over the counts in rising order, then the longest codes shortened
// and the tree balanced again by moving leaves down one level at a time.
void BuildLengths(const uint32_t* counts, int n, int limit, uint8_t* lengths) {
  struct Leaf {
    uint64_t count;
    int symbol;
  };
  Leaf leaves[kSymbols];
  int used = 0;
  for (int s = 0; s < n; ++s) {
    lengths[s] = 0;
    if (counts[s]) leaves[used++] = {counts[s], s};
  }
  if (used == 0) return;
  if (used == 1) {
    lengths[leaves[0].symbol] = 1;
    return;
  }
  std::sort(leaves, leaves + used,
            [](const Leaf& a, const Leaf& b) { return a.count < b.count || (a.count == b.count && a.symbol < b.symbol); });
  uint64_t a[kSymbols];
  for (int i = 0; i < used; ++i) a[i] = leaves[i].count;
  // Weights of the inner nodes, each leaf and node pointing to its parent.
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < used - 1; ++next) {
    if (leaf >= used || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = static_cast<uint64_t>(next);
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= used || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = static_cast<uint64_t>(next);
    } else {
      a[next] += a[leaf++];
    }
  }
  // Depths of the inner nodes, then of the leaves.
  a[used - 2] = 0;
  for (int next = used - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  int available = 1, taken = 0, depth = 0, next = used - 1;
  root = used - 2;
  while (available > 0) {
    while (root >= 0 && a[root] == static_cast<uint64_t>(depth)) {
      ++taken;
      --root;
    }
    while (available > taken) {
      a[next--] = static_cast<uint64_t>(depth);
      --available;
    }
    available = 2 * taken;
    ++depth;
    taken = 0;
  }
  // Leaves per length, the deepest put at the limit, the sum of 2^-length
  // brought back to 1.
  uint32_t perLength[64] = {};
  for (int i = 0; i < used; ++i) ++perLength[std::min<uint64_t>(a[i], 63)];
  for (int l = limit + 1; l < 64; ++l) {
    perLength[limit] += perLength[l];
    perLength[l] = 0;
  }
  uint64_t kraft = 0;
  for (int l = 1; l <= limit; ++l) kraft += static_cast<uint64_t>(perLength[l]) << (limit - l);
  while (kraft > (1ull << limit)) {
    --perLength[limit];
    for (int l = limit - 1; l > 0; --l)
      if (perLength[l]) {
        --perLength[l];
        perLength[l + 1] += 2;
        break;
      }
    --kraft;
  }
  // The rarest symbols get the longest codes.
  int i = 0;
  for (int l = limit; l > 0; --l)
    for (uint32_t k = 0; k < perLength[l]; ++k) lengths[leaves[i++].symbol] = static_cast<uint8_t>(l);
}

// Canonical codes for the lengths, reversed for writing least significant first.
void CanonicalCodes(const uint8_t* lengths, int n, uint32_t* codes) {
  uint32_t perLength[kCodeBits + 1] = {}, next[kCodeBits + 2] = {};
  for (int s = 0; s < n; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  for (int l = 1; l <= kCodeBits; ++l) next[l + 1] = (next[l] + perLength[l]) << 1;
  for (int s = 0; s < n; ++s)
    codes[s] = lengths[s] ? Reverse(next[lengths[s]]++, lengths[s]) : 0;
}

// Fills the codes and the whole-match table from the lengths set in `code`.
void FinishCode(Code& code, size_t copyDistance) {
  uint32_t lit[kFixedSymbols], dist[kDistances];
  CanonicalCodes(code.literalBits, kFixedSymbols, lit);
  CanonicalCodes(code.distanceBits, kDistances, dist);
  for (int s = 0; s < kSymbols; ++s) code.literal[s] = lit[s] | static_cast<uint32_t>(code.literalBits[s]) << 16;
  const int copyCode = DistanceCode(copyDistance);
  for (int len = 3; len <= kMaxMatch; ++len) {
    int c = 28;
    while (kLengthBase[c] > len) --c;
    const uint64_t lengthPart = lit[257 + c] | static_cast<uint64_t>(len - kLengthBase[c]) << code.literalBits[257 + c];
    const unsigned lengthCount = code.literalBits[257 + c] + kLengthExtra[c];
    auto whole = [&](int d, size_t distance) {
      const uint64_t distancePart = dist[d] | static_cast<uint64_t>(distance - kDistanceBase[d]) << code.distanceBits[d];
      const unsigned count = lengthCount + code.distanceBits[d] + kDistanceExtra[d];
      return (lengthPart | distancePart << lengthCount) | static_cast<uint64_t>(count) << 56;
    };
    code.run[len] = whole(kRunDistanceCode, 3);
    code.copy[len] = whole(copyCode, copyDistance);
  }
}

void FixedCode(Code& code, size_t copyDistance) {
  code.type = 1;
  for (int s = 0; s < kFixedSymbols; ++s) code.literalBits[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  std::fill(code.distanceBits, code.distanceBits + kDistances, 5);
  code.header.clear();
  code.headerBits = 0;
  FinishCode(code, copyDistance);
}

// A dynamic code's lengths from the counts, with its block header coded
// (FinishCode makes its codes when it is to be used).
void DynamicCode(Code& code, const uint32_t* literalCounts, const uint32_t* distanceCounts) {
  code.type = 2;
  BuildLengths(literalCounts, kSymbols, kCodeBits, code.literalBits);
  code.literalBits[286] = code.literalBits[287] = 0;
  BuildLengths(distanceCounts, kDistances, kCodeBits, code.distanceBits);

  int literals = kSymbols, distances = kDistances;
  while (literals > 257 && !code.literalBits[literals - 1]) --literals;
  while (distances > 1 && !code.distanceBits[distances - 1]) --distances;
  uint8_t all[kSymbols + kDistances];
  std::memcpy(all, code.literalBits, literals);
  std::memcpy(all + literals, code.distanceBits, distances);
  const int total = literals + distances;
  // The lengths as code-length symbols: 16 repeats the last length 3-6
  // times, 17 and 18 give 3-10 and 11-138 zeros.
  struct Item {
    uint8_t symbol, extra;
  };
  Item items[kSymbols + kDistances];
  int count = 0;
  for (int i = 0; i < total;) {
    const uint8_t v = all[i];
    int run = 1;
    while (i + run < total && all[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      for (; run >= 11; run -= std::min(run, 138)) items[count++] = {18, static_cast<uint8_t>(std::min(run, 138) - 11)};
      if (run >= 3) {
        items[count++] = {17, static_cast<uint8_t>(run - 3)};
        run = 0;
      }
      for (; run > 0; --run) items[count++] = {0, 0};
    } else {
      items[count++] = {v, 0};
      --run;
      for (; run >= 3; run -= std::min(run, 6)) items[count++] = {16, static_cast<uint8_t>(std::min(run, 6) - 3)};
      for (; run > 0; --run) items[count++] = {v, 0};
    }
  }
  uint32_t itemCounts[19] = {};
  for (int i = 0; i < count; ++i) ++itemCounts[items[i].symbol];
  // A decoder refuses a code-length code of one symbol (it is incomplete).
  int kinds = 0;
  for (uint32_t c : itemCounts) kinds += c != 0;
  if (kinds < 2) ++itemCounts[itemCounts[0] ? 1 : 0];
  uint8_t itemBits[19];
  uint32_t itemCodes[19];
  BuildLengths(itemCounts, 19, 7, itemBits);
  CanonicalCodes(itemBits, 19, itemCodes);
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int orderUsed = 19;
  while (orderUsed > 4 && !itemBits[kOrder[orderUsed - 1]]) --orderUsed;

  code.header.assign(8 + (5 + 5 + 4 + 19 * 3 + static_cast<size_t>(count) * 14 + 7) / 8 + 8, 0);
  BitWriter w{code.header.data()};
  w.Put(static_cast<uint64_t>(literals - 257), 5);
  w.Put(static_cast<uint64_t>(distances - 1), 5);
  w.Put(static_cast<uint64_t>(orderUsed - 4), 4);
  w.Flush();
  for (int i = 0; i < orderUsed; ++i) {
    w.Put(itemBits[kOrder[i]], 3);
    w.Flush();
  }
  static constexpr uint8_t kItemExtra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
  for (int i = 0; i < count; ++i) {
    w.Put(itemCodes[items[i].symbol], itemBits[items[i].symbol]);
    w.Put(items[i].extra, kItemExtra[items[i].symbol]);
    w.Flush();
  }
  code.headerBits = static_cast<size_t>(w.out - code.header.data()) * 8 + w.count;
  w.Flush();
}

// The Adler-32 sum of two pieces from the sums of each (`second` bytes long).
uint32_t AdlerJoin(uint32_t first, uint32_t secondSum, size_t second) {
  constexpr uint64_t kBase = 65521;
  const uint64_t a1 = first & 0xffff, b1 = first >> 16;
  const uint64_t a2 = secondSum & 0xffff, b2 = secondSum >> 16;
  const uint64_t n = second % kBase;
  const uint64_t a = (a1 + a2 + kBase - 1) % kBase;
  const uint64_t b = (b1 + b2 + n * ((a1 + kBase - 1) % kBase)) % kBase;
  return static_cast<uint32_t>(b << 16 | a);
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Bit i of mask: a[i] == b[i], for i below n (the bits above n are 0).
// Reads up to 63 bytes past n.
void EqualMaskSse2(const uint8_t* a, const uint8_t* b, size_t n, uint64_t* mask) {
  const size_t words = (n + 63) / 64;
  for (size_t w = 0; w < words; ++w, a += 64, b += 64) {
#if defined(__SSE2__)
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
      m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))) << (16 * k);
    }
#else
    uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= static_cast<uint64_t>(a[k] == b[k]) << k;
#endif
    mask[w] = m;
  }
  if (n % 64) mask[words - 1] &= ~0ull >> (64 - n % 64);
  mask[words] = 0;
}

// Bit i of starts: bits i .. i + kMinMatch - 1 of the mask are all set.
// Each step doubles the length of the runs its bits stand for; a word's
// step reads the word after it at the step before, so the words go from the
// last to the first.
void RunStarts(const uint64_t* mask, size_t words, uint64_t* starts) {
  static_assert(kMinMatch == 8, "three doubling steps");
  uint64_t after1 = 0, after2 = 0, after4 = 0;  // the word after, at each step
  for (size_t w = words; w-- > 0;) {
    const uint64_t m = mask[w];
    const uint64_t two = m & (m >> 1 | after1 << 63);
    const uint64_t four = two & (two >> 2 | after2 << 62);
    starts[w] = four & (four >> 4 | after4 << 60);
    after1 = m;
    after2 = two;
    after4 = four;
  }
  starts[words] = 0;
}

// Where a match of either kind begins (copies: null for none); `scratch`
// holds words + 1 words.
void MatchStarts(const uint64_t* runs, const uint64_t* copies, size_t words, uint64_t* starts, uint64_t* scratch) {
  RunStarts(runs, words, starts);
  if (!copies) return;
  RunStarts(copies, words, scratch);
  for (size_t w = 0; w < words; ++w) starts[w] |= scratch[w];
}

// How many bits from bit `at` on are set, counting no further than `most`.
size_t RunLength(const uint64_t* mask, size_t at, size_t most) {
  size_t w = at >> 6;
  const unsigned bit = at & 63;
  uint64_t v = ~(mask[w] >> bit);  // the bits shifted in from above count as unset
  if (v) {
    const size_t ones = static_cast<size_t>(__builtin_ctzll(v));
    if (ones < 64 - bit) return std::min(ones, most);
  }
  for (size_t length = 64 - bit; length < most; length += 64) {
    v = ~mask[++w];
    if (v) return std::min(length + static_cast<size_t>(__builtin_ctzll(v)), most);
  }
  return most;
}

// The first set bit at or after `at`, or n.
size_t NextSet(const uint64_t* mask, size_t at, size_t n) {
  size_t w = at >> 6;
  uint64_t v = mask[w] & (~0ull << (at & 63));
  const size_t words = (n + 63) / 64;
  while (!v) {
    if (++w >= words) return n;
    v = mask[w];
  }
  return std::min(n, w * 64 + static_cast<size_t>(__builtin_ctzll(v)));
}

uint64_t Magnitude(uint8_t v) { return v < 128 ? v : 256u - v; }

// Adds what bytes [from, to) of a row cost under each filter (the filters
// as FilterCosts counts them).
void AddCostsPlain(const uint8_t* row, const uint8_t* above, size_t from, size_t to, uint64_t costs[3]) {
  for (size_t i = from; i < to; ++i) {
    costs[0] += Magnitude(row[i]);
    costs[1] += Magnitude(static_cast<uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
    if (above) costs[2] += Magnitude(static_cast<uint8_t>(row[i] - above[i]));
  }
}

// The sums of |residual| (residuals read as signed bytes) of a row under
// each filter: None, Sub (pixel to the left), Up (the row above; none
// when above is null).
void FilterCostsSse2(const uint8_t* row, const uint8_t* above, size_t n, uint64_t costs[3]) {
  costs[0] = costs[1] = costs[2] = 0;
  size_t i = std::min<size_t>(3, n);
  AddCostsPlain(row, above, 0, i, costs);  // the first pixel has nothing to its left
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i none = zero, sub = zero, up = zero;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i l = _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - 3)));
    none = _mm_add_epi64(none, _mm_sad_epu8(_mm_min_epu8(x, _mm_sub_epi8(zero, x)), zero));
    sub = _mm_add_epi64(sub, _mm_sad_epu8(_mm_min_epu8(l, _mm_sub_epi8(zero, l)), zero));
    if (above) {
      const __m128i u = _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
      up = _mm_add_epi64(up, _mm_sad_epu8(_mm_min_epu8(u, _mm_sub_epi8(zero, u)), zero));
    }
  }
  alignas(16) uint64_t lanes[3][2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), none);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), sub);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), up);
  for (int k = 0; k < 3; ++k) costs[k] += lanes[k][0] + lanes[k][1];
#endif
  AddCostsPlain(row, above, i, n, costs);
  if (!above) costs[2] = ~0ull;
}

// The filtered row: each byte less the byte the filter predicts it by
// (nothing, the pixel to the left, the pixel above), with the channels
// turned from BGR to RGB when `swap` is set.
void FilterPlain(Filter f, const uint8_t* row, const uint8_t* above, size_t n, bool swap, uint8_t* out) {
  for (size_t i = 0; i < n; i += 3)
    for (size_t k = 0; k < 3; ++k) {
      const size_t from = i + (swap ? 2 - k : k);
      const uint8_t by = f == kNone ? 0 : f == kSub ? (from >= 3 ? row[from - 3] : 0) : above[from];
      out[i + k] = static_cast<uint8_t>(row[from] - by);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define MIRAVEL_PNG_X86 1
// Five pixels at a time: 16 bytes stored, the last of them written again
// by the next step (or the plain tail), never past the row.
__attribute__((target("ssse3"))) void FilterSsse3(Filter f, const uint8_t* row, const uint8_t* above, size_t n,
                                                  bool swap, uint8_t* out) {
  const __m128i order = swap ? _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15)
                             : _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  size_t i = 0;
  if (f == kSub) {  // the first pixel has nothing to its left
    FilterPlain(kNone, row, nullptr, std::min<size_t>(3, n), swap, out);
    i = 3;
  }
  const uint8_t* by = f == kSub ? row - 3 : above;
  for (; i + 16 <= n; i += 15) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    if (f != kNone) v = _mm_sub_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(by + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, order));
  }
  if (i < n) {
    if (f == kSub && i >= 3) {
      // The plain tail reads the pixels to its left from `row` itself.
      for (; i < n; i += 3)
        for (size_t k = 0; k < 3; ++k) {
          const size_t from = i + (swap ? 2 - k : k);
          out[i + k] = static_cast<uint8_t>(row[from] - row[from - 3]);
        }
    } else {
      FilterPlain(f, row + i, f == kUp ? above + i : nullptr, n - i, swap, out + i);
    }
  }
}
#endif

#ifdef MIRAVEL_PNG_X86
// The same with 32 bytes at a time.
__attribute__((target("avx2"))) void EqualMaskAvx2(const uint8_t* a, const uint8_t* b, size_t n, uint64_t* mask) {
  const size_t words = (n + 63) / 64;
  for (size_t w = 0; w < words; ++w, a += 64, b += 64) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x0, y0)));
    const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x1, y1)));
    mask[w] = low | static_cast<uint64_t>(high) << 32;
  }
  if (n % 64) mask[words - 1] &= ~0ull >> (64 - n % 64);
  mask[words] = 0;
  _mm256_zeroupper();
}

// At least 35 bytes; the cost of Up is left 0 without a row above.
__attribute__((target("avx2"))) void FilterCostsAvx2(const uint8_t* row, const uint8_t* above, size_t n,
                                                     uint64_t costs[3]) {
  costs[0] = costs[1] = costs[2] = 0;
  size_t i = 3;
  AddCostsPlain(row, above, 0, i, costs);  // the first pixel has nothing to its left
  const __m256i zero = _mm256_setzero_si256();
  __m256i none = zero, sub = zero, up = zero;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    const __m256i l = _mm256_sub_epi8(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i - 3)));
    none = _mm256_add_epi64(none, _mm256_sad_epu8(_mm256_min_epu8(x, _mm256_sub_epi8(zero, x)), zero));
    sub = _mm256_add_epi64(sub, _mm256_sad_epu8(_mm256_min_epu8(l, _mm256_sub_epi8(zero, l)), zero));
    if (above) {
      const __m256i u = _mm256_sub_epi8(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i)));
      up = _mm256_add_epi64(up, _mm256_sad_epu8(_mm256_min_epu8(u, _mm256_sub_epi8(zero, u)), zero));
    }
  }
  if (i < n) {
    // The last 32 bytes, those counted already masked off.
    static const uint8_t kKeep[64] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeep + (n - i)));
    const size_t at = n - 32;
    const __m256i x = _mm256_and_si256(keep, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at)));
    const __m256i l = _mm256_and_si256(
        keep, _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at - 3))));
    none = _mm256_add_epi64(none, _mm256_sad_epu8(_mm256_min_epu8(x, _mm256_sub_epi8(zero, x)), zero));
    sub = _mm256_add_epi64(sub, _mm256_sad_epu8(_mm256_min_epu8(l, _mm256_sub_epi8(zero, l)), zero));
    if (above) {
      const __m256i u = _mm256_and_si256(
          keep, _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at)),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + at))));
      up = _mm256_add_epi64(up, _mm256_sad_epu8(_mm256_min_epu8(u, _mm256_sub_epi8(zero, u)), zero));
    }
  }
  alignas(32) uint64_t lanes[3][4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), none);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), sub);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), up);
  _mm256_zeroupper();
  for (int k = 0; k < 3; ++k) costs[k] += lanes[k][0] + lanes[k][1] + lanes[k][2] + lanes[k][3];
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

void EqualMask(const uint8_t* a, const uint8_t* b, size_t n, uint64_t* mask) {
#ifdef MIRAVEL_PNG_X86
  if (HasAvx2()) return EqualMaskAvx2(a, b, n, mask);
#endif
  EqualMaskSse2(a, b, n, mask);
}

void FilterCosts(const uint8_t* row, const uint8_t* above, size_t n, uint64_t costs[3]) {
#ifdef MIRAVEL_PNG_X86
  if (HasAvx2() && n >= 35) {
    FilterCostsAvx2(row, above, n, costs);
    if (!above) costs[2] = ~0ull;
    return;
  }
#endif
  FilterCostsSse2(row, above, n, costs);
}

void ApplyFilter(Filter f, const uint8_t* row, const uint8_t* above, size_t n, bool swap, uint8_t* out) {
#ifdef MIRAVEL_PNG_X86
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return FilterSsse3(f, row, above, n, swap, out);
#endif
  FilterPlain(f, row, above, n, swap, out);
}

// Brings `total` up to date for a part whose counts were `before` and are
// `now`, and keeps them in `before`.
void Recount(const uint32_t* __restrict now, uint32_t* __restrict before, uint32_t* __restrict total, int n) {
  for (int i = 0; i < n; ++i) {
    total[i] += now[i] - before[i];
    before[i] = now[i];
  }
}

// Length code of each match length.
struct LengthCodes {
  uint8_t code[kMaxMatch + 1] = {};
  constexpr LengthCodes() {
    for (int len = 3; len <= kMaxMatch; ++len) {
      int c = 28;
      while (kLengthBase[c] > len) --c;
      code[len] = static_cast<uint8_t>(c);
    }
  }
};
constexpr LengthCodes kLengthCodes;

}  // namespace

// One row of the picture as last coded.
struct RowState {
  std::vector<uint8_t> bits;        // its tokens coded (8 readable bytes past them)
  size_t bitCount = 0;
  uint64_t generation = 0;          // the code they were coded with; 0 none
  uint32_t counts[kSymbols] = {};   // literal and length symbols it uses
  uint32_t runs = 0, copies = 0;    // matches one pixel and one row back
  uint32_t extraBits = 0;           // of its lengths
  uint32_t adler = 1;               // of its filtered bytes alone
  size_t tokenCount = 0;            // in its slot of State::tokens, when `tokenized`
  bool tokenized = false;           // this picture
  bool counted = true;              // its counts above are those of its tokens
};

struct PngWriter::State {
  int width = 0, height = 0;
  RowOrder order = RowOrder::RgbTopDown;
  size_t data = 0;                  // bytes of pixels in a row
  size_t rowBytes = 0;              // and with its filter byte
  bool rowCopies = false;           // copies of the row above fit in deflate's window
  std::vector<uint8_t> pixels;      // the last picture as given, rows top-down (kPad before and after)
  std::vector<uint8_t> filtered;    // the filtered rows as the stream holds them (kPad before and after)
  std::vector<RowState> rows;
  std::vector<uint8_t> changed;     // per row: its pixels changed in this picture
  std::vector<uint32_t> tokens;     // a slot of rowTokens for each row tokenized in this picture
  size_t rowTokens = 0;             // the most a row can have
  std::vector<uint64_t> masks;      // runs, copies, match starts, scratch
  std::vector<uint8_t> scratch;     // one row's bits
  uint32_t counts[kSymbols] = {};   // the picture's symbols, kept up to date row by row
  uint64_t runs = 0, copies = 0, extraBits = 0;
  Code kept, made, fixed;           // the code in use, a new one to weigh against it, the fixed one
  uint64_t weighedBits = 0;         // what the code in use cost when last weighed
  int unweighed = 0;                // pictures since
  uint64_t generations = 0;
  std::unique_ptr<uint8_t[]> file;  // the last file written (not cleared between pictures)
  size_t fileRoom = 0, fileSize = 0;

  uint8_t* Pixels(int y) { return pixels.data() + kPad + static_cast<size_t>(y) * data; }
  uint8_t* Filtered(int y) { return filtered.data() + kPad + static_cast<size_t>(y) * rowBytes; }

  void Reset(int w, int h, RowOrder o);
  bool TakeRows(const uint8_t* given, int stride);
  void FilterRow(int y);
  template <bool kCount, bool kCode>
  void Tokenize(int y, const Code* code);
  void CodeRow(int y, const Code& code);
  void CountRow(int y);
  void SetCounts(RowState& r, uint32_t (*literals)[256], const uint32_t* lengths, uint32_t runCount,
                 uint32_t copyCount, uint32_t extra);
  void KeepBits(RowState& r, BitWriter& w, uint64_t generation);
  uint64_t DataBits(const Code& code) const;
  void WriteFile(const Code* code);
};

void PngWriter::State::Reset(int w, int h, RowOrder o) {
  width = w;
  height = h;
  order = o;
  data = static_cast<size_t>(w) * 3;
  rowBytes = data + 1;
  rowCopies = rowBytes <= kMaxDistance;
  pixels.assign(data * static_cast<size_t>(h) + 2 * kPad, 0);
  filtered.assign(rowBytes * static_cast<size_t>(h) + 2 * kPad, 0);
  rows.clear();
  rows.resize(static_cast<size_t>(h));
  changed.assign(static_cast<size_t>(h), 1);
  masks.assign(4 * ((data + 63) / 64 + 1), 0);  // runs, copies, match starts, scratch
  // Each match is at least kMinMatch - 1 long (a copy is chosen only when
  // longer than the run), each run of literals is followed by a match.
  rowTokens = 2 * (data / (kMinMatch - 1) + 1) + 1;
  tokens.assign(rowTokens * static_cast<size_t>(h), 0);
  scratch.assign(rowBytes * kCodeBits / 8 + 64, 0);
  std::fill(counts, counts + kSymbols, 0);
  runs = copies = extraBits = 0;
  kept.generation = 0;
  weighedBits = 0;
  unweighed = 0;
  FixedCode(fixed, rowBytes);
}

// Takes the rows that changed since the last picture and marks them; false
// when none did.
bool PngWriter::State::TakeRows(const uint8_t* given, int stride) {
  bool any = false;
  for (int i = 0; i < height; ++i) {
    const int y = order == RowOrder::BgrBottomUp ? height - 1 - i : i;
    const uint8_t* from = given + static_cast<size_t>(i) * stride;
    uint8_t* to = Pixels(y);
    if (changed[y]) any = true;  // a new size, or taken again before it was coded
    else if (std::memcmp(from, to, data) == 0) continue;
    std::memcpy(to, from, data);
    changed[y] = 1;
    any = true;
  }
  return any;
}

void PngWriter::State::FilterRow(int y) {
  const uint8_t* row = Pixels(y);
  const uint8_t* above = y ? Pixels(y - 1) : nullptr;
  uint64_t costs[3];
  FilterCosts(row, above, data, costs);
  Filter f = kNone;
  if (costs[kSub] < costs[f]) f = kSub;
  if (costs[kUp] < costs[f]) f = kUp;
  uint8_t* out = Filtered(y);
  out[0] = f;
  ApplyFilter(f, row, above, data, order == RowOrder::BgrBottomUp, out + 1);
  rows[y].adler = DeflateLibrary()->libdeflate_adler32(1, out, rowBytes);
}

namespace {

void PutMatch(BitWriter& w, uint64_t whole) {
  w.Flush();
  w.Put(whole & ((1ull << 56) - 1), static_cast<unsigned>(whole >> 56));
}

// Literals (at least one) three at a time, joined before they meet the
// writer (at most 45 bits), and counted in three tables in turn (a count
// waits for the one before it in its table: equal bytes in a row would
// wait on each other).
template <bool kCount, bool kCode>
void Literals(BitWriter& w, const uint32_t* lit, const uint8_t* f, size_t n, uint32_t (*counts)[256]) {
  for (; n >= 3; n -= 3, f += 3) {
    if (kCount) {
      ++counts[0][f[0]];
      ++counts[1][f[1]];
      ++counts[2][f[2]];
    }
    if (kCode) {
      const uint32_t a = lit[f[0]], b = lit[f[1]], c = lit[f[2]];
      const unsigned la = a >> 16, lb = b >> 16;
      const uint64_t three = (a & 0xffff) | static_cast<uint64_t>(b & 0xffff) << la |
                             static_cast<uint64_t>(c & 0xffff) << (la + lb);
      w.Flush();
      w.Put(three, la + lb + (c >> 16));
    }
  }
  for (; n > 0; --n, ++f) {
    if (kCount) ++counts[0][*f];
    if (kCode) {
      w.Flush();
      w.Put(lit[*f] & 0xffff, lit[*f] >> 16);
    }
  }
}

}  // namespace

// Splits a filtered row into literals, runs one pixel back and copies of
// the row above, greedily (the longer match where both begin). kCount
// brings the picture's symbol counts up to date; kCode codes the row on
// the way (with the code in use, which the picture will most likely keep).
template <bool kCount, bool kCode>
void PngWriter::State::Tokenize(int y, const Code* code) {
  RowState& r = rows[y];
  const uint8_t* f = Filtered(y) + 1;
  const size_t n = data, words = (n + 63) / 64;
  uint64_t* runMask = masks.data();
  uint64_t* copyMask = runMask + words + 1;
  uint64_t* starts = copyMask + words + 1;
  EqualMask(f, f - 3, n, runMask);
  runMask[0] &= ~7ull;  // the first pixel has none before it in the row
  const bool withCopies = rowCopies && y > 0;
  if (withCopies) EqualMask(f, f - rowBytes, n, copyMask);
  MatchStarts(runMask, withCopies ? copyMask : nullptr, words, starts, starts + words + 1);
  uint32_t literals[3][256];
  if (kCount) std::memset(literals, 0, sizeof literals);
  uint32_t lengths[29] = {};
  uint32_t runCount = 0, copyCount = 0, extra = 0;
  const uint32_t* lit = kCode ? code->literal : nullptr;
  BitWriter w{scratch.data()};
  if (kCode) w.Put(lit[f[-1]] & 0xffff, lit[f[-1]] >> 16);
  if (kCount) literals[0][f[-1]]++;  // the filter byte
  uint32_t* token = tokens.data() + static_cast<size_t>(y) * rowTokens;
  for (size_t at = 0; at < n;) {
    const size_t match = NextSet(starts, at, n);
    if (match > at) {
      *token++ = static_cast<uint32_t>(match - at) << 2 | kLiterals;
      Literals<kCount, kCode>(w, lit, f + at, match - at, literals);
    }
    if (match >= n) break;
    const size_t run = RunLength(runMask, match, kMaxMatch);
    const size_t copy = withCopies && run + 1 < kMaxMatch ? RunLength(copyMask, match, kMaxMatch) : 0;
    // A copy codes its distance with 9-12 extra bits: it must be longer to pay.
    const bool isCopy = copy > run + 1;
    const size_t length = isCopy ? copy : run;
    *token++ = static_cast<uint32_t>(length) << 2 | (isCopy ? kCopy : kRun);
    if (kCode) PutMatch(w, isCopy ? code->copy[length] : code->run[length]);
    if (kCount) {
      const int c = kLengthCodes.code[length];
      ++lengths[c];
      extra += kLengthExtra[c];
      (isCopy ? copyCount : runCount)++;
    }
    at = match + length;
  }
  r.tokenCount = static_cast<size_t>(token - (tokens.data() + static_cast<size_t>(y) * rowTokens));
  r.tokenized = true;
  r.generation = 0;
  if (kCode) KeepBits(r, w, code->generation);
  if (kCount) SetCounts(r, literals, lengths, runCount, copyCount, extra);
}

// Puts a row's new counts in place of its old ones in the picture's.
void PngWriter::State::SetCounts(RowState& r, uint32_t (*literals)[256], const uint32_t* lengths,
                                 uint32_t runCount, uint32_t copyCount, uint32_t extra) {
  uint32_t* now = literals[0];
  for (int s = 0; s < 256; ++s) now[s] += literals[1][s] + literals[2][s];
  Recount(now, r.counts, counts, 256);
  Recount(lengths, r.counts + 257, counts + 257, 29);
  runs += runCount - static_cast<uint64_t>(r.runs);
  copies += copyCount - static_cast<uint64_t>(r.copies);
  extraBits += extra - static_cast<uint64_t>(r.extraBits);
  r.runs = runCount;
  r.copies = copyCount;
  r.extraBits = extra;
  r.counted = true;
}

void PngWriter::State::KeepBits(RowState& r, BitWriter& w, uint64_t generation) {
  w.Flush();
  r.bitCount = static_cast<size_t>(w.out - scratch.data()) * 8 + w.count;
  r.bits.assign(scratch.data(), scratch.data() + (r.bitCount + 7) / 8 + 8);
  r.generation = generation;
}

void PngWriter::State::CodeRow(int y, const Code& code) {
  RowState& r = rows[y];
  const uint8_t* f = Filtered(y);
  BitWriter w{scratch.data()};
  w.Put(code.literal[*f] & 0xffff, code.literal[*f] >> 16);
  ++f;
  const uint32_t* tokenAt = tokens.data() + static_cast<size_t>(y) * rowTokens;
  for (size_t t = 0; t < r.tokenCount; ++t) {
    const uint32_t token = tokenAt[t], length = token >> 2;
    if ((token & 3) == kLiterals) Literals<false, true>(w, code.literal, f, length, nullptr);
    else PutMatch(w, (token & 3) == kRun ? code.run[length] : code.copy[length]);
    f += length;
  }
  KeepBits(r, w, code.generation);
}

// Counts a row's symbols from its tokens (a row tokenized without
// counting, while the kept code went unweighed).
void PngWriter::State::CountRow(int y) {
  RowState& r = rows[y];
  const uint8_t* f = Filtered(y);
  uint32_t literals[3][256] = {};
  uint32_t lengths[29] = {};
  uint32_t runCount = 0, copyCount = 0, extra = 0;
  BitWriter unused{nullptr};
  literals[0][*f++]++;
  const uint32_t* tokenAt = tokens.data() + static_cast<size_t>(y) * rowTokens;
  for (size_t t = 0; t < r.tokenCount; ++t) {
    const uint32_t token = tokenAt[t], length = token >> 2;
    if ((token & 3) == kLiterals) {
      Literals<true, false>(unused, nullptr, f, length, literals);
    } else {
      const int c = kLengthCodes.code[length];
      ++lengths[c];
      extra += kLengthExtra[c];
      ((token & 3) == kCopy ? copyCount : runCount)++;
    }
    f += length;
  }
  SetCounts(r, literals, lengths, runCount, copyCount, extra);
  r.counted = true;
}

// Bits of the picture's tokens coded with `code`, without the block header.
uint64_t PngWriter::State::DataBits(const Code& code) const {
  uint64_t bits = extraBits;
  for (int s = 0; s < kSymbols; ++s) bits += static_cast<uint64_t>(counts[s]) * code.literalBits[s];
  const int copyCode = DistanceCode(rowBytes);
  bits += runs * code.distanceBits[kRunDistanceCode];
  bits += copies * (code.distanceBits[copyCode] + kDistanceExtra[copyCode]);
  return bits + code.literalBits[kEndOfBlock];
}

// The whole file: the rows coded with `code`, or stored when it is null.
void PngWriter::State::WriteFile(const Code* code) {
  const size_t raw = rowBytes * static_cast<size_t>(height);
  const size_t blocks = (raw + kStoredMax - 1) / kStoredMax;
  const size_t bound = 8 + 25 + 12 + 2 + raw + 5 * blocks + 4 + 12 + 64 +
                       (code ? code->headerBits / 8 + 16 : 0);
  if (fileRoom < bound) {
    file.reset(new uint8_t[bound]);
    fileRoom = bound;
  }
  uint8_t* p = file.get();
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::memcpy(p, kSignature, 8);
  PutBe32(p + 8, 13);
  std::memcpy(p + 12, "IHDR", 4);
  PutBe32(p + 16, static_cast<uint32_t>(width));
  PutBe32(p + 20, static_cast<uint32_t>(height));
  const uint8_t kind[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, the five filters, no interlace
  std::memcpy(p + 24, kind, 5);
  const DeflateCalls& z = *DeflateLibrary();
  PutBe32(p + 29, static_cast<uint32_t>(z.libdeflate_crc32(0, p + 12, 17)));
  uint8_t* idat = p + 33;
  std::memcpy(idat + 4, "IDAT", 4);
  BitWriter w{idat + 8};
  w.PutByte(0x78);  // deflate, 32 KiB window
  w.PutByte(0x01);  // the fastest level, no dictionary
  if (code) {
    w.Put(1 | static_cast<uint64_t>(code->type) << 1, 3);  // the final block
    w.Flush();
    w.Append(code->header.data(), code->headerBits);
    for (int y = 0; y < height; ++y) w.Append(rows[y].bits.data(), rows[y].bitCount);
    w.Put(code->literal[kEndOfBlock] & 0xffff, code->literal[kEndOfBlock] >> 16);
    w.Align();
  } else {
    const uint8_t* from = Filtered(0);
    for (size_t left = raw; left > 0;) {
      const size_t n = std::min(left, kStoredMax);
      left -= n;
      w.Put(left == 0, 3);
      w.Align();
      w.PutByte(static_cast<uint8_t>(n));
      w.PutByte(static_cast<uint8_t>(n >> 8));
      w.PutByte(static_cast<uint8_t>(~n));
      w.PutByte(static_cast<uint8_t>(~n >> 8));
      std::memcpy(w.out, from, n);
      w.out += n;
      from += n;
    }
  }
  uint32_t adler = 1;
  for (int y = 0; y < height; ++y) adler = AdlerJoin(adler, rows[y].adler, rowBytes);
  PutBe32(w.out, adler);
  w.out += 4;
  const size_t length = static_cast<size_t>(w.out - (idat + 8));
  PutBe32(idat, static_cast<uint32_t>(length));
  PutBe32(w.out, static_cast<uint32_t>(z.libdeflate_crc32(0, idat + 4, length + 4)));
  uint8_t* end = w.out + 4;
  static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::memcpy(end, kEnd, 12);
  fileSize = static_cast<size_t>(end + 12 - file.get());
}

PngWriter::PngWriter() : s_(std::make_unique<State>()) {}
PngWriter::~PngWriter() = default;

bool PngWriter::Take(const uint8_t* pixels, int width, int height, int stride, RowOrder order) {
  State& s = *s_;
  // One IDAT chunk holds the stream: its length must fit 31 bits.
  const size_t raw = (static_cast<size_t>(width) * 3 + 1) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0 || raw > 0x7fff0000u) {
    s.width = 0;  // nothing to write; the next picture starts afresh
    return true;
  }
  if (width != s.width || height != s.height || order != s.order) s.Reset(width, height, order);
  return s.TakeRows(pixels, stride);
}

std::span<const uint8_t> PngWriter::Encode() {
  State& s = *s_;
  if (s.width == 0 || !DeflateLibrary()) return {};
  const int height = s.height;
  const size_t raw = s.rowBytes * static_cast<size_t>(height);

  // Rows whose filtered bytes or tokens may differ: a changed row and the
  // two below it (the filter reads the row above, a copy its filtered bytes).
  for (int y = 0; y < height; ++y) {
    RowState& r = s.rows[y];
    r.tokenized = false;
    if (s.changed[y] || (y >= 1 && s.changed[y - 1]) || (y >= 2 && s.changed[y - 2])) {
      s.FilterRow(y);
      // With a code kept the row is coded now and counted only when a new
      // code is weighed (a row may change many times before that).
      if (s.kept.generation) {
        s.Tokenize<false, true>(y, &s.kept);
        r.counted = false;
      } else {
        s.Tokenize<true, false>(y, nullptr);
      }
    }
  }
  std::fill(s.changed.begin(), s.changed.end(), 0);

  // The code: the kept one while it stays close to one made for this
  // picture, else the smallest of a new code, the fixed code and stored
  // blocks. A new code is weighed when the kept one's cost has moved since
  // the last weighing, and every few pictures.
  const uint64_t blocks = (raw + kStoredMax - 1) / kStoredMax;
  const uint64_t storedBits = (raw + 5 * blocks) * 8;
  // What the kept code costs: its rows' bits, when all are coded with it.
  uint64_t keptBits = s.kept.generation ? s.kept.headerBits + s.kept.literalBits[kEndOfBlock] : ~0ull;
  for (int y = 0; y < height && keptBits != ~0ull; ++y)
    keptBits = s.rows[y].generation == s.kept.generation ? keptBits + s.rows[y].bitCount : ~0ull;
  const uint64_t drift = s.weighedBits / kWeighDrift;
  const Code* use = &s.kept;
  if (keptBits > storedBits || ++s.unweighed >= kWeighEvery || keptBits > s.weighedBits + drift ||
      keptBits + drift < s.weighedBits) {
    s.unweighed = 0;
    for (int y = 0; y < height; ++y)
      if (!s.rows[y].counted) s.CountRow(y);
    if (s.kept.generation) keptBits = s.DataBits(s.kept) + s.kept.headerBits;
    uint32_t literalCounts[kSymbols], distanceCounts[kDistances] = {};
    for (int c = 0; c < kSymbols; ++c) literalCounts[c] = s.counts[c] + 1;  // every symbol gets a code
    literalCounts[kEndOfBlock] = 1;
    // Counts pass 32 bits only in pictures too large for one chunk.
    distanceCounts[kRunDistanceCode] = static_cast<uint32_t>(s.runs + 1);
    distanceCounts[s.rowCopies ? DistanceCode(s.rowBytes) : 0] += static_cast<uint32_t>(s.copies + 1);
    DynamicCode(s.made, literalCounts, distanceCounts);
    const uint64_t madeBits = s.DataBits(s.made) + s.made.headerBits;
    const uint64_t fixedBits = s.DataBits(s.fixed);
    if (keptBits <= madeBits + madeBits / kKeepSlack && keptBits <= storedBits) {
      s.weighedBits = keptBits;
    } else if (std::min(madeBits, fixedBits) < storedBits) {
      s.kept = madeBits <= fixedBits ? s.made : s.fixed;
      if (s.kept.type == 2) FinishCode(s.kept, s.rowBytes);
      s.kept.generation = ++s.generations;
      s.weighedBits = std::min(madeBits, fixedBits);
    } else {
      use = nullptr;
      s.weighedBits = 0;
    }
  }
  if (use) {
    for (int y = 0; y < height; ++y) {
      RowState& r = s.rows[y];
      if (r.generation == use->generation) continue;
      if (r.tokenized) s.CodeRow(y, *use);
      else s.Tokenize<false, true>(y, use);
    }
  }
  s.WriteFile(use);
  return {s.file.get(), s.fileSize};
}

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int stride, RowOrder order) {
  PngWriter writer;
  writer.Take(pixels, width, height, stride, order);
  const std::span<const uint8_t> file = writer.Encode();
  return {file.begin(), file.end()};
}

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  const std::vector<uint8_t> bytes = EncodePng(rgb, width, height, width * 3, RowOrder::RgbTopDown);
  return !bytes.empty() && WriteOutputFile(path, bytes.data(), bytes.size());
}

}  // namespace mrv
