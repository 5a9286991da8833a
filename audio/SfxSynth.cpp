#include "audio/SfxSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/SfxManager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(SfxSynth::kRate);

// Harmonic recipes for tones. Every one is band-limited (a handful of partials), so even the
// high coin notes stay clean.
enum class Wave {
  Sine,
  Soft,    // sine with a little octave: round, warm
  Bright,  // falling harmonic series: plucks and chimes
  Square,  // odd harmonics up to the 7th: the coin and the buzzer
};

// The wave from the sine and cosine of the phase; the higher harmonics come from the Chebyshev
// recurrence sin(kx) = 2 cos(x) sin((k-1)x) - sin((k-2)x).
float WaveValue(Wave w, float s1, float c1) {
  if (w == Wave::Sine) return s1;
  const float c2 = 2.f * c1;
  const float s2 = c2 * s1;
  if (w == Wave::Soft) return 0.85f * s1 + 0.15f * s2;
  const float s3 = c2 * s2 - s1;
  const float s4 = c2 * s3 - s2;
  if (w == Wave::Bright) return 0.6f * s1 + 0.25f * s2 + 0.1f * s3 + 0.05f * s4;
  const float s5 = c2 * s4 - s3;
  const float s6 = c2 * s5 - s4;
  const float s7 = c2 * s6 - s5;
  return 0.75f * (s1 + s3 / 3.f + s5 / 5.f + s7 / 7.f);
}

// A sine oscillator as a rotating phasor: one complex multiply per sample. The step is refreshed
// (and the length renormalised) every 64 samples, which also lets the frequency glide.
class Phasor {
 public:
  void SetFrequency(double hz) {
    const double w = 2.0 * 3.14159265358979323846 * hz / SfxSynth::kRate;
    stepRe_ = std::cos(w);
    stepIm_ = std::sin(w);
    const double len = std::sqrt(re_ * re_ + im_ * im_);
    re_ /= len;
    im_ /= len;
  }
  void Advance() {
    const double re = re_ * stepRe_ - im_ * stepIm_;
    im_ = re_ * stepIm_ + im_ * stepRe_;
    re_ = re;
  }
  float sin() const { return static_cast<float>(im_); }
  float cos() const { return static_cast<float>(re_); }

 private:
  double re_ = 1.0, im_ = 0.0, stepRe_ = 1.0, stepIm_ = 0.0;
};

// A small deterministic noise source, so every start renders the same bytes.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.f - 1.f;
  }

 private:
  std::uint32_t state_;
};

// Chamberlin state-variable filter: band-pass or low-pass with a moving centre frequency.
class Filter {
 public:
  explicit Filter(float q) : damp_(1.f / std::max(q, 0.5f)) {}
  float BandPass(float in, float freq) {
    Step(in, freq);
    return band_;
  }
  float LowPass(float in, float freq) {
    Step(in, freq);
    return low_;
  }

 private:
  void Step(float in, float freq) {
    // The coefficient follows a gliding frequency in steps too small to hear.
    if (std::abs(freq - freq_) > freq_ * 0.002f) {
      freq_ = freq;
      coef_ = 2.f * std::sin(kPi * std::min(freq, kRate * 0.2f) / kRate);
    }
    const float f = coef_;
    low_ += f * band_;
    float high = in - low_ - damp_ * band_;
    band_ += f * high;
  }
  float damp_;
  float freq_ = -1.f, coef_ = 0.f;
  float low_ = 0.f, band_ = 0.f;
};

class Buffer {
 public:
  explicit Buffer(float seconds) : s(static_cast<std::size_t>(seconds * kRate) + 1, 0.f) {}

  // A tone from `start` lasting `dur` seconds, gliding exponentially from f0 to f1 Hz.
  void Tone(float start, float dur, float f0, float f1, float amp, float attack, float tau,
            Wave wave = Wave::Sine) {
    std::size_t i0 = Index(start), n = Count(dur);
    if (n == 0) return;
    // Glide and decay advance by a fixed factor per sample: exact exponentials, no pow or exp
    // per sample.
    const double glide = std::pow(static_cast<double>(f1) / f0, 1.0 / static_cast<double>(n));
    const float decay = std::exp(-1.f / (tau * kRate));
    const std::size_t attackEnd = Count(attack);
    double f = f0;
    float env = 1.f;
    Phasor osc;
    for (std::size_t k = 0; k < n && i0 + k < s.size(); ++k) {
      if (k % 64 == 0) osc.SetFrequency(f);
      osc.Advance();
      f *= glide;
      float e = k < attackEnd ? static_cast<float>(k) / static_cast<float>(attackEnd) : env;
      if (k >= attackEnd) env *= decay;
      s[i0 + k] += amp * e * WaveValue(wave, osc.sin(), osc.cos()) * Tail(k, n);
    }
  }
  void Note(float start, float dur, float f, float amp, float attack, float tau,
            Wave wave = Wave::Sine) {
    Tone(start, dur, f, f, amp, attack, tau, wave);
  }

  // A struck bell: inharmonic partials, the high ones dying first.
  void Bell(float start, float dur, float f, float amp, float tau) {
    static const float ratio[] = {1.f, 2.f, 2.76f, 4.07f, 5.4f};
    static const float level[] = {1.f, 0.45f, 0.3f, 0.16f, 0.08f};
    static const float life[] = {1.f, 0.7f, 0.45f, 0.3f, 0.2f};
    for (int p = 0; p < 5; ++p)
      if (f * ratio[p] < kRate * 0.45f)
        Note(start, dur, f * ratio[p], amp * level[p], 0.002f, tau * life[p]);
  }

  // Filtered noise; the band (or low-pass corner) glides from f0 to f1 Hz.
  void NoiseBand(float start, float dur, float f0, float f1, float amp, float attack, float tau,
                 float q, std::uint32_t seed, bool lowPass = false) {
    Noise noise(seed);
    Filter filter(q);
    std::size_t i0 = Index(start), n = Count(dur);
    if (n == 0) return;
    const double glide = std::pow(static_cast<double>(f1) / f0, 1.0 / static_cast<double>(n));
    const float decay = std::exp(-1.f / (tau * kRate));
    const std::size_t attackEnd = Count(attack);
    double f = f0;
    float env = 1.f;
    for (std::size_t k = 0; k < n && i0 + k < s.size(); ++k) {
      float x = noise.Next();
      float y = lowPass ? filter.LowPass(x, static_cast<float>(f))
                        : filter.BandPass(x, static_cast<float>(f));
      f *= glide;
      float e = k < attackEnd ? static_cast<float>(k) / static_cast<float>(attackEnd) : env;
      if (k >= attackEnd) env *= decay;
      s[i0 + k] += amp * e * y * Tail(k, n);
    }
  }

  // Noise that swells and fades: a whoosh, its band sweeping from f0 to f1.
  void Whoosh(float start, float dur, float f0, float f1, float amp, std::uint32_t seed) {
    Noise noise(seed);
    Filter filter(2.5f);
    std::size_t i0 = Index(start), n = Count(dur);
    for (std::size_t k = 0; k < n && i0 + k < s.size(); ++k) {
      float u = static_cast<float>(k) / static_cast<float>(n);
      float f = f0 * std::pow(f1 / f0, u);
      float env = std::sin(kPi * std::pow(u, 0.6f));
      s[i0 + k] += amp * env * env * filter.BandPass(noise.Next(), f);
    }
  }

  // Gentle saturation for the crash, then peak normalisation and de-clicked edges.
  void Saturate(float drive) {
    for (float& v : s) v = std::tanh(v * drive);
  }
  std::shared_ptr<vt::AudioClip> Finish(const std::string& name, float peak) {
    float top = 0.f;
    for (float v : s) top = std::max(top, std::abs(v));
    float gain = top > 0.f ? peak / top : 0.f;
    const std::size_t fadeIn = Count(0.001f), fadeOut = Count(0.01f);
    std::vector<int16_t> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      float g = gain;
      if (i < fadeIn) g *= static_cast<float>(i) / static_cast<float>(fadeIn);
      if (i + fadeOut > s.size())
        g *= static_cast<float>(s.size() - i) / static_cast<float>(fadeOut);
      float v = std::clamp(s[i] * g, -1.f, 1.f);
      pcm[i] = static_cast<int16_t>(std::lround(v * 32767.f));
    }
    return vt::AudioClip::FromSamples(name, SfxSynth::kRate, 1, std::move(pcm));
  }

  std::vector<float> s;

 private:
  static std::size_t Index(float t) { return static_cast<std::size_t>(std::max(t, 0.f) * kRate); }
  static std::size_t Count(float d) { return static_cast<std::size_t>(std::max(d, 0.f) * kRate); }
  // A short release at the end of every event, so cut-off tones never click.
  static float Tail(std::size_t k, std::size_t n) {
    const std::size_t r = static_cast<std::size_t>(0.004f * kRate);
    return k + r >= n ? static_cast<float>(n - k) / static_cast<float>(r) : 1.f;
  }
};

// Note frequencies used below (equal temperament, A4 = 440 Hz).
constexpr float G4 = 392.00f, A4 = 440.f, C5 = 523.25f, E5 = 659.26f, G5 = 783.99f, B5 = 987.77f,
                C6 = 1046.50f, D6 = 1174.66f, E6 = 1318.51f, G6 = 1567.98f, B6 = 1975.53f,
                C7 = 2093.00f, E7 = 2637.02f, G7 = 3135.96f;

std::shared_ptr<vt::AudioClip> Render(SfxSynth::Sound sound, const std::string& name) {
  using S = SfxSynth::Sound;
  switch (sound) {
    case S::Click: {  // a crisp, short tick
      Buffer b(0.06f);
      b.Tone(0.f, 0.06f, 1900.f, 1500.f, 1.f, 0.001f, 0.012f);
      b.NoiseBand(0.f, 0.012f, 4500.f, 4500.f, 0.5f, 0.0005f, 0.003f, 1.5f, 11u);
      return b.Finish(name, 0.5f);
    }
    case S::ClickMenu: {  // a softer, rounder tab tick
      Buffer b(0.08f);
      b.Tone(0.f, 0.08f, 1100.f, 1450.f, 1.f, 0.002f, 0.02f, Wave::Soft);
      return b.Finish(name, 0.45f);
    }
    case S::ClickPlay: {  // two rising notes: let's go
      Buffer b(0.4f);
      b.Note(0.f, 0.12f, G5, 0.8f, 0.002f, 0.05f, Wave::Bright);
      b.Note(0.07f, 0.33f, D6, 1.f, 0.002f, 0.12f, Wave::Bright);
      b.Note(0.07f, 0.33f, D6 * 2.f, 0.2f, 0.002f, 0.06f);
      return b.Finish(name, 0.55f);
    }
    case S::ClickStart: {  // an engine-like rise with a whoosh
      Buffer b(0.55f);
      b.Whoosh(0.f, 0.5f, 400.f, 3500.f, 1.f, 21u);
      b.Tone(0.f, 0.5f, 220.f, 880.f, 0.45f, 0.05f, 0.35f, Wave::Soft);
      return b.Finish(name, 0.6f);
    }
    case S::ClickShop: {  // a woody knock
      Buffer b(0.12f);
      b.Tone(0.f, 0.12f, 900.f, 600.f, 1.f, 0.001f, 0.03f);
      b.Tone(0.f, 0.05f, 1800.f, 1500.f, 0.25f, 0.001f, 0.01f);
      return b.Finish(name, 0.5f);
    }
    case S::ClickShopSelect: {
      Buffer b(0.25f);
      b.Note(0.f, 0.08f, E6, 0.8f, 0.001f, 0.04f, Wave::Bright);
      b.Note(0.06f, 0.19f, B6, 1.f, 0.001f, 0.06f, Wave::Bright);
      return b.Finish(name, 0.5f);
    }
    case S::GoldUp: {  // the coin: a short note and a ringing fourth above
      Buffer b(0.45f);
      b.Note(0.f, 0.075f, B5, 0.9f, 0.001f, 0.5f, Wave::Square);
      b.Note(0.07f, 0.38f, E6, 1.f, 0.001f, 0.12f, Wave::Square);
      return b.Finish(name, 0.42f);
    }
    case S::GoldDown: {  // spending: the coin notes falling
      Buffer b(0.4f);
      b.Note(0.f, 0.07f, E6, 1.f, 0.001f, 0.2f, Wave::Square);
      b.Note(0.06f, 0.07f, B5, 1.f, 0.001f, 0.2f, Wave::Square);
      b.Note(0.12f, 0.28f, G5, 1.f, 0.001f, 0.1f, Wave::Square);
      return b.Finish(name, 0.4f);
    }
    case S::GoldNot: {  // not enough gold: a low two-step buzz
      Buffer b(0.45f);
      b.Note(0.f, 0.16f, 233.f, 1.f, 0.003f, 0.15f, Wave::Square);
      b.Note(0.17f, 0.28f, 196.f, 1.f, 0.003f, 0.12f, Wave::Square);
      return b.Finish(name, 0.5f);
    }
    case S::GoldShow: {  // a glittering arpeggio over a bell
      Buffer b(0.9f);
      const float notes[] = {C6, E6, G6, C7};
      for (int i = 0; i < 4; ++i)
        b.Note(0.06f * i, 0.6f, notes[i], 0.8f, 0.002f, 0.15f, Wave::Bright);
      b.Bell(0.24f, 0.66f, C7, 0.5f, 0.3f);
      b.NoiseBand(0.2f, 0.5f, 9000.f, 7000.f, 0.12f, 0.05f, 0.15f, 3.f, 31u);
      return b.Finish(name, 0.5f);
    }
    case S::WinClap: {  // a few hand claps, each three quick bursts
      Buffer b(0.55f);
      for (int c = 0; c < 3; ++c)
        for (int m = 0; m < 3; ++m)
          b.NoiseBand(0.15f * c + 0.009f * m, 0.12f, 1400.f, 1100.f, m == 2 ? 1.f : 0.6f, 0.0005f,
                      m == 2 ? 0.03f : 0.004f, 1.2f, 41u + 7u * c + m);
      return b.Finish(name, 0.55f);
    }
    case S::BoxReward: {  // bells climbing
      Buffer b(0.8f);
      b.Bell(0.f, 0.8f, C6, 0.7f, 0.35f);
      b.Bell(0.08f, 0.72f, G6, 0.7f, 0.35f);
      b.Bell(0.16f, 0.64f, C7, 0.8f, 0.4f);
      return b.Finish(name, 0.5f);
    }
    case S::Count: {  // the continue countdown: a clear beep
      Buffer b(0.18f);
      b.Note(0.f, 0.18f, A4 * 2.f, 1.f, 0.004f, 0.07f, Wave::Soft);
      return b.Finish(name, 0.5f);
    }
    case S::Receive: {  // granted: a bright major chord blooming
      Buffer b(0.8f);
      b.Note(0.f, 0.7f, C5, 0.6f, 0.004f, 0.3f, Wave::Bright);
      b.Note(0.04f, 0.66f, E5, 0.6f, 0.004f, 0.3f, Wave::Bright);
      b.Note(0.08f, 0.62f, G5, 0.6f, 0.004f, 0.3f, Wave::Bright);
      b.Bell(0.12f, 0.68f, C6, 0.5f, 0.35f);
      return b.Finish(name, 0.55f);
    }
    case S::CollDie: {  // the crash: a deep thump, a burst of debris and a crunch
      Buffer b(0.9f);
      b.Tone(0.f, 0.6f, 120.f, 38.f, 1.f, 0.002f, 0.16f);
      b.NoiseBand(0.f, 0.9f, 3200.f, 250.f, 0.9f, 0.001f, 0.2f, 0.7f, 51u, true);
      b.NoiseBand(0.f, 0.2f, 1300.f, 900.f, 0.6f, 0.001f, 0.04f, 1.5f, 52u);
      b.NoiseBand(0.07f, 0.25f, 2400.f, 1800.f, 0.3f, 0.001f, 0.05f, 2.f, 53u);
      b.Saturate(1.8f);
      return b.Finish(name, 0.75f);
    }
    case S::Finish: {  // the finish line: a little fanfare up to a held chord
      Buffer b(1.4f);
      const float run[] = {G4, C5, E5, G5};
      for (int i = 0; i < 4; ++i)
        b.Note(0.1f * i, 0.14f, run[i], 0.7f, 0.003f, 0.08f, Wave::Bright);
      b.Note(0.4f, 1.f, C6, 0.7f, 0.01f, 0.45f, Wave::Bright);
      b.Note(0.4f, 1.f, E5, 0.5f, 0.01f, 0.45f, Wave::Soft);
      b.Note(0.4f, 1.f, G5, 0.5f, 0.01f, 0.45f, Wave::Soft);
      b.Bell(0.4f, 1.f, C7, 0.3f, 0.4f);
      return b.Finish(name, 0.55f);
    }
    case S::Glass: {  // glass: a crack, then bright inharmonic ringing and falling shards
      Buffer b(0.8f);
      const float partial[] = {2930.f, 4170.f, 5380.f, 6910.f, 8330.f};
      const float tau[] = {0.22f, 0.17f, 0.13f, 0.1f, 0.08f};
      for (int p = 0; p < 5; ++p) b.Note(0.f, 0.8f, partial[p], 1.f - 0.12f * p, 0.001f, tau[p]);
      b.NoiseBand(0.f, 0.05f, 7000.f, 5000.f, 1.4f, 0.0005f, 0.01f, 0.8f, 61u);
      Noise pick(62u);
      for (int k = 0; k < 7; ++k) {
        float at = 0.05f + 0.05f * k + 0.02f * pick.Next();
        float f = 3500.f + 2500.f * (0.5f + 0.5f * pick.Next());
        b.Note(at, 0.12f, f, 0.35f - 0.03f * k, 0.0005f, 0.025f);
      }
      return b.Finish(name, 0.5f);
    }
    case S::StarEnd: {
      Buffer b(1.f);
      b.Bell(0.f, 1.f, G6, 0.8f, 0.45f);
      b.Bell(0.05f, 0.95f, C7, 0.5f, 0.4f);
      return b.Finish(name, 0.5f);
    }
    case S::ScoreUp: {
      Buffer b(0.16f);
      b.Tone(0.f, 0.16f, 660.f, 1320.f, 1.f, 0.002f, 0.06f, Wave::Soft);
      return b.Finish(name, 0.45f);
    }
    case S::StarLine: {  // a star box: a sparkling double chime
      Buffer b(0.8f);
      b.Bell(0.f, 0.8f, E6, 0.8f, 0.35f);
      b.Bell(0.05f, 0.75f, B6, 0.6f, 0.3f);
      b.NoiseBand(0.f, 0.4f, 10000.f, 8000.f, 0.15f, 0.01f, 0.1f, 3.f, 71u);
      return b.Finish(name, 0.5f);
    }
    case S::BallDrop: {  // a soft bounce and a smaller second one
      Buffer b(0.4f);
      b.Tone(0.f, 0.18f, 320.f, 130.f, 1.f, 0.002f, 0.06f);
      b.Tone(0.17f, 0.2f, 280.f, 130.f, 0.5f, 0.002f, 0.05f);
      return b.Finish(name, 0.5f);
    }
    case S::EndGame: {  // the result screen: a warm chord swelling in, gently chorused
      Buffer b(1.6f);
      const float chord[] = {220.f, 261.63f, 329.63f, 440.f};
      for (float f : chord) {
        b.Note(0.f, 1.6f, f, 0.5f, 0.25f, 0.7f, Wave::Soft);
        b.Note(0.f, 1.6f, f * 1.004f, 0.35f, 0.3f, 0.7f);
      }
      b.Bell(0.2f, 1.4f, E6, 0.15f, 0.5f);
      return b.Finish(name, 0.45f);
    }
    case S::ModeOn: {
      Buffer b(0.55f);
      b.Whoosh(0.f, 0.55f, 300.f, 4500.f, 1.f, 81u);
      b.Tone(0.1f, 0.45f, 300.f, 1200.f, 0.3f, 0.1f, 0.3f);
      return b.Finish(name, 0.55f);
    }
    case S::Luckydone: {
      Buffer b(0.8f);
      const float notes[] = {G5, B5, D6, G6};
      for (int i = 0; i < 4; ++i)
        b.Note(0.07f * i, 0.8f - 0.07f * i, notes[i], 0.8f, 0.002f, 0.2f, Wave::Bright);
      return b.Finish(name, 0.5f);
    }
    case S::CountStart: {
      Buffer b(0.2f);
      b.Note(0.f, 0.2f, E5, 1.f, 0.004f, 0.08f, Wave::Soft);
      return b.Finish(name, 0.5f);
    }
    case S::CountEnd: {  // the last beep, an octave up and longer
      Buffer b(0.45f);
      b.Note(0.f, 0.45f, E6, 1.f, 0.004f, 0.18f, Wave::Soft);
      b.Note(0.f, 0.45f, E5, 0.4f, 0.004f, 0.18f, Wave::Soft);
      return b.Finish(name, 0.5f);
    }
    case S::HitCube: {  // a ball: a short bright pluck, heard many times a second
      Buffer b(0.15f);
      b.Note(0.f, 0.15f, C6, 1.f, 0.001f, 0.045f, Wave::Bright);
      b.Note(0.f, 0.15f, C7, 0.3f, 0.001f, 0.02f);
      b.NoiseBand(0.f, 0.01f, 6000.f, 6000.f, 0.3f, 0.0005f, 0.002f, 1.5f, 91u);
      return b.Finish(name, 0.42f);
    }
    case S::PopWin: {  // a pop and a sprinkle of high bells
      Buffer b(0.7f);
      b.Tone(0.f, 0.07f, 400.f, 1300.f, 1.f, 0.001f, 0.02f);
      b.Bell(0.05f, 0.65f, C7, 0.5f, 0.25f);
      b.Bell(0.1f, 0.6f, E7, 0.4f, 0.22f);
      b.Bell(0.15f, 0.55f, G7, 0.35f, 0.2f);
      return b.Finish(name, 0.5f);
    }
    case S::CountScore: {  // one tick of the score count: tiny and dry
      Buffer b(0.04f);
      b.Note(0.f, 0.04f, 2400.f, 1.f, 0.0008f, 0.008f);
      return b.Finish(name, 0.3f);
    }
    case S::Star0:
    case S::Star1:
    case S::Star2: {  // the end-game stars climb C, E, G
      const float root[] = {C6, E6, G6};
      int i = static_cast<int>(sound) - static_cast<int>(S::Star0);
      Buffer b(1.3f);
      b.Bell(0.f, 1.3f, root[i], 0.9f, 0.55f);
      b.Note(0.f, 1.3f, root[i] * 0.5f, 0.35f, 0.01f, 0.4f, Wave::Soft);
      b.NoiseBand(0.f, 0.5f, 9000.f, 7000.f, 0.12f, 0.02f, 0.12f, 3.f, 101u + i);
      return b.Finish(name, 0.5f);
    }
  }
  return nullptr;
}

}  // namespace

std::string SfxSynth::Name(Sound sound) {
  static const char* const names[kSoundCount] = {
      "click",       "click_menu", "click_play", "click_start", "click_shop",  "click_shop_select",
      "gold_up",     "gold_down",  "gold_not",   "gold_show",   "win_clap",    "box_reward",
      "count",       "receive",    "coll_die",   "finish",      "glass",       "star_end",
      "score_up",    "star_line",  "ball_drop",  "end_game",    "mode_on",     "lucky_done",
      "count_start", "count_end",  "hit_cube",   "pop_win",     "count_score", "star_0",
      "star_1",      "star_2"};
  int i = static_cast<int>(sound);
  return i >= 0 && i < kSoundCount ? std::string("sfx_") + names[i] : std::string("sfx_unknown");
}

std::shared_ptr<vt::AudioClip> SfxSynth::Make(Sound sound) {
  // Clips never change once made, so a scene built again (tests, a second play scene) shares them.
  static std::shared_ptr<vt::AudioClip> made[kSoundCount];
  static std::mutex guard;
  int i = static_cast<int>(sound);
  if (i < 0 || i >= kSoundCount) return nullptr;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (made[i]) return made[i];
  }
  // Rendered outside the lock, so the main thread never waits on another thread's rendering: two
  // threads asking at once both render it, to the same samples, and the first one's is kept.
  std::shared_ptr<vt::AudioClip> clip = Render(sound, Name(sound));
  std::lock_guard<std::mutex> lock(guard);
  if (!made[i]) made[i] = std::move(clip);
  return made[i];
}

void SfxSynth::Fill(SfxManager& sfx) {
  using S = Sound;
  sfx.Click = Make(S::Click);
  sfx.ClickMenu = Make(S::ClickMenu);
  sfx.ClickPlay = Make(S::ClickPlay);
  sfx.ClickStart = Make(S::ClickStart);
  sfx.ClickShop = Make(S::ClickShop);
  sfx.ClickShopSelect = Make(S::ClickShopSelect);
  sfx.GoldUp = Make(S::GoldUp);
  sfx.GoldDown = Make(S::GoldDown);
  sfx.GoldNot = Make(S::GoldNot);
  sfx.GoldShow = Make(S::GoldShow);
  sfx.WinClap = Make(S::WinClap);
  sfx.BoxReward = Make(S::BoxReward);
  sfx.Count = Make(S::Count);
  sfx.Receive = Make(S::Receive);
  sfx.CollDie = Make(S::CollDie);
  sfx.Finish = Make(S::Finish);
  sfx.Glass = Make(S::Glass);
  sfx.StarEnd = Make(S::StarEnd);
  sfx.ScoreUp = Make(S::ScoreUp);
  sfx.StarLine = Make(S::StarLine);
  sfx.BallDrop = Make(S::BallDrop);
  sfx.EndGame = Make(S::EndGame);
  sfx.ModeOn = Make(S::ModeOn);
  sfx.Luckydone = Make(S::Luckydone);
  sfx.CountStart = Make(S::CountStart);
  sfx.CountEnd = Make(S::CountEnd);
  sfx.HitCube = Make(S::HitCube);
  sfx.clipPopWin = Make(S::PopWin);
  sfx.clipCountScore = Make(S::CountScore);
  sfx.lstClipStarEG = {Make(S::Star0), Make(S::Star1), Make(S::Star2)};
}
