#include "sound/softsynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "script/limits.h"
#include "sound/mixer.h"

namespace mrv::snd {

// ---------------------------------------------------------------------------
// The soundfont
// ---------------------------------------------------------------------------

namespace {

// Generators, by their number in the file.
enum Gen {
  kStartOffset = 0, kEndOffset = 1, kLoopStartOffset = 2, kLoopEndOffset = 3, kStartCoarse = 4,
  kEndCoarse = 12, kPan = 17, kDelayVolEnv = 33, kAttackVolEnv = 34, kHoldVolEnv = 35,
  kDecayVolEnv = 36, kSustainVolEnv = 37, kReleaseVolEnv = 38, kKeyToVolEnvHold = 39,
  kKeyToVolEnvDecay = 40, kInstrument = 41, kKeyRange = 43, kVelRange = 44, kLoopStartCoarse = 45,
  kKeynum = 46, kVelocity = 47, kAttenuation = 48, kLoopEndCoarse = 50, kCoarseTune = 51,
  kFineTune = 52, kSampleId = 53, kSampleModes = 54, kScaleTuning = 56, kExclusiveClass = 57,
  kRootKey = 58, kGenCount = 61
};

// A zone's generators: the values it sets, the rest unset.
struct Zone {
  std::array<int16_t, kGenCount> value{};
  uint64_t set = 0;               // bit n: generator n is set
  int link = -1;                  // the instrument (preset zone) or sample (instrument zone)
  bool Has(int g) const { return set >> g & 1; }
  void Put(int g, int16_t v) { value[g] = v; set |= uint64_t{1} << g; }
  int Lo(int g) const { return Has(g) ? static_cast<uint8_t>(value[g]) : 0; }
  int Hi(int g) const { return Has(g) ? static_cast<uint8_t>(value[g] >> 8) : 127; }
};

// A preset or an instrument: its global zone and its zones.
struct Part {
  Zone global;
  std::vector<Zone> zones;
};

struct Sample {
  uint32_t start, end, loopStart, loopEnd, rate;
  uint8_t pitch;
  int8_t correction;
};

struct Preset {
  uint16_t bank, program;
  Part part;
};

}  // namespace

struct SoundFont {
  std::vector<int16_t> data;      // every sample's frames, mono
  std::vector<Sample> samples;
  std::vector<Part> instruments;
  std::vector<Preset> presets;
};

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Chunk {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The sub-chunks of a LIST body, by tag; unknown tags are passed over.
template <typename Found>
bool WalkChunks(const uint8_t* p, uint64_t size, Found found) {
  for (uint64_t at = 0; at + 8 <= size;) {
    const uint64_t len = Le32(p + at + 4);
    if (len > size - at - 8) return false;
    found(p + at, Chunk{p + at + 8, static_cast<uint32_t>(len)});
    at += 8 + len + (len & 1);
  }
  return true;
}

// Reads a bag table's zones for `count` parts whose first bags are
// `firstBag(i)` (i = 0 .. count, the last the terminal record). `link` is
// the generator that ends a zone (instrument or sample id).
template <typename FirstBag>
bool ReadParts(int count, FirstBag firstBag, const Chunk& bags, const Chunk& gens, int link, int links,
               std::vector<Part>* out, std::string* error) {
  const uint32_t bagCount = bags.size / 4, genCount = gens.size / 4;
  for (int i = 0; i < count; ++i) {
    const uint32_t from = firstBag(i), to = firstBag(i + 1);
    if (from > to || to >= bagCount) {
      *error = "its zone tables do not hold";
      return false;
    }
    Part part;
    for (uint32_t z = from; z < to; ++z) {
      const uint32_t g0 = Le16(bags.data + 4 * z), g1 = Le16(bags.data + 4 * z + 4);
      if (g0 > g1 || g1 > genCount) {
        *error = "its generator tables do not hold";
        return false;
      }
      Zone zone;
      for (uint32_t g = g0; g < g1; ++g) {
        const uint8_t* rec = gens.data + 4 * g;
        const uint16_t op = Le16(rec);
        const int16_t amount = static_cast<int16_t>(Le16(rec + 2));
        if (op == link) {
          if (static_cast<uint16_t>(amount) < links) zone.link = static_cast<uint16_t>(amount);
          break;  // generators after the link do not count
        }
        if (op < kGenCount) zone.Put(op, amount);
      }
      if (zone.link >= 0)
        part.zones.push_back(zone);
      else if (z == from)
        part.global = zone;  // a first zone without a link is the global one
    }
    out->push_back(std::move(part));
  }
  return true;
}

}  // namespace

static bool ParseSoundFont(const Bytes& file, SoundFont* font, std::string* error) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) || std::memcmp(file.data() + 8, "sfbk", 4)) {
    *error = "it is not a SoundFont 2 file";
    return false;
  }
  const uint64_t riffSize = std::min<uint64_t>(Le32(file.data() + 4), file.size() - 8);
  Chunk smpl, phdr, pbag, pgen, inst, ibag, igen, shdr;
  bool inner = true;
  const bool outer = riffSize >= 4 && WalkChunks(file.data() + 12, riffSize - 4, [&](const uint8_t* head, Chunk list) {
    if (std::memcmp(head, "LIST", 4) || list.size < 4) return;
    const bool sdta = !std::memcmp(list.data, "sdta", 4), pdta = !std::memcmp(list.data, "pdta", 4);
    if (!sdta && !pdta) return;
    inner = WalkChunks(list.data + 4, list.size - 4, [&](const uint8_t* tag, Chunk c) {
      struct {
        const char* name;
        Chunk* to;
      } const known[] = {{"smpl", &smpl}, {"phdr", &phdr}, {"pbag", &pbag}, {"pgen", &pgen},
                         {"inst", &inst}, {"ibag", &ibag}, {"igen", &igen}, {"shdr", &shdr}};
      for (const auto& k : known)
        if (!std::memcmp(tag, k.name, 4)) *k.to = c;
    }) && inner;
  });
  if (!outer || !inner) {
    *error = "a chunk runs past the end of the file";
    return false;
  }
  if (!smpl.data || !phdr.data || !pbag.data || !pgen.data || !inst.data || !ibag.data || !igen.data ||
      !shdr.data) {
    *error = "a table of it is missing";
    return false;
  }
  font->data.resize(smpl.size / 2);
  for (size_t i = 0; i < font->data.size(); ++i)
    font->data[i] = static_cast<int16_t>(Le16(smpl.data + 2 * i));

  // Samples: each within the sample data, its loop within itself (else it
  // plays unlooped).
  const uint32_t frames = static_cast<uint32_t>(font->data.size());
  for (uint32_t i = 0; i + 1 < shdr.size / 46; ++i) {
    const uint8_t* r = shdr.data + 46 * i;
    Sample s{Le32(r + 20), Le32(r + 24), Le32(r + 28), Le32(r + 32), Le32(r + 36), r[40],
             static_cast<int8_t>(r[41])};
    const uint16_t type = Le16(r + 44);
    s.end = std::min(s.end, frames);
    if ((type & 0x8000) || s.start >= s.end || s.rate < limits::kMinSampleRate || s.rate > limits::kMaxSampleRate)
      s.start = s.end = 0;  // a ROM sample, or damage: silent
    font->samples.push_back(s);
  }
  const int sampleCount = static_cast<int>(font->samples.size());

  const int instCount = static_cast<int>(inst.size / 22) - 1;
  if (instCount < 0) {
    *error = "its instrument table is empty";
    return false;
  }
  auto instBag = [&](int i) { return Le16(inst.data + 22 * i + 20); };
  if (!ReadParts(instCount, instBag, ibag, igen, kSampleId, sampleCount, &font->instruments, error))
    return false;

  const int presetCount = static_cast<int>(phdr.size / 38) - 1;
  auto presetBag = [&](int i) { return Le16(phdr.data + 38 * i + 24); };
  std::vector<Part> parts;
  if (presetCount <= 0 ||
      !ReadParts(presetCount, presetBag, pbag, pgen, kInstrument, instCount, &parts, error)) {
    if (error->empty()) *error = "it has no preset";
    return false;
  }
  for (int i = 0; i < presetCount; ++i) {
    const uint8_t* r = phdr.data + 38 * i;
    font->presets.push_back(Preset{Le16(r + 22), Le16(r + 20), std::move(parts[static_cast<size_t>(i)])});
  }
  return true;
}

// ---------------------------------------------------------------------------
// The song
// ---------------------------------------------------------------------------

namespace {

struct Event {
  int64_t frame;                  // when, in output frames from the start
  uint8_t status, a, b;           // a channel message
};

}  // namespace

struct Song {
  std::vector<Event> events;      // in time order
  int64_t endFrame = 0;           // the last event's (or end of track's) time
};

// Output frames of a time in seconds, a damaged file's absurd ones cut to
// about thirty years.
static int64_t Frames(double seconds) { return static_cast<int64_t>(std::min(seconds, 1e9) * kRate); }

// Reads the tracks of `smf` into one list of channel messages timed in
// output frames, through the song's tempo changes. Damage within a track
// ends that track.
static bool ParseSong(const Bytes& smf, Song* song) {
  if (smf.size() < 14 || std::memcmp(smf.data(), "MThd", 4)) return false;
  const uint16_t division = static_cast<uint16_t>(smf[12] << 8 | smf[13]);
  if (division == 0) return false;
  struct Timed {
    uint64_t tick;
    uint32_t order;               // track and place within it, to keep their order
    uint8_t status, a, b;
    uint32_t tempo;               // with status 0xFF: microseconds per quarter
  };
  std::vector<Timed> all;
  uint64_t lastTick = 0;
  uint32_t order = 0;
  for (size_t at = 14; at + 8 <= smf.size();) {
    const size_t len = std::min<size_t>(
        uint32_t{smf[at + 4]} << 24 | uint32_t{smf[at + 5]} << 16 | uint32_t{smf[at + 6]} << 8 | smf[at + 7],
        smf.size() - at - 8);
    const uint8_t* p = smf.data() + at + 8;
    const uint8_t* end = p + len;
    at += 8 + len;
    uint64_t tick = 0;
    uint8_t running = 0;
    auto quantity = [&](uint64_t* v) {  // a variable-length number of at most 4 bytes
      *v = 0;
      for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t c = *p++;
        *v = *v << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
      }
      return false;
    };
    while (p < end && all.size() < static_cast<size_t>(limits::kMidiEvents)) {
      uint64_t delta;
      if (!quantity(&delta) || p >= end) break;  // the track ends within or after a delta
      tick += delta;
      uint8_t status = *p;
      if (status & 0x80) {
        ++p;
      } else if (running) {
        status = running;
      } else {
        break;  // a data byte with no status to run on
      }
      if (status == 0xFF || status == 0xF0 || status == 0xF7) {
        running = 0;
        uint8_t type = 0;
        if (status == 0xFF) {
          if (p >= end) break;
          type = *p++;
        }
        uint64_t n;
        if (!quantity(&n) || n > static_cast<uint64_t>(end - p)) break;
        if (status == 0xFF && type == 0x51 && n == 3)
          all.push_back({tick, order++, 0xFF, 0, 0,
                         static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2])});
        p += n;
        lastTick = std::max(lastTick, tick);
        if (status == 0xFF && type == 0x2F) break;  // end of track
        continue;
      }
      if (status >= 0xF0) break;  // system messages have no place in a file
      running = status;
      const int size = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (end - p < size) break;
      const uint8_t a = p[0] & 0x7F, b = size == 2 ? p[1] & 0x7F : 0;
      p += size;
      all.push_back({tick, order++, status, a, b, 0});
      lastTick = std::max(lastTick, tick);
    }
  }
  std::sort(all.begin(), all.end(), [](const Timed& x, const Timed& y) {
    return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
  });
  // Ticks to frames: quarters at the tempo, or SMPTE frames of a fixed rate.
  double secondsPerTick;
  const bool smpte = division & 0x8000;
  if (smpte) {
    int fps = -static_cast<int8_t>(division >> 8);
    const double rate = fps == 29 ? 29.97 : fps;
    secondsPerTick = 1.0 / (std::max(rate, 1.0) * std::max(division & 0xFF, 1));
  } else {
    secondsPerTick = 0.5 / division;  // 120 beats a minute until the song says otherwise
  }
  double seconds = 0;
  uint64_t tick = 0;
  song->events.clear();
  for (const Timed& t : all) {
    seconds += static_cast<double>(t.tick - tick) * secondsPerTick;
    tick = t.tick;
    if (t.status == 0xFF) {
      if (!smpte && t.tempo) secondsPerTick = t.tempo / 1e6 / division;
      continue;
    }
    song->events.push_back({Frames(seconds), t.status, t.a, t.b});
  }
  seconds += static_cast<double>(lastTick - tick) * secondsPerTick;
  song->endFrame = Frames(seconds);
  return true;
}

// ---------------------------------------------------------------------------
// Voices and channels
// ---------------------------------------------------------------------------

namespace {

constexpr int kBlock = 32;        // frames between updates of envelopes, gains and pitch
constexpr double kSilentCb = 960; // an envelope this far down (96 dB) has ended

// Seconds of a time in timecents; the lowest value is no time at all.
double Seconds(int timecents) {
  if (timecents <= -12000) return 0;
  return std::exp2(std::min(timecents, 8000) / 1200.0);
}
double CbGain(double cb) { return std::pow(10.0, -cb / 200.0); }

struct Channel {
  int program = 0, bank = 0;
  int volume = 100, expression = 127, pan = 64;
  bool sustain = false;
  int bend = 8192;                // 14 bits, 8192 the centre
  int bendRange = 200;            // cents at full bend
  int rpn = 0x3FFF;               // the selected registered parameter (none)
};

enum Stage { kDelay, kAttack, kHold, kDecay, kSustain, kRelease, kDone };

struct Voice {
  Stage stage = kDone;
  int channel = 0, key = 0, exclusive = 0;
  uint64_t age = 0;               // when it started, to choose which gives way
  bool held = false;              // released while the sustain pedal is down
  // The sample: frames [start, end), looped over [loopStart, loopEnd).
  const int16_t* data = nullptr;
  double pos = 0, step = 0;       // frames of the sample, and per output frame at no bend
  uint32_t end = 0, loopStart = 0, loopEnd = 0;
  int mode = 0;                   // 0 unlooped, 1 looped, 3 looped until released
  double baseCb = 0;              // attenuation and velocity, in centibels
  int pan = 0;                    // -500 .. 500
  // The volume envelope: frames of each stage, the sustain level.
  double delay = 0, attack = 0, hold = 0, decay = 0, release = 0, sustainCb = 0;
  double inStage = 0;             // frames spent in the current stage
  double releaseFromCb = 0;       // where the release started
  double gain = 0;                // the envelope's gain at the end of the last block

  // The envelope's gain after `frames` more frames.
  double Advance(double frames);
  double CurrentCb() const { return gain > 1e-5 ? -200.0 * std::log10(gain) : kSilentCb; }
  void Release() {
    if (stage == kDone || stage == kRelease) return;
    releaseFromCb = stage == kDelay ? kSilentCb : CurrentCb();
    stage = kRelease;
    inStage = 0;
  }
};

double Voice::Advance(double frames) {
  inStage += frames;
  for (;;) {
    switch (stage) {
      case kDelay:
        if (inStage < delay) return gain = 0;
        inStage -= delay, stage = kAttack;
        continue;
      case kAttack:
        if (inStage < attack) return gain = inStage / attack;
        inStage -= attack, stage = kHold;
        continue;
      case kHold:
        if (inStage < hold) return gain = 1;
        inStage -= hold, stage = kDecay;
        continue;
      case kDecay: {
        // The decay time is that of a fall through the whole 96 dB.
        const double cb = decay > 0 ? inStage / decay * kSilentCb : kSilentCb;
        if (cb < sustainCb) return gain = CbGain(cb);
        stage = kSustain;
        continue;
      }
      case kSustain:
        if (sustainCb >= kSilentCb) {
          stage = kDone;
          continue;
        }
        return gain = CbGain(sustainCb);
      case kRelease: {
        const double cb = releaseFromCb + (release > 0 ? inStage / release * kSilentCb : kSilentCb);
        if (cb < kSilentCb) return gain = CbGain(cb);
        stage = kDone;
        continue;
      }
      case kDone:
        return gain = 0;
    }
  }
}

}  // namespace

struct SynthState {
  std::array<Channel, 16> channels;
  std::array<Voice, limits::kMidiVoices> voices;
  uint64_t started = 0;           // notes started, for Voice::age
  size_t next = 0;                // the song's next event
  int64_t frame = 0;              // frames played of the song since it (re)started
  bool loop = false, ended = false;
  int64_t tail = 0;               // frames rendered after the end
};

// ---------------------------------------------------------------------------
// The synthesizer
// ---------------------------------------------------------------------------

SoftSynth::SoftSynth() : state_(std::make_unique<SynthState>()) {}
SoftSynth::~SoftSynth() = default;

bool SoftSynth::LoadSoundFont(const Bytes& file, std::string* error) {
  auto font = std::make_unique<SoundFont>();
  error->clear();
  if (!ParseSoundFont(file, font.get(), error)) return false;
  Stop();
  font_ = std::move(font);
  return true;
}

bool SoftSynth::Start(const Bytes& smf, bool loop) {
  Stop();
  if (!font_) return false;
  auto song = std::make_unique<Song>();
  if (!ParseSong(smf, song.get())) return false;
  song_ = std::move(song);
  state_->loop = loop;
  return true;
}

void SoftSynth::Stop() {
  song_.reset();
  *state_ = SynthState{};
}

int SoftSynth::ActiveVoices() const {
  int n = 0;
  for (const Voice& v : state_->voices) n += v.stage != kDone;
  return n;
}

namespace {

// The generators of a voice: the instrument zone's (or its global zone's,
// or the default), plus the preset zone's (or its global zone's) for those
// a preset may shift.
struct Generators {
  const Zone *iz, *ig, *pz, *pg;
  int Value(int g, int fallback) const {
    int v = iz->Has(g) ? iz->value[g] : ig->Has(g) ? ig->value[g] : fallback;
    const bool shifts = g != kInstrument && g != kKeyRange && g != kVelRange && g != kKeynum &&
                        g != kVelocity && g != kSampleId && g != kSampleModes && g != kExclusiveClass &&
                        g != kRootKey && g != kStartOffset && g != kEndOffset && g != kLoopStartOffset &&
                        g != kLoopEndOffset && g != kStartCoarse && g != kEndCoarse && g != kLoopStartCoarse &&
                        g != kLoopEndCoarse;
    if (shifts) v += pz->Has(g) ? pz->value[g] : pg->Has(g) ? pg->value[g] : 0;
    return v;
  }
};

bool InRange(const Zone& zone, const Zone& global, int gen, int value) {
  const Zone& z = zone.Has(gen) ? zone : global;
  return value >= z.Lo(gen) && value <= z.Hi(gen);
}

const Preset* FindPreset(const SoundFont& font, int bank, int program) {
  const Preset* sameProgram = nullptr;
  for (const Preset& p : font.presets) {
    if (p.bank == bank && p.program == program) return &p;
    if (p.program == program && p.bank == (bank == 128 ? 128 : 0) && !sameProgram) sameProgram = &p;
  }
  if (sameProgram) return sameProgram;
  // An unknown drum kit plays the standard one; an unknown program its bank's first.
  for (const Preset& p : font.presets)
    if (p.bank == (bank == 128 ? 128 : 0) && (bank == 128 ? p.program == 0 : true)) return &p;
  return bank == 128 ? nullptr : &font.presets.front();
}

Voice* FreeVoice(SynthState& st) {
  Voice* best = nullptr;
  for (Voice& v : st.voices) {
    if (v.stage == kDone) return &v;
    // The oldest released voice gives way first, then the oldest of all.
    const bool released = v.stage == kRelease;
    if (!best || (released && best->stage != kRelease) ||
        (released == (best->stage == kRelease) && v.age < best->age))
      best = &v;
  }
  return best;
}

void NoteOn(const SoundFont& font, SynthState& st, int ch, int key, int velocity) {
  const Channel& c = st.channels[static_cast<size_t>(ch)];
  const Preset* preset = FindPreset(font, ch == 9 ? 128 : c.bank, c.program);
  if (!preset) return;
  const Part& p = preset->part;
  for (const Zone& pz : p.zones) {
    if (!InRange(pz, p.global, kKeyRange, key) || !InRange(pz, p.global, kVelRange, velocity)) continue;
    const Part& inst = font.instruments[static_cast<size_t>(pz.link)];
    for (const Zone& iz : inst.zones) {
      if (!InRange(iz, inst.global, kKeyRange, key) || !InRange(iz, inst.global, kVelRange, velocity))
        continue;
      const Sample& s = font.samples[static_cast<size_t>(iz.link)];
      if (s.end == 0) continue;
      const Generators g{&iz, &inst.global, &pz, &p.global};
      const int exclusive = g.Value(kExclusiveClass, 0);
      if (exclusive)
        for (Voice& v : st.voices)
          if (v.stage != kDone && v.channel == ch && v.exclusive == exclusive && v.age != st.started + 1) {
            v.releaseFromCb = v.CurrentCb();
            v.release = kRate * 0.005;  // a quick fade, not a click
            v.stage = kRelease;
            v.inStage = 0;
          }
      Voice* vp = FreeVoice(st);
      Voice& v = *vp;
      v = Voice{};
      v.channel = ch;
      v.key = key;
      v.exclusive = exclusive;
      v.age = st.started + 1;
      // The sample's frames, shifted by the offsets and kept within it.
      auto address = [&](uint32_t base, int fine, int coarse) {
        const int64_t at = int64_t{base} + g.Value(fine, 0) + int64_t{32768} * g.Value(coarse, 0);
        return static_cast<uint32_t>(std::clamp<int64_t>(at, s.start, s.end));
      };
      const uint32_t start = address(s.start, kStartOffset, kStartCoarse);
      v.end = address(s.end, kEndOffset, kEndCoarse);
      v.loopStart = address(s.loopStart, kLoopStartOffset, kLoopStartCoarse);
      v.loopEnd = address(s.loopEnd, kLoopEndOffset, kLoopEndCoarse);
      if (start + 1 >= v.end) continue;
      v.mode = g.Value(kSampleModes, 0) & 3;
      if (v.mode == 2) v.mode = 0;
      if (v.loopStart < start || v.loopEnd > v.end || v.loopStart + 1 >= v.loopEnd) v.mode = 0;
      v.data = font.data.data();
      v.pos = start;
      // Pitch: cents from the root key, then the sample's rate.
      const int noteKey = g.Value(kKeynum, -1) >= 0 ? g.Value(kKeynum, -1) : key;
      const int noteVelocity = g.Value(kVelocity, -1) > 0 ? g.Value(kVelocity, -1) : velocity;
      int root = g.Value(kRootKey, -1);
      if (root < 0 || root > 127) root = s.pitch <= 127 ? s.pitch : 60;
      const double cents = (noteKey - root) * g.Value(kScaleTuning, 100) + g.Value(kCoarseTune, 0) * 100.0 +
                           g.Value(kFineTune, 0) + s.correction;
      v.step = std::exp2(cents / 1200.0) * s.rate / kRate;
      // Loudness: the attenuation (weighed as hardware synthesizers of this
      // format and FluidSynth weigh it) and the velocity's curve.
      const double attenuation = std::clamp(g.Value(kAttenuation, 0), 0, 1440) * 0.4;
      v.baseCb = attenuation - 400.0 * std::log10(std::max(noteVelocity, 1) / 127.0);
      v.pan = std::clamp(g.Value(kPan, 0), -500, 500);
      // The volume envelope, in frames.
      v.delay = Seconds(g.Value(kDelayVolEnv, -12000)) * kRate;
      v.attack = Seconds(g.Value(kAttackVolEnv, -12000)) * kRate;
      v.hold = Seconds(g.Value(kHoldVolEnv, -12000) + g.Value(kKeyToVolEnvHold, 0) * (60 - noteKey)) * kRate;
      v.decay = Seconds(g.Value(kDecayVolEnv, -12000) + g.Value(kKeyToVolEnvDecay, 0) * (60 - noteKey)) * kRate;
      v.sustainCb = std::clamp(g.Value(kSustainVolEnv, 0), 0, 1440);
      v.release = std::max(Seconds(g.Value(kReleaseVolEnv, -12000)) * kRate, kRate * 0.005);
      v.stage = kDelay;
      v.Advance(0);
    }
  }
  ++st.started;
}

void NoteOff(SynthState& st, int ch, int key) {
  for (Voice& v : st.voices) {
    if (v.stage == kDone || v.channel != ch || v.key != key || v.held) continue;
    if (st.channels[static_cast<size_t>(ch)].sustain)
      v.held = true;
    else
      v.Release();
  }
}

void Controller(SynthState& st, int ch, int number, int value) {
  Channel& c = st.channels[static_cast<size_t>(ch)];
  switch (number) {
    case 0: c.bank = value; break;
    case 7: c.volume = value; break;
    case 10: c.pan = value; break;
    case 11: c.expression = value; break;
    case 64:
      c.sustain = value >= 64;
      if (!c.sustain)
        for (Voice& v : st.voices)
          if (v.channel == ch && v.held) v.held = false, v.Release();
      break;
    case 101: c.rpn = (c.rpn & 0x7F) | value << 7; break;
    case 100: c.rpn = (c.rpn & 0x3F80) | value; break;
    case 6:
      if (c.rpn == 0) c.bendRange = value * 100 + c.bendRange % 100;
      break;
    case 38:
      if (c.rpn == 0) c.bendRange = c.bendRange / 100 * 100 + std::min(value, 99);
      break;
    case 120:  // all sound off
      for (Voice& v : st.voices)
        if (v.channel == ch) v.stage = kDone;
      break;
    case 121:  // reset controllers
      c.expression = 127, c.pan = 64, c.bend = 8192, c.rpn = 0x3FFF;
      c.sustain = false;
      for (Voice& v : st.voices)
        if (v.channel == ch && v.held) v.held = false, v.Release();
      break;
    case 123:  // all notes off
      for (Voice& v : st.voices)
        if (v.channel == ch) v.held = false, v.Release();
      break;
    default: break;
  }
}

void Apply(const SoundFont& font, SynthState& st, const Event& e) {
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: NoteOff(st, ch, e.a); break;
    case 0x90:
      if (e.b)
        NoteOn(font, st, ch, e.a, e.b);
      else
        NoteOff(st, ch, e.a);
      break;
    case 0xB0: Controller(st, ch, e.a, e.b); break;
    case 0xC0: st.channels[static_cast<size_t>(ch)].program = e.a; break;
    case 0xE0: st.channels[static_cast<size_t>(ch)].bend = e.a | e.b << 7; break;
    default: break;  // aftertouch is not rendered
  }
}

// Adds `frames` frames of the voice to `mix` (stereo floats).
void RenderVoice(Voice& v, const Channel& c, float* mix, int frames) {
  const double before = v.gain;
  const double after = v.Advance(frames);
  if (v.stage == kDone && before == 0) return;
  // Gains that change with the controllers, at the block's rate.
  const double cc = static_cast<double>(c.volume) * c.expression / (127.0 * 127.0);
  const double level = CbGain(v.baseCb) * cc * cc;
  const double pan = std::clamp(v.pan + (c.pan - 64) * 500.0 / 64.0, -500.0, 500.0);
  const double angle = (pan + 500.0) / 1000.0 * (std::numbers::pi / 2);
  const float left = static_cast<float>(level * std::cos(angle)), right = static_cast<float>(level * std::sin(angle));
  const double step = v.step * std::exp2((c.bend - 8192) / 8192.0 * c.bendRange / 1200.0);
  const bool looping = v.mode == 1 || (v.mode == 3 && v.stage != kRelease);
  const double loopLength = v.loopEnd - v.loopStart;
  for (int i = 0; i < frames; ++i) {
    if (looping && v.pos >= v.loopEnd) v.pos = v.loopStart + std::fmod(v.pos - v.loopStart, loopLength);
    if (!looping && v.pos + 1 >= v.end) {
      v.stage = kDone;
      break;
    }
    const uint32_t at = static_cast<uint32_t>(v.pos);
    const float t = static_cast<float>(v.pos - at);
    const uint32_t nextAt = looping && at + 1 >= v.loopEnd ? v.loopStart : at + 1;
    const float s = (v.data[at] + (v.data[nextAt] - v.data[at]) * t) * (1.0f / 32768.0f);
    const float g = static_cast<float>(before + (after - before) * (i + 0.5) / frames);
    mix[2 * i] += s * g * left;
    mix[2 * i + 1] += s * g * right;
    v.pos += step;
  }
}

}  // namespace

int SoftSynth::Read(int16_t* out, int frames) {
  if (!song_) return 0;
  SynthState& st = *state_;
  float mix[2 * kBlock];
  int done = 0;
  while (done < frames) {
    // The song's events up to now; at its end it starts again, or rings out.
    const std::vector<Event>& events = song_->events;
    while (st.next < events.size() && events[st.next].frame <= st.frame) Apply(*font_, st, events[st.next++]);
    if (!st.ended && st.next == events.size() && st.frame >= song_->endFrame) {
      if (st.loop && song_->endFrame >= kRate / 10) {
        st.next = 0;
        st.frame = 0;
        continue;
      }
      st.ended = true;
    }
    if (st.ended && (ActiveVoices() == 0 || st.tail > 2 * kRate)) break;
    // A block up to the next event.
    int n = std::min(kBlock, frames - done);
    if (st.next < events.size()) n = static_cast<int>(std::min<int64_t>(n, events[st.next].frame - st.frame));
    else if (!st.ended) n = static_cast<int>(std::min<int64_t>(n, song_->endFrame - st.frame));
    n = std::max(n, 1);
    std::fill(mix, mix + 2 * n, 0.0f);
    for (Voice& v : st.voices)
      if (v.stage != kDone) RenderVoice(v, st.channels[static_cast<size_t>(v.channel)], mix, n);
    for (int i = 0; i < 2 * n; ++i) {
      const float s = mix[i] * static_cast<float>(gain_) * 32767.0f;
      out[2 * done + i] = static_cast<int16_t>(std::lrint(std::clamp(s, -32768.0f, 32767.0f)));
    }
    done += n;
    st.frame += n;
    if (st.ended) st.tail += n;
  }
  return done;
}

}  // namespace mrv::snd
