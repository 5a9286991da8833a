#include "platform/sound/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

namespace vt {

namespace {

// libsndfile's virtual I/O over a read-only byte range. Each open handle has its own position.
struct MemoryFile {
  const unsigned char* bytes = nullptr;
  sf_count_t size = 0;
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  sf_count_t target = base + offset;
  if (target < 0 || target > f->size) return -1;
  f->pos = target;
  return f->pos;
}

sf_count_t MemRead(void* dst, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (count <= 0) return 0;
  sf_count_t n = std::min(count, f->size - f->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, f->bytes + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO gMemoryIo{MemLength, MemSeek, MemRead, MemWrite, MemTell};

// Opens one more independent handle on the same input (file path or bytes); `file` is the
// handle's own position state when the input is in memory.
using Opener = std::function<SNDFILE*(SF_INFO& info, MemoryFile& file)>;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

constexpr sf_count_t kChunkFrames = 16384;

// Songs take long enough to decode that the loading screen would stall; formats whose seeking
// libsndfile does sample-exactly are decoded in segments on a few threads, with a result
// identical to reading straight through. Short clips are not worth the threads.
constexpr int kMaxSegments = 8;
constexpr double kMinSegmentSeconds = 5.0;

bool SeeksExactly(int format) {
  int major = format & SF_FORMAT_TYPEMASK;
  int sub = format & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS) return true;
  if (major == SF_FORMAT_FLAC) return true;
  bool pcm = sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16 ||
             sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT ||
             sub == SF_FORMAT_DOUBLE;
  return pcm && (major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF || major == SF_FORMAT_WAVEX);
}

int SegmentCount(const SF_INFO& info, int maxThreads) {
  if (maxThreads == 1 || !info.seekable || info.frames <= 0 ||
      info.channels > AudioClip::kMaxChannels || !SeeksExactly(info.format)) {
    return 1;
  }
  int bySize =
      static_cast<int>(static_cast<double>(info.frames) / (kMinSegmentSeconds * info.samplerate));
  int byCores = maxThreads > 0 ? maxThreads : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(std::min(bySize, byCores), 1, kMaxSegments);
}

// Reads every frame into `out` (interleaved, channels <= 2) with `segments` handles at once.
// The last segment reads on to the real end of the stream, so a header that understates the
// length loses nothing. False when any segment does not deliver exactly its share; the caller
// then reads straight through instead.
bool DecodeSegments(const Opener& open, const SF_INFO& info, int segments, int64_t maxFrames,
                    std::vector<int16_t>& out) {
  const int ch = info.channels;
  const int64_t frames = info.frames;
  out.assign(static_cast<size_t>(frames * ch), 0);
  std::vector<int16_t> tail;
  std::vector<char> ok(static_cast<size_t>(segments), 0);

  auto readSegment = [&](int k) {
    MemoryFile file;
    SF_INFO own{};
    SNDFILE* sf = open(own, file);
    if (!sf) return;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sf, sf_close);
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    int64_t begin = frames * k / segments;
    int64_t end = frames * (k + 1) / segments;
    bool good = own.frames == frames && own.channels == ch &&
                (begin == 0 || sf_seek(sf, begin, SEEK_SET) == begin);
    if (good) {
      sf_count_t want = end - begin;
      good = sf_readf_short(sf, out.data() + begin * ch, want) == want;
    }
    if (good && k == segments - 1) {
      std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * ch));
      for (sf_count_t got; (got = sf_readf_short(sf, chunk.data(), kChunkFrames)) > 0;) {
        if (frames + static_cast<int64_t>(tail.size()) / ch + got > maxFrames) {
          good = false;
          break;
        }
        tail.insert(tail.end(), chunk.begin(), chunk.begin() + got * ch);
      }
    }
    good = good && sf_error(sf) == SF_ERR_NO_ERROR;
    ok[static_cast<size_t>(k)] = good;
  };
  auto work = [&](int k) {
    try {
      readSegment(k);
    } catch (const std::bad_alloc&) {
      ok[static_cast<size_t>(k)] = 0;  // an exception must not escape a worker thread
    }
  };

  std::vector<std::thread> workers;
  std::vector<int> inline_;
  for (int k = 1; k < segments; ++k) {
    try {
      workers.emplace_back(work, k);
    } catch (const std::system_error&) {
      inline_.push_back(k);  // no thread to be had: do that segment here
    }
  }
  work(0);
  for (int k : inline_) work(k);
  for (auto& w : workers) w.join();
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) {
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return true;
}

// Reads straight through one handle. Mixes more than two channels down to stereo so every
// backend can play the result.
bool DecodeSequential(SNDFILE* sf, const SF_INFO& info, int64_t maxFrames,
                      std::vector<int16_t>& out, std::string& failure) {
  const int inChannels = info.channels;
  const int outChannels = std::min(inChannels, AudioClip::kMaxChannels);
  // The header's frame count is a claim, not a promise: reserve only up to the limit.
  if (info.frames > 0)
    out.reserve(static_cast<size_t>(std::min<int64_t>(info.frames, maxFrames)) * outChannels);
  std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * inChannels);
  int64_t frames = 0;
  for (;;) {
    sf_count_t got = sf_readf_short(sf, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    if (frames + got > maxFrames) {
      failure = "limit";
      return false;
    }
    if (inChannels <= AudioClip::kMaxChannels) {
      out.insert(out.end(), chunk.begin(), chunk.begin() + got * inChannels);
    } else {
      // Channels beyond the front pair go into both sides at half level.
      float scale = 1.0f / (1.0f + 0.5f * static_cast<float>(inChannels - 2));
      for (sf_count_t f = 0; f < got; ++f) {
        const int16_t* in = &chunk[static_cast<size_t>(f * inChannels)];
        float extra = 0.0f;
        for (int c = 2; c < inChannels; ++c) extra += in[c];
        for (int c = 0; c < 2; ++c) {
          float v = (in[c] + 0.5f * extra) * scale;
          out.push_back(static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f)));
        }
      }
    }
    frames += got;
  }
  if (sf_error(sf) != SF_ERR_NO_ERROR) {
    failure = std::string("decode error: ") + sf_strerror(sf);
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> DecodeUnguarded(const Opener& open, std::string name, std::string* error,
                                           const AudioDecodeLimits& limits,
                                           const std::string& openFailure) {
  SF_INFO info{};
  MemoryFile file;
  SNDFILE* sf = open(info, file);
  if (!sf) {
    SetError(error, openFailure + sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 64) {
    sf_close(sf);
    SetError(error, name + ": unsupported channel count " + std::to_string(info.channels));
    return nullptr;
  }
  if (info.samplerate < 1 || info.samplerate > AudioClip::kMaxFrequency) {
    sf_close(sf);
    SetError(error, name + ": unsupported sample rate " + std::to_string(info.samplerate));
    return nullptr;
  }
  // Clamp rather than wrap when a float source (Vorbis, MP3) overshoots full scale.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const int outChannels = std::min(info.channels, AudioClip::kMaxChannels);
  const int64_t maxFrames = limits.maxSamples / outChannels;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = info.samplerate;
  clip->channels = outChannels;

  int segments = info.frames <= maxFrames ? SegmentCount(info, limits.maxThreads) : 1;
  bool done = false;
  if (segments > 1) {
    sf_close(sf);
    sf = nullptr;
    done = DecodeSegments(open, info, segments, maxFrames, clip->data);
    if (!done) {
      sf = open(info, file);  // read straight through after all
      if (!sf) {
        SetError(error, clip->name + ": cannot reopen the audio data");
        return nullptr;
      }
      sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
  }
  if (!done) {
    std::string failure;
    bool ok = DecodeSequential(sf, info, maxFrames, clip->data, failure);
    sf_close(sf);
    if (!ok) {
      SetError(error, failure == "limit" ? clip->name + ": decodes to more than " +
                                               std::to_string(limits.maxSamples) + " samples"
                                         : clip->name + ": " + failure);
      return nullptr;
    }
  }
  int64_t frames = static_cast<int64_t>(clip->data.size()) / outChannels;
  if (frames == 0) {
    SetError(error, clip->name + ": no audio frames");
    return nullptr;
  }
  if (frames > maxFrames) {
    SetError(error, clip->name + ": decodes to more than " + std::to_string(limits.maxSamples) +
                        " samples");
    return nullptr;
  }
  clip->data.shrink_to_fit();
  clip->samples = frames;
  clip->length = static_cast<float>(static_cast<double>(frames) / clip->frequency);
  return clip;
}

// A song that does not fit in memory is a failed load like any other, not the end of the game.
std::shared_ptr<AudioClip> Decode(const Opener& open, std::string name, std::string* error,
                                  const AudioDecodeLimits& limits, const std::string& openFailure) {
  std::string label = name;
  try {
    return DecodeUnguarded(open, std::move(name), error, limits, openFailure);
  } catch (const std::bad_alloc&) {
    SetError(error, label + ": not enough memory to decode");
    return nullptr;
  }
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string* error,
                                               const AudioDecodeLimits& limits) {
  Opener open = [&path](SF_INFO& info, MemoryFile&) {
    return sf_open(path.c_str(), SFM_READ, &info);
  };
  return Decode(open, BaseName(path), error, limits, path + ": cannot open as audio: ");
}

std::shared_ptr<AudioClip> AudioClip::LoadMemory(const void* bytes, size_t size, std::string name,
                                                 std::string* error,
                                                 const AudioDecodeLimits& limits) {
  if (!bytes || size == 0) {
    SetError(error, name + ": empty audio data");
    return nullptr;
  }
  const auto* data = static_cast<const unsigned char*>(bytes);
  Opener open = [data, size](SF_INFO& info, MemoryFile& file) {
    file = MemoryFile{data, static_cast<sf_count_t>(size), 0};
    return sf_open_virtual(&gMemoryIo, SFM_READ, &info, &file);
  };
  std::string failure = name + ": not a readable audio format: ";
  return Decode(open, std::move(name), error, limits, failure);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> data) {
  if (channels < 1 || channels > kMaxChannels || frequency < 1 || frequency > kMaxFrequency)
    return nullptr;
  if (data.size() % static_cast<size_t>(channels) != 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = frequency;
  clip->channels = channels;
  clip->samples = static_cast<int64_t>(data.size() / channels);
  clip->length = static_cast<float>(static_cast<double>(clip->samples) / frequency);
  clip->data = std::move(data);
  return clip;
}

}  // namespace vt
