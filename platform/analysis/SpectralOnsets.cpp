#include "platform/analysis/SpectralOnsets.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/analysis/Fft.h"

namespace vt::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The threshold's low-pass, run forwards and backwards over the seven kept frames from rest.
void FiltFilt(std::array<double, 7>& v) {
  constexpr double b0 = 0.15998789, b1 = 0.31997577, b2 = 0.15998789, a1 = 0.23484048, a2 = 0;
  auto pass = [&](auto index) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      double& s = v[index(i)];
      const double y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = s;
      y2 = y1;
      y1 = y;
      s = y;
    }
  };
  pass([](size_t i) { return i; });
  pass([&](size_t i) { return v.size() - 1 - i; });
}

}  // namespace

bool SpectralOnsets::Detect(const std::vector<float>& mono, int sr, std::vector<Onset>& out,
                            const std::function<void(double)>& progress, std::string& err) {
  if (sr < 8000) {
    err = "the onset detector needs 8 kHz or more (got " + std::to_string(sr) + " Hz)";
    return false;
  }
  // A window of two hops, as on the desktop: every onset is refined on the waveform afterwards.
  const size_t hop = sr >= 32000 ? 256 : 128, win = hop * 2, bins = win / 2 + 1;
  const double minGap = 0.050 * sr;        // frames between two onsets, at least
  const double silence = -60.0;            // dB of a hop's mean power below which nothing starts
  const double threshold = 0.1;            // of the kept frames' mean, above their median
  const double delay = 4.3 * double(hop);  // the detector's lag, taken off every onset
  std::vector<double> window(win);
  for (size_t i = 0; i < win; ++i) window[i] = 0.5 * (1.0 - std::cos(2.0 * kPi * double(i) / win));
  Fft fft(win);
  std::vector<float> frame(win, 0.f);
  std::vector<float> spectrum(2 * win);  // interleaved re, im
  std::array<double, 7> kept{};          // detection function, newest last
  std::array<double, 3> peek{};          // thresholded values, newest last
  const size_t n = mono.size();
  double lastOnset = 0, total = 0;
  size_t reported = 0;
  for (size_t pos = 0; pos + hop <= n; pos += hop, total += double(hop)) {
    std::copy(frame.begin() + long(hop), frame.end(), frame.begin());
    std::copy(mono.begin() + long(pos), mono.begin() + long(pos + hop), frame.end() - long(hop));
    for (size_t i = 0; i < win; ++i) {
      spectrum[2 * i] = float(frame[i] * window[i]);
      spectrum[2 * i + 1] = 0.f;
    }
    fft.Run(spectrum.data());
    double hfc = 0;
    // Magnitudes compressed by log(1 + m), so a loud passage does not drown a quiet one.
    for (size_t k = 0; k < bins; ++k)
      hfc += double(k + 1) * std::log1p(std::hypot(spectrum[2 * k], spectrum[2 * k + 1]));

    std::rotate(kept.begin(), kept.begin() + 1, kept.end());
    kept.back() = hfc;
    std::array<double, 7> smooth = kept;
    FiltFilt(smooth);
    double mean = 0;
    for (double v : smooth) mean += v;
    mean /= double(smooth.size());
    std::array<double, 7> sorted = smooth;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[3];
    peek[0] = peek[1];
    peek[1] = peek[2];
    peek[2] = smooth[5] - median - mean * threshold;

    double power = 0;
    for (size_t i = pos; i < pos + hop; ++i) power += double(mono[i]) * mono[i];
    const bool quiet = 10.0 * std::log10(power / double(hop) + 1e-30) < silence;
    bool onset = false;
    if (peek[1] > peek[0] && peek[1] > peek[2] && peek[1] > 0) {
      // Where between the frames the peak lies, from a parabola through the three.
      const double s0 = peek[0], s1 = peek[1], s2 = peek[2], curve = s0 - 2 * s1 + s2;
      const double at = 1.0 + (curve != 0 ? 0.5 * (s0 - s2) / curve : 0.0);
      const double candidate = total + std::round(at * double(hop));
      if (!quiet && lastOnset + minGap < candidate) {
        lastOnset = candidate;
        onset = true;
      }
    } else if (total <= delay && !quiet && (total == 0 || lastOnset + minGap < total)) {
      // Sound from the very start is an onset at once.
      lastOnset = total + delay;
      onset = true;
    }
    if (onset) {
      Onset o;
      o.time = (lastOnset - delay) / sr;
      o.strength = float(hfc);
      if (o.time >= 0 && (out.empty() || o.time > out.back().time)) out.push_back(o);
    }
    if (progress && pos * 10 / n > reported) {
      reported = pos * 10 / n;
      progress(0.6 * double(pos) / double(n));
    }
  }
  return true;
}

}  // namespace vt::tools
