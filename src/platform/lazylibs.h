// The libraries of text, pictures, OGG sound and PNG writing, loaded on
// first use like the media libraries (platform/medialibs.h): a run that
// draws no text, reads no JPEG or PNG, plays no OGG and writes no PNG loads
// none of them, and the start does not pay for linking them.
//
// Each function loads its libraries once (safe from any thread) and returns
// the table of calls, or nullptr when a library or one of its functions is
// missing; that is reported once on stderr.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

// Every call made through a table: X(library, function).
#define MRV_FONT_FUNCTIONS(X)          \
  X(fontconfig, FcConfigSubstitute)    \
  X(fontconfig, FcDefaultSubstitute)   \
  X(fontconfig, FcFontList)            \
  X(fontconfig, FcFontMatch)           \
  X(fontconfig, FcFontSetDestroy)      \
  X(fontconfig, FcLangSetHasLang)      \
  X(fontconfig, FcObjectSetBuild)      \
  X(fontconfig, FcObjectSetDestroy)    \
  X(fontconfig, FcPatternAddString)    \
  X(fontconfig, FcPatternCreate)       \
  X(fontconfig, FcPatternDestroy)      \
  X(fontconfig, FcPatternGetBool)      \
  X(fontconfig, FcPatternGetInteger)   \
  X(fontconfig, FcPatternGetLangSet)   \
  X(fontconfig, FcPatternGetString)    \
  X(freetype, FT_Done_Face)            \
  X(freetype, FT_Done_FreeType)        \
  X(freetype, FT_Get_Char_Index)       \
  X(freetype, FT_Get_Sfnt_Table)       \
  X(freetype, FT_GlyphSlot_Embolden)   \
  X(freetype, FT_Init_FreeType)        \
  X(freetype, FT_Load_Glyph)           \
  X(freetype, FT_Load_Sfnt_Table)      \
  X(freetype, FT_New_Face)             \
  X(freetype, FT_Render_Glyph)         \
  X(freetype, FT_Set_Pixel_Sizes)

#define MRV_PNG_FUNCTIONS(X)                  \
  X(png, png_image_begin_read_from_memory)    \
  X(png, png_image_finish_read)               \
  X(png, png_image_free)

#define MRV_JPEG_FUNCTIONS(X)              \
  X(jpeg, jpeg_CreateDecompress)           \
  X(jpeg, jpeg_calc_output_dimensions)     \
  X(jpeg, jpeg_destroy_decompress)         \
  X(jpeg, jpeg_finish_decompress)          \
  X(jpeg, jpeg_mem_src)                    \
  X(jpeg, jpeg_read_header)                \
  X(jpeg, jpeg_read_scanlines)             \
  X(jpeg, jpeg_start_decompress)           \
  X(jpeg, jpeg_std_error)

#define MRV_VORBIS_FUNCTIONS(X)        \
  X(vorbisfile, ov_clear)              \
  X(vorbisfile, ov_info)               \
  X(vorbisfile, ov_open_callbacks)     \
  X(vorbisfile, ov_pcm_total)          \
  X(vorbisfile, ov_read)

#define MRV_DEFLATE_FUNCTIONS(X) \
  X(deflate, libdeflate_adler32) \
  X(deflate, libdeflate_crc32)

#define MRV_LAZY_CALL(library, function) decltype(&::function) function = nullptr;

namespace mrv {

struct FontCalls {      // fontconfig and FreeType
  MRV_FONT_FUNCTIONS(MRV_LAZY_CALL)
};
struct PngCalls {       // libpng's simplified reader
  MRV_PNG_FUNCTIONS(MRV_LAZY_CALL)
};
struct JpegCalls {      // libjpeg's decompressor
  MRV_JPEG_FUNCTIONS(MRV_LAZY_CALL)
};
struct VorbisCalls {    // libvorbisfile
  MRV_VORBIS_FUNCTIONS(MRV_LAZY_CALL)
};
struct DeflateCalls {   // libdeflate's checksums (the PNG writer codes its own stream)
  MRV_DEFLATE_FUNCTIONS(MRV_LAZY_CALL)
};

const FontCalls* FontLibraries();
// The family text is drawn in when a game names none that is installed
// (fonts-ipafont-gothic); the menus and dialogs prefer it too.
inline constexpr const char* kTextFamily = "IPAGothic";
const PngCalls* PngLibrary();
const JpegCalls* JpegLibrary();
const VorbisCalls* VorbisLibrary();
const DeflateCalls* DeflateLibrary();

}  // namespace mrv

#undef MRV_LAZY_CALL
