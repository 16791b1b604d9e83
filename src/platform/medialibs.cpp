#include "platform/medialibs.h"
#include "platform/lazylibs.h"

#include <dlfcn.h>

#include <cstdio>

// The loaders of the libraries the program opens on first use (medialibs.h,
// lazylibs.h). The build passes each library's soname as found on the build
// machine (MIRAVEL_<NAME>_SONAME); FluidSynth's soname does not follow its
// version.

namespace mrv {

namespace {

struct Library {
  const char* soname;
  void* handle = nullptr;
};

void ReportMissing(const Library& library) {
  const char* why = dlerror();
  std::fprintf(stderr, "miravel: cannot load %s: %s\n", library.soname, why ? why : "unknown error");
}

// Opens a library by its soname along the normal search path.
bool Open(Library& library) {
  library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) ReportMissing(library);
  return library.handle != nullptr;
}

template <typename Function>
bool Bind(const Library& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library.handle, name));
  if (!function) ReportMissing(library);
  return function != nullptr;
}

#define MRV_BIND(library, function) Bind(library, #function, calls.function) &&

const AvUtilCalls* LoadAvUtil() {
  static AvUtilCalls calls;
  Library avutil{MIRAVEL_AVUTIL_SONAME}, swresample{MIRAVEL_SWRESAMPLE_SONAME};
  bool ok = Open(avutil) && Open(swresample) && MRV_AVUTIL_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const FfmpegCalls* LoadFfmpeg() {
  if (!AvUtil()) return nullptr;
  static FfmpegCalls calls;
  Library avformat{MIRAVEL_AVFORMAT_SONAME}, avcodec{MIRAVEL_AVCODEC_SONAME},
      swscale{MIRAVEL_SWSCALE_SONAME};
  bool ok = Open(avformat) && Open(avcodec) && Open(swscale) && MRV_FFMPEG_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const EncoderCalls* LoadEncoders() {
  if (!Ffmpeg()) return nullptr;
  static EncoderCalls calls;
  // Opened again only to take more calls from them: dlopen counts.
  Library avutil{MIRAVEL_AVUTIL_SONAME}, avformat{MIRAVEL_AVFORMAT_SONAME}, avcodec{MIRAVEL_AVCODEC_SONAME};
  bool ok = Open(avutil) && Open(avformat) && Open(avcodec) && MRV_ENCODER_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const FluidCalls* LoadFluid() {
  static FluidCalls calls;
  Library fluidsynth{MIRAVEL_FLUIDSYNTH_SONAME};
  bool ok = Open(fluidsynth) && MRV_FLUID_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const FontCalls* LoadFonts() {
  static FontCalls calls;
  Library fontconfig{MIRAVEL_FONTCONFIG_SONAME}, freetype{MIRAVEL_FREETYPE_SONAME};
  bool ok = Open(fontconfig) && Open(freetype) && MRV_FONT_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const PngCalls* LoadPng() {
  static PngCalls calls;
  Library png{MIRAVEL_PNG_SONAME};
  bool ok = Open(png) && MRV_PNG_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const JpegCalls* LoadJpeg() {
  static JpegCalls calls;
  Library jpeg{MIRAVEL_JPEG_SONAME};
  bool ok = Open(jpeg) && MRV_JPEG_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const VorbisCalls* LoadVorbis() {
  static VorbisCalls calls;
  Library vorbisfile{MIRAVEL_VORBISFILE_SONAME};
  bool ok = Open(vorbisfile) && MRV_VORBIS_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

const DeflateCalls* LoadDeflate() {
  static DeflateCalls calls;
  Library deflate{MIRAVEL_DEFLATE_SONAME};
  bool ok = Open(deflate) && MRV_DEFLATE_FUNCTIONS(MRV_BIND) true;
  return ok ? &calls : nullptr;
}

#undef MRV_BIND

}  // namespace

// The libraries stay loaded for the life of the process, also when a later
// one failed: the calls already taken from them are never handed out then.
const AvUtilCalls* AvUtil() {
  static const AvUtilCalls* calls = LoadAvUtil();
  return calls;
}

const FfmpegCalls* Ffmpeg() {
  static const FfmpegCalls* calls = LoadFfmpeg();
  return calls;
}

const EncoderCalls* Encoders() {
  static const EncoderCalls* calls = LoadEncoders();
  return calls;
}

const FluidCalls* Fluid() {
  static const FluidCalls* calls = LoadFluid();
  return calls;
}

const FontCalls* FontLibraries() {
  static const FontCalls* calls = LoadFonts();
  return calls;
}

const PngCalls* PngLibrary() {
  static const PngCalls* calls = LoadPng();
  return calls;
}

const JpegCalls* JpegLibrary() {
  static const JpegCalls* calls = LoadJpeg();
  return calls;
}

const VorbisCalls* VorbisLibrary() {
  static const VorbisCalls* calls = LoadVorbis();
  return calls;
}

const DeflateCalls* DeflateLibrary() {
  static const DeflateCalls* calls = LoadDeflate();
  return calls;
}

}  // namespace mrv
