#include "platform/medialibs.h"

#include <dlfcn.h>

#include <cstdio>

// The build passes each library's soname as found on the build machine
// (MIRAVEL_<NAME>_SONAME); FluidSynth's soname does not follow its version.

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

const FluidCalls* LoadFluid() {
  static FluidCalls calls;
  Library fluidsynth{MIRAVEL_FLUIDSYNTH_SONAME};
  bool ok = Open(fluidsynth) && MRV_FLUID_FUNCTIONS(MRV_BIND) true;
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

const FluidCalls* Fluid() {
  static const FluidCalls* calls = LoadFluid();
  return calls;
}

}  // namespace mrv
