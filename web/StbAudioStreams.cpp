// AudioInput and AudioEncoder (see platform/format/AudioFile.h) for the browser build, where
// libsndfile is not built. Songs are Ogg Vorbis (the level files' format and the shipped song),
// decoded with stb_vorbis; seeking is sample-exact, as with libsndfile's Vorbis. What stb_vorbis
// does not read (a player's MP3, FLAC or WAV) the browser decodes (decodeAudioData), for a
// caller on a worker thread: the browser's decoder answers on the main thread, which a worker
// may wait for but the main thread itself may not. Only Ogg Vorbis is written, with libvorbis's
// encoder (a player's own song is kept that way, so it plays back after a reload).
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>
#include <stb_vorbis.h>  // the implementation too, in this one file; last, it defines short macros
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/format/AudioFile.h"

// The header only names this type; in this build it is the decoder and what it reads from, or
// the encoder and what it has written.
struct sf_private_tag {
  stb_vorbis* vorbis = nullptr;
  std::vector<unsigned char> owned;  // a file's bytes; memory input reads the caller's
  std::string title, artist;
  int error = 0;
  bool clipping = false;
  // Decoded by the browser: one block of samples per channel, from malloc (the page's script
  // allocates it), and the next frame to read.
  float* planar = nullptr;
  int64_t cursor = 0;
  bool browser = false;  // decoded by the browser (planar stays null for audio only described)
  // Encoding.
  bool encoding = false, started = false;
  std::string path;  // written at Finish; empty for memory output
  int rate = 0, channels = 0;
  double quality = 0.5;
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  std::vector<uint8_t> bytes;

  ~sf_private_tag() {
    std::free(planar);
    if (started) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    if (encoding) {
      vorbis_comment_clear(&comment);
      vorbis_info_clear(&info);
    }
  }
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

// One text frame (TIT2, TPE1) of an MP3's ID3v2 tag, as UTF-8; empty when there is none.
std::string Id3Text(const unsigned char* b, int64_t size, const char* id) {
  if (size < 10 || std::memcmp(b, "ID3", 3) != 0 || b[3] < 3 || b[3] > 4) return {};
  const bool v4 = b[3] == 4;
  auto syncsafe = [](const unsigned char* p) {
    return int64_t(p[0] & 0x7f) << 21 | int64_t(p[1] & 0x7f) << 14 | int64_t(p[2] & 0x7f) << 7 |
           int64_t(p[3] & 0x7f);
  };
  const int64_t end = std::min(size, 10 + syncsafe(b + 6));
  int64_t pos = 10;
  if (b[5] & 0x40 && pos + 4 <= end)  // an extended header comes first
    pos += v4 ? syncsafe(b + pos)
              : 4 + (int64_t(b[pos]) << 24 | b[pos + 1] << 16 | b[pos + 2] << 8 | b[pos + 3]);
  while (pos + 10 <= end && b[pos] != 0) {
    const unsigned char* f = b + pos;
    const int64_t len =
        v4 ? syncsafe(f + 4) : (int64_t(f[4]) << 24 | f[5] << 16 | f[6] << 8 | f[7]);
    if (len <= 0 || pos + 10 + len > end) return {};
    if (std::memcmp(f, id, 4) == 0) {
      const unsigned char* t = f + 10;
      const int encoding = t[0];
      std::string out;
      if (encoding == 0 || encoding == 3) {  // Latin-1, UTF-8
        for (int64_t i = 1; i < len && t[i]; ++i) {
          if (encoding == 3 || t[i] < 0x80) {
            out += char(t[i]);
          } else {
            out += char(0xc0 | (t[i] >> 6));
            out += char(0x80 | (t[i] & 0x3f));
          }
        }
        return out;
      }
      // UTF-16 with a byte-order mark (1) or big-endian (2).
      int64_t i = 1;
      bool big = encoding == 2;
      if (encoding == 1 && len >= 3) {
        big = t[1] == 0xfe;
        i = 3;
      }
      for (; i + 1 < len; i += 2) {
        unsigned c = big ? (t[i] << 8 | t[i + 1]) : (t[i + 1] << 8 | t[i]);
        if (c == 0) break;
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < len) {
          unsigned lo = big ? (t[i + 2] << 8 | t[i + 3]) : (t[i + 3] << 8 | t[i + 2]);
          c = 0x10000 + ((c - 0xd800) << 10) + (lo - 0xdc00);
          i += 2;
        }
        if (c < 0x80) {
          out += char(c);
        } else if (c < 0x800) {
          out += char(0xc0 | (c >> 6));
          out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
          out += char(0xe0 | (c >> 12));
          out += char(0x80 | ((c >> 6) & 0x3f));
          out += char(0x80 | (c & 0x3f));
        } else {
          out += char(0xf0 | (c >> 18));
          out += char(0x80 | ((c >> 12) & 0x3f));
          out += char(0x80 | ((c >> 6) & 0x3f));
          out += char(0x80 | (c & 0x3f));
        }
      }
      return out;
    }
    pos += 10 + len;
  }
  return {};
}

// A decode by the browser, asked for by a worker thread and answered on the main thread.
struct BrowserDecode {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  float* planar = nullptr;  // malloc'd by the page's script, one block per channel
  int64_t frames = 0;
  int channels = 0, rate = 0;
  std::string error;
};

// The browser decodes at one rate whatever the file's: the demo songs', and the desktop
// import's usual one.
constexpr int kBrowserRate = 44100;

// clang-format off
// On the main thread (queued there by the worker that waits for the answer): a copy of the bytes
// (the page's memory is shared, and the decoder takes only a private buffer) goes to the browser's
// decoder; its samples are copied into the page's memory.
EM_JS(void, vt_browser_decode_start, (void* job, const unsigned char* ptr, int size, int rate,
                                      double maxSeconds, int maxChannels), {
  const fail = (why) => Module.ccall('vt_browser_decode_failed', null, ['number', 'string'],
                                     [job, String(why)]);
  let ctx;
  try {
    ctx = new OfflineAudioContext(1, 1, rate);
  } catch (e) {
    fail('this browser cannot decode audio');
    return;
  }
  const copy = HEAPU8.slice(ptr, ptr + size);
  ctx.decodeAudioData(copy.buffer).then((buf) => {
    const frames = buf.length, channels = buf.numberOfChannels;
    // Audio the game refuses anyway (too long, too many channels) is only described: the
    // refusal then says why, and no copy is made of what may be gigabytes.
    const wanted = frames > 0 && buf.duration <= maxSeconds && channels <= maxChannels;
    const out = wanted ? _malloc(frames * channels * 4) : 0;
    if (wanted && !out) { fail('not enough memory to decode'); return; }
    for (let c = 0; out && c < channels; ++c)
      HEAPF32.set(buf.getChannelData(c), (out >> 2) + c * frames);
    Module.ccall('vt_browser_decoded', null, ['number', 'number', 'number', 'number', 'number'],
                 [job, out, frames, channels, buf.sampleRate]);
  }, (e) => fail((e && e.message) || 'the browser does not decode it'));
});
// clang-format on

void StartOnMainThread(int job, int bytes, int size) {
  vt_browser_decode_start(reinterpret_cast<void*>(job),
                          reinterpret_cast<const unsigned char*>(bytes), size, kBrowserRate,
                          AudioFile::kMaxSeconds, AudioFile::kMaxChannels);
}

void StartBrowserDecode(BrowserDecode* job, const unsigned char* bytes, int64_t size) {
  emscripten_async_run_in_main_runtime_thread(
      EM_FUNC_SIG_VIII, reinterpret_cast<void*>(&StartOnMainThread),
      static_cast<int>(reinterpret_cast<intptr_t>(job)),
      static_cast<int>(reinterpret_cast<intptr_t>(bytes)), static_cast<int>(size));
}

// Waits (on a worker thread) for the browser's samples of the bytes; false with its reason.
bool DecodeInBrowser(const unsigned char* bytes, int64_t size, sf_private_tag& s, int& rate,
                     int& channels, int64_t& frames, std::string* error) {
  BrowserDecode job;
  StartBrowserDecode(&job, bytes, size);
  std::unique_lock<std::mutex> lock(job.mutex);
  job.done.wait(lock, [&] { return job.finished; });
  if (!job.error.empty() || job.channels <= 0 || job.frames <= 0) {
    std::free(job.planar);
    SetError(error, job.error.empty() ? "no audio frames in it" : job.error);
    return false;
  }
  s.planar = job.planar;
  s.browser = true;
  rate = job.rate;
  channels = job.channels;
  frames = job.frames;
  s.title = Id3Text(bytes, size, "TIT2");
  s.artist = Id3Text(bytes, size, "TPE1");
  return true;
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
  if (in->Open(error)) return in;
  // Not Ogg Vorbis: the browser's decoder, when this thread may wait for the main thread.
  if (size == 0 || emscripten_is_main_runtime_thread()) return nullptr;
  if (!DecodeInBrowser(in->memory_.bytes, in->memory_.size, *in->sf_, in->sampleRate_,
                       in->channels_, in->frames_, error))
    return nullptr;
  in->seekable_ = true;
  return in;
}

bool AudioInput::PlaysBack(AudioFileFormat format) { return format == AudioFileFormat::OggVorbis; }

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
  if (sf_->browser) {
    sf_->cursor = frame;
    return true;
  }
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

// The browser's samples, interleaved as they are read; 16-bit reads clamp to full scale.
template <typename Sample, typename Convert>
int64_t ReadPlanar(sf_private_tag& sf, int channels, int64_t total, Sample* out, int64_t frames,
                   Convert convert) {
  if (!sf.planar) return 0;  // only described (see StartBrowserDecode): refused before a read
  const int64_t n = std::max<int64_t>(0, std::min(frames, total - sf.cursor));
  for (int64_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = convert(sf.planar[int64_t(c) * total + sf.cursor + i]);
  sf.cursor += n;
  return n;
}

}  // namespace

int64_t AudioInput::Read(int16_t* out, int64_t frames) {
  if (sf_->browser)
    return ReadPlanar(*sf_, channels_, frames_, out, frames, [](float v) {
      return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
    });
  // stb_vorbis clamps to full scale when it converts, so clipping is always on.
  return ReadWith(&stb_vorbis_get_samples_short_interleaved, *sf_, channels_, out, frames);
}

int64_t AudioInput::Read(float* out, int64_t frames) {
  if (sf_->browser)
    return ReadPlanar(*sf_, channels_, frames_, out, frames, [](float v) { return v; });
  return ReadWith(&stb_vorbis_get_samples_float_interleaved, *sf_, channels_, out, frames);
}

bool AudioInput::Failed() const {
  // Reaching the end is no failure; anything else stb_vorbis reports is.
  return sf_->error != VORBIS__no_error && sf_->error != VORBIS_unexpected_eof;
}

std::string AudioInput::ErrorText() const {
  return Failed() ? VorbisError(sf_->error) : "no error";
}

// ---- AudioEncoder: Ogg Vorbis through libvorbis ----

bool AudioEncoder::CanWrite(AudioFileFormat format) { return format == AudioFileFormat::OggVorbis; }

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

namespace {

// Both opens: the encoder's settings; its headers are made at the first samples.
std::unique_ptr<sf_private_tag> OpenVorbis(AudioFileFormat format, int sampleRate, int channels,
                                           std::string* error) {
  if (format != AudioFileFormat::OggVorbis) {
    SetError(error, "the browser build writes Ogg Vorbis only");
    return nullptr;
  }
  if (sampleRate < 8000 || channels < 1 || channels > 2) {
    SetError(error, "Ogg Vorbis here takes one or two channels at 8 kHz or more");
    return nullptr;
  }
  auto s = std::make_unique<sf_private_tag>();
  s->encoding = true;
  s->rate = sampleRate;
  s->channels = channels;
  vorbis_info_init(&s->info);
  vorbis_comment_init(&s->comment);
  return s;
}

}  // namespace

std::unique_ptr<AudioEncoder> AudioEncoder::OpenFile(const std::string& path,
                                                     AudioFileFormat format, int sampleRate,
                                                     int channels, std::string* error) {
  std::unique_ptr<AudioEncoder> enc = OpenMemory(format, sampleRate, channels, error);
  if (enc) enc->sf_->path = path;
  return enc;
}

std::unique_ptr<AudioEncoder> AudioEncoder::OpenMemory(AudioFileFormat format, int sampleRate,
                                                       int channels, std::string* error) {
  std::unique_ptr<sf_private_tag> s = OpenVorbis(format, sampleRate, channels, error);
  if (!s) return nullptr;
  std::unique_ptr<AudioEncoder> enc(new AudioEncoder());
  enc->format_ = format;
  enc->sf_ = s.release();
  return enc;
}

AudioEncoder::~AudioEncoder() { delete sf_; }

void AudioEncoder::SetQuality(double quality) { sf_->quality = std::clamp(quality, 0.0, 1.0); }

void AudioEncoder::SetTags(const std::string& title, const std::string& artist) {
  if (sf_->started) return;
  if (!title.empty()) vorbis_comment_add_tag(&sf_->comment, "TITLE", title.c_str());
  if (!artist.empty()) vorbis_comment_add_tag(&sf_->comment, "ARTIST", artist.c_str());
}

namespace {

void TakePages(sf_private_tag& s, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&s.stream, &page) : ogg_stream_pageout(&s.stream, &page)) {
    s.bytes.insert(s.bytes.end(), page.header, page.header + page.header_len);
    s.bytes.insert(s.bytes.end(), page.body, page.body + page.body_len);
  }
}

// The headers, at the first samples (the tags and the quality are known by then).
bool Start(sf_private_tag& s) {
  if (s.started) return true;
  if (vorbis_encode_init_vbr(&s.info, s.channels, s.rate, float(s.quality)) != 0) return false;
  vorbis_analysis_init(&s.dsp, &s.info);
  vorbis_block_init(&s.dsp, &s.block);
  ogg_stream_init(&s.stream, 0x56544900);
  s.started = true;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&s.dsp, &s.comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&s.stream, &id);
  ogg_stream_packetin(&s.stream, &comments);
  ogg_stream_packetin(&s.stream, &codebooks);
  TakePages(s, true);  // the audio starts on a page of its own
  return true;
}

void Drain(sf_private_tag& s) {
  ogg_packet packet;
  while (vorbis_analysis_blockout(&s.dsp, &s.block) == 1) {
    vorbis_analysis(&s.block, nullptr);
    vorbis_bitrate_addblock(&s.block);
    while (vorbis_bitrate_flushpacket(&s.dsp, &packet)) {
      ogg_stream_packetin(&s.stream, &packet);
      TakePages(s, false);
    }
  }
}

template <typename Sample, typename Convert>
bool Encode(sf_private_tag& s, const Sample* samples, int64_t frames, Convert convert) {
  if (!Start(s)) return false;
  if (frames <= 0) return true;
  float** buffer = vorbis_analysis_buffer(&s.dsp, int(frames));
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < s.channels; ++c) buffer[c][i] = convert(samples[i * s.channels + c]);
  vorbis_analysis_wrote(&s.dsp, int(frames));
  Drain(s);
  return true;
}

}  // namespace

bool AudioEncoder::Write(const int16_t* samples, int64_t frames) {
  return Encode(*sf_, samples, frames, [](int16_t v) { return float(v) / 32768.f; });
}

bool AudioEncoder::Write(const float* samples, int64_t frames) {
  return Encode(*sf_, samples, frames, [](float v) { return v; });
}

std::string AudioEncoder::ErrorText() const {
  return sf_->started ? "no error" : "the Vorbis encoder refused the settings";
}

bool AudioEncoder::Finish() {
  sf_private_tag& s = *sf_;
  if (!Start(s)) return false;
  vorbis_analysis_wrote(&s.dsp, 0);
  Drain(s);
  TakePages(s, true);
  if (s.path.empty()) {
    memory_.bytes = std::move(s.bytes);
    return true;
  }
  FILE* f = std::fopen(s.path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) == s.bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace vt::format

extern "C" {

// The page's script with the browser's answer (StartBrowserDecode); main thread.
EMSCRIPTEN_KEEPALIVE void vt_browser_decoded(void* answer, float* planar, double frames,
                                             int channels, int rate) {
  auto* job = static_cast<vt::format::BrowserDecode*>(answer);
  std::lock_guard<std::mutex> lock(job->mutex);
  job->planar = planar;
  job->frames = int64_t(frames);
  job->channels = channels;
  job->rate = rate;
  job->finished = true;
  job->done.notify_one();
}

EMSCRIPTEN_KEEPALIVE void vt_browser_decode_failed(void* answer, const char* why) {
  auto* job = static_cast<vt::format::BrowserDecode*>(answer);
  std::lock_guard<std::mutex> lock(job->mutex);
  job->error = why && *why ? why : "the browser does not decode it";
  job->finished = true;
  job->done.notify_one();
}

}  // extern "C"
