// SongSynth: see SongSynth.h.
#include "tools/SongSynth.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/analysis/SynthDsp.h"
#include "tools/Arrangement.h"
#include "tools/Composer.h"

namespace vt::tools {

namespace {

using dsp::kTwoPi;
// Float copy of the rate, so the per-sample work below stays in float; the note times and the mix
// clock are computed in double.
constexpr float kSr = float(SongSynth::kSampleRate);

// The stems that the voices add into and that Render mixes down. The ten buffers share one length,
// so a start index checked against size() holds for each of them, and the constructor is the place
// to keep that true when a bus is added.
struct Buses {
  explicit Buses(size_t n)
      : drumL(n),
        drumR(n),
        bassL(n),
        bassR(n),
        musL(n),
        musR(n),
        texL(n),
        texR(n),
        reverb(n),
        echo(n) {}
  std::vector<float> drumL, drumR;  // not ducked
  std::vector<float> bassL, bassR;  // ducked by the kick
  std::vector<float> musL, musR;    // ducked by the kick
  std::vector<float> texL, texR;    // texture, neither ducked nor sent
  std::vector<float> reverb, echo;  // mono sends
  size_t size() const { return drumL.size(); }
};

// Frequency ratio of an interval in semitones: 12 gives 2, and a detune of 0.14 gives about 1.008.
float Semis(float s) { return std::exp2(s / 12.0f); }

// Attack-decay-sustain-release level at time t of a note held for dur seconds.
float Adsr(float t, float dur, float a, float d, float s, float r) {
  // Level while the note is down: a straight rise over a seconds, then an exponential fall towards
  // s.
  auto held = [&](float x) {
    if (x < a) return x / a;
    return s + (1.0f - s) * std::exp(-(x - a) / d);
  };
  if (t < dur) return held(t);
  // The release starts from the level reached at dur, so a note that ends inside its attack does
  // not jump: with a = 0.35 and dur = 0.1 it fades from about 0.29. r is a time constant, not a
  // length; Bass and Pad render five of them past dur, where less than 1 % is left.
  return held(dur) * std::exp(-(t - dur) / r);
}

// Renders one note at a time by adding it to the buses, so overlapping notes sum. The noise
// voices, the pads' start phases and the crackle draw from one shared generator, which makes the
// result depend on the order of the Play calls as well as on the seed. The buses and the
// composition are held by reference and must outlive this object.
class Voices {
 public:
  Voices(Buses& b, const Composition& c, uint32_t seed) : b_(b), c_(c), rng_(seed) {}

  void Play(const NoteEvent& e) {
    size_t start = size_t(std::max(0.0, e.time) * kSr);
    // Besides dropping notes that begin past the end, this keeps the subtraction in Len from
    // wrapping round, since both sizes are unsigned.
    if (start >= b_.size()) return;
    switch (e.inst) {
      case Inst::Kick:
        Kick(e, start);
        break;
      case Inst::Snare:
        Snare(e, start);
        break;
      case Inst::Clap:
        Clap(e, start);
        break;
      case Inst::HatClosed:
        Hat(e, start, 0.028f, 0.1f, 0.25f);
        break;
      case Inst::HatOpen:
        Hat(e, start, 0.2f, 0.5f, -0.2f);
        break;
      case Inst::Shaker:
        Shaker(e, start);
        break;
      case Inst::Crash:
        Crash(e, start);
        break;
      case Inst::Riser:
        Riser(e, start);
        break;
      case Inst::Bass:
        Bass(e, start);
        break;
      case Inst::Pad:
        Pad(e, start);
        break;
      case Inst::Stab:
        Stab(e, start);
        break;
      case Inst::Keys:
        Keys(e, start);
        break;
      case Inst::Lead:
        Lead(e, start);
        break;
      case Inst::Arp:
        Arp(e, start);
        break;
      case Inst::Crackle:
        Crackle(e, start);
        break;
    }
  }

 private:
  // Samples to render for a note, cut at the end of the buses so that the voices can index s0 + i
  // without a check. Needs start below the bus size, which Play ensures.
  size_t Len(size_t start, float seconds) const {
    return std::min(size_t(seconds * kSr), b_.size() - start);
  }

  void Kick(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, 0.5f);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float f = 48.0f + 110.0f * std::exp(-t / 0.035f);
      // The pitch falls from 158 Hz towards 48 Hz, so the phase is summed step by step; f * t
      // would apply the current pitch to the whole time already played and bend the sweep.
      phase += f / kSr;
      float body = std::sin(kTwoPi * phase) * (t < 0.008f ? 1.0f : std::exp(-(t - 0.008f) / 0.2f));
      float click = rng_.Bipolar() * std::exp(-t / 0.003f) * 0.3f;
      // Velocity comes after the tanh, so a softer kick is quieter but has the same saturation.
      float v = std::tanh(1.8f * (body + click)) * 0.75f * e.vel;
      b_.drumL[s0 + i] += v;
      b_.drumR[s0 + i] += v;
    }
  }

  void Snare(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, 0.35f);
    dsp::Svf hp;
    hp.Set(1800, 0.7f, kSr);
    dsp::Osc tone;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float body =
          tone.Sine(185.0f + 40.0f * std::exp(-t / 0.01f), kSr) * std::exp(-t / 0.05f) * 0.45f;
      float noise = hp.High(rng_.Bipolar()) * std::exp(-t / 0.12f) * 0.7f;
      float v = (body + noise) * 0.5f * e.vel;
      b_.drumL[s0 + i] += v * 0.95f;
      b_.drumR[s0 + i] += v;
      b_.reverb[s0 + i] += v * 0.15f;
    }
  }

  void Clap(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, 0.4f);
    dsp::Svf bp;
    bp.Set(1200, 1.4f, kSr);
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float env = 0;
      // Three bursts 11 ms apart imitate several hands, and the longer tail joins at 30 ms. At t =
      // 0.011 the first burst is down to 0.16 as the second enters at 1, so the envelope may go
      // above 1.
      for (float tb : {0.0f, 0.011f, 0.022f})
        if (t >= tb) env += std::exp(-(t - tb) / 0.006f);
      if (t >= 0.03f) env += 0.8f * std::exp(-(t - 0.03f) / 0.13f);
      float v = bp.Band(rng_.Bipolar()) * env * 0.8f * e.vel;
      b_.drumL[s0 + i] += v;
      b_.drumR[s0 + i] += v * 0.9f;
      b_.reverb[s0 + i] += v * 0.25f;
    }
  }

  // A positive pan leans right and a negative one left: 0.25 gives 0.75 on the left and 1.25 on
  // the right. Closed and open hats differ only in decay, length and pan.
  void Hat(const NoteEvent& e, size_t s0, float decay, float len, float pan) {
    size_t n = Len(s0, len);
    dsp::Svf hp;
    hp.Set(7500, 0.8f, kSr);
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float v = hp.High(rng_.Bipolar()) * std::exp(-t / decay) * 0.22f * e.vel;
      b_.drumL[s0 + i] += v * (1.0f - pan);
      b_.drumR[s0 + i] += v * (1.0f + pan);
    }
  }

  void Shaker(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, 0.12f);
    dsp::Svf bp;
    bp.Set(5500, 1.0f, kSr);
    // The side follows from the start sample, so it is repeatable without a draw from rng_: a
    // start at 5512 gives 5, odd, to the right, and one at 6000 gives 6, even, to the left.
    float pan = (s0 / 1000) % 2 ? 0.4f : -0.4f;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float env = t < 0.008f ? t / 0.008f : std::exp(-(t - 0.008f) / 0.035f);
      float v = bp.Band(rng_.Bipolar()) * env * 0.3f * e.vel;
      b_.drumL[s0 + i] += v * (1.0f - pan);
      b_.drumR[s0 + i] += v * (1.0f + pan);
    }
  }

  void Crash(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, float(e.dur));
    dsp::Svf hl, hr;
    hl.Set(4000, 0.7f, kSr);
    hr.Set(4300, 0.7f, kSr);
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float env = std::exp(-t / 0.8f) * 0.22f * e.vel;
      // Each side filters its own noise draw, which makes the crash wide instead of centred.
      float l = hl.High(rng_.Bipolar()) * env;
      float r = hr.High(rng_.Bipolar()) * env;
      b_.drumL[s0 + i] += l;
      b_.drumR[s0 + i] += r;
      b_.reverb[s0 + i] += (l + r) * 0.1f;
    }
  }

  void Riser(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur);
    dsp::Svf fl, fr;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      // Progress through the riser, 0 to 1. A note of zero length has n = 0, so the division is
      // not reached.
      float x = t / dur;
      // Coefficients are refreshed in steps to save work. The test also holds at i = 0, so the
      // filters are set before their first use; keep that when changing the step.
      if (i % 32 == 0) {
        // A geometric sweep from 300 to 7000 Hz rises by equal musical steps in equal times:
        // halfway it is at about 1450 Hz, not 3650.
        float f = 300.0f * std::pow(7000.0f / 300.0f, x);
        fl.Set(f, 2.0f, kSr);
        fr.Set(f * 1.05f, 2.0f, kSr);
      }
      float env = x * x * 0.3f * e.vel;
      float l = fl.Band(rng_.Bipolar()) * env;
      float r = fr.Band(rng_.Bipolar()) * env;
      // The riser goes to the music bus, so it is ducked by the kick, unlike the drums and the
      // crash.
      b_.musL[s0 + i] += l;
      b_.musR[s0 + i] += r;
      b_.reverb[s0 + i] += (l + r) * 0.2f;
    }
  }

  void Bass(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    float rel = c_.bass == BassSound::Pluck ? 0.05f : 0.03f;
    size_t n = Len(s0, dur + rel * 5);
    float hz = dsp::MidiToHz(e.midi);
    dsp::Osc o1, o2, sub;
    dsp::Svf lp;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      float v = 0;
      switch (c_.bass) {
        case BassSound::Sub: {
          if (i % 16 == 0) lp.Set(250 + 400 * e.bright, 0.8f, kSr);
          float s = sub.Sine(hz, kSr);
          v = (s + 0.35f * lp.Low(o1.Saw(hz, kSr))) * Adsr(t, dur, 0.004f, 0.3f, 0.9f, rel);
          break;
        }
        case BassSound::Saw: {
          // The cutoff starts open and closes towards 140 Hz with a time constant of 0.14 s: with
          // bright = 0.5 it runs from 1490 Hz downwards.
          if (i % 16 == 0) lp.Set(140 + (250 + 2200 * e.bright) * std::exp(-t / 0.14f), 1.4f, kSr);
          float s = lp.Low(o1.Saw(hz, kSr) + 0.5f * o2.Square(hz * 0.5f, kSr));
          v = std::tanh(1.6f * s) * Adsr(t, dur, 0.003f, 0.2f, 0.85f, rel);
          // The sine is added after the filter and the tanh, so the fundamental stays steady while
          // the saw part closes and distorts.
          v += 0.4f * sub.Sine(hz, kSr) * Adsr(t, dur, 0.003f, 0.2f, 0.9f, rel);
          break;
        }
        case BassSound::Reese: {
          if (i % 16 == 0)
            lp.Set(300 + 900 * e.bright + 150 * std::sin(kTwoPi * 0.5f * t), 1.0f, kSr);
          // Two saws 0.28 semitones apart drift in and out of phase, which gives the moving sound:
          // at 55 Hz they beat about 0.9 times a second.
          float s = lp.Low(o1.Saw(hz * Semis(0.14f), kSr) + o2.Saw(hz * Semis(-0.14f), kSr));
          v = (std::tanh(1.4f * s) * 0.8f + 0.5f * sub.Sine(hz, kSr)) *
              Adsr(t, dur, 0.01f, 0.3f, 0.9f, rel);
          break;
        }
        case BassSound::Pluck: {
          if (i % 16 == 0) lp.Set(200 + 2200 * e.bright * std::exp(-t / 0.08f), 1.2f, kSr);
          float s = lp.Low(o1.Square(hz, kSr));
          v = (s + 0.4f * sub.Sine(hz, kSr)) * Adsr(t, dur, 0.002f, 0.3f, 0.6f, rel);
          break;
        }
      }
      v *= 0.42f * e.vel;
      // Both sides get the same value, which keeps the low end centred.
      b_.bassL[s0 + i] += v;
      b_.bassR[s0 + i] += v;
    }
  }

  void Pad(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur + 0.6f * 5);
    float hz = dsp::MidiToHz(e.midi);
    dsp::Osc l, m, r;
    // Random start phases keep the notes of a chord, which may start on the same sample, from
    // lining up their saw edges into one loud peak.
    l.phase = rng_.Uniform();
    m.phase = rng_.Uniform();
    r.phase = rng_.Uniform();
    dsp::Svf fl, fr;
    float base = 400 + 3000 * e.bright;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      if (i % 32 == 0) {
        // The slow filter sweep runs on song time, not note time, so overlapping pad notes open
        // and close together.
        float lfo = 1.0f + 0.15f * std::sin(kTwoPi * 0.2f * (float(s0 + i) / kSr));
        fl.Set(base * lfo, 0.8f, kSr);
        fr.Set(base * lfo * 1.03f, 0.8f, kSr);
      }
      float env = Adsr(t, dur, 0.35f, 1.0f, 0.85f, 0.6f) * 0.1f * e.vel;
      // The left side hears the lower saw, the right side the higher one, and both share the
      // centre saw at half level; the small detune makes the width.
      float sl = l.Saw(hz * Semis(-0.1f), kSr), sm = m.Saw(hz, kSr),
            sr = r.Saw(hz * Semis(0.1f), kSr);
      float outL = fl.Low(sl + 0.5f * sm) * env;
      float outR = fr.Low(sr + 0.5f * sm) * env;
      b_.musL[s0 + i] += outL;
      b_.musR[s0 + i] += outR;
      b_.reverb[s0 + i] += (outL + outR) * 0.35f;
    }
  }

  void Stab(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur + 0.4f);
    float hz = dsp::MidiToHz(e.midi);
    dsp::Osc a, b, c;
    dsp::Svf lp;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      if (i % 16 == 0)
        lp.Set(300 + 600 * e.bright + 5000 * e.bright * std::exp(-t / 0.1f), 1.5f, kSr);
      float s = a.Saw(hz * Semis(0.07f), kSr) + b.Saw(hz * Semis(-0.07f), kSr) +
                0.3f * c.Square(hz * 0.5f, kSr);
      // Two envelopes multiplied: a pluck that dies away by itself, and a quick fade once the note
      // ends. A long note therefore does not sustain, and a short one is cut early.
      float env = (t < 0.003f ? t / 0.003f : std::exp(-t / 0.22f)) *
                  (t < dur ? 1.0f : std::exp(-(t - dur) / 0.06f));
      float v = lp.Low(s) * env * 0.06f * e.vel;
      b_.musL[s0 + i] += v * 1.1f;
      b_.musR[s0 + i] += v * 0.9f;
      b_.reverb[s0 + i] += v * 0.3f;
      b_.echo[s0 + i] += v * 0.15f;
    }
  }

  void Keys(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur + 0.3f * 5);
    float hz = dsp::MidiToHz(e.midi);
    float pc = 0, pm = 0, pt = 0;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      pc += hz / kSr;
      pm += hz / kSr;
      pt += 4.0f * hz / kSr;
      // Wrapping the phases to [0, 1) keeps float precision on long notes. It is inaudible because
      // a whole turn gives the same sine.
      pc -= std::floor(pc);
      pm -= std::floor(pm);
      pt -= std::floor(pt);
      // Modulation depth of the phase-modulated tone: it decays faster than the volume, so a note
      // starts bright and mellows. Harder notes are brighter too: 1.6 at full velocity, 1.2 at
      // half.
      float index = 1.6f * std::exp(-t / 0.45f) * (0.5f + 0.5f * e.vel);
      float car = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
      float tine = 0.15f * std::sin(kTwoPi * pt) * std::exp(-t / 0.07f);
      float amp = (t < 0.002f ? t / 0.002f : std::exp(-t / 1.4f)) *
                  (t < dur ? 1.0f : std::exp(-(t - dur) / 0.25f));
      // The tremolo has opposite signs on the two sides, so the note sways between them while left
      // plus right stays at 2v.
      float trem = 0.15f * std::sin(kTwoPi * 4.5f * (float(s0 + i) / kSr));
      float v = (car + tine) * amp * 0.085f * e.vel;
      b_.musL[s0 + i] += v * (1.0f + trem);
      b_.musR[s0 + i] += v * (1.0f - trem);
      b_.reverb[s0 + i] += v * 0.35f;
    }
  }

  void Lead(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur + 0.15f * 5);
    float hz = dsp::MidiToHz(e.midi);
    dsp::Osc a, b, c;
    // Fixed, spread-out start phases: each lead note begins the same way, and nothing is drawn
    // from rng_.
    a.phase = 0.1f;
    b.phase = 0.6f;
    c.phase = 0.35f;
    dsp::Svf lp;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      // Vibrato fades in between 0.2 and 0.5 s, up to 0.12 semitones, so short notes stay
      // straight; at 0.35 s it is at half depth.
      float vibDepth = std::min(1.0f, std::max(0.0f, (t - 0.2f) / 0.3f)) * 0.12f;
      float f = hz * Semis(vibDepth * std::sin(kTwoPi * 5.5f * t));
      float sl = 0, sr = 0;
      switch (c_.lead) {
        case LeadSound::SuperSaw: {
          if (i % 16 == 0) lp.Set(1500 + 4500 * e.bright, 0.9f, kSr);
          float x = a.Saw(f * Semis(-0.15f), kSr), y = b.Saw(f, kSr),
                z = c.Saw(f * Semis(0.15f), kSr);
          float env = Adsr(t, dur, 0.008f, 0.3f, 0.8f, 0.12f);
          float mono = lp.Low(x + y + z) * env * 0.045f;
          // The difference of the outer saws is added on the left and subtracted on the right. It
          // cancels in sl + sr, so the reverb and echo sends below get only the mono part.
          sl = mono + (x - z) * env * 0.008f;
          sr = mono - (x - z) * env * 0.008f;
          break;
        }
        case LeadSound::Square: {
          if (i % 16 == 0) lp.Set(1200 + 3500 * e.bright, 1.2f, kSr);
          float env = Adsr(t, dur, 0.005f, 0.25f, 0.75f, 0.1f);
          float mono = lp.Low(a.Square(f, kSr) + 0.5f * b.Saw(f * Semis(0.08f), kSr)) * env * 0.06f;
          sl = sr = mono;
          break;
        }
        case LeadSound::Soft: {
          float env = Adsr(t, dur, 0.02f, 0.4f, 0.7f, 0.2f);
          float mono =
              (a.Sine(f, kSr) + 0.3f * b.Sine(2 * f, kSr) + 0.1f * c.Triangle(3 * f, kSr)) * env *
              0.11f;
          sl = sr = mono;
          break;
        }
        case LeadSound::Mallet: {
          float env = (t < 0.002f ? t / 0.002f : std::exp(-t / 0.35f)) *
                      (t < dur + 0.1f ? 1.0f : std::exp(-(t - dur - 0.1f) / 0.05f));
          // Uses hz rather than f, so the mallet has no vibrato. The upper partials fade within
          // hundredths of a second and leave the strike at the front of the note.
          float mono = (a.Sine(hz, kSr) + 0.5f * b.Sine(4 * hz, kSr) * std::exp(-t / 0.05f) +
                        0.2f * c.Sine(10 * hz, kSr) * std::exp(-t / 0.02f)) *
                       env * 0.13f;
          sl = sr = mono;
          break;
        }
      }
      sl *= e.vel;
      sr *= e.vel;
      b_.musL[s0 + i] += sl;
      b_.musR[s0 + i] += sr;
      b_.reverb[s0 + i] += (sl + sr) * 0.25f;
      b_.echo[s0 + i] += (sl + sr) * 0.2f;
    }
  }

  void Arp(const NoteEvent& e, size_t s0) {
    float dur = float(e.dur);
    size_t n = Len(s0, dur + 0.3f);
    float hz = dsp::MidiToHz(e.midi);
    dsp::Osc a, b;
    dsp::Svf lp;
    // Even note numbers go left and odd ones right: 60 left, 61 right.
    float pan = (int(e.midi) % 2) ? 0.4f : -0.4f;
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSr;
      if (i % 16 == 0) lp.Set(500 + 5000 * e.bright * std::exp(-t / 0.06f), 1.3f, kSr);
      float env = (t < 0.002f ? t / 0.002f : std::exp(-t / 0.16f)) *
                  (t < dur ? 1.0f : std::exp(-(t - dur) / 0.04f));
      float v = lp.Low(a.Saw(hz, kSr) + 0.5f * b.Square(hz * 2, kSr)) * env * 0.045f * e.vel;
      b_.musL[s0 + i] += v * (1.0f - pan);
      b_.musR[s0 + i] += v * (1.0f + pan);
      b_.reverb[s0 + i] += v * 0.25f;
      b_.echo[s0 + i] += v * 0.4f;
    }
  }

  void Crackle(const NoteEvent& e, size_t s0) {
    size_t n = Len(s0, float(e.dur));
    dsp::Svf lp, hp;
    lp.Set(3500, 0.7f, kSr);
    hp.Set(1200, 0.7f, kSr);
    float pop = 0;
    for (size_t i = 0; i < n; ++i) {
      // About one sample in 2500 sets off a pop of random size and sign; the factor below shrinks
      // it to a tenth within some ten samples, so it is heard as a tick.
      if (rng_.Uniform() < 0.0004f) pop = rng_.Bipolar() * 0.12f;
      pop *= 0.8f;
      float hiss = lp.Low(rng_.Bipolar()) * 0.006f;
      float v = (hp.High(pop) + hiss) * e.vel;
      b_.texL[s0 + i] += v;
      b_.texR[s0 + i] += v * 0.9f;
    }
  }

  Buses& b_;
  const Composition& c_;
  dsp::Rng rng_;
};

// A small Schroeder-style room (parallel damped combs, series all-passes), one per channel.
class Room {
 public:
  // spread lengthens each delay line by the same number of samples. Render uses 0 and 23, so the
  // first comb is 1116 long on the left and 1139 on the right, and one mono send comes out as two
  // different tails.
  explicit Room(int spread) {
    static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int passes[] = {556, 441, 341, 225};
    for (int c : combs) comb_.push_back({std::vector<float>(size_t(c + spread)), 0, 0});
    for (int p : passes) pass_.push_back({std::vector<float>(size_t(p + spread)), 0, 0});
  }
  float Process(float in) {
    float out = 0;
    in *= 0.015f;
    for (Line& c : comb_) {
      // Read before write at the same position, so the delay equals the buffer length.
      float y = c.buf[c.pos];
      // A low-pass inside the loop makes high tones die sooner. Its weights add up to 1, so the
      // 0.84 below bounds the loop gain and the tail must decay; keep that factor under 1.
      c.store = y * 0.75f + c.store * 0.25f;
      c.buf[c.pos] = in + c.store * 0.84f;
      if (++c.pos >= c.buf.size()) c.pos = 0;
      out += y;
    }
    for (Line& a : pass_) {
      float y = a.buf[a.pos];
      // The stage gives the delayed value minus its input, while the buffer takes the input plus
      // half the delayed value.
      float o = -out + y;
      a.buf[a.pos] = out + y * 0.5f;
      if (++a.pos >= a.buf.size()) a.pos = 0;
      out = o;
    }
    return out;
  }

 private:
  struct Line {
    std::vector<float> buf;
    size_t pos;
    float store;
  };
  std::vector<Line> comb_, pass_;
};

// Section gain at time t, on straight lines between the points: with 0.5 at 10 s and 1.0 at 12 s,
// t = 11 gives 0.75. Outside the points the nearest end holds, and no points mean 1. idx is the
// caller's cursor and only moves forward, so the points must be sorted and t must not go back
// between calls.
float GainAt(const std::vector<GainPoint>& g, double t, size_t& idx) {
  if (g.empty()) return 1.0f;
  while (idx + 1 < g.size() && g[idx + 1].time <= t) ++idx;
  if (t <= g[0].time) return g[0].gain;
  if (idx + 1 >= g.size()) return g.back().gain;
  const GainPoint& a = g[idx];
  const GainPoint& b = g[idx + 1];
  double x = (t - a.time) / std::max(1e-9, b.time - a.time);
  return float(a.gain + (b.gain - a.gain) * std::clamp(x, 0.0, 1.0));
}

// Look-ahead peak limiter over both channels: the gain reaches its target before a peak arrives
// and is smoothed over the look-ahead window, so the output stays under `ceiling` without
// clicks.
void Limit(std::vector<float>& l, std::vector<float>& r, float ceiling) {
  const size_t n = l.size();
  const size_t look = size_t(0.003f * kSr);
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) {
    // One gain for both channels, taken from the louder, so limiting does not shift the stereo
    // image.
    float p = std::max(std::fabs(l[i]), std::fabs(r[i]));
    need[i] = p > ceiling ? ceiling / p : 1.0f;
  }
  // Minimum of need over [i, i + look], with a monotone queue.
  std::vector<float> hold(n);
  // Indices whose needs grow from front to back, so the front is the minimum. A sample with a need
  // at least as large as a nearer one's can never be the minimum again and is dropped; each index
  // enters and leaves once, so the pass is linear in n.
  std::deque<size_t> q;
  for (size_t k = n; k-- > 0;) {
    while (!q.empty() && need[q.back()] >= need[k]) q.pop_back();
    q.push_back(k);
    while (q.front() > k + look) q.pop_front();
    hold[k] = need[q.front()];
  }
  // Release back towards unity, never above what the look-ahead demands.
  const float rel = std::exp(-1.0f / (0.12f * kSr));
  float g = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    // The gain drops to a lower demand at once but recovers slowly: from 0.5 it is back at about
    // 0.82 after 0.12 s.
    g = std::min(hold[i], 1.0f - (1.0f - g) * rel);
    hold[i] = g;
  }
  // Average over the window ending at each sample: every term is at most the need at that sample.
  double acc = 0;
  for (size_t i = 0; i < n; ++i) {
    acc += hold[i];
    // The window is the last look samples. Each of their hold values looked ahead far enough to
    // include sample i, so none exceeds need[i], and neither does their average. Averaging over
    // more than the look-ahead would break that.
    if (i >= look) acc -= hold[i - look];
    float avg = float(acc / double(std::min(i + 1, look)));
    l[i] *= avg;
    r[i] *= avg;
  }
}

}  // namespace

// Zero or negative seconds mean the recipe's own target length. Render plans through here as well,
// so a caller gets the same arrangement for the same arguments.
Arrangement SongSynth::Plan(const SongRecipe& recipe, double seconds) {
  Arrangement arr = Arrangement::Make(recipe.bpm, seconds > 0 ? seconds : recipe.targetSeconds,
                                      recipe.beatsPerBar);
  arr.tempo = recipe.tempo;
  return arr;
}

// Plans and composes the song, lets Voices add each note to the buses, then mixes sample by
// sample: ducking, echo, reverb and section gain. Only after that is the whole mix measured,
// brought to a common level, limited and interleaved into out. The level depends on the complete
// mix, so samples cannot be handed out earlier.
void SongSynth::Render(const SongRecipe& recipe, double seconds, AudioData& out,
                       const Progress& progress) {
  Arrangement arr = Plan(recipe, seconds);
  Composition comp = Composer::Compose(recipe, arr);
  // Extra time after the last bar for releases, echo and reverb to ring out.
  const double tail = 2.0;
  size_t n = size_t((comp.seconds + tail) * kSr);
  Buses b(n);
  // Unsigned arithmetic wraps by definition, so any seed is valid here; 0 becomes 1.
  Voices voices(b, comp, recipe.seed * 2654435761u + 1u);
  size_t next = 0;
  for (size_t i = 0; i < comp.events.size(); ++i) {
    voices.Play(comp.events[i]);
    // Reports at most ten times, however many notes there are: with 200 events at i = 0, 20, 40
    // and so on. The notes take the range up to 0.85, the mix and mastering the rest.
    if (progress && i * 10 >= next * comp.events.size()) {
      progress(0.85 * double(i) / double(comp.events.size()));
      ++next;
    }
  }
  // Mix: duck against the kick, effects on the sends, section dynamics.
  Room roomL(0), roomR(23);
  // At 120 bpm this is 0.375 s. recipe.bpm must be above 0.
  const size_t echoLen = size_t(0.75 * 60.0 / recipe.bpm * kSr);  // dotted eighth
  std::vector<float> echoL(echoLen), echoR(echoLen);
  size_t echoPos = 0;
  float echoLp = 0;
  std::vector<float> L(n), R(n);
  // Cursors into comp.kicks and comp.gain that only advance with t, so both lists must be in time
  // order.
  size_t kick = 0, gainIdx = 0;
  // Far enough back that nothing is ducked before the first kick.
  double lastKick = -10;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kSr;
    while (kick < comp.kicks.size() && comp.kicks[kick] <= t) lastKick = comp.kicks[kick++];
    // The duck closes over 5 ms, to avoid a click, then opens again with a time constant of 0.1 s:
    // 105 ms after a kick env is 0.37, so a depth of 0.5 leaves the bass at about 0.82.
    double dt = t - lastKick;
    float env =
        dt < 0.005 ? float(dt / 0.005) : (dt < 0.4 ? float(std::exp(-(dt - 0.005) / 0.1)) : 0.0f);
    float duck = 1.0f - float(comp.sidechainDepth) * env;
    // Both taps are read before the lines are written. The send enters the left line, the left
    // output feeds the right, and the right returns to the left softened and at 0.4. At 120 bpm a
    // note echoes left at 0.375 s, right at 0.75 s and left again, quieter, at 1.125 s.
    float el = echoL[echoPos], er = echoR[echoPos];
    echoLp = echoLp * 0.6f + er * 0.4f;
    echoL[echoPos] = b.echo[i] + echoLp * 0.4f;
    echoR[echoPos] = el;
    if (++echoPos >= echoLen) echoPos = 0;
    float rl = roomL.Process(b.reverb[i]);
    float rr = roomR.Process(b.reverb[i]);
    float g = GainAt(comp.gain, t, gainIdx);
    // Only bass and music are ducked; drums, texture, echo and reverb are not. The section gain
    // covers the whole sum, tails included.
    L[i] = g * (b.drumL[i] + duck * (b.bassL[i] + b.musL[i]) + b.texL[i] + el * 0.5f + rl * 0.6f);
    R[i] = g * (b.drumR[i] + duck * (b.bassR[i] + b.musR[i]) + b.texR[i] + er * 0.5f + rr * 0.6f);
  }
  if (progress) progress(0.92);
  // Loudness: every song at the same average level, peaks held under the ceiling.
  double sum = 0;
  // Summed in double, as a float total would soon swallow the small squares of millions of
  // samples.
  for (size_t i = 0; i < n; ++i) sum += double(L[i]) * L[i] + double(R[i]) * R[i];
  double rms = std::sqrt(sum / double(2 * n));
  // A mix with rms 0.08 is doubled. A silent one keeps gain 1 instead of dividing by zero.
  float gain = rms > 1e-9 ? float(0.16 / rms) : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    L[i] *= gain;
    R[i] *= gain;
  }
  // Must follow the level gain, which can lift peaks over the ceiling.
  Limit(L, R, kPeakCeiling);
  out.sampleRate = kSampleRate;
  out.channels = 2;
  out.samples.resize(2 * n);
  for (size_t i = 0; i < n; ++i) {
    // Frames are interleaved left, right. The clamp catches the tiny overshoot that rounding in
    // the limiter's running sum can leave.
    out.samples[2 * i] = std::clamp(L[i], -kPeakCeiling, kPeakCeiling);
    out.samples[2 * i + 1] = std::clamp(R[i], -kPeakCeiling, kPeakCeiling);
  }
  out.title = recipe.title;
  out.artist = recipe.artist;
  if (progress) progress(1.0);
}

// A mono click track with known beat times: at 120 bpm and firstClick 0.5 the clicks fall at 0.5,
// 1.0, 1.5 s. bpm must be above 0, because the loop ends only when a click time reaches seconds.
void SongSynth::RenderClick(double bpm, double seconds, double firstClick, AudioData& out) {
  size_t n = size_t(seconds * kSr);
  out.sampleRate = kSampleRate;
  out.channels = 1;
  out.samples.assign(n, 0.0f);
  out.title = "Click " + std::to_string(int(bpm)) + " BPM";
  out.artist = "velotunnel-tools";
  double period = 60.0 / bpm;
  for (int k = 0;; ++k) {
    // Computed from k rather than added up, so rounding errors do not build up into drift over a
    // long track.
    double t0 = firstClick + k * period;
    if (t0 >= seconds) break;
    size_t s0 = size_t(std::llround(t0 * kSr));
    // The first click and each fourth after it are higher, marking bars of four.
    float hz = (k % 4 == 0) ? 1500.0f : 1000.0f;
    size_t len = size_t(0.02 * kSr);
    // The second test cuts off a click that would run past the end of the buffer.
    for (size_t i = 0; i < len && s0 + i < n; ++i) {
      float t = float(i) / kSr;
      out.samples[s0 + i] = 0.7f * std::sin(kTwoPi * hz * t) * std::exp(-t / 0.006f);
    }
  }
}

}  // namespace vt::tools
