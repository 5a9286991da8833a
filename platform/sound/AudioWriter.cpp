#include "platform/sound/AudioWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace vt {

namespace {

int SfFormat(AudioFileFormat format) {
  switch (format) {
    case AudioFileFormat::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::OggVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::OggOpus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

bool IsLossy(AudioFileFormat format) {
  return format == AudioFileFormat::OggVorbis || format == AudioFileFormat::OggOpus ||
         format == AudioFileFormat::Mp3;
}

// Growable in-memory file; libsndfile seeks back to patch headers, so it needs random access.
struct GrowingFile {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t GLength(void* u) {
  return static_cast<sf_count_t>(static_cast<GrowingFile*>(u)->bytes.size());
}
sf_count_t GSeek(sf_count_t offset, int whence, void* u) {
  auto* f = static_cast<GrowingFile*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : GLength(u);
  if (base + offset < 0) return -1;
  f->pos = base + offset;
  return f->pos;
}
sf_count_t GRead(void* dst, sf_count_t count, void* u) {
  auto* f = static_cast<GrowingFile*>(u);
  sf_count_t n = std::min<sf_count_t>(count, GLength(u) - f->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, f->bytes.data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t GWrite(const void* src, sf_count_t count, void* u) {
  auto* f = static_cast<GrowingFile*>(u);
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(f->pos + count);
  if (end > f->bytes.size()) f->bytes.resize(end);
  std::memcpy(f->bytes.data() + f->pos, src, static_cast<size_t>(count));
  f->pos += count;
  return count;
}
sf_count_t GTell(void* u) { return static_cast<GrowingFile*>(u)->pos; }

bool Encode(SNDFILE* sf, const AudioClip& clip, AudioFileFormat format, double quality,
            std::string* error) {
  if (IsLossy(format)) {
    double q = std::clamp(quality, 0.0, 1.0);
    sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
  }
  const sf_count_t frames = static_cast<sf_count_t>(clip.samples);
  sf_count_t written = 0;
  if (!IsLossy(format)) {
    written = sf_writef_short(sf, clip.data.data(), frames);  // bit-exact for WAV and FLAC
  } else {
    // The lossy encoders work in float anyway, and libsndfile 1.2.0's MP3 writer garbles
    // 16-bit input; hand them float in chunks so a song is not copied whole.
    constexpr sf_count_t kChunk = 65536;
    std::vector<float> buffer(static_cast<size_t>(kChunk * clip.channels));
    for (sf_count_t start = 0; start < frames; start += kChunk) {
      sf_count_t n = std::min(kChunk, frames - start);
      const int16_t* in = clip.data.data() + start * clip.channels;
      for (sf_count_t i = 0; i < n * clip.channels; ++i)
        buffer[static_cast<size_t>(i)] = in[i] / 32768.0f;
      sf_count_t w = sf_writef_float(sf, buffer.data(), n);
      written += w;
      if (w != n) break;
    }
  }
  if (written != frames) {
    if (error) *error = clip.name + ": encode error: " + sf_strerror(sf);
    return false;
  }
  return true;
}

bool CheckClip(const AudioClip& clip, std::string* error) {
  if (clip.channels < 1 || clip.frequency < 1 ||
      clip.data.size() != static_cast<size_t>(clip.samples) * static_cast<size_t>(clip.channels)) {
    if (error) *error = clip.name + ": clip has no valid PCM layout";
    return false;
  }
  return true;
}

SF_INFO InfoFor(const AudioClip& clip, AudioFileFormat format) {
  SF_INFO info{};
  info.samplerate = clip.frequency;
  info.channels = clip.channels;
  info.format = SfFormat(format);
  return info;
}

}  // namespace

bool AudioWriter::CanWrite(AudioFileFormat format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SfFormat(format);
  return sf_format_check(&info) == SF_TRUE;
}

bool AudioWriter::WriteFile(const std::string& path, const AudioClip& clip, AudioFileFormat format,
                            std::string* error, double quality) {
  if (!CheckClip(clip, error)) return false;
  SF_INFO info = InfoFor(clip, format);
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) {
    if (error) *error = path + ": cannot write: " + sf_strerror(nullptr);
    return false;
  }
  bool ok = Encode(sf, clip, format, quality, error);
  if (sf_close(sf) != 0 && ok) {
    if (error) *error = path + ": error while finishing the file";
    ok = false;
  }
  return ok;
}

std::vector<uint8_t> AudioWriter::WriteMemory(const AudioClip& clip, AudioFileFormat format,
                                              std::string* error, double quality) {
  if (!CheckClip(clip, error)) return {};
  GrowingFile file;
  SF_VIRTUAL_IO io{GLength, GSeek, GRead, GWrite, GTell};
  SF_INFO info = InfoFor(clip, format);
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (!sf) {
    if (error) *error = clip.name + ": cannot encode: " + sf_strerror(nullptr);
    return {};
  }
  bool ok = Encode(sf, clip, format, quality, error);
  if (sf_close(sf) != 0) ok = false;
  if (!ok) return {};
  return std::move(file.bytes);
}

}  // namespace vt
