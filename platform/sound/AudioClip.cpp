#include "platform/sound/AudioClip.h"

#include <algorithm>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "platform/format/AudioFile.h"

namespace vt {

using format::AudioInput;

namespace {

// Opens one more independent handle on the same input (file path or bytes), each with its own
// read position; nullptr and libsndfile's reason when the input is not audio.
using Opener = std::function<std::unique_ptr<AudioInput>(std::string* error)>;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

constexpr int64_t kChunkFrames = 16384;

// Songs take long enough to decode that the loading screen would stall; formats whose seeking
// libsndfile does sample-exactly are decoded in segments on a few threads, with a result
// identical to reading straight through. Short clips are not worth the threads.
constexpr int kMaxSegments = 8;
constexpr double kMinSegmentSeconds = 5.0;

int SegmentCount(const AudioInput& in, int maxThreads) {
  if (maxThreads == 1 || !in.seekable() || in.frames() <= 0 ||
      in.channels() > AudioClip::kMaxChannels || !in.SeeksExactly()) {
    return 1;
  }
  int bySize =
      static_cast<int>(static_cast<double>(in.frames()) / (kMinSegmentSeconds * in.sampleRate()));
  int byCores = maxThreads > 0 ? maxThreads : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(std::min(bySize, byCores), 1, kMaxSegments);
}

// Reads every frame into `out` (interleaved, channels <= 2) with `segments` handles at once.
// The last segment reads on to the real end of the stream, so a header that understates the
// length loses nothing. False when any segment does not deliver exactly its share; the caller
// then reads straight through instead.
bool DecodeSegments(const Opener& open, const AudioInput& first, int segments, int64_t maxFrames,
                    std::vector<int16_t>& out) {
  const int ch = first.channels();
  const int64_t frames = first.frames();
  out.assign(static_cast<size_t>(frames * ch), 0);
  std::vector<int16_t> tail;
  std::vector<char> ok(static_cast<size_t>(segments), 0);

  auto readSegment = [&](int k) {
    std::unique_ptr<AudioInput> in = open(nullptr);
    if (!in) return;
    in->SetClipping(true);
    int64_t begin = frames * k / segments;
    int64_t end = frames * (k + 1) / segments;
    bool good = in->frames() == frames && in->channels() == ch && (begin == 0 || in->Seek(begin));
    if (good) {
      int64_t want = end - begin;
      good = in->Read(out.data() + begin * ch, want) == want;
    }
    if (good && k == segments - 1) {
      std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * ch));
      for (int64_t got; (got = in->Read(chunk.data(), kChunkFrames)) > 0;) {
        if (frames + static_cast<int64_t>(tail.size()) / ch + got > maxFrames) {
          good = false;
          break;
        }
        tail.insert(tail.end(), chunk.begin(), chunk.begin() + got * ch);
      }
    }
    good = good && !in->Failed();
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
bool DecodeSequential(AudioInput& in, int64_t maxFrames, std::vector<int16_t>& out,
                      std::string& failure) {
  const int inChannels = in.channels();
  const int outChannels = std::min(inChannels, AudioClip::kMaxChannels);
  // The header's frame count is a claim, not a promise: reserve only up to the limit.
  if (in.frames() > 0)
    out.reserve(static_cast<size_t>(std::min<int64_t>(in.frames(), maxFrames)) * outChannels);
  std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * inChannels);
  int64_t frames = 0;
  for (;;) {
    int64_t got = in.Read(chunk.data(), kChunkFrames);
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
      for (int64_t f = 0; f < got; ++f) {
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
  if (in.Failed()) {
    failure = "decode error: " + in.ErrorText();
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> DecodeUnguarded(const Opener& open, std::string name, std::string* error,
                                           const AudioDecodeLimits& limits,
                                           const std::string& openFailure) {
  std::string why;
  std::unique_ptr<AudioInput> in = open(&why);
  if (!in) {
    SetError(error, openFailure + why);
    return nullptr;
  }
  if (in->channels() < 1 || in->channels() > 64) {
    SetError(error, name + ": unsupported channel count " + std::to_string(in->channels()));
    return nullptr;
  }
  if (in->sampleRate() < 1 || in->sampleRate() > AudioClip::kMaxFrequency) {
    SetError(error, name + ": unsupported sample rate " + std::to_string(in->sampleRate()));
    return nullptr;
  }
  // Clamp rather than wrap when a float source (Vorbis, MP3) overshoots full scale.
  in->SetClipping(true);

  const int outChannels = std::min(in->channels(), AudioClip::kMaxChannels);
  const int64_t maxFrames = limits.maxSamples / outChannels;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = in->sampleRate();
  clip->channels = outChannels;

  int segments = in->frames() <= maxFrames ? SegmentCount(*in, limits.maxThreads) : 1;
  bool done = false;
  if (segments > 1) {
    done = DecodeSegments(open, *in, segments, maxFrames, clip->data);
    in.reset();
    if (!done) {
      in = open(nullptr);  // read straight through after all
      if (!in) {
        SetError(error, clip->name + ": cannot reopen the audio data");
        return nullptr;
      }
      in->SetClipping(true);
    }
  }
  if (!done) {
    std::string failure;
    bool ok = DecodeSequential(*in, maxFrames, clip->data, failure);
    in.reset();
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
  Opener open = [&path](std::string* why) { return AudioInput::OpenFile(path, why); };
  return Decode(open, BaseName(path), error, limits, path + ": cannot open as audio: ");
}

std::shared_ptr<AudioClip> AudioClip::LoadMemory(const void* bytes, size_t size, std::string name,
                                                 std::string* error,
                                                 const AudioDecodeLimits& limits) {
  if (!bytes || size == 0) {
    SetError(error, name + ": empty audio data");
    return nullptr;
  }
  Opener open = [bytes, size](std::string* why) {
    return AudioInput::OpenMemory(bytes, size, why);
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
