// The mixer's cost: 52 channels playing at once (looping sounds at mixed
// volumes) plus a music stream, rendered in 10 ms blocks. Prints the time per
// 10 ms of output and its share of one core (the ratio to real time).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "sound/mixer.h"

using namespace mrv::snd;

int main() {
  constexpr int kBlock = 441;  // 10 ms at 44100 Hz
  Mixer mixer;
  std::vector<Pcm> sounds(kChannels);
  for (int c = 0; c < kChannels; ++c) {
    // Lengths differ so the loop points fall anywhere in a block.
    sounds[c].samples.resize(2 * static_cast<size_t>(44100 + 997 * c));
    for (size_t i = 0; i < sounds[c].samples.size(); ++i)
      sounds[c].samples[i] = static_cast<int16_t>((i * (c + 3) * 37) % 20000 - 10000);
    mixer.SetSound(c, &sounds[c]);
    mixer.SetAttenuation(c, (c * 7) % 60);
    mixer.Play(c, true, 1);
  }
  RingBuffer music;
  std::vector<int16_t> musicFrames(2 * 4096, 1234);
  mixer.SetStream(kMusicStream, &music);

  std::vector<int16_t> out(2 * kBlock);
  auto run = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) {
      if (music.Free() >= 4096) music.Write(musicFrames.data(), 4096);
      mixer.Render(out.data(), kBlock);
    }
  };
  run(1000);  // warm up

  std::vector<double> perBlockUs;
  for (int trial = 0; trial < 15; ++trial) {
    constexpr int kBlocks = 2000;  // 20 s of sound
    auto t0 = std::chrono::steady_clock::now();
    run(kBlocks);
    auto t1 = std::chrono::steady_clock::now();
    perBlockUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBlocks);
  }
  std::sort(perBlockUs.begin(), perBlockUs.end());
  double median = perBlockUs[perBlockUs.size() / 2];
  std::printf("mixer: 52 channels + 1 stream, 10 ms blocks (441 frames)\n");
  std::printf("  median %.2f us per 10 ms of output (best %.2f, worst %.2f)\n", median,
              perBlockUs.front(), perBlockUs.back());
  std::printf("  share of one core: %.4f%% (%.0fx faster than real time)\n", median / 100.0,
              10000.0 / median);
  std::printf("  (last sample %d, so the work is not optimised away)\n", out[0]);
  return 0;
}
