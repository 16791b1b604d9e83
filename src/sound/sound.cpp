// The sound subsystem's hooks and its shared helpers.
#include "sound/sound.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "script/limits.h"
#include "script/context.h"
#include "input/input.h"
#include "script/error.h"
#include "script/sjis.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "sound/device.h"

namespace mrv::snd {

// Starts, ticks and shuts down the engine's sound, and holds helpers for fades, file names and
// plug-in decoding. Open sets up the mixer and then the optional channel plug-in, TimerTick lets
// go of finished playback, and Close stops everything and leaves a fresh SoundDevice behind. All
// three work on the one SoundDevice that SoundState owns, whose thread must be joined before the
// device is destroyed.
SoundState::SoundState() : device(std::make_unique<SoundDevice>()) {}

SoundState::SoundState(SettingsOnly) {}

SoundState::~SoundState() {
  // The device is null after the SettingsOnly constructor. A std::thread destroyed while still
  // joinable ends the program, hence the join.
  if (device && device->thread.joinable()) {
    device->quit = true;
    device->thread.join();
  }
}

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

std::string Extension(const std::string& name) {
  // Only the last dot counts and ASCII capitals are lowered: "A.B.OGG" gives "ogg", a name without
  // a dot gives "".
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (auto& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

void ReportMissing(Engine& e, const std::string& name) {
  ErrorReport(e, "ロードエラー", Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
}

bool NoLoadError(Engine& e) { return e.noLoadError; }

void PauseAndPump(Engine& e) { input::PumpOne(e, 2); }

// Blocks until the fade ends, pumping input at each level; false means the engine is quitting.
// `to` itself is never passed to `set`, so the caller applies the final level.
bool RunFade(Engine& e, int ms, int from, int to, const std::function<void(int)>& set) {
  int t = input::IsSkipping(e) ? ms / 8 : ms;
  int span = 100 - std::min(from, to);
  // Milliseconds per level: 0 to 100 in 1000 ms gives 1000 / 100 = 10.
  uint32_t d = span <= 0 || t <= 0 ? 10 : static_cast<uint32_t>(t / span);
  int step = 1;
  int dir = to > from ? 1 : -1;
  for (int a = from; dir > 0 ? a < to : a > to; a += dir * step) {
    uint32_t begin = e.platform.Ticks();
    set(a);
    PauseAndPump(e);
    if (e.quitting) return false;
    uint32_t spent = e.platform.Ticks() - begin;
    if (spent > d) {
      // Behind time: bigger steps.
      step *= 2;
      // Doubling both keeps the pace: one level per 10 ms becomes two per 20 ms.
      d *= 2;
      e.platform.Sleep(1);
    } else if (spent < d) {
      e.platform.Sleep(d - spent);
    }
    if (e.quitting) return false;
  }
  return true;
}

bool PluginOpen(Engine& e, int channel, const std::string& name) {
  ChannelPlugin& p = e.sound.device->plugin;
  std::string path = res::ResolvePath(e, name);
  // A loose file is opened whole, with offset and size 0; an archived one is read in place at its
  // offset inside the archive.
  if (!path.empty()) return p.open(channel, path.c_str(), 0, 0) != 0;
  res::ArchiveEntry entry;
  if (!e.res.archiveMode || !res::LocateInArchive(e, name, &entry)) return false;
  return p.open(channel, entry.archivePath.c_str(), entry.offset, entry.decodedSize) != 0;
}

// `*noPlugin` tells the two failures apart: true when no list entry handles the extension, false
// when one does but yields nothing.
bool ExpandWithPlugin(Engine& e, const std::string& name, const Bytes& source,
                      const char* target, Bytes* out, bool* noPlugin) {
  namespace fs = std::filesystem;
  std::string ext = Extension(name);
  const std::string* entry = nullptr;
  for (const auto& p : e.sound.pluginList) {
    size_t bar = p.find('|');
    // Entries read "library|extension": for "x.dll|ogg" the bar is at 7 and "ogg" is compared from
    // 8. The first match wins.
    if (bar != std::string::npos && p.compare(bar + 1, std::string::npos, ext) == 0) {
      entry = &p;
      break;
    }
  }
  *noPlugin = entry == nullptr;
  if (!entry) return false;
  using Expand = int (*)(const char* source, const char* destination);
  auto expand = reinterpret_cast<Expand>(
      e.plugins.GetProc(e, entry->substr(0, entry->find('|')), "expand"));
  if (!expand) return false;
  // A loose file is converted where it is; an archived one from a copy.
  std::string from = res::ResolvePath(e, name);
  std::string copy;
  if (from.empty()) {
    copy = e.tempFolder + "Mrvlsrc." + ext;
    WriteWholeFile(copy, source.data(), source.size());
    from = copy;
  }
  std::string to = e.tempFolder + target;
  std::error_code ec;
  // The result of `expand` is ignored and success is judged by the output, so a leftover file must
  // not pass for a new one.
  fs::remove(to, ec);
  expand(from.c_str(), to.c_str());
  ReadWholeFile(to, out, limits::kFileBytes);
  fs::remove(to, ec);
  // `copy` is set only for archived sources, so a loose game file is never deleted.
  if (!copy.empty()) fs::remove(copy, ec);
  return !out->empty();
}

// ---------------------------------------------------------------------------
// Engine hooks
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  SoundState& s = e.sound;
  // SettingsOnly gives the default values without building a second SoundDevice; the live device
  // is left alone.
  const SoundState d{SoundState::SettingsOnly{}};
  s.cdTrack = d.cdTrack;
  s.musicName.clear();
  s.midiName.clear();
  s.waveName.clear();
  s.soundOn = d.soundOn;
  s.cdOn = d.cdOn;
  s.fadeOutMs = d.fadeOutMs;
  s.fadeInMs = d.fadeInMs;
  s.pluginList.clear();
}

void Open(Engine& e) {
  SoundDevice& d = *e.sound.device;
  InitMixer(e);
  // The channel plug-in, when its library is in the game folder.
  if (res::ResolvePath(e, "mrogg.dll").empty() && res::ResolvePath(e, "mrogg.so").empty()) return;
  ChannelPlugin& p = d.plugin;
  auto get = [&](const char* name) { return e.plugins.GetProc(e, "mrogg.dll", name); };
  p.initialize = reinterpret_cast<decltype(p.initialize)>(get("Initialize"));
  p.finalize = reinterpret_cast<decltype(p.finalize)>(get("Finalize"));
  p.open = reinterpret_cast<decltype(p.open)>(get("Open"));
  p.close = reinterpret_cast<decltype(p.close)>(get("Close"));
  p.play = reinterpret_cast<decltype(p.play)>(get("Play"));
  p.isPlaying = reinterpret_cast<decltype(p.isPlaying)>(get("IsPlaying"));
  p.volume = reinterpret_cast<decltype(p.volume)>(get("Volume"));
  // One missing entry point leaves the whole plug-in inactive.
  p.active = p.initialize && p.finalize && p.open && p.close && p.play && p.isPlaying && p.volume;
  static const PluginDevice kDevice = {kRate, 2, 16};
  if (p.active) p.initialize(&kDevice);
}

void TimerTick(Engine& e) {
  SoundDevice& d = *e.sound.device;
  for (int channel = 0; channel <= 48; ++channel) {
    const ChannelState& c = d.voices[channel];
    // Looping channels are skipped, as they have no end to notice.
    if (c.playing && !c.looping) ChannelIsPlaying(e, channel);
  }
  // The wave player lets go of a finished wave (its name stays for the save slots).
  if (d.voices[kWaveVoice].playing && !VoiceSounding(e, kWaveVoice)) ReleaseChannel(e, kWaveVoice);
  MusicTimerDuties(e);
  d.mixer.Collect();
}

void Close(Engine& e) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  if (d.thread.joinable()) {
    d.quit = true;
    d.thread.join();
  }
  d.virtualThread = false;
  // Zeroed before StopAll, so no fade time is left set while everything stops.
  s.fadeOutMs = 0;
  s.cdFadeMs = 0;
  StopAll(e);
  // Finalize comes after StopAll and while the device still holds the plug-in's pointers; `d`
  // dangles once the device is replaced below.
  if (d.plugin.active) d.plugin.finalize();
  if (d.open) e.platform.CloseAudio();
  // The callback is gone: everything it held can go.
  s.device = std::make_unique<SoundDevice>();
}

}  // namespace mrv::snd
