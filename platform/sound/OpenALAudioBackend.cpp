#include "platform/sound/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/device/Log.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioSource.h"

// The browser's OpenAL has no extension header and no AL_SOFT_source_latency; the names are
// declared here so the code reads the same, and the extension is simply never found.
#ifndef AL_SEC_OFFSET_LATENCY_SOFT
#define AL_SEC_OFFSET_LATENCY_SOFT 0x1201
typedef void (*LPALGETSOURCEDVSOFT)(ALuint, ALenum, ALdouble*);
#endif

namespace vt {

class OpenALVoice;

namespace {

struct OneShotSlot {
  ALuint source = 0;
  OpenALVoice* owner = nullptr;     // null: free
  std::shared_ptr<AudioClip> clip;  // kept alive while it sounds
  float scale = 1.0f;
  uint64_t serial = 0;  // start order, to find the oldest when the pool is full
};

struct CachedBuffer {
  std::weak_ptr<AudioClip> clip;
  ALuint buffer = 0;
};

ALenum FormatOf(const AudioClip& clip) {
  return clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

void MakeFlat(ALuint source) {
  // Music and effects are not placed in space: pin every source to the listener.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

ALint StateOf(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

struct OpenALAudioBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string deviceName;
  std::vector<OneShotSlot> pool;
  std::unordered_map<const AudioClip*, CachedBuffer> buffers;
  std::vector<OpenALVoice*> voices;
  uint64_t serial = 0;
  // AL_SOFT_source_latency, where the library has it: a source's position with the output's
  // latency beside it.
  LPALGETSOURCEDVSOFT getSourcedv = nullptr;
  // The wave-file writer and the null output mix just in time for nobody: whatever latency the
  // library reports for them is its default guess of a buffer that does not exist.
  bool listenerless = false;

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (it->second.clip.lock() == clip) return it->second.buffer;
      alDeleteBuffers(1, &it->second.buffer);  // an old clip that lived at the same address
      buffers.erase(it);
    }
    // A buffer takes the whole clip at once: one still decoding finishes first.
    clip->WaitDecoded();
    // A streamed clip played as a one-shot is decoded for its buffer; the buffer is the copy.
    std::vector<int16_t> decoded;
    const int16_t* pcm = clip->data.data();
    size_t bytes = clip->data.size() * sizeof(int16_t);
    if (clip->streamed()) {
      decoded.resize(static_cast<size_t>(clip->samples * clip->channels));
      clip->Read(0, decoded.data(), clip->samples);
      pcm = decoded.data();
      bytes = decoded.size() * sizeof(int16_t);
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, FormatOf(*clip), pcm, static_cast<ALsizei>(bytes), clip->frequency);
    if (alGetError() != AL_NO_ERROR) {
      if (buffer) alDeleteBuffers(1, &buffer);
      Log::Error("Audio: cannot upload clip " + clip->name);
      return 0;
    }
    buffers[clip.get()] = CachedBuffer{clip, buffer};
    return buffer;
  }

  void Release(OneShotSlot& slot) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    slot.owner = nullptr;
    slot.clip.reset();
  }
};

class OpenALVoice : public AudioVoice {
 public:
  OpenALVoice(std::shared_ptr<OpenALAudioBackend> backend, OpenALAudioBackend::Impl& impl,
              const AudioSource& owner)
      : backend_(std::move(backend)), impl_(impl), owner_(owner) {
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      Log::Error("Audio: no OpenAL source left; this source stays silent");
    } else {
      alGenBuffers(OpenALAudioBackend::kStreamBuffers, streamBuffers_);
      free_.assign(streamBuffers_, streamBuffers_ + OpenALAudioBackend::kStreamBuffers);
      MakeFlat(source_);
    }
    impl_.voices.push_back(this);
    SettingsChanged();
  }

  ~OpenALVoice() override {
    StopOneShots();
    if (source_) {
      StopStream();
      alDeleteSources(1, &source_);
      alDeleteBuffers(OpenALAudioBackend::kStreamBuffers, streamBuffers_);
    }
    impl_.voices.erase(std::remove(impl_.voices.begin(), impl_.voices.end(), this),
                       impl_.voices.end());
  }

  void Play() override {
    if (!source_) return;
    StopStream();
    clip_ = owner_.clip();
    if (!clip_) return;
    nextFrame_ = 0;
    endReached_ = false;
    state_ = State::Playing;
    ResumeOneShots();
    Fill();
    alSourcePlay(source_);
  }

  void Stop() override {
    if (!source_) return;
    StopStream();
    StopOneShots();
    state_ = State::Stopped;
    storedTime_ = 0.0;
    clip_.reset();
  }

  void Pause() override {
    if (!source_) return;
    if (state_ == State::Playing) {
      alSourcePause(source_);
      state_ = State::Paused;
    }
    for (auto& slot : impl_.pool) {
      if (slot.owner == this && StateOf(slot.source) == AL_PLAYING) alSourcePause(slot.source);
    }
  }

  void UnPause() override {
    if (!source_) return;
    ResumeOneShots();
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    Service();  // restarts the paused (or freshly seeked) queue
  }

  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) override {
    if (!source_) return;
    ALuint buffer = impl_.BufferFor(clip);
    if (!buffer) return;
    OneShotSlot* slot = nullptr;
    for (auto& s : impl_.pool) {
      if (!s.owner) {
        slot = &s;
        break;
      }
    }
    if (!slot) {
      slot = &*std::min_element(
          impl_.pool.begin(), impl_.pool.end(),
          [](const OneShotSlot& a, const OneShotSlot& b) { return a.serial < b.serial; });
      impl_.Release(*slot);
    }
    slot->owner = this;
    slot->clip = std::move(clip);
    slot->scale = volumeScale;
    slot->serial = ++impl_.serial;
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    ApplySettings(slot->source, volumeScale);
    alSourcePlay(slot->source);
  }

  bool IsPlaying() const override { return state_ == State::Playing; }
  bool IsPaused() const override { return state_ == State::Paused; }

  double time() const override {
    if (state_ == State::Stopped || !clip_ || queued_.empty()) return storedTime_;
    ALint state = StateOf(source_);
    if (state == AL_STOPPED) {
      // Ran dry since the last Update: either the end of the clip or a stream underrun.
      if (endReached_) return 0.0;
      const Chunk& last = queued_.back();
      return static_cast<double>(last.start + last.frames) / clip_->frequency;
    }
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    int64_t remaining = offset;
    for (const Chunk& c : queued_) {
      if (remaining < c.frames) return static_cast<double>(c.start + remaining) / clip_->frequency;
      remaining -= c.frames;
    }
    const Chunk& last = queued_.back();
    return static_cast<double>(last.start + last.frames) / clip_->frequency;
  }

  void SetTime(double seconds) override {
    if (!source_) return;
    if (state_ == State::Stopped || !clip_) {
      storedTime_ = seconds;
      return;
    }
    StopStream();
    nextFrame_ =
        std::clamp<int64_t>(static_cast<int64_t>(seconds * clip_->frequency), 0, clip_->samples);
    endReached_ = false;
    if (nextFrame_ >= clip_->samples) {
      if (owner_.loop()) {
        nextFrame_ = 0;
      } else {
        // Seeking to the very end finishes the clip at the next Update, as the silent clock does.
        endReached_ = true;
        storedTime_ = 0.0;
        return;
      }
    }
    // Until the new position is decoded nothing is queued; the position reads as the target.
    storedTime_ = static_cast<double>(nextFrame_) / clip_->frequency;
    Fill();
    // A paused source keeps its new queue in the initial state; UnPause starts it there.
    if (state_ == State::Playing) alSourcePlay(source_);
  }

  int ActiveOneShots() const override {
    int n = 0;
    for (const auto& slot : impl_.pool) {
      if (slot.owner == this && StateOf(slot.source) != AL_STOPPED) ++n;
    }
    return n;
  }

  void SettingsChanged() override {
    if (!source_) return;
    ApplySettings(source_, 1.0f);
    for (auto& slot : impl_.pool) {
      if (slot.owner == this) ApplySettings(slot.source, slot.scale);
    }
    // Loop switched on after the stream already queued the clip's end: carry on from the start.
    if (owner_.loop() && endReached_ && state_ != State::Stopped) {
      endReached_ = false;
      nextFrame_ = 0;
    }
  }

  // Once per frame: recycle played buffers, queue more, notice the end of the clip.
  void Service() {
    if (!source_ || state_ == State::Stopped || !clip_) return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      // Where the position stands should the queue run empty (a clip still decoding).
      storedTime_ =
          static_cast<double>(queued_.front().start + queued_.front().frames) / clip_->frequency;
      queued_.pop_front();
      free_.push_back(buffer);
    }
    Fill();
    if (state_ != State::Playing) return;
    if (queued_.empty() && endReached_) {
      StopStream();
      state_ = State::Stopped;  // the clip ended
      storedTime_ = 0.0;
      clip_.reset();
    } else if (!queued_.empty() && StateOf(source_) != AL_PLAYING) {
      alSourcePlay(source_);  // the stream ran dry after a long frame; pick it up again
    }
  }

 private:
  enum class State { Stopped, Playing, Paused };
  struct Chunk {
    int64_t start = 0;  // first frame of the clip in this buffer
    int64_t frames = 0;
  };

  void ApplySettings(ALuint source, float scale) {
    float gain = owner_.IsMuted() ? 0.0f : owner_.volume() * scale;
    alSourcef(source, AL_GAIN, gain);
    // OpenAL cannot hold a source still through pitch; a tiny rate comes closest.
    alSourcef(source, AL_PITCH, std::max(owner_.pitch(), 0.001f));
  }

  void Fill() {
    while (!free_.empty() && !endReached_ && clip_) {
      // A clip still decoding is queued only as far as it is decoded; the source plays on
      // what is queued and, should it run dry, picks up again in Service once more is there.
      AudioClip::Progress p = clip_->progress();
      if (nextFrame_ >= p.end && p.ready >= p.end) {
        // A decode error ended the clip before the position: it ends (or loops) there.
        if (owner_.loop() && p.end > 0) {
          nextFrame_ = 0;
          continue;
        }
        endReached_ = true;
        break;
      }
      int64_t frames = std::min<int64_t>(OpenALAudioBackend::kStreamChunkFrames,
                                         std::min(p.ready, p.end) - nextFrame_);
      if (frames <= 0) break;
      // Through Read, so a streamed clip decodes just this chunk.
      chunk_.resize(static_cast<size_t>(OpenALAudioBackend::kStreamChunkFrames) * 2);
      frames = clip_->Read(nextFrame_, chunk_.data(), frames);
      if (frames <= 0) break;
      ALuint buffer = free_.back();
      free_.pop_back();
      alBufferData(buffer, FormatOf(*clip_), chunk_.data(),
                   static_cast<ALsizei>(frames * clip_->channels * 2), clip_->frequency);
      alSourceQueueBuffers(source_, 1, &buffer);
      queued_.push_back({nextFrame_, frames});
      nextFrame_ += frames;
      if (nextFrame_ >= p.end && p.ready >= p.end) {
        if (owner_.loop()) {
          nextFrame_ = 0;
        } else {
          endReached_ = true;
        }
      }
    }
  }

  void StopStream() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);  // unqueues everything of a stopped source
    alSourceRewind(source_);
    queued_.clear();
    free_.assign(streamBuffers_, streamBuffers_ + OpenALAudioBackend::kStreamBuffers);
  }

  void StopOneShots() {
    for (auto& slot : impl_.pool) {
      if (slot.owner == this) impl_.Release(slot);
    }
  }

  void ResumeOneShots() {
    for (auto& slot : impl_.pool) {
      if (slot.owner == this && StateOf(slot.source) == AL_PAUSED) alSourcePlay(slot.source);
    }
  }

  std::shared_ptr<OpenALAudioBackend> backend_;
  OpenALAudioBackend::Impl& impl_;
  const AudioSource& owner_;
  ALuint source_ = 0;
  ALuint streamBuffers_[OpenALAudioBackend::kStreamBuffers] = {};
  std::vector<ALuint> free_;
  std::deque<Chunk> queued_;
  std::vector<int16_t> chunk_;       // one buffer's PCM on its way to OpenAL
  std::shared_ptr<AudioClip> clip_;  // the clip being streamed
  State state_ = State::Stopped;
  int64_t nextFrame_ = 0;
  bool endReached_ = false;
  double storedTime_ = 0.0;
};

OpenALAudioBackend::OpenALAudioBackend() : impl_(std::make_unique<Impl>()) {}

std::shared_ptr<OpenALAudioBackend> OpenALAudioBackend::Create(std::string* error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (error) *error = "no audio device opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (error) *error = "the audio device gave no context";
    return nullptr;
  }
  std::shared_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
  Impl& impl = *backend->impl_;
  impl.device = device;
  impl.context = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  impl.deviceName = name ? name : "default device";
  if (alIsExtensionPresent("AL_SOFT_source_latency"))
    impl.getSourcedv = reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
  // OpenAL Soft names its default device after itself whatever the backend, so the choice of
  // backend is read where the library reads it.
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  const std::string first =
      drivers ? std::string(drivers).substr(0, std::string(drivers).find(',')) : "";
  impl.listenerless = first == "wave" || first == "null";

  alGetError();
  std::vector<ALuint> sources(kOneShotSources);
  alGenSources(kOneShotSources, sources.data());
  if (alGetError() != AL_NO_ERROR) {
    if (error) *error = "the audio device gave too few sources";
    return nullptr;  // the destructor closes the device
  }
  for (ALuint s : sources) {
    MakeFlat(s);
    OneShotSlot slot;
    slot.source = s;
    impl.pool.push_back(std::move(slot));
  }
  return backend;
}

OpenALAudioBackend::~OpenALAudioBackend() {
  // Voices hold the backend alive, so none is left by now.
  for (auto& slot : impl_->pool) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    alDeleteSources(1, &slot.source);
  }
  for (auto& [ptr, cached] : impl_->buffers) alDeleteBuffers(1, &cached.buffer);
  if (impl_->context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
  }
  if (impl_->device) alcCloseDevice(impl_->device);
}

std::unique_ptr<AudioVoice> OpenALAudioBackend::CreateVoice(const AudioSource& owner) {
  auto self = std::static_pointer_cast<OpenALAudioBackend>(shared_from_this());
  return std::make_unique<OpenALVoice>(std::move(self), *impl_, owner);
}

void OpenALAudioBackend::Update(double) {
  for (OpenALVoice* voice : impl_->voices) voice->Service();
  for (auto& slot : impl_->pool) {
    if (slot.owner && StateOf(slot.source) == AL_STOPPED) impl_->Release(slot);
  }
  for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = impl_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

#ifdef __EMSCRIPTEN__
// In a page the browser's audio context knows the delay: its own processing (baseLatency) and
// the output's, from the context to the speaker (outputLatency, where the browser measures it).
// clang-format off
EM_JS(double, vt_page_output_latency, (), {
  if (typeof AL === 'undefined' || !AL.contexts) return 0;
  for (const c of Object.values(AL.contexts)) {
    if (!c || !c.audioCtx) continue;
    const v = (c.audioCtx.baseLatency || 0) + (c.audioCtx.outputLatency || 0);
    return v > 0 && v < 1 ? v : 0;
  }
  return 0;
});
// clang-format on
#endif

double OpenALAudioBackend::OutputLatency() const {
#ifdef __EMSCRIPTEN__
  return impl_->listenerless ? 0.0 : vt_page_output_latency();
#else
  if (!impl_->getSourcedv || impl_->pool.empty() || impl_->listenerless) return 0.0;
  // The latency is the device's, the same for every source: ask the first effect source.
  ALdouble v[2] = {0.0, 0.0};
  alGetError();
  impl_->getSourcedv(impl_->pool.front().source, AL_SEC_OFFSET_LATENCY_SOFT, v);
  if (alGetError() != AL_NO_ERROR || !(v[1] > 0.0) || v[1] > 1.0) return 0.0;
  return v[1];
#endif
}

const std::string& OpenALAudioBackend::deviceName() const { return impl_->deviceName; }

}  // namespace vt
