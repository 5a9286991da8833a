// AudioInput and AudioEncoder (see platform/format/AudioFile.h) for the browser build, where
// libsndfile is not built: songs are Ogg Vorbis (the level files' format and the shipped song),
// decoded with stb_vorbis. Seeking is sample-exact, as with libsndfile's Vorbis. Nothing is
// written in a page, so every encoder refuses to open.
#include <stb_vorbis.h>  // the implementation too, in this one file; last, it defines short macros

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/format/AudioFile.h"

// The header only names this type; in this build it is the decoder and what it reads from.
struct sf_private_tag {
  stb_vorbis* vorbis = nullptr;
  std::vector<unsigned char> owned;  // a file's bytes; memory input reads the caller's
  std::string title, artist;
  int error = 0;
  bool clipping = false;
};

namespace vt::format {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string VorbisError(int code) {
  switch (code) {
    case VORBIS_outofmem:
      return "out of memory";
    case VORBIS_unexpected_eof:
      return "the stream ends early";
    case VORBIS_invalid_first_page:
    case VORBIS_missing_capture_pattern:
      return "not an Ogg Vorbis stream (the browser build reads Ogg Vorbis only)";
    default:
      return "damaged Ogg Vorbis data (error " + std::to_string(code) + ")";
  }
}

// "TITLE=..." out of the Vorbis comments, matched without regard to case.
std::string Tag(const stb_vorbis_comment& c, const char* key) {
  const std::size_t n = std::strlen(key);
  for (int i = 0; i < c.comment_list_length; ++i) {
    const char* entry = c.comment_list[i];
    if (!entry || std::strlen(entry) <= n || entry[n] != '=') continue;
    bool same = true;
    for (std::size_t k = 0; k < n && same; ++k)
      same = std::toupper(static_cast<unsigned char>(entry[k])) == key[k];
    if (same) return entry + n + 1;
  }
  return {};
}

}  // namespace

// ---- AudioInput ----

bool AudioInput::Open(std::string* error) {
  sf_private_tag& s = *sf_;
  const unsigned char* bytes = s.owned.empty() ? memory_.bytes : s.owned.data();
  const int64_t size = s.owned.empty() ? memory_.size : int64_t(s.owned.size());
  if (size <= 0 || size > int64_t(0x7fffffff)) {
    SetError(error, size <= 0 ? "empty input" : "input too large");
    return false;
  }
  int err = 0;
  s.vorbis = stb_vorbis_open_memory(bytes, int(size), &err, nullptr);
  if (!s.vorbis) {
    SetError(error, VorbisError(err));
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(s.vorbis);
  stb_vorbis_comment comment = stb_vorbis_get_comment(s.vorbis);
  s.title = Tag(comment, "TITLE");
  s.artist = Tag(comment, "ARTIST");
  sampleRate_ = int(info.sample_rate);
  channels_ = info.channels;
  frames_ = int64_t(stb_vorbis_stream_length_in_samples(s.vorbis));
  seekable_ = true;
  return true;
}

std::unique_ptr<AudioInput> AudioInput::OpenFile(const std::string& path, std::string* error) {
  std::unique_ptr<AudioInput> in(new AudioInput());
  in->sf_ = new sf_private_tag();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    SetError(error, "cannot open " + path);
    return nullptr;
  }
  unsigned char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    in->sf_->owned.insert(in->sf_->owned.end(), buf, buf + n);
  std::fclose(f);
  if (!in->Open(error)) return nullptr;
  return in;
}

std::unique_ptr<AudioInput> AudioInput::OpenMemory(const void* bytes, std::size_t size,
                                                   std::string* error) {
  std::unique_ptr<AudioInput> in(new AudioInput());
  in->sf_ = new sf_private_tag();
  in->memory_ = Memory{static_cast<const unsigned char*>(bytes), static_cast<int64_t>(size), 0};
  if (!in->Open(error)) return nullptr;
  return in;
}

AudioInput::~AudioInput() {
  if (!sf_) return;
  if (sf_->vorbis) stb_vorbis_close(sf_->vorbis);
  delete sf_;
}

bool AudioInput::SeeksExactly() const { return true; }

std::string AudioInput::Title() const { return sf_->title; }

std::string AudioInput::Artist() const { return sf_->artist; }

void AudioInput::SetClipping(bool on) { sf_->clipping = on; }

bool AudioInput::Seek(int64_t frame) {
  if (frame < 0 || (frames_ > 0 && frame > frames_)) return false;
  if (frame == 0) return stb_vorbis_seek_start(sf_->vorbis) != 0;
  return stb_vorbis_seek(sf_->vorbis, static_cast<unsigned>(frame)) != 0;
}

namespace {

// Both sample types read the same way, through stb_vorbis's getter for that type.
template <typename Sample>
int64_t ReadWith(int (*get)(stb_vorbis*, int, Sample*, int), sf_private_tag& sf, int channels,
                 Sample* out, int64_t frames) {
  const int64_t most = std::min<int64_t>(frames, 1 << 20);
  int got = get(sf.vorbis, channels, out, int(most * channels));
  if (got == 0) sf.error = stb_vorbis_get_error(sf.vorbis);
  return got;
}

}  // namespace

int64_t AudioInput::Read(int16_t* out, int64_t frames) {
  // stb_vorbis clamps to full scale when it converts, so clipping is always on.
  return ReadWith(&stb_vorbis_get_samples_short_interleaved, *sf_, channels_, out, frames);
}

int64_t AudioInput::Read(float* out, int64_t frames) {
  return ReadWith(&stb_vorbis_get_samples_float_interleaved, *sf_, channels_, out, frames);
}

bool AudioInput::Failed() const {
  // Reaching the end is no failure; anything else stb_vorbis reports is.
  return sf_->error != VORBIS__no_error && sf_->error != VORBIS_unexpected_eof;
}

std::string AudioInput::ErrorText() const {
  return Failed() ? VorbisError(sf_->error) : "no error";
}

// ---- AudioEncoder: nothing is written in a page ----

bool AudioEncoder::CanWrite(AudioFileFormat) { return false; }

bool AudioEncoder::FormatForExtension(const std::string& ext, AudioFileFormat& out) {
  if (ext == "ogg" || ext == "oga") {
    out = AudioFileFormat::OggVorbis;
  } else if (ext == "flac") {
    out = AudioFileFormat::Flac;
  } else if (ext == "wav") {
    out = AudioFileFormat::Wav;
  } else if (ext == "mp3") {
    out = AudioFileFormat::Mp3;
  } else {
    return false;
  }
  return true;
}

bool AudioEncoder::IsLossy(AudioFileFormat format) {
  return format == AudioFileFormat::OggVorbis || format == AudioFileFormat::OggOpus ||
         format == AudioFileFormat::Mp3;
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenFile(const std::string&, AudioFileFormat, int, int,
                                                     std::string* error) {
  SetError(error, "audio is not written in the browser build");
  return nullptr;
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenMemory(AudioFileFormat, int, int,
                                                       std::string* error) {
  SetError(error, "audio is not written in the browser build");
  return nullptr;
}

AudioEncoder::~AudioEncoder() = default;
void AudioEncoder::SetQuality(double) {}
void AudioEncoder::SetTags(const std::string&, const std::string&) {}
bool AudioEncoder::Write(const int16_t*, int64_t) { return false; }
bool AudioEncoder::Write(const float*, int64_t) { return false; }
std::string AudioEncoder::ErrorText() const { return "audio is not written in the browser build"; }
bool AudioEncoder::Finish() { return false; }

}  // namespace vt::format
