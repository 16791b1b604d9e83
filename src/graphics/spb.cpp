// SPB pictures: the decoder and the encoder of the archive's picture
// entries (kind 1), and the archive tool's choice of an entry's encoding,
// which reads the picture to choose.

#include <algorithm>
#include <cstring>

#include "graphics/image.h"
#include "resource/bits.h"
#include "resource/codec.h"

namespace mrv::gfx {

using res::BitReader;
using res::BitWriter;

// ---------------------------------------------------------------------------
// SPB
// ---------------------------------------------------------------------------

namespace {

// One group's value width from its code: 0, 1 .. 2, 3 .. 8.
template <class Next>
inline int GroupWidth(uint32_t k, Next next) {
  return k == 0 ? 0 : k < 7 ? static_cast<int>(k) + 2 : static_cast<int>(next()) + 1;
}

// The next value of the running v from w bits d.
inline uint32_t Step(uint32_t v, int w, uint32_t d) {
  if (w == 8) return d;
  return d & 1 ? v + (d + 1) / 2 : v - d / 2;
}

// Decodes one channel's values in walk order into out[0 .. n). False when
// the stream ran out (the rest stays as it was).
bool DecodeChannel(BitReader& in, uint8_t* out, uint64_t n) {
  uint32_t v = in.Get(8);
  out[0] = static_cast<uint8_t>(v);
  uint64_t i = 1;
  // Whole groups while the buffer holds the longest one (3 + 1 + 4 x 8 bits).
  while (n - i >= 4) {
    if (in.Count() < 36) in.Refill();
    if (in.Count() < 36) break;
    const int w = GroupWidth(in.Take(3), [&] { return in.Take(1); });
    for (int k = 0; k < 4; ++k) {
      if (w) v = Step(v, w, in.Take(w));
      out[i + static_cast<uint64_t>(k)] = static_cast<uint8_t>(v);
    }
    i += 4;
  }
  // The rest bit by bit; a last group may run past the picture.
  while (i < n) {
    const int w = GroupWidth(in.Get(3), [&] { return in.Get(1); });
    for (int k = 0; k < 4; ++k) {
      if (w) v = Step(v, w, in.Get(w));
      if (i < n) out[i++] = static_cast<uint8_t>(v);
    }
    if (in.Overrun()) return false;
  }
  return !in.Overrun();
}

// The serpentine walk: the top row left to right, the next right to left ...
struct Walk {
  int w, x = 0, y = 0, dir = 1;
  explicit Walk(int width) : w(width) {}
  void Step() {
    const int nx = x + dir;
    if (nx >= 0 && nx < w) {
      x = nx;
    } else {
      ++y;
      dir = -dir;
    }
  }
};

inline int BitsFor(uint32_t d) { return d ? 32 - __builtin_clz(d) : 0; }

}  // namespace

bool SpbDecode(const uint8_t* src, size_t size, Surface& out) {
  out.Release();
  BitReader in(src, size);
  const int w = static_cast<int>(in.Get(16));
  const int h = static_cast<int>(in.Get(16));
  if (in.Overrun() || w == 0 || h == 0) return false;
  // Every channel needs 8 bits and at least 3 bits for every 4 pixels
  // after the first: a stream with under half of that is not a picture.
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  const uint64_t least = 3 * (8 + (pixels - 1 + 3) / 4 * 3);
  if (uint64_t(size) * 8 - 32 < least / 2) return false;
  if (!out.Create(w, h, 24)) return false;

  // Each channel in walk order, then laid out along the serpentine rows.
  std::vector<uint8_t> walk(pixels);
  for (int c = 0; c < 3; ++c) {
    std::fill(walk.begin(), walk.end(), 0);
    const bool whole = DecodeChannel(in, walk.data(), pixels);
    for (int y = 0; y < h; ++y) {
      const uint8_t* from = walk.data() + uint64_t(y) * w;
      uint8_t* row = out.Row(y) + c;
      if (y % 2 == 0)
        for (int x = 0; x < w; ++x) row[3 * x] = from[x];
      else
        for (int x = 0; x < w; ++x) row[3 * (w - 1 - x)] = from[x];
    }
    if (!whole) break;  // the rest stays black
  }
  return true;
}

std::vector<uint8_t> SpbEncode(const Surface& picture) {
  const int w = picture.Width(), h = picture.Height();
  BitWriter out;
  out.Put(static_cast<uint32_t>(w), 16);
  out.Put(static_cast<uint32_t>(h), 16);
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  for (int c = 0; c < 3; ++c) {
    uint32_t v = picture.Row(0)[c];
    out.Put(v, 8);
    Walk walk(w);
    uint64_t left = pixels - 1;
    while (left > 0) {
      uint8_t target[4] = {};
      uint32_t code[4] = {};
      const int n = static_cast<int>(std::min<uint64_t>(4, left));
      for (int i = 0; i < n; ++i) {
        walk.Step();
        target[i] = picture.Row(walk.y)[3 * walk.x + c];
      }
      // The smallest width that reaches each target from the running value.
      int bits = 0;
      uint32_t run = v;
      for (int i = 0; i < n; ++i) {
        const int delta = static_cast<int8_t>(static_cast<uint8_t>(target[i] - run));
        code[i] = delta > 0 ? uint32_t(2 * delta - 1) : uint32_t(-2 * delta);
        bits = std::max(bits, BitsFor(code[i]));
        run = target[i];
      }
      if (bits > 7) bits = 8;
      if (bits == 0) {
        out.Put(0, 3);
      } else if (bits <= 2) {
        out.Put(7, 3);
        out.Put(static_cast<uint32_t>(bits - 1), 1);
      } else {
        out.Put(static_cast<uint32_t>(bits - 2), 3);
      }
      for (int i = 0; i < 4; ++i) {
        if (bits == 8) {
          v = i < n ? target[i] : 0;
          out.Put(v, 8);
        } else if (bits) {
          const uint32_t d = i < n ? code[i] : 0;
          out.Put(d, bits);
          v = d & 1 ? v + (d + 1) / 2 : v - d / 2;
        }
      }
      left -= static_cast<uint64_t>(n);
    }
  }
  return out.Finish();
}



// ---------------------------------------------------------------------------
// Packing one file
// ---------------------------------------------------------------------------

// The last three characters, lower-cased: how the engine picks a decoder
// for an archived picture.
static std::string Extension3(const std::string& name) {
  std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : name;
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

// Read in place by their players or decoders: they stay stored.
static bool ReadInPlace(const std::string& ext) {
  static const char* const kInPlace[] = {"jpg", "peg", "png", "gif", "ogg", "mp3", "wav",
                                         "mid", "avi", "mpg", "mp4", "wmv"};
  for (const char* e : kInPlace)
    if (ext == e) return true;
  return false;
}

bool PackFile(const std::string& name, const std::vector<uint8_t>& bytes, res::PackMethod method,
              res::PackedEntry* out, std::string* error) {
  out->name = name;
  out->decodedSize = static_cast<uint32_t>(bytes.size());
  if (bytes.size() > 0xFFFFFFFFull) {
    *error = "larger than 4 GiB";
    return false;
  }
  const std::string ext = Extension3(name);
  const bool bmp = ext == "bmp";
  Surface picture;
  const bool picture24 = bmp && picture.LoadBmpMemory(bytes.data(), bytes.size()) &&
                         picture.BitCount() == 24 && picture.Width() <= 0xFFFF &&
                         picture.Height() <= 0xFFFF && picture.Width() > 0 && picture.Height() > 0;
  const bool automatic = method == res::PackMethod::Auto;
  if (automatic)
    method = picture24 ? res::PackMethod::Spb
             : bmp     ? res::PackMethod::Lzss
             : ReadInPlace(ext) ? res::PackMethod::Stored
                                : res::PackMethod::Lzss;  // kept only where smaller, below
  const bool lzssIfSmaller = automatic && method == res::PackMethod::Lzss && !bmp;

  if (method == res::PackMethod::Stored) {
    if (bmp) {
      *error = "a .bmp entry must be SPB or LZSS: the engine does not load stored BMP entries";
      return false;
    }
    out->kind = 0;
    out->data = bytes;
    return true;
  }
  if (method == res::PackMethod::Spb) {
    if (!picture24) {
      *error = "SPB holds 24-bit BMP pictures only";
      return false;
    }
    out->kind = 1;
    out->data = SpbEncode(picture);
    Surface back;
    bool same = SpbDecode(out->data.data(), out->data.size(), back) &&
                back.Width() == picture.Width() && back.Height() == picture.Height();
    for (int y = 0; same && y < picture.Height(); ++y)
      same = std::memcmp(back.Row(y), picture.Row(y), 3 * static_cast<size_t>(picture.Width())) == 0;
    if (!same) {
      *error = "SPB encoding did not decode back exactly";
      return false;
    }
    if (!automatic) return true;
    // A picture that LZSS packs smaller (few colours, long runs) is kept so.
    res::PackedEntry lzss;
    if (PackFile(name, bytes, res::PackMethod::Lzss, &lzss, error) && lzss.data.size() < out->data.size())
      *out = std::move(lzss);
    return true;
  }
  std::vector<uint8_t> packed = res::LzssEncode(bytes.data(), bytes.size());
  res::LzssRing ring;
  if (res::LzssDecodeAll(ring, packed.data(), packed.size(), static_cast<uint32_t>(packed.size()),
                    bytes.size()) != bytes) {
    *error = "LZSS encoding did not decode back exactly";
    return false;
  }
  if (lzssIfSmaller && packed.size() >= bytes.size()) {
    out->kind = 0;
    out->data = bytes;
    return true;
  }
  out->kind = 2;
  out->data = std::move(packed);
  return true;
}

}  // namespace mrv::gfx
