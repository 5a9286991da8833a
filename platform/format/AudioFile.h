// AudioFile: audio files through libsndfile, the one reader and writer for the game, the tools and
// the tests. AudioInput decodes any format libsndfile reads (Ogg Vorbis, Opus, MP3, FLAC, WAV,
// ...) from a path or from bytes in memory, one independent handle per open; AudioEncoder writes
// WAV, FLAC, Ogg Vorbis, Ogg Opus or MP3 to a file or to memory. On top of them, AudioFile reads
// whole files into float samples with their tags (the content tools' view) and writes them by
// extension. Ogg output of AudioFile::Write is made reproducible: libsndfile picks a random
// stream serial number for every file, so the serial is replaced by a fixed one and the page
// checksums recomputed. Nothing here throws. Needs: libsndfile (in AudioStreams.cpp only; the
// browser build reads Ogg Vorbis with stb_vorbis instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;
struct SF_INFO;

namespace vt::format {

enum class AudioFileFormat { Wav, Flac, OggVorbis, OggOpus, Mp3 };

// One open audio stream for reading.
class AudioInput {
 public:
  // nullptr and libsndfile's reason in error when the input is not audio it reads.
  static std::unique_ptr<AudioInput> OpenFile(const std::string& path, std::string* error);
  // The bytes must outlive the handle; nothing is copied.
  static std::unique_ptr<AudioInput> OpenMemory(const void* bytes, std::size_t size,
                                                std::string* error);
  // Whether a song kept in this format plays back in this build from any thread: every format
  // it reads on the desktop; in the page only Ogg Vorbis (the browser decodes the others for an
  // import, on a worker thread, but a song plays from the main thread).
  static bool PlaysBack(AudioFileFormat format);
  ~AudioInput();
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // As the header claims (MP3's is an estimate); 0 when the stream does not tell.
  int64_t frames() const { return frames_; }
  bool seekable() const { return seekable_; }
  // Whether libsndfile seeks this stream sample-exactly (Vorbis, Opus, FLAC, PCM WAV/AIFF).
  bool SeeksExactly() const;
  std::string Title() const;
  std::string Artist() const;

  // Clamp rather than wrap when a float source overshoots full scale on 16-bit reads.
  void SetClipping(bool on);
  bool Seek(int64_t frame);
  // Interleaved frames; returns the number read (0 at the end or on an error).
  int64_t Read(int16_t* out, int64_t frames);
  int64_t Read(float* out, int64_t frames);
  bool Failed() const;  // a decode error happened
  std::string ErrorText() const;

 private:
  AudioInput() = default;
  // Both opens end here: the stream's facts once it is open, or why it is not.
  bool Open(std::string* error);
  struct Memory {
    const unsigned char* bytes = nullptr;
    int64_t size = 0;
    int64_t pos = 0;
  };
  sf_private_tag* sf_ = nullptr;
  Memory memory_;
  int sampleRate_ = 0, channels_ = 0, format_ = 0;
  int64_t frames_ = 0;
  bool seekable_ = false;
};

// One audio stream being written, to a file or into memory.
class AudioEncoder {
 public:
  // Whether this libsndfile build can write the format (MP3 needs a build with LAME).
  static bool CanWrite(AudioFileFormat format);
  // ogg/oga (Vorbis), flac, wav, mp3 (lower case, without the dot); false for anything else.
  static bool FormatForExtension(const std::string& ext, AudioFileFormat& out);
  static bool IsLossy(AudioFileFormat format);

  // nullptr and libsndfile's reason in error when the stream cannot be opened.
  static std::unique_ptr<AudioEncoder> OpenFile(const std::string& path, AudioFileFormat format,
                                                int sampleRate, int channels, std::string* error);
  static std::unique_ptr<AudioEncoder> OpenMemory(AudioFileFormat format, int sampleRate,
                                                  int channels, std::string* error);
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // Lossy formats only, 0..1, before the first samples.
  void SetQuality(double quality);
  // Before the first samples (Ogg writes its tags up front). Empty texts are left out.
  void SetTags(const std::string& title, const std::string& artist);
  // Interleaved frames; false when fewer were taken.
  bool Write(const int16_t* samples, int64_t frames);
  bool Write(const float* samples, int64_t frames);
  std::string ErrorText() const;
  // Finishes the stream; false when the encoder reports an error doing so.
  bool Finish();
  // The bytes of a finished in-memory stream.
  std::vector<uint8_t> TakeBytes() { return std::move(memory_.bytes); }

 private:
  AudioEncoder() = default;
  // Both opens end here: `open` makes the stream from the facts, the rest is shared.
  static std::unique_ptr<AudioEncoder> Open(
      AudioFileFormat format, int sampleRate, int channels, std::string* error,
      const std::function<sf_private_tag*(AudioEncoder&, SF_INFO&)>& open);
  struct Memory {
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
  };
  sf_private_tag* sf_ = nullptr;
  Memory memory_;
  AudioFileFormat format_ = AudioFileFormat::Wav;
};

// A whole decoded file as the content tools use it.
struct AudioData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  std::string title;
  std::string artist;

  double Seconds() const {
    return (sampleRate > 0 && channels > 0) ? double(samples.size()) / channels / sampleRate : 0;
  }
  std::vector<float> Mono() const;  // channel average
};

class AudioFile {
 public:
  static constexpr double kMaxSeconds = 20 * 60;  // longer files are refused, not half-read
  // More channels than a 7.1 mix are refused before anything is decoded; 3 to 8 channels are
  // mixed down to one as they are read, so a decoded file never holds more than two channels.
  static constexpr int kMaxChannels = 8;

  static bool Read(const std::string& path, AudioData& out, std::string& err);
  // Decodes a whole file held in memory (a level file's song entry).
  static bool ReadMemory(const std::vector<uint8_t>& bytes, AudioData& out, std::string& err);
  // What the stream's header says against the limits above, before anything is decoded.
  static bool CheckHeader(const AudioInput& in, std::string& err);
  // Decodes an open stream to its end, under the limits above.
  static bool Decode(AudioInput& in, AudioData& out, std::string& err);
  // Opens a file held in memory and decodes at most its first `seconds`: enough to tell a song
  // from a damaged or foreign file without the cost of a full decode.
  static bool ProbeMemory(const std::vector<uint8_t>& bytes, double seconds, AudioData& out,
                          std::string& err);
  // Only the tags (title, artist), without decoding the audio.
  static bool ReadTags(const std::string& path, std::string& title, std::string& artist,
                       std::string& err);

  // Writes interleaved float samples; format from the extension: ogg/oga (Vorbis, quality
  // 0..1), flac, wav, mp3. Title and artist go into the file's tags when not empty. Missing
  // parent folders are made; the file appears whole or not at all.
  static bool Write(const std::string& path, const AudioData& audio, double quality,
                    uint32_t oggSerial, std::string& err);

  // Rewrites every Ogg page of a single-stream file to the given serial and fixes its CRC.
  static bool FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial);
};

}  // namespace vt::format
