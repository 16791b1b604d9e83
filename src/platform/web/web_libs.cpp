#include "platform/medialibs.h"
#include "platform/lazylibs.h"

#include <cstdio>

// The browser build links its libraries into the program (a page has no
// library loader): each table is filled from the linked functions. There is
// no FluidSynth (it needs GLib: the engine's own synthesizer plays MIDI), and
// FFmpeg has its decoders only, so no video is written (--video), said once.

namespace mrv {

namespace {

#define MRV_TAKE(library, function) calls.function = &::function;

const AvUtilCalls* TakeAvUtil() {
  static AvUtilCalls calls;
  MRV_AVUTIL_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const FfmpegCalls* TakeFfmpeg() {
  static FfmpegCalls calls;
  MRV_FFMPEG_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const FontCalls* TakeFonts() {
  static FontCalls calls;
  MRV_FONT_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const PngCalls* TakePng() {
  static PngCalls calls;
  MRV_PNG_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const JpegCalls* TakeJpeg() {
  static JpegCalls calls;
  MRV_JPEG_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const VorbisCalls* TakeVorbis() {
  static VorbisCalls calls;
  MRV_VORBIS_FUNCTIONS(MRV_TAKE)
  return &calls;
}

const DeflateCalls* TakeDeflate() {
  static DeflateCalls calls;
  MRV_DEFLATE_FUNCTIONS(MRV_TAKE)
  return &calls;
}

#undef MRV_TAKE

}  // namespace

const AvUtilCalls* AvUtil() {
  static const AvUtilCalls* calls = TakeAvUtil();
  return calls;
}

const FfmpegCalls* Ffmpeg() {
  static const FfmpegCalls* calls = TakeFfmpeg();
  return calls;
}

const EncoderCalls* Encoders() {
  std::fprintf(stderr, "miravel: the browser build writes no video\n");
  return nullptr;
}

// MIDI is rendered by the engine's own synthesizer (kHostFluidSynth).
const FluidCalls* Fluid() { return nullptr; }

const FontCalls* FontLibraries() {
  static const FontCalls* calls = TakeFonts();
  return calls;
}

const PngCalls* PngLibrary() {
  static const PngCalls* calls = TakePng();
  return calls;
}

const JpegCalls* JpegLibrary() {
  static const JpegCalls* calls = TakeJpeg();
  return calls;
}

const VorbisCalls* VorbisLibrary() {
  static const VorbisCalls* calls = TakeVorbis();
  return calls;
}

const DeflateCalls* DeflateLibrary() {
  static const DeflateCalls* calls = TakeDeflate();
  return calls;
}

}  // namespace mrv
