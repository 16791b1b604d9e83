// Sound decoding into the mixer's format (44100 Hz, 16-bit stereo):
// WAV files read the engine's way, OGG through the "oggdec" calls
// (libvorbisfile), any other format through FFmpeg, MIDI through FluidSynth
// or the engine's own synthesizer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/softsynth.h"

struct OggVorbis_File;
struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct AVIOContext;
struct AVChannelLayout;
struct SwrContext;
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace mrv::snd {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------

// The wave-format record and the sample data found by ScanWave.
struct WaveFile {
  uint16_t formatTag = 0, channels = 0;
  uint32_t rate = 0, bytesPerSecond = 0;
  uint16_t blockAlign = 0, bits = 0;
  Bytes record;                 // the format record as read (at most 146 bytes)
  size_t dataOffset = 0;        // sample data: offset and size within the file,
  size_t dataSize = 0;          //   the size cut to what the file holds
};

// Finds the "fmt " record and the "data" block by scanning the bytes (no
// chunk walk). False when either tag is missing or the record is too short.
bool ScanWave(const Bytes& file, WaveFile* out);

// Decodes a WAV file: PCM read straight, any other format tag converted
// through FFmpeg. False when nothing playable is found.
bool DecodeWave(const Bytes& file, Pcm* out);

// ---------------------------------------------------------------------------
// OGG: the decoder calls of the channels, over a file held in memory
// ---------------------------------------------------------------------------

class OggDecoder {
 public:
  ~OggDecoder();
  // Opens the file; the output is 16-bit PCM with `channels` channels at `rate`.
  bool OggOpen(const Bytes& file, uint16_t* channels, uint32_t* rate, uint32_t* pcmBytes);
  // Decodes up to `bytes` bytes of PCM into `dst`; returns the bytes written
  // (fewer at the end of the data or at damage that ends it).
  uint32_t OggDecode(uint8_t* dst, uint32_t bytes);
  void OggClose();

 private:
  OggVorbis_File* vf_ = nullptr;
  const Bytes* file_ = nullptr;
  size_t position_ = 0;
  int link_ = -1;               // logical stream being decoded
  static size_t ReadCallback(void* ptr, size_t size, size_t count, void* self);
  static int SeekCallback(void* self, int64_t offset, int whence);
  static long TellCallback(void* self);
};

// Decodes a whole OGG file through the decoder calls.
bool DecodeOgg(const Bytes& file, Pcm* out);

// ---------------------------------------------------------------------------
// Streams: FFmpeg for music and CD tracks, FluidSynth for MIDI
// ---------------------------------------------------------------------------

// Reads an audio file of any format FFmpeg knows, frame by frame, converted.
class AudioReader {
 public:
  AudioReader() = default;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
  ~AudioReader();
  // Opens a file on disk. False with a reason when it holds no decodable audio.
  bool OpenFile(const std::string& path, std::string* error);
  // Opens a file held in memory.
  bool OpenMemory(std::shared_ptr<const Bytes> bytes, std::string* error);
  // Reads up to `frames` frames; fewer only at the end (0: nothing more).
  int Read(int16_t* out, int frames);
  // Starts again from the beginning.
  bool Rewind();

 private:
  bool Open(std::string* error);
  void Close();
  bool DecodeMore();            // false at the end

  // What the converter takes: rate, sample format, channels and their mask
  // (0 for a layout without one).
  struct Format {
    int rate = 0, sampleFormat = -1, channels = 0;
    uint64_t mask = 0;
    bool operator==(const Format&) const = default;
  };
  static Format FormatOf(const AVChannelLayout& layout, int sampleFormat, int rate);

  std::string path_;                       // the file, or
  std::shared_ptr<const Bytes> memory_;    //   its bytes
  int64_t memoryPos_ = 0;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  Format input_;                           // the converter's input
  bool draining_ = false, ended_ = false;
  int errors_ = 0;                         // decoding errors in a row
  std::vector<int16_t> pending_;           // converted frames not yet read
  size_t pendingRead_ = 0;                 // samples of pending_ already read
  friend int ReadMemory(void*, uint8_t*, int);
  friend int64_t SeekMemory(void*, int64_t, int);
};

// Finds the standard MIDI file in `file` (alone, or the "data" chunk of a
// RIFF RMID file) and writes it to *song as the synthesizer reads it safely:
// a header of 6 bytes and the track chunks alone, each cut to what the file
// holds, their count in the header. False when there is no valid header
// (its length must lie within the file, the format be 0 to 2, the division
// not 0) or no track. FluidSynth walks the chunks itself without these
// checks: a length that points back makes it loop for ever.
bool StandardMidi(const Bytes& file, Bytes* song);

// One synthesizer with a General MIDI soundfont, playing one song:
// FluidSynth, or where the host has none (kHostFluidSynth) the engine's own.
class MidiSynth {
 public:
  MidiSynth() = default;
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;
  ~MidiSynth();
  // Loads the soundfont (once). `gain` is the synthesizer's master gain.
  bool Open(const std::string& soundFont, double gain, std::string* error);
  // Starts a song (a standard MIDI file, or one wrapped in RIFF RMID).
  // False when the bytes are not a MIDI file.
  bool Start(const Bytes& midi, bool loop);
  void Stop();
  // Renders up to `frames` frames; 0 once the song and its release ended.
  int Read(int16_t* out, int frames);

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  bool Begin();                 // a new player for song_
  fluid_player_t* player_ = nullptr;
  Bytes song_;                  // the standard MIDI file being played
  bool loop_ = false;
  int64_t songFrames_ = 0;      // frames rendered since the song (re)started
  int tailFrames_ = 0;          // frames rendered after the song ended
  SoftSynth own_;               // the synthesizer where there is no FluidSynth
};

}  // namespace mrv::snd
