// Image tags and the picture decoders behind LoadImage.
//
// A tag: an optional filter block "<b128>" or "<rgb255,0,0>", an optional
// option part ":" letter [cells] ";" and the file name; or ":s" and a string
// sprite; or "*" and anything (a 1 x 1 slot picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "resource/archive_table.h"

namespace mrv::gfx {

// What a tag asks for.
struct ImageTag {
  int brightness = -1;               // <bK>: K, or -1
  bool rgb = false;                  // <rgbR,G,B>
  int rgbRed = 0, rgbGreen = 0, rgbBlue = 0;

  bool options = false;              // an option part was given
  int mode = -1;                     // the mode it sets, or -1 (the default stays)
  int keyRed = 0, keyGreen = 0, keyBlue = 0, keyIndex = 0;
  bool hasMask = false;              // ":m"
  std::string maskTag;

  bool cells = false;                // a cell description was given
  int cellCount = 1;
  int cellDuration = 0;              // -1: per cell
  std::vector<int32_t> cellDurations;
  int loopMode = 0;

  bool stringSprite = false;         // ":s"
  StringImageRequest sprite;         // colours, metrics; text filled below
  int textVariable = -1;             // "$n": the text is string variable n

  std::string file;                  // the file name (CP932)
};

enum class TagError { None, Syntax, NoSpriteColour };

// Parses a tag (CP932, at most a few hundred bytes). Never reads outside it.
TagError ParseImageTag(const std::string& tag, ImageTag* out);

// Decoders of picture bytes into a 24-bit (or palettised) surface. False,
// with the surface empty, when the bytes hold no picture.
bool DecodeJpeg(const uint8_t* data, size_t size, Surface& out);
bool DecodePng(const uint8_t* data, size_t size, Surface& out);
// The first picture of a file the media libraries read (GIF and others).
bool DecodeFirstFrame(const std::string& path, Surface& out);

// SPB, the archives' picture encoding (entry kind 1): decodes a stream into
// `out` (a 24-bit surface of the stream's size). False, with `out` empty,
// when the header is unusable (a zero or oversized side, or far fewer bits
// than the picture needs). A stream that ends early leaves the rest of the
// picture black.
bool SpbDecode(const uint8_t* src, size_t size, Surface& out);
// Encodes a 24-bit surface (at most 65535 pixels a side) as SPB.
std::vector<uint8_t> SpbEncode(const Surface& picture);

// The archive tool's packing of one file under a normalised name. Auto: SPB
// for 24-bit BMP pictures (LZSS when that is smaller), LZSS for other BMP
// pictures, the file as it is for pictures, sounds and movies that the
// engine reads in place, LZSS for anything else where it is smaller. Every
// packed entry is decoded again and compared. False with *error set when the
// method cannot hold the file.
bool PackFile(const std::string& name, const std::vector<uint8_t>& bytes, res::PackMethod method,
              res::PackedEntry* out, std::string* error);

// `convgif`: the picture file `name` (CP932), decoded by whichever decoder
// knows it, is copied into the background; nothing happens when none does.
void ConvertToBackground(Engine& e, const std::string& name);

}  // namespace mrv::gfx
