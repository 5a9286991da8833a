// AudioClip: a sound decoded once, at load, into 16-bit interleaved PCM (a three-minute stereo
// song at 44.1 kHz is about 32 MB; float samples would double that). Any format libsndfile reads
// works: WAV, FLAC, Ogg Vorbis, Opus, MP3. Decoding never throws: a failure returns no clip and an
// error message. Clips are shared (shared_ptr) and never change after they are made.
// A long song would hold the loading screen for about half a second when read straight through,
// so formats that libsndfile seeks sample-exactly (Vorbis, Opus, FLAC, PCM) are decoded in
// segments on short-lived worker threads, joined before the call returns.
// Needs: platform/format (AudioInput, libsndfile underneath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vt {

struct AudioDecodeLimits {
  // Refuse files that would decode to more than this many samples (all channels counted):
  // a small compressed entry must not be able to claim gigabytes. 96 M samples = 192 MB,
  // about 18 minutes of stereo at 44.1 kHz.
  int64_t maxSamples = 96LL * 1024 * 1024;
  // Threads for decoding a long file in segments (the result is the same either way):
  // 0 picks one per core, at most 8; 1 reads straight through on the calling thread.
  int maxThreads = 0;
};

class AudioClip {
 public:
  static constexpr int kMaxChannels = 2;  // more channels are mixed down to stereo at decode
  static constexpr int kMaxFrequency = 384000;

  std::string name;
  int frequency = 0;          // sample frames per second (Hz)
  int channels = 0;           // 1 or 2
  int64_t samples = 0;        // frames per channel
  float length = 0.0f;        // seconds: samples / frequency
  std::vector<int16_t> data;  // samples * channels values, interleaved

  static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string* error = nullptr,
                                             const AudioDecodeLimits& limits = {});
  // Decodes from bytes in memory (a level file's entry); nothing touches the disk.
  static std::shared_ptr<AudioClip> LoadMemory(const void* bytes, size_t size, std::string name,
                                               std::string* error = nullptr,
                                               const AudioDecodeLimits& limits = {});
  // Wraps PCM made by the program (synthesised tones, tests). Returns nullptr when channels is
  // not 1 or 2, frequency is out of range or data is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                std::vector<int16_t> data);

  size_t memoryBytes() const { return data.size() * sizeof(int16_t); }
};

}  // namespace vt
