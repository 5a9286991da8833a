// AudioIO: audio files through libsndfile. Reads any format it decodes (Ogg Vorbis, MP3, FLAC,
// WAV, ...) from a path or from memory, and writes Ogg Vorbis, FLAC or WAV chosen by extension.
// Ogg output is made reproducible: libsndfile picks a random stream serial number for every file,
// so the serial is replaced by a fixed one and the page checksums recomputed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt::tools {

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

class AudioIO {
 public:
  static constexpr double kMaxSeconds = 20 * 60;  // longer files are refused, not half-read

  static bool Read(const std::string& path, AudioData& out, std::string& err);
  // Decodes a whole file held in memory (a level file's song entry).
  static bool ReadMemory(const std::vector<uint8_t>& bytes, AudioData& out, std::string& err);
  // Opens a file held in memory and decodes at most its first `seconds`: enough to tell a song
  // from a damaged or foreign file without the cost of a full decode.
  static bool ProbeMemory(const std::vector<uint8_t>& bytes, double seconds, AudioData& out,
                          std::string& err);
  // Only the tags (title, artist), without decoding the audio.
  static bool ReadTags(const std::string& path, std::string& title, std::string& artist,
                       std::string& err);

  // Writes interleaved float samples; format from the extension: ogg/oga (Vorbis, quality
  // 0..1), flac, wav. Title and artist go into the file's tags when not empty.
  static bool Write(const std::string& path, const AudioData& audio, double quality,
                    uint32_t oggSerial, std::string& err);

  // Rewrites every Ogg page of a single-stream file to the given serial and fixes its CRC.
  static bool FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial);
};

}  // namespace vt::tools
