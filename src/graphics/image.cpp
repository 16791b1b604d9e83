// LoadImage: image tags into surfaces, from loose files, the archives, the
// extraction fallback and decoder plug-ins; the loader commands.
#include "graphics/image.h"

#include <cstdio>


#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "script/limits.h"
#include "platform/lazylibs.h"
#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/text_picture.h"
#include "persist/persist.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/medialibs.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/resource.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// The tag grammar
// ---------------------------------------------------------------------------

namespace {

// A cursor over the tag; past the end it reads '\0'.
struct TagReader {
  const std::string& s;
  size_t i = 0;
  // Looking ahead past the end yields '\0' too, so callers such as Hex6 can peek without checking
  // the length first. End() tells the real end from a zero byte inside the tag.
  char At(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
  bool End() const { return i >= s.size(); }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  // Plain decimal digits (saturating far above any useful value).
  bool Number(int* v) {
    // Without a digit the cursor and *v stay as they were. Clamping after each digit keeps acc *
    // 10 + 9 well inside 64 bits and the result inside an int.
    if (!Digit(At())) return false;
    int64_t acc = 0;
    while (Digit(At())) acc = std::min<int64_t>(acc * 10 + (s[i++] - '0'), 999999999);
    *v = static_cast<int>(acc);
    return true;
  }
  // A sign is consumed even when no digit follows, so after a false return the cursor may have
  // moved. Negating cannot overflow because Number stops at 999999999.
  bool SignedNumber(int* v) {
    bool negative = false;
    if (At() == '-' || At() == '+') {
      negative = At() == '-';
      ++i;
    }
    if (!Number(v)) return false;
    if (negative) *v = -*v;
    return true;
  }
  void Blanks() {
    while (At() == ' ' || At() == '\t') ++i;
  }
  bool Take(char c) {
    if (At() != c) return false;
    ++i;
    return true;
  }
  // The cursor moves only once all six digits are valid. "ff8000" gives 0xFF8000, which callers
  // split as red 255, green 128, blue 0.
  bool Hex6(uint32_t* out) {
    uint32_t v = 0;
    for (int k = 0; k < 6; ++k) {
      const char c = At(k);
      int d = Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v << 4 | static_cast<uint32_t>(d);
    }
    i += 6;
    *out = v;
    return true;
  }
};

// Items may come in any order, separated by blanks or commas, and a repeated item overwrites the
// earlier one. "<b128 rgb255,0,0>" sets brightness 128 and the factors 255, 0, 0. The closing '>'
// is consumed, so the caller continues with the option part or file name.
TagError ParseFilter(TagReader& r, ImageTag* t) {
  r.Take('<');
  for (;;) {
    const char c = r.At();
    if (r.End()) return TagError::Syntax;
    if (c == ' ' || c == ',') {
      ++r.i;
    } else if (c == '>') {
      ++r.i;
      return TagError::None;
    } else if (c == 'r' || c == 'R') {
      ++r.i;
      if (!r.Take('g') && !r.Take('G')) return TagError::Syntax;
      if (!r.Take('b') && !r.Take('B')) return TagError::Syntax;
      int* parts[3] = {&t->rgbRed, &t->rgbGreen, &t->rgbBlue};
      for (int k = 0; k < 3; ++k) {
        r.Blanks();
        // The comma is required before the second and third numbers but not before the first.
        if (k && !r.Take(',')) return TagError::Syntax;
        r.Blanks();
        if (!r.Number(parts[k])) return TagError::Syntax;
      }
      t->rgb = true;
    } else if (c == 'b' || c == 'B') {
      ++r.i;
      if (!r.Number(&t->brightness)) return TagError::Syntax;
    } else {
      return TagError::Syntax;
    }
  }
}

// "/" n "," d "," loop, or "/" n "," "<" d1 x d2 x ... dn ">" "," loop.
TagError ParseCells(TagReader& r, ImageTag* t) {
  // For "/3,<100x200x50>,0" this gives three cells with durations 100, 200 and 50, cellDuration -1
  // and loop mode 0. For "/4,80,1" each cell shares the duration 80.
  r.Take('/');
  int n;
  if (!r.SignedNumber(&n) || !r.Take(',')) return TagError::Syntax;
  t->cells = true;
  t->cellCount = std::max(n, 1);  // no cells at all still means one picture
  t->cellDurations.clear();
  if (r.Take('<')) {
    // The loop counts to n, not to the corrected cellCount, so a zero or negative n reads no
    // durations. A huge n ends with a syntax error as soon as the tag runs out.
    for (int k = 0; k < n; ++k) {
      int d;
      if (!r.SignedNumber(&d)) return TagError::Syntax;
      t->cellDurations.push_back(d);
      if (k + 1 < n) {
        if (r.End()) return TagError::Syntax;
        ++r.i;  // any one separator
      }
    }
    if (!r.Take('>')) return TagError::Syntax;
    // This adds an entry just when n was below 1: cellCount is then 1 while the list is empty, and
    // one zero keeps the two in step.
    t->cellDurations.resize(static_cast<size_t>(t->cellCount), 0);
    t->cellDuration = -1;
  } else {
    if (!r.SignedNumber(&t->cellDuration)) return TagError::Syntax;
    // -1 would mean "per cell" without a list to take the times from.
    t->cellDuration = std::max(t->cellDuration, 0);
  }
  if (!r.Take(',') || !r.SignedNumber(&t->loopMode)) return TagError::Syntax;
  // Loop mode 3 replaces whatever duration was parsed, even the per-cell marker -1. String sprites
  // get the same pair of values in LoadImageOnce.
  if (t->loopMode == 3) t->cellDuration = 16777215;
  return TagError::None;
}

// ":s" [ "/" W "," H "," spacing [ "," type ] ";" ] colours text
TagError ParseStringSprite(TagReader& r, ImageTag* t) {
  // Called with the cursor just after the 's'. Once the colours end, the whole rest of the tag is
  // text, so no ';' closes this form and no file name or cell part can follow.
  t->stringSprite = true;
  StringImageRequest& q = t->sprite;
  if (r.Take('/')) {
    if (!r.SignedNumber(&q.glyphWidth) || !r.Take(',') || !r.SignedNumber(&q.glyphHeight) ||
        !r.Take(',') || !r.SignedNumber(&q.spacing))
      return TagError::Syntax;
    if (r.Take(',')) {
      if (!r.SignedNumber(&q.drawType)) return TagError::Syntax;
      q.typeGiven = true;
    }
    if (!r.Take(';')) return TagError::Syntax;
    q.metricsGiven = true;
  }
  // At most 11 colours are taken, so a twelfth '#' already belongs to the text. Before that limit,
  // a '#' directly after a colour must be followed by six hex digits or the tag is refused.
  while (r.At() == '#' && q.colours.size() < 11) {
    ++r.i;
    uint32_t c;
    if (!r.Hex6(&c)) return TagError::Syntax;
    q.colours.push_back(c);
  }
  if (q.colours.empty()) return TagError::NoSpriteColour;
  q.text = r.s.substr(std::min(r.i, r.s.size()));
  // "$12" selects string variable 12, and anything after the digits is ignored. A lone "$" or "$x"
  // stays literal text. The variable is read later, in LoadImageOnce, so parsing needs no engine
  // state.
  if (q.text.size() > 1 && q.text[0] == '$' && TagReader::Digit(q.text[1])) {
    TagReader v{q.text, 1};
    v.Number(&t->textVariable);
  }
  return TagError::None;
}

}  // namespace

// Example: ":a/3,100,0;chr.bmp" gives mode Alpha, three cells of duration 100, loop mode 0 and
// file "chr.bmp". After an error *t may be partly filled, so its fields are meaningful only with
// TagError::None.
TagError ParseImageTag(const std::string& tag, ImageTag* t) {
  *t = ImageTag{};
  TagReader r{tag};
  if (r.At() == '<') {
    TagError err = ParseFilter(r, t);
    if (err != TagError::None) return err;
  }
  // Without a ':' the rest is the file name as it stands, and options stays false, so
  // LoadImageOnce does not set the animation start.
  if (!r.Take(':')) {
    t->file = tag.substr(std::min(r.i, tag.size()));
    return TagError::None;
  }
  t->options = true;
  r.Blanks();
  // The next line indexes the string directly rather than through At(), so the end has to be ruled
  // out here.
  if (r.End()) return TagError::Syntax;
  const char letter = r.s[r.i++];
  switch (letter) {
    case 'a': t->mode = Alpha; break;
    case 'l': t->mode = LeftUp; break;
    case 'r': t->mode = RightUp; break;
    case 'c': t->mode = Copy; break;
    case '#': {
      uint32_t c;
      if (!r.Hex6(&c)) return TagError::Syntax;
      t->mode = ColorKey;
      t->keyRed = static_cast<int>(c >> 16 & 0xFF);
      t->keyGreen = static_cast<int>(c >> 8 & 0xFF);
      t->keyBlue = static_cast<int>(c & 0xFF);
      break;
    }
    // The key is a number here rather than a colour: keyIndex is set and the red, green and blue
    // keys stay 0.
    case '!':
      if (!r.Number(&t->keyIndex)) return TagError::Syntax;
      t->mode = ColorKey;
      break;
    case 'm': {
      // The mask name ends at the first '/' or ';', so it can contain neither. It is later loaded
      // as a tag of its own and may therefore start with a filter block. Copy is provisional:
      // LoadImageOnce switches to Alpha once picture and mask are joined.
      const size_t start = r.i;
      while (!r.End() && r.At() != '/' && r.At() != ';') ++r.i;
      t->hasMask = true;
      t->maskTag = tag.substr(start, r.i - start);
      t->mode = Copy;
      break;
    }
    case 's':
      return ParseStringSprite(r, t);
    // An unknown letter is accepted: mode stays -1, which leaves the loader's default mode in
    // force.
    default:
      break;
  }
  // Characters other than '/' and ';' are skipped. Each '/' starts a cell description, a later one
  // replacing an earlier one, and the closing ';' is mandatory.
  for (;;) {
    if (r.End()) return TagError::Syntax;
    if (r.Take(';')) break;
    if (r.At() == '/') {
      TagError err = ParseCells(r, t);
      if (err != TagError::None) return err;
      continue;
    }
    ++r.i;
  }
  t->file = tag.substr(std::min(r.i, tag.size()));
  return TagError::None;
}

// ---------------------------------------------------------------------------
// Decoders
// ---------------------------------------------------------------------------

namespace {

// The pointer is dereferenced unchecked, so a decoder must first test that JpegLibrary() is not
// null, as DecodeJpeg does on entry. The same holds for Png().
const JpegCalls& Jpeg() { return *JpegLibrary(); }
const PngCalls& Png() { return *PngLibrary(); }

struct JpegError {
  // This has to stay the first member: JpegFail receives a pointer to mgr and casts it back to the
  // whole JpegError to reach the jump buffer.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps back to the setjmp in
// DecodeJpeg, which cleans up and reports failure.
[[noreturn]] void JpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Surface& out) {
  out.Release();
  if (!data || size == 0 || !JpegLibrary()) return false;
  jpeg_decompress_struct info;
  JpegError err;
  info.err = Jpeg().jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.output_message = JpegQuiet;
  // Any fatal library error after this point lands here with a nonzero value. The handlers must be
  // installed and the jump buffer set before the first call that can fail, which includes creating
  // the decompressor.
  if (setjmp(err.jump)) {
    Jpeg().jpeg_destroy_decompress(&info);
    out.Release();
    return false;
  }
  Jpeg().jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
  Jpeg().jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  Jpeg().jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // The surface holds blue first, hence the BGR order, an extension of libjpeg-turbo. The library
  // has no CMYK to RGB conversion, so those pictures come out as CMYK and are converted row by row
  // below.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // This fills in output_width and output_height before decompression starts, so an oversized
  // picture is refused before the decoder sets up its working buffers.
  Jpeg().jpeg_calc_output_dimensions(&info);
  if (info.output_width > static_cast<JDIMENSION>(kSurfaceMaxSide) ||
      info.output_height > static_cast<JDIMENSION>(kSurfaceMaxSide) ||
      !out.Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height), 24)) {
    Jpeg().jpeg_destroy_decompress(&info);
    out.Release();
    return false;
  }
  Jpeg().jpeg_start_decompress(&info);
  // One row of four bytes per pixel, taken from the library's image pool. The library releases it
  // with the decompressor, so there is no separate free, even after a jump out.
  JSAMPARRAY scratch =
      cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, 4 * info.output_width, 1)
           : nullptr;
  // jpeg_read_scanlines advances output_scanline, which is what ends the loop; y therefore has to
  // be taken before the call.
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    if (!cmyk) {
      JSAMPROW row = out.Row(y);
      Jpeg().jpeg_read_scanlines(&info, &row, 1);
      continue;
    }
    Jpeg().jpeg_read_scanlines(&info, scratch, 1);
    // Adobe CMYK is stored inverted: each channel times K.
    const uint8_t* p = scratch[0];
    uint8_t* d = out.Row(y);
    for (JDIMENSION x = 0; x < info.output_width; ++x, p += 4, d += 3) {
      // The source bytes are C, M, Y, K and the target is blue, green, red, so the order is
      // reversed. With inverted storage, C 255, M 0, Y 0, K 255 means magenta and yellow ink at
      // full and gives pure red.
      d[0] = MulTable[p[2]][p[3]];
      d[1] = MulTable[p[1]][p[3]];
      d[2] = MulTable[p[0]][p[3]];
    }
  }
  Jpeg().jpeg_finish_decompress(&info);
  Jpeg().jpeg_destroy_decompress(&info);
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, Surface& out) {
  out.Release();
  if (!PngLibrary()) return false;
  png_image image;
  // The simplified libpng interface expects a zeroed structure with its version set before reading
  // begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!Png().png_image_begin_read_from_memory(&image, data, size)) return false;
  // Three bytes per pixel with blue first and no alpha channel, matching the 24-bit surface
  // created below.
  image.format = PNG_FORMAT_BGR;
  if (image.width > static_cast<png_uint_32>(kSurfaceMaxSide) ||
      image.height > static_cast<png_uint_32>(kSurfaceMaxSide) ||
      !out.Create(static_cast<int>(image.width), static_cast<int>(image.height), 24)) {
    Png().png_image_free(&image);
    out.Release();
    return false;
  }
  // Bottom-up rows: the first row in memory is the picture's last.
  if (!Png().png_image_finish_read(&image, nullptr, out.bitmap.bits, -out.Stride(), nullptr)) {
    Png().png_image_free(&image);
    out.Release();
    return false;
  }
  // A successful finish_read releases the decoder state itself, so png_image_free is needed only
  // where reading is abandoned.
  return true;
}

// The early returns come before anything else is allocated. After the file is open, all paths run
// through the single cleanup at the end, whose free calls accept null pointers.
bool DecodeFirstFrame(const std::string& path, Surface& out) {
  out.Release();
  const FfmpegCalls* calls = Ffmpeg();
  if (!calls) return false;
  const FfmpegCalls& av = *calls;
  AVFormatContext* format = nullptr;
  if (av.avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av.av_packet_alloc();
  AVFrame* frame = Av().av_frame_alloc();
  bool ok = false;
  const int stream =
      av.avformat_find_stream_info(format, nullptr) >= 0
          ? av.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
          : -1;
  if (stream >= 0) {
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* decoder = av.avcodec_find_decoder(par->codec_id);
    codec = decoder ? av.avcodec_alloc_context3(decoder) : nullptr;
    if (codec && av.avcodec_parameters_to_context(codec, par) >= 0 && av.avcodec_open2(codec, decoder, nullptr) >= 0) {
      bool got = false;
      // A decoder may want several packets before it delivers a picture, so a failed receive just
      // means feeding it the next one. Packets of other streams are skipped, but they too must be
      // unreferenced on each round.
      while (!got && av.av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && av.avcodec_send_packet(codec, packet) >= 0)
          got = av.avcodec_receive_frame(codec, frame) >= 0;
        av.av_packet_unref(packet);
      }
      // A null packet tells the decoder that the input is over, which makes it hand out a picture
      // it was still holding back. Short files may yield their picture only this way.
      if (!got && av.avcodec_send_packet(codec, nullptr) >= 0) got = av.avcodec_receive_frame(codec, frame) >= 0;
      if (got && frame->width > 0 && frame->height > 0 && out.Create(frame->width, frame->height, 24)) {
        SwsContext* sws = av.sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                                         nullptr, nullptr);
        if (sws) {
          // Bottom-up rows: start at the top row and step backwards.
          uint8_t* dst[1] = {out.Row(0)};
          int stride[1] = {-out.Stride()};
          av.sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
          av.sws_freeContext(sws);
          ok = true;
        }
      }
    }
  }
  // Create may have succeeded while the conversion context failed; releasing here keeps the rule
  // that false means an empty surface.
  if (!ok) out.Release();
  Av().av_frame_free(&frame);
  av.av_packet_free(&packet);
  av.avcodec_free_context(&codec);
  av.avformat_close_input(&format);
  return ok;
}

// ---------------------------------------------------------------------------
// LoadImage
// ---------------------------------------------------------------------------

namespace {

std::string Lower(std::string s) {
  // Only ASCII letters change, byte by byte and independent of the locale. The results serve for
  // comparing extensions, not as file names.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Shown(const std::string& sjis) { return SjisToUtf8(sjis); }

// Decodes an MRA picture entry (SPB, or LZSS-packed BMP) into a surface.
void DecodeArchivedImage(Engine& e, const res::ArchiveEntry& entry, Surface& surface) {
  if (entry.kind == res::kStored) ErrorReport(e, "エラー", "BMPが圧縮されていません");
  std::vector<uint8_t> stored;
  // On a failed read nothing is decoded, and the check for an empty surface at the end of
  // LoadImageOnce takes over.
  if (!res::ReadStoredBytes(e, entry, &stored)) return;
  if (entry.kind == res::kSpb) {
    SpbDecode(stored.data(), stored.size(), surface);
    return;
  }
  std::vector<uint8_t> bmp = res::LzssDecodeAll(e.res.lzssRing, stored.data(), stored.size(),
                                                entry.storedSize, entry.decodedSize);
  bmp.resize(bmp.size() + 20, 0);
  surface.LoadBmpMemory(bmp.data(), bmp.size());
}

// Decodes a loose SPB file (path on disk). False when it cannot be read.
bool DecodeSpbFile(const std::string& path, Surface& surface) {
  surface.Release();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, limits::kFileBytes)) return false;
  return SpbDecode(bytes.data(), bytes.size(), surface);
}

// Deletes the file the extraction fallback wrote, however the load ends.
struct ExtractedFile {
  std::string path;
  ~ExtractedFile() {
    if (path.empty()) return;
    // The error_code overload reports failure without a file system exception, which must not
    // escape from a destructor. A file that is already gone is no error.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

// The library of the first decoder plug-in registered for `ext`, or empty.
std::string DecoderFor(const Engine& e, const std::string& ext) {
  // Entries have the form "library|extension", so "foo.dll|tif" yields "foo.dll" for "tif". The
  // comparison is exact and callers pass a lower-cased extension, so an entry registered in
  // capitals does not match.
  for (const std::string& item : e.gfx.loader.decoders) {
    const size_t bar = item.find('|');
    if (bar != std::string::npos && item.substr(bar + 1) == ext) return item.substr(0, bar);
  }
  return {};
}

// Runs GetPicture on a file (flag 0) or on bytes (flag 1). False when the
// plug-in has no GetPicture or fails.
bool CallDecoder(Engine& e, const std::string& library, const std::string& path,
                 const std::vector<uint8_t>* bytes, Surface& s) {
  auto get = reinterpret_cast<res::SusieGetPicture>(
      e.plugins.GetProc(e, res::ResolveLibrary(e, library), "GetPicture"));
  if (!get) return false;
  void* info = nullptr;
  void* pixels = nullptr;
  const int32_t r =
      bytes ? get(reinterpret_cast<const char*>(bytes->data()), static_cast<int32_t>(bytes->size()), 1,
                  &info, &pixels, nullptr, 0)
            : get(path.c_str(), 0, 0, &info, &pixels, nullptr, 0);
  bool ok = false;
  if (r == 0 && info && pixels) {
    // Header and palette as the plug-in gave them, then the rows: a BMP image.
    const uint8_t* h = static_cast<const uint8_t*>(info);
    BmpInfoHeader ih;
    // The fields are copied from their byte offsets in a Windows bitmap info header, which makes
    // no demand on the alignment of the plug-in's memory.
    std::memcpy(&ih.width, h + 4, 4);
    std::memcpy(&ih.height, h + 8, 4);
    std::memcpy(&ih.bitCount, h + 14, 2);
    std::memcpy(&ih.clrUsed, h + 32, 4);
    // A palette exists at 8 bits or fewer: 8 bits give up to 256 entries, 24 bits give none. A
    // nonzero clrUsed below the full count wins, so 16 colours at 8 bits copy 16 entries of 4
    // bytes.
    const int full = ih.bitCount <= 8 ? 1 << ih.bitCount : 0;
    const size_t entries = ih.clrUsed && ih.clrUsed < static_cast<uint32_t>(full) ? ih.clrUsed : full;
    // Height may be negative for rows stored top-down, so its magnitude counts. Widening to 64
    // bits first keeps both abs and the product from overflowing before the limit is tested.
    const int64_t rows = BmpStride(std::abs(int64_t{ih.width}), ih.bitCount) *
                         std::abs(int64_t{ih.height});
    if (ih.width > 0 && ih.height != 0 && rows > 0 && rows <= kSurfaceMaxBytes) {
      std::vector<uint8_t> bmp(kBmpFileHeaderSize);
      bmp[0] = 'B';
      bmp[1] = 'M';
      bmp.insert(bmp.end(), h, h + kBmpInfoHeaderSize + 4 * entries);
      bmp[kBmpFileHeaderSize] = kBmpInfoHeaderSize;  // the header is read as 40 bytes
      // With the line before, this writes the header's size field as a little-endian 32-bit
      // number, whatever size the plug-in had put there.
      bmp[kBmpFileHeaderSize + 1] = bmp[kBmpFileHeaderSize + 2] = bmp[kBmpFileHeaderSize + 3] = 0;
      const uint8_t* px = static_cast<const uint8_t*>(pixels);
      bmp.insert(bmp.end(), px, px + rows);
      ok = s.LoadBmpMemory(bmp.data(), bmp.size());
    }
  }
  // Both blocks belong to this function once GetPicture has returned. They are freed whether or
  // not the picture was usable, and free accepts null.
  std::free(info);
  std::free(pixels);
  return ok;
}

// How a step of the load ended.
enum class Step { Loaded, Miss, Silent };

struct Loader {
  Engine& e;
  Surface& s;
  // A reference to the parsed tag's file name, so the ImageTag must outlive the Loader.
  const std::string& name;  // N, CP932
  ExtractedFile extracted;

  bool Silenced() const {
    const LoaderSettings& l = e.gfx.loader;
    return l.jpegFallback || e.noLoadError || l.placeholder;
  }
  // A silenced miss: with the placeholder flag the picture becomes 2 x 2.
  void Placeholder() {
    // With just jpegFallback or noLoadError set, the surface stays empty. A surface that already
    // holds a picture is left alone.
    if (e.gfx.loader.placeholder && s.Empty()) s.Create(2, 2, 24);
  }
  void CannotOpen() {
    if (!Silenced()) ErrorReport(e, "ロードエラー", Format("ファイル%sを開けません。", Shown(name).c_str()));
    Placeholder();
  }
  void NotInArchive() {
    if (!Silenced())
      ErrorReport(e, "エラー", Format("MRAアーカイブからファイル%sがみつかりません", Shown(name).c_str()));
    Placeholder();
  }

  void JpegFromBytes(const std::vector<uint8_t>& bytes) {
    // Empty input also fails in DecodeJpeg, so an unreadable file ends in this message too. Unlike
    // CannotOpen, it does not consult Silenced().
    if (!DecodeJpeg(bytes.data(), bytes.size(), s))
      ErrorReport(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  }

  // 6e: a file on disk, by the extension of N.
  void LoadFile(const std::string& path) {
    // The extension comes from the tag's name, not from the path, so an extracted temporary file
    // is decoded by the name that was asked for. A name without a dot counts as an extension in
    // full.
    const size_t dot = name.rfind('.');
    const std::string ext = Lower(dot == std::string::npos ? name : name.substr(dot + 1));
    if (ext == "jpg" || ext == "jpeg") {
      std::vector<uint8_t> bytes;
      ReadWholeFile(path, &bytes, limits::kFileBytes);
      JpegFromBytes(bytes);
    } else if (ext == "spb") {
      DecodeSpbFile(path, s);
    } else if (ext == "bmp") {
      s.LoadBmpFile(path);
    } else if (std::string lib = DecoderFor(e, ext); !lib.empty()) {
      // Plug-ins are consulted after JPEG, SPB and BMP but before PNG, so one registered for "png"
      // replaces the built-in decoder, while one registered for "bmp" is not reached.
      CallDecoder(e, lib, path, nullptr, s);
    } else if (ext == "png") {
      std::vector<uint8_t> bytes;
      if (ReadWholeFile(path, &bytes, limits::kFileBytes)) DecodePng(bytes.data(), bytes.size(), s);
    } else {
      CannotOpen();
    }
  }

  // An archived JPEG: from memory while that works, else through "dm.jpg".
  void ArchivedJpeg(const res::ArchiveEntry& entry) {
    std::vector<uint8_t> bytes;
    res::ReadStoredBytes(e, entry, &bytes);
    LoaderSettings& l = e.gfx.loader;
    if (l.jpegFromMemory && DecodeJpeg(bytes.data(), bytes.size(), s)) return;
    // One failure switches decoding from memory off in the shared loader settings, so later
    // archived JPEGs also go straight through the temporary file while the flag stays off.
    l.jpegFromMemory = false;
    // Holding the path in an ExtractedFile removes the copy when this scope is left.
    ExtractedFile copy{e.tempFolder + "dm.jpg"};
    WriteWholeFile(copy.path, bytes.data(), bytes.size());
    std::vector<uint8_t> again;
    ReadWholeFile(copy.path, &again, limits::kFileBytes);
    JpegFromBytes(again);
  }

  // 6a to 6e. Silent: the load ends here without the final check.
  Step Resolve() {
    // A loose file takes precedence over the archive, and the archive over the extraction
    // fallback.
    const std::string path = res::ResolvePath(e, name);
    if (!path.empty()) {
      LoadFile(path);
      return Step::Loaded;
    }
    if (e.res.archiveMode) {
      res::ArchiveEntry entry;
      const bool found = res::LocateInArchive(e, name, &entry);
      // These are simply the last three characters, whether or not a dot precedes them; a shorter
      // name is taken whole.
      const std::string ext3 = Lower(name.size() >= 3 ? name.substr(name.size() - 3) : name);
      if (ext3 == "jpg" || ext3 == "bmp") {
        // A missing JPEG or BMP ends the search here, without the extraction fallback. Loaded
        // means only that LoadImageOnce should go on to its final check.
        if (!found) {
          NotInArchive();
          return Step::Loaded;
        }
        if (ext3 == "jpg") ArchivedJpeg(entry);
        else DecodeArchivedImage(e, entry, s);
        return Step::Loaded;
      }
      if (found) {
        const std::string lib = DecoderFor(e, ext3);
        std::vector<uint8_t> bytes;
        if (!lib.empty()) {
          res::ReadStoredBytes(e, entry, &bytes);
          // If the plug-in fails, control falls through to the extraction fallback, which tries
          // again with a file on disk. The PNG branch below does not do this.
          if (CallDecoder(e, lib, {}, &bytes, s)) return Step::Loaded;
        } else if (ext3 == "png") {
          res::ReadStoredBytes(e, entry, &bytes);
          DecodePng(bytes.data(), bytes.size(), s);
          return Step::Loaded;
        } else {
          CannotOpen();
          return Step::Loaded;
        }
      }
    }
    // 6d: the extraction fallback.
    std::string file = name;
    if (res::ExtractToTemp(e, &file)) {
      // The path is stored before decoding starts, so the temporary file is removed even if
      // LoadFile does not finish normally.
      extracted.path = file;
      LoadFile(file);
      return Step::Loaded;
    }
    if (e.gfx.loader.placeholder) {
      s.Create(2, 2, 24);
      return Step::Loaded;
    }
    const LoaderSettings& l = e.gfx.loader;
    // The surface stays empty without a message. With jpegFallback set, LoadImage sees this and
    // retries under the changed name.
    if (l.jpegFallback || e.noLoadError) return Step::Silent;
    ErrorReport(e, "ロードエラー", Format("ファイル%sを開けません。", Shown(name).c_str()));
  }
};

void ApplyFilters(Engine& e, Surface& s, const ImageTag& t) {
  // Brightness 0 is a real request and turns the picture black; just a negative value means that
  // none was given.
  if (t.brightness < 0 && !t.rgb) return;
  if (s.Empty()) return;
  if (s.BitCount() != 24) ErrorReport(e, "エラー", "フルカラー画像以外ではフィルタはかけられません");
  const int iw = std::min(s.CellWidth(), s.Width());
  // 255 leaves a channel unchanged and larger factors brighten up to the cap: 200 with 128 gives
  // 25600 / 255 = 100, while 200 with 510 gives 400, cut to 255. Factors can reach 999999999,
  // hence the 64-bit product.
  auto scale = [](uint8_t c, int k) { return static_cast<uint8_t>(std::min<int64_t>(255, int64_t{c} * k / 255)); };
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* p = s.Row(y);
    for (int x = 0; x < iw; ++x, p += 3) {
      // Brightness is applied first and the colour factors then scale its rounded result. Pixels
      // are stored blue, green, red.
      if (t.brightness >= 0)
        for (int c = 0; c < 3; ++c) p[c] = scale(p[c], t.brightness);
      if (t.rgb) {
        p[0] = scale(p[0], t.rgbBlue);
        p[1] = scale(p[1], t.rgbGreen);
        p[2] = scale(p[2], t.rgbRed);
      }
    }
  }
}

void LoadImageOnce(Engine& e, Surface& s, const std::string& tag) {
  // Asking again for the tag a surface already carries keeps its pixels and just rewinds to the
  // first cell. A file changed on disk in the meantime is not read again.
  if (!s.name.empty() && s.name == tag) {
    s.cell = 0;
    return;
  }
  s.Reset();
  // The stored name is cut to 511 bytes, so a longer tag does not match the shortcut above and is
  // loaded afresh each time.
  s.name = tag.substr(0, 511);
  s.mode = e.gfx.loader.defaultMode;
  if (!tag.empty() && tag[0] == '*') {
    s.Create(1, 1, 24);
    s.mode = LeftUp;
    return;
  }
  ImageTag t;
  switch (ParseImageTag(tag, &t)) {
    case TagError::None: break;
    case TagError::Syntax: ErrorReport(e, "タグエラー", "タグの指定がおかしいです。");
    case TagError::NoSpriteColour: ErrorReport(e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  }
  if (t.options) s.animStart = e.platform.Ticks();
  // -1 means that the tag named no mode, and the default assigned above remains.
  if (t.mode >= 0) s.mode = t.mode;
  s.keyRed = t.keyRed;
  s.keyGreen = t.keyGreen;
  s.keyBlue = t.keyBlue;
  s.keyIndex = t.keyIndex;
  if (t.cells) {
    s.cellCount = t.cellCount;
    s.cellDuration = t.cellDuration;
    s.cellDurations = t.cellDurations;
    s.loopMode = t.loopMode;
  }
  if (t.stringSprite) {
    StringImageRequest& q = t.sprite;
    // The variable's current content replaces the literal "$n" text; an index beyond the variable
    // table gives an empty text.
    if (t.textVariable >= 0)
      q.text = t.textVariable < limits::kVariables ? e.vars.str[t.textVariable] : std::string();
    CachedStringImage(e.gfx.stringImages, e.upcalls.textLook(e), s, q);
    s.premultiplied = 1;
    s.mode = Alpha;
    // Each colour makes one cell, so a tag with three colours yields three cells showing the same
    // text.
    s.cellCount = static_cast<int32_t>(q.colours.size());
    s.cell = 0;
    s.cellDuration = 16777215;
    s.loopMode = 3;
    s.animStart = e.platform.Ticks();
    return;
  }
  persist::LogFile(e, t.file);

  Loader load{e, s, t.file, {}};
  // Silent skips the mask, the empty-surface error and the filters alike.
  if (load.Resolve() == Step::Silent) return;
  if (!s.Empty()) AddWork(static_cast<uint64_t>(s.bitmap.imageSize) * kWorkDecodedByte);

  if (t.hasMask && !s.Empty()) {
    if (s.cellCount > 1)
      ErrorReport(e, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
    // A 100 x 50 picture becomes 200 x 50, with the picture in columns 0 to 99 and the mask in 100
    // to 199. The size follows the picture, not the mask.
    const int cw = s.CellWidth(), h = s.Height();
    Surface joined, mask;
    joined.Create(2 * cw, h, 24);
    // The mask goes through the full loader, including its own name fallback.
    LoadImage(e, mask, t.maskTag);
    joined.Blit(0, 0, cw, h, s, 0, 0);
    joined.Blit(cw, 0, cw, h, mask, 0, 0);
    // The pixels are held in joined by now, so s can be released and rebuilt at double width. Its
    // mode is set after Reset for that reason.
    s.Release();
    s.Reset();
    s.Create(2 * cw, h, 24);
    s.Blit(0, 0, 2 * cw, h, joined, 0, 0);
    s.mode = Alpha;
  }
  // With jpegFallback an empty surface is not yet an error, because LoadImage still has its second
  // attempt.
  if (s.Empty() && !e.gfx.loader.jpegFallback) ErrorReport(e, "エラー", "ロード失敗!");
  ApplyFilters(e, s, t);
}

}  // namespace

void LoadImage(Engine& e, Surface& s, const std::string& tag) {
  LoadImageOnce(e, s, tag);
  if (!e.gfx.loader.jpegFallback || !s.Empty()) return;
  // Retry with the extension letters b, m, p turned into j, p, g.
  std::string changed = tag;
  const size_t dot = changed.rfind('.');
  if (dot != std::string::npos) {
    size_t p = dot + 1;
    // "a.bmp" becomes "a.jpg" letter by letter, p advancing on each match. "a.jpg" matches no step
    // and stays as it is; the second call then returns early on the unchanged name and the error
    // below follows.
    if (p < changed.size() && changed[p] == 'b') changed[p++] = 'j';
    if (p < changed.size() && changed[p] == 'm') changed[p++] = 'p';
    if (p < changed.size() && changed[p] == 'p') changed[p] = 'g';
  }
  LoadImageOnce(e, s, changed);
  if (s.Empty()) ErrorReport(e, "ロードエラー(JPEGMODE)", Shown(changed));
}

void LoadImageOrPlaceholder(Engine& e, Surface& s, const std::string& tag) {
  LoaderSettings& loader = e.gfx.loader;
  // The previous value is kept because the flag may already be on for the caller and must then
  // stay on.
  const bool placeholder = loader.placeholder;
  loader.placeholder = true;
  LoadImage(e, s, tag);
  loader.placeholder = placeholder;
}

void ConvertToBackground(Engine& e, const std::string& name) {
  const std::string path = res::ResolvePath(e, name);
  std::vector<uint8_t> bytes;
  if (path.empty() || !ReadWholeFile(path, &bytes, limits::kFileBytes)) return;
  Surface scratch;
  // The decoders are tried on the content, one after another until one succeeds, so the file's
  // extension plays no part. The last resort takes the path because it opens the file itself.
  if (!DecodeJpeg(bytes.data(), bytes.size(), scratch) && !DecodePng(bytes.data(), bytes.size(), scratch) &&
      !scratch.LoadBmpMemory(bytes.data(), bytes.size()))
    DecodeFirstFrame(path, scratch);  // GIF and the other formats the media libraries know
  if (scratch.Empty()) return;
  // The picture lands in the top left corner at its own size, without scaling.
  e.gfx.BGSurface.Blit(0, 0, scratch.CellWidth(), scratch.Height(), scratch, 0, 0);
}

}  // namespace mrv::gfx
