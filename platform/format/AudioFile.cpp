// AudioFile: see AudioFile.h. Uses libsndfile.
#include "platform/format/AudioFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/format/FileBytes.h"

namespace vt::format {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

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

// libsndfile's virtual I/O over a read-only byte range; each handle keeps its own position.
template <class M>
sf_count_t MemLength(void* user) {
  return static_cast<M*>(user)->size;
}
template <class M>
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<M*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
  sf_count_t target = base + offset;
  if (target < 0 || target > m->size) return -1;
  m->pos = target;
  return target;
}
template <class M>
sf_count_t MemRead(void* dst, sf_count_t count, void* user) {
  auto* m = static_cast<M*>(user);
  if (count <= 0) return 0;
  sf_count_t n = std::min<sf_count_t>(count, m->size - m->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, m->bytes + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t MemWriteNone(const void*, sf_count_t, void*) { return 0; }
template <class M>
sf_count_t MemTell(void* user) {
  return static_cast<M*>(user)->pos;
}

// Growable in-memory file for writing; libsndfile seeks back to patch headers, so it needs
// random access.
template <class M>
sf_count_t GLength(void* u) {
  return static_cast<sf_count_t>(static_cast<M*>(u)->bytes.size());
}
template <class M>
sf_count_t GSeek(sf_count_t offset, int whence, void* u) {
  auto* f = static_cast<M*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : GLength<M>(u);
  if (base + offset < 0) return -1;
  f->pos = base + offset;
  return f->pos;
}
template <class M>
sf_count_t GRead(void* dst, sf_count_t count, void* u) {
  auto* f = static_cast<M*>(u);
  sf_count_t n = std::min<sf_count_t>(count, GLength<M>(u) - f->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, f->bytes.data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
template <class M>
sf_count_t GWrite(const void* src, sf_count_t count, void* u) {
  auto* f = static_cast<M*>(u);
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(f->pos + count);
  if (end > f->bytes.size()) f->bytes.resize(end);
  std::memcpy(f->bytes.data() + f->pos, src, static_cast<size_t>(count));
  f->pos += count;
  return count;
}
template <class M>
sf_count_t GTell(void* u) {
  return static_cast<M*>(u)->pos;
}

uint32_t OggCrc(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

std::string Extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& err) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) err = path + ": read error";
  return !bad;
}

// Decodes into float samples; at most limitSeconds when that is above 0.
bool DecodeAll(AudioInput& in, AudioData& out, std::string& err, double limitSeconds = 0) {
  if (in.channels() <= 0 || in.sampleRate() <= 0) {
    err = "no audio channels";
    return false;
  }
  const std::string tooLong =
      "longer than " + std::to_string(int(AudioFile::kMaxSeconds / 60)) + " minutes";
  if (in.frames() > 0 && double(in.frames()) / in.sampleRate() > AudioFile::kMaxSeconds) {
    err = tooLong;
    return false;
  }
  out.sampleRate = in.sampleRate();
  out.channels = in.channels();
  out.samples.clear();
  out.title = in.Title();
  out.artist = in.Artist();
  // Frame counts of some formats (MP3) are estimates, so read in blocks until the end.
  const int64_t block = 16384;
  std::vector<float> buf(size_t(block) * size_t(in.channels()));
  const double maxFrames = AudioFile::kMaxSeconds * in.sampleRate();
  while (true) {
    int64_t got = in.Read(buf.data(), block);
    if (got <= 0) break;
    out.samples.insert(out.samples.end(), buf.begin(), buf.begin() + got * in.channels());
    if (limitSeconds > 0 &&
        double(out.samples.size()) / in.channels() >= limitSeconds * in.sampleRate())
      break;
    if (double(out.samples.size()) / in.channels() > maxFrames) {
      err = tooLong;
      return false;
    }
  }
  if (out.samples.empty()) {
    err = "no audio frames could be decoded";
    return false;
  }
  return true;
}

}  // namespace

// ---- AudioInput ----

std::unique_ptr<AudioInput> AudioInput::OpenFile(const std::string& path, std::string* error) {
  std::unique_ptr<AudioInput> in(new AudioInput());
  SF_INFO info{};
  in->sf_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!in->sf_) {
    SetError(error, sf_strerror(nullptr));
    return nullptr;
  }
  in->sampleRate_ = info.samplerate;
  in->channels_ = info.channels;
  in->format_ = info.format;
  in->frames_ = info.frames;
  in->seekable_ = info.seekable != 0;
  return in;
}

std::unique_ptr<AudioInput> AudioInput::OpenMemory(const void* bytes, std::size_t size,
                                                   std::string* error) {
  static SF_VIRTUAL_IO io{MemLength<Memory>, MemSeek<Memory>, MemRead<Memory>, MemWriteNone,
                          MemTell<Memory>};
  std::unique_ptr<AudioInput> in(new AudioInput());
  in->memory_ = Memory{static_cast<const unsigned char*>(bytes), static_cast<int64_t>(size), 0};
  SF_INFO info{};
  in->sf_ = sf_open_virtual(&io, SFM_READ, &info, &in->memory_);
  if (!in->sf_) {
    SetError(error, sf_strerror(nullptr));
    return nullptr;
  }
  in->sampleRate_ = info.samplerate;
  in->channels_ = info.channels;
  in->format_ = info.format;
  in->frames_ = info.frames;
  in->seekable_ = info.seekable != 0;
  return in;
}

AudioInput::~AudioInput() {
  if (sf_) sf_close(sf_);
}

bool AudioInput::SeeksExactly() const {
  int major = format_ & SF_FORMAT_TYPEMASK;
  int sub = format_ & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS) return true;
  if (major == SF_FORMAT_FLAC) return true;
  bool pcm = sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16 ||
             sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT ||
             sub == SF_FORMAT_DOUBLE;
  return pcm && (major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF || major == SF_FORMAT_WAVEX);
}

std::string AudioInput::Title() const {
  const char* t = sf_get_string(sf_, SF_STR_TITLE);
  return t ? t : "";
}

std::string AudioInput::Artist() const {
  const char* a = sf_get_string(sf_, SF_STR_ARTIST);
  return a ? a : "";
}

void AudioInput::SetClipping(bool on) {
  sf_command(sf_, SFC_SET_CLIPPING, nullptr, on ? SF_TRUE : SF_FALSE);
}

bool AudioInput::Seek(int64_t frame) { return sf_seek(sf_, frame, SEEK_SET) == frame; }

int64_t AudioInput::Read(int16_t* out, int64_t frames) { return sf_readf_short(sf_, out, frames); }

int64_t AudioInput::Read(float* out, int64_t frames) { return sf_readf_float(sf_, out, frames); }

bool AudioInput::Failed() const { return sf_error(sf_) != SF_ERR_NO_ERROR; }

std::string AudioInput::ErrorText() const { return sf_strerror(sf_); }

// ---- AudioEncoder ----

bool AudioEncoder::CanWrite(AudioFileFormat format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SfFormat(format);
  return sf_format_check(&info) == SF_TRUE;
}

bool AudioEncoder::FormatForExtension(const std::string& ext, AudioFileFormat& out) {
  if (ext == "ogg" || ext == "oga")
    out = AudioFileFormat::OggVorbis;
  else if (ext == "flac")
    out = AudioFileFormat::Flac;
  else if (ext == "wav")
    out = AudioFileFormat::Wav;
  else if (ext == "mp3")
    out = AudioFileFormat::Mp3;
  else
    return false;
  return true;
}

bool AudioEncoder::IsLossy(AudioFileFormat format) {
  return format == AudioFileFormat::OggVorbis || format == AudioFileFormat::OggOpus ||
         format == AudioFileFormat::Mp3;
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenFile(const std::string& path,
                                                     AudioFileFormat format, int sampleRate,
                                                     int channels, std::string* error) {
  std::unique_ptr<AudioEncoder> out(new AudioEncoder());
  out->format_ = format;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SfFormat(format);
  out->sf_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!out->sf_) {
    SetError(error, sf_strerror(nullptr));
    return nullptr;
  }
  return out;
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenMemory(AudioFileFormat format, int sampleRate,
                                                       int channels, std::string* error) {
  static SF_VIRTUAL_IO io{GLength<Memory>, GSeek<Memory>, GRead<Memory>, GWrite<Memory>,
                          GTell<Memory>};
  std::unique_ptr<AudioEncoder> out(new AudioEncoder());
  out->format_ = format;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SfFormat(format);
  out->sf_ = sf_open_virtual(&io, SFM_WRITE, &info, &out->memory_);
  if (!out->sf_) {
    SetError(error, sf_strerror(nullptr));
    return nullptr;
  }
  return out;
}

AudioEncoder::~AudioEncoder() {
  if (sf_) sf_close(sf_);
}

void AudioEncoder::SetQuality(double quality) {
  if (!IsLossy(format_)) return;
  sf_command(sf_, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
}

void AudioEncoder::SetTags(const std::string& title, const std::string& artist) {
  if (!title.empty()) sf_set_string(sf_, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(sf_, SF_STR_ARTIST, artist.c_str());
}

bool AudioEncoder::Write(const int16_t* samples, int64_t frames) {
  return sf_writef_short(sf_, samples, frames) == frames;
}

bool AudioEncoder::Write(const float* samples, int64_t frames) {
  return sf_writef_float(sf_, samples, frames) == frames;
}

std::string AudioEncoder::ErrorText() const { return sf_strerror(sf_); }

bool AudioEncoder::Finish() {
  if (!sf_) return false;
  int err = sf_close(sf_);
  sf_ = nullptr;
  return err == 0;
}

// ---- AudioData, AudioFile ----

std::vector<float> AudioData::Mono() const {
  if (channels <= 1) return samples;
  size_t frames = samples.size() / size_t(channels);
  std::vector<float> mono(frames);
  float scale = 1.0f / float(channels);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[i * size_t(channels) + size_t(c)];
    mono[i] = sum * scale;
  }
  return mono;
}

bool AudioFile::Read(const std::string& path, AudioData& out, std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenFile(path, &err);
  if (!in) {
    err = path + ": " + err;
    return false;
  }
  bool ok = DecodeAll(*in, out, err);
  if (!ok) err = path + ": " + err;
  return ok;
}

bool AudioFile::ReadMemory(const std::vector<uint8_t>& bytes, AudioData& out, std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), &err);
  return in && DecodeAll(*in, out, err);
}

bool AudioFile::ProbeMemory(const std::vector<uint8_t>& bytes, double seconds, AudioData& out,
                            std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), &err);
  return in && DecodeAll(*in, out, err, seconds);
}

bool AudioFile::ReadTags(const std::string& path, std::string& title, std::string& artist,
                         std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenFile(path, &err);
  if (!in) {
    err = path + ": " + err;
    return false;
  }
  title = in->Title();
  artist = in->Artist();
  return true;
}

bool AudioFile::Write(const std::string& path, const AudioData& audio, double quality,
                      uint32_t oggSerial, std::string& err) {
  std::string ext = Extension(path);
  AudioFileFormat format;
  if (!AudioEncoder::FormatForExtension(ext, format)) {
    err = path + ": unknown output format (use .ogg, .flac, .wav or .mp3)";
    return false;
  }
  if (audio.channels <= 0 || audio.sampleRate <= 0) {
    err = path + ": nothing to write";
    return false;
  }
  std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec && !std::filesystem::is_directory(target.parent_path(), ec)) {
      err = target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "." + ext;
  std::unique_ptr<AudioEncoder> enc =
      AudioEncoder::OpenFile(tmp, format, audio.sampleRate, audio.channels, &err);
  if (!enc) {
    err = path + ": " + err;
    return false;
  }
  enc->SetQuality(quality);
  // Tags have to be set before the first samples for Ogg.
  enc->SetTags(audio.title, audio.artist);
  // Small blocks: libvorbis' analysis buffer misbehaves when handed minutes of audio at once.
  int64_t frames = int64_t(audio.samples.size() / size_t(audio.channels));
  int64_t written = 0;
  const int64_t block = 4096;
  while (written < frames) {
    int64_t want = std::min(block, frames - written);
    if (!enc->Write(audio.samples.data() + written * audio.channels, want)) break;
    written += want;
  }
  bool closed = enc->Finish();
  if (written != frames || !closed) {
    err = path + ": write failed";
    std::remove(tmp.c_str());
    return false;
  }
  if (format == AudioFileFormat::OggVorbis) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(tmp, bytes, err) || !FixOggSerial(bytes, oggSerial)) {
      if (err.empty()) err = path + ": the encoder wrote a damaged Ogg stream";
      std::remove(tmp.c_str());
      return false;
    }
    std::remove(tmp.c_str());
    return ReplaceFileBytes(path, bytes.data(), bytes.size(), err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": cannot move the file into place";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool AudioFile::FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial) {
  size_t pos = 0;
  bool any = false;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 27 || std::memcmp(&bytes[pos], "OggS", 4) != 0) return false;
    size_t segments = bytes[pos + 26];
    if (bytes.size() - pos < 27 + segments) return false;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += bytes[pos + 27 + s];
    size_t pageSize = 27 + segments + body;
    if (bytes.size() - pos < pageSize) return false;
    uint8_t* page = &bytes[pos];
    for (int b = 0; b < 4; ++b) page[14 + b] = uint8_t(serial >> (8 * b));
    std::memset(page + 22, 0, 4);
    uint32_t crc = OggCrc(page, pageSize);
    for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
    pos += pageSize;
    any = true;
  }
  return any;
}

}  // namespace vt::format
