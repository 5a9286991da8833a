// AudioWriter: encodes a clip to a file or to bytes in memory, through the content formats' audio
// encoder. Tests make real audio files with it.
// Needs: platform/format (AudioEncoder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/format/AudioFile.h"
#include "platform/sound/AudioClip.h"

namespace vt {

using format::AudioFileFormat;

class AudioWriter {
 public:
  // Whether this libsndfile build can write the format (MP3 needs a build with LAME).
  static bool CanWrite(AudioFileFormat format);

  // quality 0..1 for the lossy formats (Vorbis, Opus, MP3); ignored by WAV and FLAC.
  static bool WriteFile(const std::string& path, const AudioClip& clip, AudioFileFormat format,
                        std::string* error = nullptr, double quality = 0.5);
  // Returns an empty vector on failure.
  static std::vector<uint8_t> WriteMemory(const AudioClip& clip, AudioFileFormat format,
                                          std::string* error = nullptr, double quality = 0.5);
};

}  // namespace vt
