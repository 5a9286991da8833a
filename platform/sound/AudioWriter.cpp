#include "platform/sound/AudioWriter.h"

#include <algorithm>

using vt::format::AudioEncoder;

namespace vt {

namespace {

bool Encode(AudioEncoder& enc, const AudioClip& clip, AudioFileFormat format, double quality,
            std::string* error) {
  enc.SetQuality(std::clamp(quality, 0.0, 1.0));
  // A clip still decoding is written once it is whole, and only as far as it decoded.
  clip.WaitDecoded();
  const int64_t frames = clip.progress().end;
  bool ok = true;
  // In chunks through Read, so a song is not copied whole and a streamed clip decodes as it
  // goes. The 16-bit samples go to WAV and FLAC as they are (bit-exact); the lossy encoders
  // work in float anyway, and libsndfile 1.2.0's MP3 writer garbles 16-bit input.
  const bool lossy = AudioEncoder::IsLossy(format);
  constexpr int64_t kChunk = 65536;
  std::vector<int16_t> pcm(static_cast<size_t>(kChunk * clip.channels));
  std::vector<float> buffer(lossy ? pcm.size() : 0);
  for (int64_t start = 0; start < frames && ok; start += kChunk) {
    int64_t n = clip.Read(start, pcm.data(), std::min(kChunk, frames - start));
    if (n <= 0) break;
    if (!lossy) {
      ok = enc.Write(pcm.data(), n);
      continue;
    }
    for (int64_t i = 0; i < n * clip.channels; ++i)
      buffer[static_cast<size_t>(i)] = pcm[static_cast<size_t>(i)] / 32768.0f;
    ok = enc.Write(buffer.data(), n);
  }
  if (!ok && error) *error = clip.name + ": encode error: " + enc.ErrorText();
  return ok;
}

bool CheckClip(const AudioClip& clip, std::string* error) {
  if (clip.channels < 1 || clip.frequency < 1 ||
      (!clip.streamed() && clip.data.size() != static_cast<size_t>(clip.samples) *
                                                   static_cast<size_t>(clip.channels))) {
    if (error) *error = clip.name + ": clip has no valid PCM layout";
    return false;
  }
  return true;
}

}  // namespace

bool AudioWriter::CanWrite(AudioFileFormat format) { return AudioEncoder::CanWrite(format); }

bool AudioWriter::WriteFile(const std::string& path, const AudioClip& clip, AudioFileFormat format,
                            std::string* error, double quality) {
  if (!CheckClip(clip, error)) return false;
  std::string why;
  auto enc = AudioEncoder::OpenFile(path, format, clip.frequency, clip.channels, &why);
  if (!enc) {
    if (error) *error = path + ": cannot write: " + why;
    return false;
  }
  bool ok = Encode(*enc, clip, format, quality, error);
  if (!enc->Finish() && ok) {
    if (error) *error = path + ": error while finishing the file";
    ok = false;
  }
  return ok;
}

std::vector<uint8_t> AudioWriter::WriteMemory(const AudioClip& clip, AudioFileFormat format,
                                              std::string* error, double quality) {
  if (!CheckClip(clip, error)) return {};
  std::string why;
  auto enc = AudioEncoder::OpenMemory(format, clip.frequency, clip.channels, &why);
  if (!enc) {
    if (error) *error = clip.name + ": cannot encode: " + why;
    return {};
  }
  bool ok = Encode(*enc, clip, format, quality, error);
  if (!enc->Finish()) ok = false;
  if (!ok) return {};
  return enc->TakeBytes();
}

}  // namespace vt
