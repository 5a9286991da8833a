// AudioInput and AudioEncoder (see AudioFile.h) on libsndfile: the one place that speaks to it.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/format/AudioFile.h"
#include "platform/format/TextEncoding.h"

namespace vt::format {

namespace {

// Callers may pass a null error pointer when they don't want the reason; the text is then dropped.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// WAV and FLAC are fixed at 16-bit PCM, so float samples given to Write are reduced to 16 bits in
// those files.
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
  // Reached only by a value outside the enum; 0 names no libsndfile format, so CanWrite answers
  // false for it.
  return 0;
}

// libsndfile's virtual I/O over a read-only byte range; each handle keeps its own position.
template <class M>
sf_count_t MemLength(void* user) {
  // The opaque pointer must be the address of the same M the callback table was built with, since
  // the cast is unchecked.
  return static_cast<M*>(user)->size;
}
template <class M>
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<M*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
  sf_count_t target = base + offset;
  // A refused seek leaves the position alone: with size 100 and pos 40, SEEK_CUR by 70 gives 110
  // and returns -1 while pos stays 40. Landing exactly on size is allowed, and the next read then
  // returns 0.
  if (target < 0 || target > m->size) return -1;
  m->pos = target;
  return target;
}
template <class M>
sf_count_t MemRead(void* dst, sf_count_t count, void* user) {
  auto* m = static_cast<M*>(user);
  if (count <= 0) return 0;
  // A request past the end is cut to what remains, so 50 bytes asked at pos 80 of 100 yields 20.
  sf_count_t n = std::min<sf_count_t>(count, m->size - m->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, m->bytes + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
// Fills the write slot of the read-only table; reporting 0 bytes written leaves the caller's bytes
// untouched.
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
  // Unlike MemSeek, only a negative target is refused. A position beyond the end is legal here,
  // because GWrite grows the buffer to reach it.
  if (base + offset < 0) return -1;
  f->pos = base + offset;
  return f->pos;
}
template <class M>
sf_count_t GRead(void* dst, sf_count_t count, void* u) {
  auto* f = static_cast<M*>(u);
  // Negative when the position lies past the end, which the next test turns into an ordinary end
  // of file.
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
  // Grows but never shrinks, so patching a header keeps the audio after it: 4 bytes at pos 4 of
  // 100 end at 8 and overwrite in place. Writing 4 bytes at pos 14 of 10 resizes to 18 and leaves
  // bytes 10 to 13 zero.
  if (end > f->bytes.size()) f->bytes.resize(end);
  std::memcpy(f->bytes.data() + f->pos, src, static_cast<size_t>(count));
  f->pos += count;
  return count;
}
template <class M>
sf_count_t GTell(void* u) {
  return static_cast<M*>(u)->pos;
}
}  // namespace

// ---- AudioInput ----

std::unique_ptr<AudioInput> AudioInput::OpenFile(const std::string& path, std::string* error) {
  std::unique_ptr<AudioInput> in(new AudioInput());
  SF_INFO info{};
  in->sf_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!in->Open(error)) return nullptr;
  return in;
}

std::unique_ptr<AudioInput> AudioInput::OpenMemory(const void* bytes, std::size_t size,
                                                   std::string* error) {
  // The table holds only functions, so one static copy serves every stream; the state of each
  // stream lives in its own memory_.
  static SF_VIRTUAL_IO io{MemLength<Memory>, MemSeek<Memory>, MemRead<Memory>, MemWriteNone,
                          MemTell<Memory>};
  std::unique_ptr<AudioInput> in(new AudioInput());
  // Only the pointer is kept, so the caller's bytes must outlive the returned AudioInput.
  in->memory_ = Memory{static_cast<const unsigned char*>(bytes), static_cast<int64_t>(size), 0};
  SF_INFO info{};
  // libsndfile holds the address of memory_ for as long as the handle is open. It stays valid
  // because the object is on the heap and moving the unique_ptr doesn't move it.
  in->sf_ = sf_open_virtual(&io, SFM_READ, &info, &in->memory_);
  if (!in->Open(error)) return nullptr;
  return in;
}

// What both opens do once libsndfile has (or has not) opened the stream: its facts, or why not.
bool AudioInput::Open(std::string* error) {
  if (!sf_) {
    // With no handle to ask, the null argument fetches the library's error from the failed open.
    SetError(error, sf_strerror(nullptr));
    return false;
  }
  SF_INFO info{};
  sf_command(sf_, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  sampleRate_ = info.samplerate;
  channels_ = info.channels;
  format_ = info.format;
  // libsndfile says SF_COUNT_MAX when it cannot tell the length (an Ogg stream cut short, whose
  // last page holds the final position): that is no length at all, and taken as one it would make
  // any such file "too long".
  frames_ = info.frames == SF_COUNT_MAX || info.frames < 0 ? 0 : info.frames;
  seekable_ = info.seekable != 0;
  return true;
}

AudioInput::~AudioInput() {
  if (sf_) sf_close(sf_);
}

// True where a seek lands on the very sample asked for. FLAC is tested by container, since its PCM
// subtype would otherwise fail the container list below. MP3 matches nothing and gives false, as
// does a WAV with a compressed subtype.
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
  return t ? AsUtf8(t) : "";
}

std::string AudioInput::Artist() const {
  const char* a = sf_get_string(sf_, SF_STR_ARTIST);
  return a ? AsUtf8(a) : "";
}

// Affects float data converted to integers, as in the int16_t Read: values beyond full scale are
// held at the limit instead of wrapping round.
void AudioInput::SetClipping(bool on) {
  sf_command(sf_, SFC_SET_CLIPPING, nullptr, on ? SF_TRUE : SF_FALSE);
}

// sf_seek returns the new position or -1, so anything but the requested frame counts as failure.
bool AudioInput::Seek(int64_t frame) { return sf_seek(sf_, frame, SEEK_SET) == frame; }

// Counts are frames, not samples: 1024 stereo frames need room for 2048 values. A short count can
// mean the end or an error, which Failed tells apart.
int64_t AudioInput::Read(int16_t* out, int64_t frames) { return sf_readf_short(sf_, out, frames); }

int64_t AudioInput::Read(float* out, int64_t frames) { return sf_readf_float(sf_, out, frames); }

bool AudioInput::Failed() const { return sf_error(sf_) != SF_ERR_NO_ERROR; }

std::string AudioInput::ErrorText() const { return sf_strerror(sf_); }

// ---- AudioEncoder ----

bool AudioInput::PlaysBack(AudioFileFormat) { return true; }

// Asks about 44.1 kHz stereo only, so a yes doesn't promise that OpenFile accepts another rate or
// channel count.
bool AudioEncoder::CanWrite(AudioFileFormat format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SfFormat(format);
  return sf_format_check(&info) == SF_TRUE;
}

// Expects lower case without the dot: "ogg" matches, ".ogg" and "OGG" don't. On false, out is left
// unchanged.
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
  return Open(format, sampleRate, channels, error, [&](AudioEncoder&, SF_INFO& info) {
    return sf_open(path.c_str(), SFM_WRITE, &info);
  });
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenMemory(AudioFileFormat format, int sampleRate,
                                                       int channels, std::string* error) {
  static SF_VIRTUAL_IO io{GLength<Memory>, GSeek<Memory>, GRead<Memory>, GWrite<Memory>,
                          GTell<Memory>};
  return Open(format, sampleRate, channels, error, [](AudioEncoder& out, SF_INFO& info) {
    return sf_open_virtual(&io, SFM_WRITE, &info, &out.memory_);
  });
}

// Shared by both opens, which differ only in the callback. It receives the new encoder so that the
// memory variant can pass the address of that object's own memory_.
std::unique_ptr<AudioEncoder> AudioEncoder::Open(
    AudioFileFormat format, int sampleRate, int channels, std::string* error,
    const std::function<sf_private_tag*(AudioEncoder&, SF_INFO&)>& open) {
  std::unique_ptr<AudioEncoder> out(new AudioEncoder());
  out->format_ = format;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SfFormat(format);
  out->sf_ = open(*out, info);
  if (!out->sf_) {
    SetError(error, sf_strerror(nullptr));
    return nullptr;
  }
  return out;
}

AudioEncoder::~AudioEncoder() {
  if (sf_) sf_close(sf_);
}

// Has no effect on WAV and FLAC. For the lossy formats, call it before the first Write, as the
// encoder is set up by then.
void AudioEncoder::SetQuality(double quality) {
  if (!IsLossy(format_)) return;
  sf_command(sf_, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
}

// Empty texts are skipped so that no blank tag is stored. Call before the first Write, since Ogg
// keeps its tags in the headers ahead of the audio.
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

// Closing flushes the last data and completes the headers, so the output is whole only after this.
// The destructor also closes, but discards the result; only Finish reports a failure here.
bool AudioEncoder::Finish() {
  if (!sf_) return false;
  int err = sf_close(sf_);
  // Keeps the destructor from closing the handle again, and makes a second Finish return false.
  sf_ = nullptr;
  return err == 0;
}

}  // namespace vt::format
