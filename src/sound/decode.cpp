/*
 * Turns WAV, Ogg Vorbis and other sound data into interleaved 16-bit stereo at kRate, and renders
 * MIDI songs in the same format. Short sounds are decoded whole into a Pcm: plain PCM goes
 * straight to the resampler, Vorbis through OggDecoder, and other WAV formats are rewrapped and
 * handed to AudioReader. AudioReader also streams: Read pulls DecodeMore until enough converted
 * samples wait in pending_, and Rewind goes back to the start. MidiSynth needs Open before Start,
 * then renders block by block in Read. The codec and synthesizer libraries are reached through
 * call tables, so a function checks that its library loaded before the first call.
 */
#include "sound/decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/limits.h"
#include "platform/files.h"
#include "platform/lazylibs.h"
#include "platform/platform.h"
#include "platform/medialibs.h"
#include "platform/platform.h"

namespace mrv::snd {

namespace {

// Counted in frames, not samples: a stereo frame is two int16_t values, which is why sample
// vectors below are sized at twice a frame count.
constexpr int64_t kMaxFrames = static_cast<int64_t>(limits::kChannelSoundSeconds) * kRate;

// Reads little-endian. The top byte is widened to unsigned first, since shifting a byte of 0x80 or
// more by 24 would overflow an int. The caller must make sure that four bytes exist at `at`.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// libvorbisfile's calls, once VorbisLibrary() has loaded them (an open file).
const VorbisCalls& Vorbis() { return *VorbisLibrary(); }

// The log level is global to FFmpeg, so setting it once is enough. The library must already be
// loaded here.
void QuietFfmpeg() {
  static bool done = false;
  if (!done) Av().av_log_set_level(AV_LOG_FATAL);
  done = true;
}

// The channel counts and rates a sound file may have; anything else is
// damage, refused at once (a resampler for a rate of a billion takes many
// seconds to build before it fails).
bool PlayableFormat(int channels, int64_t rate) {
  // The rate is 64-bit so that a WAV header's unsigned 32-bit rate is compared as it stands
  // instead of turning negative.
  return channels >= 1 && channels <= limits::kMaxSoundChannels && rate >= limits::kMinSampleRate &&
         rate <= limits::kMaxSampleRate;
}

// A converter from (layout, format, rate) to 44100 Hz 16-bit stereo. A mono
// source goes to both sides at full level, as the platform mixer plays it.
SwrContext* MakeConverter(const AVChannelLayout& in, AVSampleFormat format, int rate) {
  if (!PlayableFormat(in.nb_channels, rate)) return nullptr;
  AVChannelLayout inLayout{};
  // A layout without a valid native channel mask is replaced by FFmpeg's default for the same
  // channel count, so the resampler gets named channels to mix from.
  if (in.order == AV_CHANNEL_ORDER_NATIVE && Av().av_channel_layout_check(&in))
    Av().av_channel_layout_copy(&inLayout, &in);
  else
    Av().av_channel_layout_default(&inLayout, in.nb_channels);
  AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* s = nullptr;
  if (Av().swr_alloc_set_opts2(&s, &out, AV_SAMPLE_FMT_S16, kRate, &inLayout, format, rate, 0,
                          nullptr) < 0) {
    Av().av_channel_layout_uninit(&inLayout);
    return nullptr;
  }
  // The matrix has one row per output side and one column for the single input. It must be set
  // before swr_init; the default mix would play a mono source more quietly.
  if (inLayout.nb_channels == 1) {
    const double both[2] = {1.0, 1.0};
    Av().swr_set_matrix(s, both, 1);
  }
  Av().av_channel_layout_uninit(&inLayout);
  // swr_free also nulls the pointer, so a failed init is returned as null like the other failures.
  if (Av().swr_init(s) < 0) Av().swr_free(&s);
  return s;
}

// Converts `frames` input frames (null: flush) and appends them to `out`.
void ConvertAppend(SwrContext* s, const uint8_t** in, int frames, std::vector<int16_t>* out) {
  // An upper bound that includes samples the resampler still holds from earlier calls. The vector
  // is grown to it, then cut to what was really written: if 1100 frames were possible and 1000
  // came, it ends 2000 samples longer than before.
  int capacity = Av().swr_get_out_samples(s, frames);
  if (capacity <= 0) return;
  size_t old = out->size();
  out->resize(old + 2 * static_cast<size_t>(capacity));
  uint8_t* dst = reinterpret_cast<uint8_t*>(out->data() + old);
  int got = Av().swr_convert(s, &dst, capacity, in, frames);
  // An error from swr_convert is negative and counts as zero frames, which leaves the earlier
  // samples as they were.
  out->resize(old + 2 * static_cast<size_t>(std::max(got, 0)));
  AddWork(4 * static_cast<uint64_t>(std::max(got, 0)) * kWorkDecodedByte);
}

// The decoding loops check the limit between blocks, so the last block or the final flush can pass
// it; the excess is cut here.
void CapFrames(Pcm* pcm) {
  if (pcm->Frames() > kMaxFrames) pcm->samples.resize(2 * static_cast<size_t>(kMaxFrames));
}

// Converts interleaved PCM (u8 or s16, native channel order) to the mixer's format.
bool ConvertPcm(const uint8_t* data, size_t frames, int channels, AVSampleFormat format, int rate,
                Pcm* out) {
  // Must succeed before the first Av() call below.
  if (!AvUtil()) return false;
  AVChannelLayout layout{};
  Av().av_channel_layout_default(&layout, channels);
  SwrContext* s = MakeConverter(layout, format, rate);
  Av().av_channel_layout_uninit(&layout);
  if (!s) return false;
  size_t frameBytes = static_cast<size_t>(channels) * Av().av_get_bytes_per_sample(format);
  out->samples.clear();
  // Estimates the resampled length to avoid regrowing: 22050 frames at 22050 Hz give 44100 + 64
  // frames. Dividing by rate relies on MakeConverter having refused unplayable rates above.
  out->samples.reserve(2 * static_cast<size_t>(std::min<int64_t>(
                               kMaxFrames, static_cast<int64_t>(frames) * kRate / rate + 64)));
  constexpr size_t kChunk = 8192;
  // Feeds the source in pieces, so a long sound stops soon after the frame limit: 20000 frames go
  // in as 8192, 8192 and 3616.
  for (size_t done = 0; done < frames && out->Frames() < kMaxFrames; done += kChunk) {
    const uint8_t* in = data + done * frameBytes;
    ConvertAppend(s, &in, static_cast<int>(std::min(kChunk, frames - done)), &out->samples);
  }
  // A resampler holds back some input for its filter; without this flush the end of the sound
  // would be lost.
  ConvertAppend(s, nullptr, 0, &out->samples);
  Av().swr_free(&s);
  CapFrames(out);
  return out->Frames() > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------

// Matches the four bytes of `tag` from *pos on. A byte that breaks a partial
// match starts the search again at the following byte.
static bool FindTag(const Bytes& f, size_t* pos, const char* tag) {
  int matched = 0;
  while (*pos < f.size()) {
    uint8_t b = f[(*pos)++];
    if (b == static_cast<uint8_t>(tag[matched])) {
      // On success *pos stands just past the tag; on failure it has reached the end of the file.
      if (++matched == 4) return true;
    } else {
      matched = 0;
    }
  }
  return false;
}

// Finds the two chunks by searching for their tags rather than by walking the chunk list, and does
// not look at the RIFF header. When it returns false, `out` may already be partly filled.
bool ScanWave(const Bytes& file, WaveFile* out) {
  size_t pos = 0;
  if (!FindTag(file, &pos, "fmt ") || file.size() - pos < 4) return false;
  uint32_t recordLength = U32(file, pos);
  pos += 4;
  // The record is cut to the shortest of its stated length, 146 bytes and the rest of the file. At
  // least 16 bytes are required because the fields read below span offsets 0 to 15.
  size_t take = std::min<size_t>({recordLength, 146, file.size() - pos});
  if (take < 16) return false;
  out->record.assign(file.begin() + static_cast<ptrdiff_t>(pos),
                     file.begin() + static_cast<ptrdiff_t>(pos + take));
  out->formatTag = U16(file, pos);
  out->channels = U16(file, pos + 2);
  out->rate = U32(file, pos + 4);
  out->bytesPerSecond = U32(file, pos + 8);
  out->blockAlign = U16(file, pos + 12);
  out->bits = U16(file, pos + 14);
  pos += take;
  if (!FindTag(file, &pos, "data") || file.size() - pos < 4) return false;
  uint32_t dataLength = U32(file, pos);
  pos += 4;
  out->dataOffset = pos;
  // A stated length beyond the end of the file is cut: 1000000 claimed with 500 bytes left gives
  // 500. DecodeWave can therefore use dataSize without checking it against the file again.
  out->dataSize = std::min<size_t>(dataLength, file.size() - pos);
  return true;
}

// Decodes anything FFmpeg reads, whole, into `out`.
static bool DecodeWhole(std::shared_ptr<const Bytes> bytes, Pcm* out) {
  // The reader shares ownership of the bytes and closes itself when this function returns.
  AudioReader reader;
  std::string error;
  if (!reader.OpenMemory(std::move(bytes), &error)) return false;
  out->samples.clear();
  constexpr int kChunk = 16384;
  for (;;) {
    size_t old = out->samples.size();
    // Makes room for a full chunk, then trims to the frames delivered. Read returns zero only when
    // the stream has nothing more, which ends the loop.
    out->samples.resize(old + 2 * kChunk);
    int got = reader.Read(out->samples.data() + old, kChunk);
    out->samples.resize(old + 2 * static_cast<size_t>(got));
    if (got == 0 || out->Frames() >= kMaxFrames) break;
  }
  CapFrames(out);
  // Growing in steps can leave much spare capacity, which would otherwise be held as long as the
  // sound is kept.
  out->samples.shrink_to_fit();
  return out->Frames() > 0;
}

// Format tag 1 is plain PCM, and at 8 or 16 bits it needs no codec, only the resampler. The rest
// goes through FFmpeg. An empty data chunk is a failure, not a silent sound.
bool DecodeWave(const Bytes& file, Pcm* out) {
  WaveFile w;
  if (!ScanWave(file, &w) || w.dataSize == 0) return false;
  if (!PlayableFormat(w.channels, w.rate)) return false;
  if (w.formatTag == 1 && (w.bits == 8 || w.bits == 16)) {
    // The frame size is worked out from channels and bits, not taken from the header's blockAlign.
    // Division drops an incomplete last frame: 1003 bytes of 16-bit stereo make 250 frames.
    size_t block = static_cast<size_t>(w.channels) * (w.bits / 8);
    return ConvertPcm(file.data() + w.dataOffset, w.dataSize / block, w.channels,
                      w.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, static_cast<int>(w.rate),
                      out);
  }
  // Any other format: a RIFF file of just these two chunks, decoded by FFmpeg.
  size_t recordSize = w.record.size();
  // The 28 bytes are "RIFF" and its size (8), "WAVEfmt " (8), the record size (4), and "data" and
  // its size (8). The RIFF size leaves out its own first 8 bytes, so a 16-byte record with 1000
  // data bytes makes a 1044-byte file that states 1036.
  auto riff = std::make_shared<Bytes>(28 + recordSize + w.dataSize);
  uint8_t* p = riff->data();
  // Writes at p and moves it on without a bounds check; the pieces put below must add up to
  // exactly the size allocated above.
  auto put = [&p](const void* bytes, size_t n) {
    std::memcpy(p, bytes, n);
    p += n;
  };
  auto put32 = [&put](uint32_t v) {
    uint8_t le[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    put(le, 4);
  };
  put("RIFF", 4);
  put32(static_cast<uint32_t>(riff->size() - 8));
  put("WAVEfmt ", 8);
  put32(static_cast<uint32_t>(recordSize));
  put(w.record.data(), recordSize);
  put("data", 4);
  put32(static_cast<uint32_t>(w.dataSize));
  put(file.data() + w.dataOffset, w.dataSize);
  return DecodeWhole(std::move(riff), out);
}

// ---------------------------------------------------------------------------
// OGG
// ---------------------------------------------------------------------------

OggDecoder::~OggDecoder() { OggClose(); }

// Follows fread: it copies what is left, up to the request, and returns a count of items, not
// bytes. The subtraction cannot wrap, because SeekCallback refuses positions past the end.
size_t OggDecoder::ReadCallback(void* ptr, size_t size, size_t count, void* self) {
  auto* d = static_cast<OggDecoder*>(self);
  size_t want = size * count;
  size_t left = d->file_->size() - d->position_;
  size_t n = std::min(want, left);
  if (n == 0) return 0;  // also an empty file, whose data() may be null
  std::memcpy(ptr, d->file_->data() + d->position_, n);
  d->position_ += n;
  return size ? n / size : 0;
}

// Follows fseek: 0 on success, -1 with the position unchanged for a target outside the file. The
// end itself is a legal target, which the library uses to learn the length.
int OggDecoder::SeekCallback(void* self, int64_t offset, int whence) {
  auto* d = static_cast<OggDecoder*>(self);
  int64_t base = whence == SEEK_SET ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(d->position_)
                                      : static_cast<int64_t>(d->file_->size());
  int64_t p = base + offset;
  if (p < 0 || p > static_cast<int64_t>(d->file_->size())) return -1;
  d->position_ = static_cast<size_t>(p);
  return 0;
}

long OggDecoder::TellCallback(void* self) {
  return static_cast<long>(static_cast<OggDecoder*>(self)->position_);
}

// Keeps a pointer to `file` and does not copy it, so the caller must keep the bytes alive and
// unchanged until OggClose. The output values are written only on success.
bool OggDecoder::OggOpen(const Bytes& file, uint16_t* channels, uint32_t* rate,
                         uint32_t* pcmBytes) {
  OggClose();
  if (!VorbisLibrary()) return false;
  file_ = &file;
  position_ = 0;
  vf_ = new OggVorbis_File;
  // There is no close callback because the bytes belong to the caller.
  ov_callbacks cb{ReadCallback, SeekCallback, nullptr, TellCallback};
  // After a failed open the library has already cleared the structure, so it is just deleted,
  // without ov_clear.
  if (Vorbis().ov_open_callbacks(this, vf_, nullptr, 0, cb) != 0) {
    delete vf_;
    vf_ = nullptr;
    return false;
  }
  vorbis_info* info = Vorbis().ov_info(vf_, -1);
  if (!info || !PlayableFormat(info->channels, info->rate)) {
    OggClose();
    return false;
  }
  *channels = static_cast<uint16_t>(info->channels);
  *rate = static_cast<uint32_t>(info->rate);
  // The total is negative when the length cannot be known, and is then reported as 0. The product
  // is taken in 64 bits and capped to fit the 32-bit result.
  ogg_int64_t total = Vorbis().ov_pcm_total(vf_, -1);
  int64_t bytes = total > 0 ? total * info->channels * 2 : 0;
  *pcmBytes = static_cast<uint32_t>(std::min<int64_t>(bytes, 0xFFFFFFF0));
  // -1 means that no link has been read yet, so OggDecode accepts the first one without comparing
  // formats.
  link_ = -1;
  return true;
}

// Fills `dst` across as many reads as it takes, since ov_read usually returns far less than asked.
// A result below `bytes` means the end, an error, too many holes or a change of format.
uint32_t OggDecoder::OggDecode(uint8_t* dst, uint32_t bytes) {
  if (!vf_) return 0;
  vorbis_info* first = Vorbis().ov_info(vf_, 0);
  uint32_t done = 0;
  int holes = 0;
  while (done < bytes) {
    int link = 0;
    // The constants ask for little-endian, two-byte, signed samples.
    long n = Vorbis().ov_read(vf_, reinterpret_cast<char*>(dst + done),
                     static_cast<int>(std::min<uint32_t>(bytes - done, 65536)), 0, 2, 1, &link);
    // Up to 63 holes in one call are skipped; the 64th falls through to the next test, where the
    // negative code ends the loop.
    if (n == OV_HOLE && ++holes < 64) continue;  // damaged pages: skip them
    if (n <= 0) break;
    if (link != link_) {
      // A chained stream must keep the format the output was opened with.
      vorbis_info* info = Vorbis().ov_info(vf_, link);
      // The block just read is not added to `done`, so samples of a differing link never reach the
      // caller. link_ keeps its old value, so the next call compares again.
      if (link_ >= 0 && (!info || info->channels != first->channels || info->rate != first->rate))
        break;
      link_ = link;
    }
    done += static_cast<uint32_t>(n);
  }
  return done;
}

// Can be called repeatedly: a null vf_ skips the work. ov_clear frees what the structure holds,
// not the structure, so the delete must follow it.
void OggDecoder::OggClose() {
  if (vf_) {
    Vorbis().ov_clear(vf_);
    delete vf_;
    vf_ = nullptr;
  }
  file_ = nullptr;
}

// Vorbis orders 3 to 8 channels differently from the WAV order FFmpeg's
// layouts use; reorders one block of interleaved frames in place.
static void VorbisToNativeOrder(int16_t* s, size_t frames, int channels) {
  // Indexed by channel count, then by position in a Vorbis frame. Rows end at 8 channels, which is
  // also the most this function can take.
  static const uint64_t kOrder[9][8] = {
      {}, {}, {},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_RIGHT, AV_CH_BACK_LEFT, AV_CH_BACK_RIGHT},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT, AV_CH_BACK_LEFT, AV_CH_BACK_RIGHT},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT, AV_CH_BACK_LEFT, AV_CH_BACK_RIGHT,
       AV_CH_LOW_FREQUENCY},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT, AV_CH_SIDE_LEFT, AV_CH_SIDE_RIGHT,
       AV_CH_BACK_CENTER, AV_CH_LOW_FREQUENCY},
      {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT, AV_CH_SIDE_LEFT, AV_CH_SIDE_RIGHT,
       AV_CH_BACK_LEFT, AV_CH_BACK_RIGHT, AV_CH_LOW_FREQUENCY}};
  // Mono and stereo have the same order in both schemes.
  if (channels < 3) return;
  uint64_t mask = 0;
  for (int c = 0; c < channels; ++c) mask |= kOrder[channels][c];
  // Native order sorts channels by ascending mask bit, so a channel's place is the number of used
  // bits below its own. For three channels Vorbis sends left, center, right; their bits are 1, 4
  // and 2, giving places 0, 2 and 1, so the frame becomes left, right, center.
  int to[8];
  for (int c = 0; c < channels; ++c)
    to[c] = __builtin_popcountll(mask & (kOrder[channels][c] - 1));
  int16_t tmp[8];
  for (size_t f = 0; f < frames; ++f, s += channels) {
    for (int c = 0; c < channels; ++c) tmp[to[c]] = s[c];
    std::memcpy(s, tmp, sizeof(int16_t) * static_cast<size_t>(channels));
  }
}

// Decodes in blocks of 8192 frames. Stereo at kRate is appended unchanged; other formats pass
// through a converter. On early returns the OggDecoder destructor closes the stream.
bool DecodeOgg(const Bytes& file, Pcm* out) {
  OggDecoder ogg;
  uint16_t channels = 0;
  uint32_t rate = 0, pcmBytes = 0;
  if (!ogg.OggOpen(file, &channels, &rate, &pcmBytes)) return false;
  size_t frameBytes = 2u * channels;
  // The PCM size is a hint only: a damaged file may decode to more or less.
  out->samples.clear();
  out->samples.reserve(2 * static_cast<size_t>(std::min<int64_t>(
                               kMaxFrames, static_cast<int64_t>(pcmBytes / frameBytes) * kRate /
                                                   rate + 64)));
  // Stays null when the stream already has the output format, so such a file does not need FFmpeg
  // at all.
  SwrContext* s = nullptr;
  if (channels != 2 || rate != static_cast<uint32_t>(kRate)) {
    if (!AvUtil()) return false;
    AVChannelLayout layout{};
    Av().av_channel_layout_default(&layout, channels);
    s = MakeConverter(layout, AV_SAMPLE_FMT_S16, static_cast<int>(rate));
    Av().av_channel_layout_uninit(&layout);
    if (!s) return false;
  }
  std::vector<int16_t> block(8192 * static_cast<size_t>(channels));
  while (out->Frames() < kMaxFrames) {
    uint32_t got = ogg.OggDecode(reinterpret_cast<uint8_t*>(block.data()),
                                 static_cast<uint32_t>(block.size() * 2));
    size_t frames = got / frameBytes;
    if (frames == 0) break;
    if (!s) {
      out->samples.insert(out->samples.end(), block.begin(),
                          block.begin() + static_cast<ptrdiff_t>(2 * frames));
      AddWork(4 * frames * kWorkDecodedByte);
      continue;
    }
    // Must come before the conversion, because the converter reads channels in native order.
    VorbisToNativeOrder(block.data(), frames, channels);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(block.data());
    ConvertAppend(s, &in, static_cast<int>(frames), &out->samples);
  }
  if (s) {
    ConvertAppend(s, nullptr, 0, &out->samples);
    Av().swr_free(&s);
  }
  ogg.OggClose();
  CapFrames(out);
  return out->Frames() > 0;
}

// ---------------------------------------------------------------------------
// FFmpeg reader
// ---------------------------------------------------------------------------

int ReadMemory(void* opaque, uint8_t* buf, int size) {
  auto* r = static_cast<AudioReader*>(opaque);
  int64_t left = static_cast<int64_t>(r->memory_->size()) - r->memoryPos_;
  // FFmpeg expects this code at the end of the data; a read callback should not return 0 for it.
  if (left <= 0) return AVERROR_EOF;
  int n = static_cast<int>(std::min<int64_t>(size, left));
  std::memcpy(buf, r->memory_->data() + r->memoryPos_, static_cast<size_t>(n));
  r->memoryPos_ += n;
  return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* r = static_cast<AudioReader*>(opaque);
  int64_t size = static_cast<int64_t>(r->memory_->size());
  // A query for the total size, not a move: the position must stay where it is.
  if (whence & AVSEEK_SIZE) return size;
  // The force flag can be combined with the origin and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->memoryPos_ : size;
  int64_t p = base + offset;
  if (p < 0 || p > size) return AVERROR(EINVAL);
  r->memoryPos_ = p;
  return p;
}

// Two layouts the converter treats alike (MakeConverter) give equal records.
AudioReader::Format AudioReader::FormatOf(const AVChannelLayout& layout, int sampleFormat,
                                          int rate) {
  // A layout that MakeConverter would replace by the default is recorded with mask 0, so a change
  // between two such layouts of equal channel count does not rebuild the converter.
  const bool native = layout.order == AV_CHANNEL_ORDER_NATIVE && Av().av_channel_layout_check(&layout);
  return {rate, sampleFormat, layout.nb_channels, native ? layout.u.mask : 0};
}

AudioReader::~AudioReader() { Close(); }

// Returns the reader to its unopened state from any stage of opening, so Open can use it after a
// failure. path_ and memory_ are kept, because Rewind needs them to open again.
void AudioReader::Close() {
  // Anything open means the libraries were loaded.
  if (format_ || io_ || codec_ || packet_) {
    const FfmpegCalls& av = *Ffmpeg();
    // Closing the input does not free an I/O context supplied from outside, so io_ is freed
    // separately, and after it.
    if (format_) av.avformat_close_input(&format_);
    if (io_) {
      // Frees the buffer the context holds now: FFmpeg may have replaced the one allocated in
      // Open.
      Av().av_freep(&io_->buffer);
      av.avio_context_free(&io_);
    }
    av.avcodec_free_context(&codec_);
    av.av_packet_free(&packet_);
  }
  if (swr_) Av().swr_free(&swr_);
  if (frame_) Av().av_frame_free(&frame_);
  stream_ = -1;
  input_ = {};
  draining_ = ended_ = false;
  errors_ = 0;
  pending_.clear();
  pendingRead_ = 0;
}

bool AudioReader::OpenFile(const std::string& path, std::string* error) {
  Close();
  path_ = path;
  // Open chooses between memory and path by whether memory_ is set, so it has to be dropped here.
  memory_.reset();
  return Open(error);
}

bool AudioReader::OpenMemory(std::shared_ptr<const Bytes> bytes, std::string* error) {
  Close();
  path_.clear();
  memory_ = std::move(bytes);
  return Open(error);
}

bool AudioReader::Open(std::string* error) {
  // Appends FFmpeg's own description for a negative code. Code 0 stands for failures found here
  // and makes no library call, which matters when the libraries did not load.
  auto fail = [&](int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    if (code < 0) Av().av_strerror(code, text, sizeof text);
    *error = code < 0 ? std::string(what) + ": " + text : what;
    Close();
    return false;
  };
  const FfmpegCalls* calls = Ffmpeg();
  if (!calls) return fail(0, "cannot open");
  const FfmpegCalls& av = *calls;
  QuietFfmpeg();
  AddWork(kWorkDecoderOpen);
  format_ = av.avformat_alloc_context();
  // Where the container names the codec, FFmpeg still probes the packets for
  // a stream of another kind inside (DTS in a WAV file) up to its whole
  // probing size: for a WAV file that is all of it, milliseconds at every
  // opening. A few packets find such streams as well.
  format_->max_probe_packets = 4;
  int r;
  if (memory_) {
    memoryPos_ = 0;
    constexpr int kIoBuffer = 32768;
    auto* buf = static_cast<uint8_t*>(Av().av_malloc(kIoBuffer));
    // The context keeps `this` for the callbacks, so the reader must stay at the same address
    // while it is open.
    io_ = av.avio_alloc_context(buf, kIoBuffer, 0, this, ReadMemory, nullptr, SeekMemory);
    format_->pb = io_;
    // On failure FFmpeg frees format_ and nulls it; io_ is still ours and is released by Close.
    r = av.avformat_open_input(&format_, nullptr, nullptr, nullptr);
  } else {
    r = av.avformat_open_input(&format_, path_.c_str(), nullptr, nullptr);
  }
  if (r < 0) return fail(r, "cannot open");
  if ((r = av.avformat_find_stream_info(format_, nullptr)) < 0) return fail(r, "cannot read");
  const AVCodec* decoder = nullptr;
  stream_ = av.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream_ < 0 || !decoder) return fail(stream_ < 0 ? stream_ : 0, "no audio");
  codec_ = av.avcodec_alloc_context3(decoder);
  if ((r = av.avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar)) < 0 ||
      (r = av.avcodec_open2(codec_, decoder, nullptr)) < 0)
    return fail(r, "cannot decode");
  if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) return fail(0, "no audio");
  if (!PlayableFormat(codec_->ch_layout.nb_channels, codec_->sample_rate)) {
    const std::string what = std::to_string(codec_->ch_layout.nb_channels) + " channels at " +
                             std::to_string(codec_->sample_rate) + " Hz cannot be played";
    return fail(0, what.c_str());
  }
  swr_ = MakeConverter(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
  if (!swr_) return fail(0, "cannot convert");
  // input_ describes what swr_ was built for; the two must change together, or DecodeMore would
  // feed frames to the wrong converter.
  input_ = FormatOf(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
  packet_ = av.av_packet_alloc();
  frame_ = Av().av_frame_alloc();
  return true;
}

// Takes one step: collects a frame, or feeds one packet. True means that calling again may help,
// even if nothing was added to pending_; false means the stream is over.
bool AudioReader::DecodeMore() {
  if (ended_ || !codec_) return false;
  const FfmpegCalls& av = *Ffmpeg();
  // Frames are collected before new input is given, so the decoder has room when a packet is sent.
  int r = av.avcodec_receive_frame(codec_, frame_);
  if (r == 0) {
    // The count covers errors in a row, so scattered damage in a long file never adds up to the
    // limit.
    errors_ = 0;
    // The decoder's context follows the frames it decodes ahead, so each
    // frame is compared with what the converter was made for.
    const Format format = FormatOf(frame_->ch_layout, frame_->format, frame_->sample_rate);
    if (!(format == input_)) {
      // The stream changed its format: finish the old converter, start a new one.
      ConvertAppend(swr_, nullptr, 0, &pending_);
      Av().swr_free(&swr_);
      swr_ = MakeConverter(frame_->ch_layout, static_cast<AVSampleFormat>(frame_->format),
                           frame_->sample_rate);
      input_ = format;
      if (!swr_) {
        ended_ = true;
        return false;
      }
    }
    // extended_data covers both layouts: one pointer for interleaved samples, one per channel for
    // planar ones.
    ConvertAppend(swr_, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples,
                  &pending_);
    Av().av_frame_unref(frame_);
    return true;
  }
  // The decoder wants input. While draining there is none left to give, so that is taken as the
  // end.
  if (r == AVERROR(EAGAIN)) {
    if (draining_) {
      ended_ = true;
      return false;
    }
    r = av.av_read_frame(format_, packet_);
    // The end of the file and read errors are handled alike. The null packet makes the decoder
    // release the frames it still holds, which later calls collect before AVERROR_EOF arrives.
    if (r < 0) {
      draining_ = true;
      av.avcodec_send_packet(codec_, nullptr);
      return true;
    }
    // Packets of other streams, such as cover art, are read and dropped. The 65th error in a row
    // ends the stream.
    if (packet_->stream_index == stream_ && av.avcodec_send_packet(codec_, packet_) < 0 &&
        ++errors_ > 64) {
      ended_ = true;
    }
    av.av_packet_unref(packet_);
    return !ended_;
  }
  // The decoder is empty or beyond use: the converter's held samples are flushed so that the last
  // moments are still heard.
  if (r == AVERROR_EOF || draining_ || ++errors_ > 64) {
    ConvertAppend(swr_, nullptr, 0, &pending_);
    ended_ = true;
    return false;
  }
  return true;  // a damaged frame: go on with the next packet
}

// Returns fewer frames than asked only once the stream has ended, and 0 when nothing is left.
// pending_ counts samples, hence the halving.
int AudioReader::Read(int16_t* out, int frames) {
  while ((pending_.size() - pendingRead_) / 2 < static_cast<size_t>(frames) && DecodeMore()) {
  }
  size_t take = std::min((pending_.size() - pendingRead_) / 2, static_cast<size_t>(frames));
  if (take == 0) return 0;  // (nothing pending: the buffer may not even exist)
  std::memcpy(out, pending_.data() + pendingRead_, take * 4);
  // Consumed samples are first just skipped by an offset, as erasing them at each call would move
  // the rest every time. They are removed when the buffer is used up or more than 65536 lie behind
  // the offset.
  pendingRead_ += 2 * take;
  if (pendingRead_ == pending_.size()) {
    pending_.clear();
    pendingRead_ = 0;
  } else if (pendingRead_ > 1 << 16) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pendingRead_));
    pendingRead_ = 0;
  }
  return static_cast<int>(take);
}

bool AudioReader::Rewind() {
  // A seek to the start keeps what the opening found (opening again probes
  // the whole start of the file anew, milliseconds for each loop); a file
  // that cannot seek is opened again.
  if (codec_ && swr_ &&
      Ffmpeg()->avformat_seek_file(format_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
    // Drops what the decoder remembers from before the seek, which would otherwise leak into the
    // restarted sound.
    Ffmpeg()->avcodec_flush_buffers(codec_);
    Av().swr_free(&swr_);
    // A fresh converter is needed: the old one may hold the tail of the last pass, or have been
    // built for a format the stream changed to later.
    swr_ = MakeConverter(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
    input_ = FormatOf(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
    draining_ = ended_ = false;
    errors_ = 0;
    pending_.clear();
    pendingRead_ = 0;
    if (swr_) return true;
  }
  std::string error;
  if (memory_) return OpenMemory(memory_, &error);
  // Copied because OpenFile assigns to path_ and should not be handed a reference to that same
  // member.
  std::string path = path_;
  return OpenFile(path, &error);
}

// ---------------------------------------------------------------------------
// MIDI
// ---------------------------------------------------------------------------

static void QuietFluid(int, const char*, void*) {}

// Objects go in reverse order of creation: Stop deletes the player, which uses the synth, and the
// synth goes before its settings.
MidiSynth::~MidiSynth() {
  Stop();
  if (!synth_) return;  // nothing was made: FluidSynth may not even be loaded
  const FluidCalls& fl = *Fluid();
  fl.delete_fluid_synth(synth_);
  fl.delete_fluid_settings(settings_);
}

// kHostFluidSynth picks the engine: FluidSynth when true, own_ when false. Once a soundfont is
// loaded, further calls succeed at once and ignore the new path and gain.
bool MidiSynth::Open(const std::string& soundFont, double gain, std::string* error) {
  if (!kHostFluidSynth) {
    if (own_.Loaded()) return true;
    Bytes file;
    std::string why;
    if (!ReadWholeFile(soundFont, &file, limits::kFileBytes)) {
      *error = "cannot read the soundfont " + soundFont;
      return false;
    }
    if (!own_.LoadSoundFont(file, &why)) {
      *error = "cannot load the soundfont " + soundFont + ": " + why;
      return false;
    }
    own_.SetGain(gain);
    return true;
  }
  if (synth_) return true;
  const FluidCalls* calls = Fluid();
  if (!calls) {
    *error = "there is no MIDI synthesizer (FluidSynth)";
    return false;
  }
  const FluidCalls& fl = *calls;
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fl.fluid_set_log_function(level, QuietFluid, nullptr);
  settings_ = fl.new_fluid_settings();
  fl.fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
  fl.fluid_settings_setnum(settings_, "synth.gain", gain);
  // The player then advances with the samples rendered instead of the system clock, so the tempo
  // stays right however early or late Read is called.
  fl.fluid_settings_setstr(settings_, "player.timing-source", "sample");
  synth_ = fl.new_fluid_synth(settings_);
  if (!synth_ || fl.fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the soundfont " + soundFont;
    // Both pointers are nulled after deletion, so a later Open starts over and the destructor does
    // not delete them again.
    if (synth_) fl.delete_fluid_synth(synth_);
    fl.delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    return false;
  }
  return true;
}

// Rebuilds the song in a plain form: a 14-byte header, then nothing but MTrk chunks with lengths
// that fit the data. `song` must not be the same object as `file`, which is read while `song`
// grows.
bool StandardMidi(const Bytes& file, Bytes* song) {
  auto be32 = [&file](uint64_t at) {
    return static_cast<uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
  };
  auto be16 = [&file](uint64_t at) { return static_cast<uint16_t>(file[at] << 8 | file[at + 1]); };
  auto is = [&file](uint64_t at, const char* tag) { return !std::memcmp(file.data() + at, tag, 4); };
  // Offsets and lengths are 64-bit: no chunk length can wrap a walk back.
  uint64_t begin = 0, end = file.size();
  // RIFF RMID: the standard MIDI file is the "data" chunk.
  if (end >= 20 && is(0, "RIFF") && is(8, "RMID")) {
    // Chunks are padded to even length: one of 5 bytes at offset 12 is followed by the next at 12
    // + 8 + 5 + 1 = 26. Without a "data" chunk, begin stays 0 and the MThd test below fails.
    for (uint64_t at = 12; at + 8 <= end;) {
      uint64_t len = U32(file, at + 4);
      if (is(at, "data")) {
        begin = at + 8;
        end = std::min(end, begin + len);
        break;
      }
      at += 8 + len + (len & 1);
    }
  }
  if (end - begin < 14 || !is(begin, "MThd")) return false;
  const uint64_t headerLength = be32(begin + 4);
  const uint16_t format = be16(begin + 8), division = be16(begin + 12);
  // Header lengths above 6 are accepted if they fit in the file. A division of zero would leave
  // the song without a time base.
  if (headerLength < 6 || headerLength > end - begin - 8 || format > 2 || division == 0) return false;
  song->assign(file.begin() + static_cast<ptrdiff_t>(begin),
               file.begin() + static_cast<ptrdiff_t>(begin + 14));
  // The extra bytes of a longer header were not copied, so the big-endian length in bytes 4 to 7
  // is rewritten as 6.
  song->at(7) = 6;
  song->at(4) = song->at(5) = song->at(6) = 0;
  // The header's own track count is replaced by the number of tracks found: a file that claims 3
  // but holds 2 gets 2. The field has 16 bits, hence the loop's limit.
  int tracks = 0;
  for (uint64_t at = begin + 8 + headerLength; at + 8 <= end && tracks < 0xFFFF;) {
    // A track that claims to run past the end is cut to what is there, so the copy stays in bounds
    // and the walk ends at `end`.
    const uint64_t len = std::min<uint64_t>(be32(at + 4), end - at - 8);
    if (is(at, "MTrk")) {
      const uint8_t head[8] = {'M', 'T', 'r', 'k', static_cast<uint8_t>(len >> 24),
                               static_cast<uint8_t>(len >> 16), static_cast<uint8_t>(len >> 8),
                               static_cast<uint8_t>(len)};
      song->insert(song->end(), head, head + 8);
      song->insert(song->end(), file.begin() + static_cast<ptrdiff_t>(at + 8),
                   file.begin() + static_cast<ptrdiff_t>(at + 8 + len));
      ++tracks;
    }
    at += 8 + len;
  }
  (*song)[10] = static_cast<uint8_t>(tracks >> 8);
  (*song)[11] = static_cast<uint8_t>(tracks);
  return tracks > 0;
}

bool MidiSynth::Start(const Bytes& midi, bool loop) {
  // Playback stops before song_ is overwritten. song_ is then kept for the whole playback, as
  // Begin reads it again for each loop.
  Stop();
  if (!kHostFluidSynth) return own_.Loaded() && StandardMidi(midi, &song_) && own_.Start(song_, loop);
  if (!synth_ || !StandardMidi(midi, &song_)) return false;
  loop_ = loop;
  return Begin();
}

// The player plays the song once; looping starts a new one at its end (a
// broken or empty file given to FluidSynth's own looping never ends).
bool MidiSynth::Begin() {
  const FluidCalls& fl = *Fluid();
  if (player_) fl.delete_fluid_player(player_);
  player_ = fl.new_fluid_player(synth_);
  if (!player_) return false;
  if (fl.fluid_player_add_mem(player_, song_.data(), song_.size()) != FLUID_OK) {
    fl.delete_fluid_player(player_);
    player_ = nullptr;
    return false;
  }
  fl.fluid_player_play(player_);
  songFrames_ = 0;
  tailFrames_ = 0;
  return true;
}

// own_ is stopped whichever engine is in use.
void MidiSynth::Stop() {
  own_.Stop();
  if (!player_) return;
  const FluidCalls& fl = *Fluid();
  fl.fluid_player_stop(player_);
  fl.delete_fluid_player(player_);
  player_ = nullptr;
  // Silences notes still sounding and resets the channels, so nothing carries over into the next
  // song. Begin skips this, so notes ring on across a loop.
  fl.fluid_synth_system_reset(synth_);
}

int MidiSynth::Read(int16_t* out, int frames) {
  if (!kHostFluidSynth) return own_.Read(out, frames);
  if (!player_) return 0;
  const FluidCalls& fl = *Fluid();
  if (fl.fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
    // A song that lasted under a tenth of a second, 4410 frames at 44100 Hz, is not looped;
    // otherwise an empty one would be restarted at every call.
    if (loop_ && songFrames_ >= kRate / 10) {
      if (!Begin()) return 0;
    } else {
      // Let the last notes ring out, at most two seconds.
      if (fl.fluid_synth_get_active_voice_count(synth_) == 0 || tailFrames_ > 2 * kRate) return 0;
      tailFrames_ += frames;
    }
  }
  // Both sides go to the same buffer, left from index 0 and right from index 1, each in steps of
  // two, which interleaves them.
  fl.fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
  songFrames_ += frames;
  return frames;
}

}  // namespace mrv::snd
