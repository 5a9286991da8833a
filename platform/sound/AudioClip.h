// AudioClip: a sound decoded once, at load, into 16-bit interleaved PCM (a three-minute stereo
// song at 44.1 kHz is about 32 MB; float samples would double that). Any format libsndfile reads
// works: WAV, FLAC, Ogg Vorbis, Opus, MP3. Decoding never throws: a failure returns no clip and an
// error message. Clips are shared (shared_ptr) and never change after they are made.
// A long song would hold the loading screen for about half a second when read straight through,
// so formats that libsndfile seeks sample-exactly (Vorbis, Opus, FLAC, PCM) are decoded in
// segments on short-lived worker threads, joined before the call returns.
// A level's song need not wait even for that: LoadMemoryWhilePlaying decodes the first couple of
// seconds on the calling thread and the rest on workers after it returns. Such a clip grows
// while it plays: its fields and the layout of `data` are fixed from the start, but only the
// frames progress() reports as decoded may be read until it says the decoding is over.
// A song need not be held as PCM at all: StreamFile / StreamMemory keep only the encoded bytes
// (a 1.4 MB Ogg file instead of 17 MB of samples) and decode as the clip is read. `data` stays
// empty then; Read gives the frames of any clip, streamed or not.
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
  AudioClip();
  ~AudioClip();  // a clip still decoding stops its workers and waits for them
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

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
  // Takes the bytes and returns as soon as the first segment is decoded; the rest decodes on
  // worker threads. Formats that cannot be decoded in segments, and short clips, are decoded
  // whole before it returns, exactly as LoadMemory does. A decode error after the return ends
  // the clip where the good audio ends (logged); it never touches undecoded samples.
  static std::shared_ptr<AudioClip> LoadMemoryWhilePlaying(std::vector<uint8_t> bytes,
                                                           std::string name,
                                                           std::string* error = nullptr,
                                                           const AudioDecodeLimits& limits = {});
  // A clip decoded as it is read: only the encoded bytes are kept. The head is decoded once to
  // make sure the data is audio; formats libsndfile does not seek sample-exactly, more than two
  // channels and anything that does not open are decoded whole instead, exactly as LoadFile and
  // LoadMemory do (so errors read the same). Audio that ends before its header said, or a
  // decode error later on, reads as silence from there on (logged once).
  static std::shared_ptr<AudioClip> StreamFile(const std::string& path,
                                               std::string* error = nullptr,
                                               const AudioDecodeLimits& limits = {});
  static std::shared_ptr<AudioClip> StreamMemory(std::vector<uint8_t> bytes, std::string name,
                                                 std::string* error = nullptr,
                                                 const AudioDecodeLimits& limits = {});
  // Wraps PCM made by the program (synthesised tones, tests). Returns nullptr when channels is
  // not 1 or 2, frequency is out of range or data is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                std::vector<int16_t> data);

  // What the clip holds: its PCM, or a streamed clip's encoded bytes.
  size_t memoryBytes() const;
  bool streamed() const { return stream_ != nullptr; }

  // Copies frames [start, start + count) into out (interleaved, channels values per frame) and
  // returns how many: fewer when the range runs past what may be read now (progress().ready,
  // or the clip's end). A streamed clip always fills up to its end, with silence where its audio
  // failed. Any thread; a streamed clip serialises its readers (one decoder, moved by seeks).
  int64_t Read(int64_t start, int16_t* out, int64_t count) const;

  // How much of the clip may be read now: frames [0, ready) of `data` are decoded, and playing
  // stops at `end`. While decoding, ready grows towards end == samples; once finished, ready ==
  // end (== samples, or where the good audio ended after a decode error). Any thread.
  struct Progress {
    int64_t ready = 0;
    int64_t end = 0;
    bool decoding = false;
  };
  Progress progress() const;
  // Blocks until the decoding is over (at once for a clip decoded whole). False when it ended
  // in an error: then only progress().ready frames hold audio.
  bool WaitDecoded() const;

 private:
  struct Decoding;
  struct Stream;
  std::unique_ptr<Decoding> decoding_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace vt
