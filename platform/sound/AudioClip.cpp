#include "platform/sound/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/device/Log.h"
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

// ---- a clip that finishes decoding while it plays ----

// The first part of the song is decoded before the clip is handed out; the rest is split into
// segments, one worker each. Every worker publishes how far into its segment it has got after
// each chunk (release), so the decoded prefix is the run of full segments from the start plus
// the progress of the first unfinished one.
struct AudioClip::Decoding {
  struct Segment {
    int64_t begin = 0;
    int64_t end = 0;
    std::atomic<int64_t> done{0};  // frames from begin already in data
  };
  enum State { kRunning, kFinished, kFailed };

  std::vector<uint8_t> bytes;  // the encoded song every worker opens its own handle on
  std::unique_ptr<Segment[]> segments;
  int count = 0;
  std::atomic<int> state{kRunning};
  std::atomic<int64_t> finalReady{0};  // the decoded prefix once state is kFailed
  std::atomic<int> running{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable over;
  bool finished = false;  // under mutex
  std::string failure;    // under mutex: the first worker's reason
  std::vector<std::thread> workers;

  int64_t Prefix() const {
    for (int k = 0; k < count; ++k) {
      const Segment& s = segments[static_cast<size_t>(k)];
      int64_t done = s.done.load(std::memory_order_acquire);
      if (done < s.end - s.begin) return s.begin + done;
    }
    return count > 0 ? segments[static_cast<size_t>(count - 1)].end : 0;
  }
};

// ---- a clip decoded as it is read ----

namespace {

// Seeks into the last this many frames of a streamed clip start before them and read on.
constexpr int64_t kStreamTail = 65536;

}  // namespace

struct AudioClip::Stream {
  std::vector<uint8_t> bytes;  // the encoded audio the decoder reads
  std::mutex mutex;            // guards everything below
  std::unique_ptr<AudioInput> in;
  int64_t cursor = 0;   // the frame the decoder reads next
  int64_t goodEnd = 0;  // frames from here on read as silence (where the audio failed)
  bool reported = false;

  bool Reopen() {
    in = AudioInput::OpenMemory(bytes.data(), bytes.size(), nullptr);
    cursor = 0;
    if (in) in->SetClipping(true);
    return in != nullptr;
  }
};

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
  if (!decoding_) return;
  decoding_->cancel.store(true);
  for (auto& w : decoding_->workers) {
    if (w.joinable()) w.join();
  }
}

AudioClip::Progress AudioClip::progress() const {
  if (!decoding_) return {samples, samples, false};
  int state = decoding_->state.load(std::memory_order_acquire);
  if (state == Decoding::kFinished) return {samples, samples, false};
  if (state == Decoding::kFailed) {
    int64_t ready = decoding_->finalReady.load(std::memory_order_acquire);
    return {ready, ready, false};
  }
  return {decoding_->Prefix(), samples, true};
}

size_t AudioClip::memoryBytes() const {
  return stream_ ? stream_->bytes.size() : data.size() * sizeof(int16_t);
}

int64_t AudioClip::Read(int64_t start, int16_t* out, int64_t count) const {
  if (start < 0 || count <= 0 || !out) return 0;
  const size_t ch = static_cast<size_t>(channels);
  if (!stream_) {
    Progress p = progress();
    int64_t n = std::min(count, std::min(p.ready, p.end) - start);
    if (n <= 0) return 0;
    std::memcpy(out, data.data() + static_cast<size_t>(start) * ch,
                static_cast<size_t>(n) * ch * sizeof(int16_t));
    return n;
  }
  const int64_t n = std::min(count, samples - start);
  if (n <= 0) return 0;
  Stream& st = *stream_;
  std::lock_guard<std::mutex> lock(st.mutex);
  int64_t done = 0;
  const int64_t want = std::min(n, st.goodEnd - start);
  if (want > 0) {
    // A decoder that came up short is not trusted again: it starts over from the top.
    bool ready = st.in || st.Reopen();
    if (ready && st.cursor != start) {
      // libsndfile lands a few dozen frames off when it seeks into a Vorbis stream's last page
      // (the one trimmed to the song's end); from before the song's tail, reading on is exact.
      int64_t to =
          start >= samples - kStreamTail ? std::max<int64_t>(0, samples - kStreamTail) : start;
      ready = to < st.cursor ? (to == 0 ? st.Reopen() : st.in->Seek(to))
                             : (to == st.cursor || st.in->Seek(to));
      st.cursor = to;
      for (std::vector<int16_t> skip; ready && st.cursor < start;) {
        skip.resize(static_cast<size_t>(kChunkFrames) * ch);
        int64_t got = st.in->Read(skip.data(), std::min(kChunkFrames, start - st.cursor));
        if (got <= 0) ready = false;
        st.cursor += got;
      }
    }
    while (ready && done < want) {
      int64_t got = st.in->Read(out + static_cast<size_t>(done) * ch, want - done);
      if (got <= 0) break;
      done += got;
    }
    st.cursor = start + done;
    if (done < want) {
      st.goodEnd = start + done;
      if (!st.reported) {
        st.reported = true;
        std::string why = st.in && st.in->Failed() ? "decode error: " + st.in->ErrorText()
                                                   : std::string("the audio ends early");
        Log::Error("Audio: " + name + ": " + why + "; silence from " +
                   std::to_string(static_cast<double>(st.goodEnd) / frequency) + " s");
      }
      st.in.reset();
    }
  }
  std::fill(out + static_cast<size_t>(done) * ch, out + static_cast<size_t>(n) * ch, int16_t{0});
  return n;
}

bool AudioClip::WaitDecoded() const {
  if (!decoding_) return true;
  std::unique_lock<std::mutex> lock(decoding_->mutex);
  decoding_->over.wait(lock, [this] { return decoding_->finished; });
  return decoding_->state.load(std::memory_order_acquire) == Decoding::kFinished;
}

namespace {

constexpr double kFirstSegmentSeconds = 2.0;  // decoded before the clip is handed out

// One worker: its own handle, seeked to the segment, read in chunks straight into the clip.
void DecodeSegmentInto(AudioClip& clip, const std::vector<uint8_t>& bytes, int64_t begin,
                       int64_t end, std::atomic<int64_t>& done, const std::atomic<bool>& cancel,
                       std::string& why) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), &why);
  if (!in) return;
  in->SetClipping(true);
  if (in->channels() != clip.channels || in->frames() != clip.samples ||
      (begin > 0 && !in->Seek(begin))) {
    why = "cannot seek to frame " + std::to_string(begin);
    return;
  }
  const int ch = clip.channels;
  for (int64_t pos = begin; pos < end;) {
    if (cancel.load(std::memory_order_relaxed)) return;
    int64_t want = std::min<int64_t>(kChunkFrames, end - pos);
    int64_t got = in->Read(clip.data.data() + pos * ch, want);
    if (got > 0) {
      pos += got;
      done.store(pos - begin, std::memory_order_release);
    }
    if (got != want) {
      why = in->Failed() ? "decode error: " + in->ErrorText() : "the audio ends early";
      return;
    }
  }
  if (in->Failed()) why = "decode error: " + in->ErrorText();
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadMemoryWhilePlaying(std::vector<uint8_t> bytes,
                                                             std::string name, std::string* error,
                                                             const AudioDecodeLimits& limits) {
  auto whole = [&] { return LoadMemory(bytes.data(), bytes.size(), name, error, limits); };
  if (bytes.empty() || limits.maxThreads == 1) return whole();
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), nullptr);
  if (!in || in->channels() < 1 || in->channels() > kMaxChannels || in->sampleRate() < 1 ||
      in->sampleRate() > kMaxFrequency || !in->seekable() || !in->SeeksExactly())
    return whole();
  const int ch = in->channels();
  const int64_t frames = in->frames();
  const int64_t head = static_cast<int64_t>(kFirstSegmentSeconds * in->sampleRate());
  const int64_t minSegment = static_cast<int64_t>(kMinSegmentSeconds * in->sampleRate());
  // Short songs decode whole fast enough; a header claiming more than the limit is refused
  // by the whole decode with its usual message.
  if (frames <= head + minSegment || frames > limits.maxSamples / ch) return whole();

  std::shared_ptr<AudioClip> clip;
  try {
    clip = std::make_shared<AudioClip>();
    clip->data.assign(static_cast<size_t>(frames * ch), 0);
  } catch (const std::bad_alloc&) {
    SetError(error, name + ": not enough memory to decode");
    return nullptr;
  }
  clip->name = name;
  clip->frequency = in->sampleRate();
  clip->channels = ch;
  clip->samples = frames;
  clip->length = static_cast<float>(static_cast<double>(frames) / clip->frequency);

  in->SetClipping(true);
  if (in->Read(clip->data.data(), head) != head || in->Failed()) return whole();
  in.reset();

  auto job = std::make_unique<Decoding>();
  int byCores = limits.maxThreads > 0 ? limits.maxThreads
                                      : static_cast<int>(std::thread::hardware_concurrency());
  int rest = std::clamp(static_cast<int>((frames - head) / minSegment), 1,
                        std::clamp(byCores - 1, 1, kMaxSegments));
  job->count = rest + 1;
  job->segments = std::make_unique<Decoding::Segment[]>(static_cast<size_t>(job->count));
  job->segments[0].end = head;
  job->segments[0].done.store(head);
  for (int k = 1; k <= rest; ++k) {
    auto& s = job->segments[static_cast<size_t>(k)];
    s.begin = head + (frames - head) * (k - 1) / rest;
    s.end = head + (frames - head) * k / rest;
  }
  job->bytes = std::move(bytes);
  job->running.store(rest);

  Decoding* d = job.get();
  AudioClip* target = clip.get();
  auto work = [d, target](int k) {
    std::string why;
    auto& s = d->segments[static_cast<size_t>(k)];
    try {
      DecodeSegmentInto(*target, d->bytes, s.begin, s.end, s.done, d->cancel, why);
    } catch (const std::bad_alloc&) {
      why = "not enough memory to decode";  // an exception must not escape a worker thread
    }
    bool good = s.done.load() == s.end - s.begin;
    if (!good) {
      d->failed.store(true);
      std::lock_guard<std::mutex> lock(d->mutex);
      if (d->failure.empty()) d->failure = why.empty() ? "stopped" : why;
    }
    if (d->running.fetch_sub(1) != 1) return;
    // The last worker out settles the clip: every segment has stopped moving now, and the
    // encoded bytes are no longer read by anyone.
    std::vector<uint8_t>().swap(d->bytes);
    std::string reason;
    bool failed = d->failed.load();
    if (failed) {
      d->finalReady.store(d->Prefix(), std::memory_order_release);
      d->state.store(Decoding::kFailed, std::memory_order_release);
    } else {
      d->state.store(Decoding::kFinished, std::memory_order_release);
    }
    {
      std::lock_guard<std::mutex> lock(d->mutex);
      d->finished = true;
      reason = d->failure;
    }
    d->over.notify_all();
    if (failed && !d->cancel.load()) {
      double at = static_cast<double>(d->finalReady.load()) / target->frequency;
      Log::Error("Audio: " + target->name + ": " + reason + "; the song stops at " +
                 std::to_string(at) + " s");
    }
  };
  clip->decoding_ = std::move(job);
  std::vector<int> inline_;
  for (int k = 1; k <= rest; ++k) {
    try {
      d->workers.emplace_back(work, k);
    } catch (const std::system_error&) {
      inline_.push_back(k);  // no thread to be had: do that segment here
    }
  }
  for (int k : inline_) work(k);
  return clip;
}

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

namespace {

// Enough of the head to tell audio from a file that only looks like it (about 0.1 s).
constexpr int64_t kProbeFrames = 4096;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::StreamMemory(std::vector<uint8_t> bytes, std::string name,
                                                   std::string* error,
                                                   const AudioDecodeLimits& limits) {
  auto whole = [&] { return LoadMemory(bytes.data(), bytes.size(), name, error, limits); };
  if (bytes.empty()) return whole();
  try {
    auto stream = std::make_unique<Stream>();
    stream->bytes = std::move(bytes);
    auto back = [&] {
      bytes = std::move(stream->bytes);
      return whole();
    };
    if (!stream->Reopen()) return back();
    AudioInput& in = *stream->in;
    const int ch = in.channels();
    if (ch < 1 || ch > kMaxChannels || in.sampleRate() < 1 || in.sampleRate() > kMaxFrequency ||
        !in.seekable() || !in.SeeksExactly() || in.frames() <= 0 ||
        in.frames() > limits.maxSamples / ch)
      return back();
    std::vector<int16_t> probe(static_cast<size_t>(kProbeFrames * ch));
    const int64_t head = std::min(kProbeFrames, in.frames());
    if (in.Read(probe.data(), head) != head || in.Failed()) return back();
    stream->cursor = head;
    stream->goodEnd = in.frames();

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = in.sampleRate();
    clip->channels = ch;
    clip->samples = in.frames();
    clip->length = static_cast<float>(static_cast<double>(clip->samples) / clip->frequency);
    stream->bytes.shrink_to_fit();
    clip->stream_ = std::move(stream);
    return clip;
  } catch (const std::bad_alloc&) {
    SetError(error, name + ": not enough memory to open");
    return nullptr;
  }
}

std::shared_ptr<AudioClip> AudioClip::StreamFile(const std::string& path, std::string* error,
                                                 const AudioDecodeLimits& limits) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  // The encoded bytes stay in memory; a file larger than its decoded limit could be is not
  // audio worth holding, and LoadFile refuses it with the usual reasons.
  if (size <= 0 || size > limits.maxSamples * static_cast<int64_t>(sizeof(int16_t)))
    return LoadFile(path, error, limits);
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    SetError(error, BaseName(path) + ": not enough memory to open");
    return nullptr;
  }
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return LoadFile(path, error, limits);
  auto clip = StreamMemory(std::move(bytes), BaseName(path), error, limits);
  return clip;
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
