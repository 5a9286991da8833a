// Helpers shared by the sound, bundle and benchmark programs: synthesised clips and a temporary
// folder that removes itself.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/sound/AudioClip.h"

namespace testaudio {

// A steady sine, loud enough that a lost scale factor or a silent decode shows in its level.
inline std::shared_ptr<vt::AudioClip> Tone(double seconds, int frequency = 44100, int channels = 2,
                                           double hz = 440.0, std::string name = "tone") {
  int64_t frames = static_cast<int64_t>(seconds * frequency);
  std::vector<int16_t> data(static_cast<size_t>(frames * channels));
  for (int64_t f = 0; f < frames; ++f) {
    double v = 0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / frequency);
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(f * channels + c)] = static_cast<int16_t>(v * 32767.0);
  }
  return vt::AudioClip::FromSamples(std::move(name), frequency, channels, std::move(data));
}

// Song-like material for the encoders: a few sines that drift apart between the channels plus
// noise, so a lossy encoder has real work to do.
inline std::shared_ptr<vt::AudioClip> Song(double seconds, int frequency = 44100,
                                           uint32_t seed = 7) {
  int64_t frames = static_cast<int64_t>(seconds * frequency);
  std::vector<int16_t> data(static_cast<size_t>(frames * 2));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double notes[] = {110.0, 220.0, 329.6, 440.0, 659.3};
  for (int64_t f = 0; f < frames; ++f) {
    double t = static_cast<double>(f) / frequency;
    double beat = std::fmod(t, 0.5) < 0.05 ? 1.0 : 0.0;
    for (int c = 0; c < 2; ++c) {
      double v = 0.0;
      for (int n = 0; n < 5; ++n)
        v += 0.1 * std::sin(2.0 * std::numbers::pi * notes[n] * (1.0 + 0.002 * c) * t + n);
      v += 0.08 * noise(rng) + 0.3 * beat * noise(rng);
      data[static_cast<size_t>(f * 2 + c)] =
          static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32767.0);
    }
  }
  return vt::AudioClip::FromSamples("song", frequency, 2, std::move(data));
}

// Root-mean-square level of a clip's samples, 0..1.
inline double Rms(const vt::AudioClip& clip) {
  if (clip.data.empty()) return 0.0;
  double sum = 0.0;
  for (int16_t s : clip.data) sum += (s / 32768.0) * (s / 32768.0);
  return std::sqrt(sum / static_cast<double>(clip.data.size()));
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vt-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  // Names and sizes of everything inside, to show that nothing was written.
  std::vector<std::string> Listing() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) {
      out.push_back(e.path().string() + ":" +
                    (e.is_regular_file() ? std::to_string(e.file_size()) : "dir"));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testaudio
