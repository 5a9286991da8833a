// BeatNet: see BeatNet.h. The forward pass keeps activations frame-major (frames x channels) and
// runs every convolution as a sum of scaled weight rows, so the innermost loop walks the output
// channels contiguously and compilers vectorise it without help.
#include "platform/analysis/BeatNet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/analysis/Fft.h"

namespace vt::tools {

namespace {

// Turns mono samples into a beat and a downbeat probability for every 10 ms frame, in two steps
// that share only a feature table. ComputeBeatFeatures builds that table, one row per frame, and
// BeatNet::Run pushes it through the convolutions whose weights Load has unpacked. Load has to
// succeed first: until then Run returns empty activations. Load checks the whole blob before it
// changes a member, so a refused blob leaves the earlier network in place. BuiltIn loads one
// shared network once and hands out a const pointer to it.
constexpr double kPi = 3.14159265358979323846;

#include "platform/analysis/BeatNetWeights.inc"

// expm1 keeps precision for small negative inputs, where exp(x) - 1 would cancel.
float Elu(float x) { return x > 0 ? x : std::expm1(x); }

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// out[t][o] = bias[o] + sum over taps k and inputs i of w[k][i][o] * in[t + (k - mid) * dil][i],
// zero outside the song.
void Conv(const float* in, size_t frames, int inputs, const float* w, const float* bias,
          int outputs, int kernel, int dilation, float* out) {
  // The kernel is centred for odd sizes: with 3 taps mid is 1, so dilation 4 reads frames t - 4, t
  // and t + 4.
  const int mid = kernel / 2;
  for (size_t t = 0; t < frames; ++t) {
    // The output is written while later frames still need their input, so out and in must be
    // different buffers.
    float* acc = out + t * size_t(outputs);
    for (int o = 0; o < outputs; ++o) acc[o] = bias[o];
    for (int k = 0; k < kernel; ++k) {
      const long s = long(t) + long(k - mid) * dilation;
      if (s < 0 || s >= long(frames)) continue;
      const float* x = in + size_t(s) * size_t(inputs);
      const float* wk = w + size_t(k) * size_t(inputs) * size_t(outputs);
      for (int i = 0; i < inputs; ++i) {
        const float v = x[i];
        const float* row = wk + size_t(i) * size_t(outputs);
        for (int o = 0; o < outputs; ++o) acc[o] += row[o] * v;
      }
    }
  }
}

}  // namespace

// ---- Features -----------------------------------------------------------------------------

namespace {
// Band edges: log-spaced from 40 Hz to 16 kHz (or just under Nyquist); band k spans edges k to
// k + 2 with its peak at k + 1.
double Edge(int k, int sr) {
  const double top = std::min(16000.0, 0.45 * sr);
  // k runs from 0 (40 Hz) to kBands + 1 (the top), two more edges than bands, because each band
  // needs a neighbour on either side.
  return 40.0 * std::pow(top / 40.0, double(k) / (BeatFeatures::kBands + 1));
}
}  // namespace

double BeatFeatures::CentreHz(int band, int sampleRate) { return Edge(band + 1, sampleRate); }

// Zero frames come back for empty audio or a bad sample rate. Two passes are needed: the levels of
// the whole song first, then the logs, since the scale depends on the song's mean.
BeatFeatures ComputeBeatFeatures(const std::vector<float>& mono, int sr) {
  BeatFeatures f;
  if (sr <= 0 || mono.empty()) return f;
  constexpr int kB = BeatFeatures::kBands;
  // About 23 ms of sound per frame: 1024 samples at 44.1 and 48 kHz.
  size_t n = 256;
  while (double(n) * 2 <= 0.0232 * sr * 1.5) n *= 2;
  // Kept fractional: at 22050 Hz a frame is 220.5 samples, and a rounded hop would drift away from
  // 100 frames a second.
  const double hop = double(sr) / BeatFeatures::kFps;
  f.frames = size_t(double(mono.size()) / hop) + 1;
  // Triangular bands on log-spaced centres; a band narrower than two bins reads the magnitude
  // at its centre instead (linear between the two nearest bins), so the low bands stay apart.
  const double binHz = double(sr) / double(n), top = std::min(16000.0, 0.45 * sr);
  // The same formula as Edge; the two must stay equal, or CentreHz reports frequencies the bands
  // do not have.
  std::vector<double> edge(kB + 2);
  for (int k = 0; k < kB + 2; ++k)
    edge[size_t(k)] = 40.0 * std::pow(top / 40.0, double(k) / (kB + 1));
  struct Tap {
    int bin;
    float w;
  };
  std::vector<std::vector<Tap>> bands(kB);
  for (int k = 0; k < kB; ++k) {
    const double lo = edge[size_t(k)] / binHz, c = edge[size_t(k) + 1] / binHz,
                 hi = edge[size_t(k) + 2] / binHz;
    std::vector<Tap>& taps = bands[size_t(k)];
    if (hi - lo >= 2) {
      for (int j = int(std::ceil(lo)); j <= int(std::floor(hi)) && j <= int(n / 2); ++j) {
        double w = j <= c ? (j - lo) / (c - lo) : (hi - j) / (hi - c);
        if (w > 0) taps.push_back({j, float(w)});
      }
    }
    // At 44.1 kHz with 1024 samples a bin is about 43.07 Hz wide. Band 0 peaks near 46.3 Hz, which
    // is bin 1.075, so it takes about 0.925 of bin 1 and 0.075 of bin 2.
    if (taps.empty()) {
      int j = int(std::floor(c));
      float fr = float(c - j);
      taps.push_back({j, 1 - fr});
      taps.push_back({std::min(j + 1, int(n / 2)), fr});
    }
    // Weights are scaled to sum to 1, so a band is an average magnitude and a wide one does not
    // read louder for having more bins.
    float sum = 0;
    for (const Tap& t : taps) sum += t.w;
    for (Tap& t : taps) t.w /= sum;
  }
  std::vector<float> window(n);
  double wsum = 0;
  for (size_t i = 0; i < n; ++i) {
    window[i] = float(0.5 - 0.5 * std::cos(2 * kPi * (double(i) + 0.5) / double(n)));
    wsum += window[i];
  }
  // A full-scale sine reads 1 in its bin.
  const float norm = float(2.0 / wsum);
  // Real FFT of n samples as a complex one of n / 2.
  const size_t h = n / 2;
  Fft fft(h);
  std::vector<float> buf(n), mag(h + 1), cs(h + 1), sn(h + 1);
  for (size_t k = 0; k <= h; ++k) {
    cs[k] = float(std::cos(-2 * kPi * double(k) / double(n)));
    sn[k] = float(std::sin(-2 * kPi * double(k) / double(n)));
  }
  std::vector<float> level(f.frames * kB);
  double total = 0;
  for (size_t t = 0; t < f.frames; ++t) {
    // Each frame is centred on its time: frame 0 starts n / 2 samples before the song, and that
    // half is filled with zeros.
    const long start = long(std::lround(double(t) * hop)) - long(n / 2);
    for (size_t i = 0; i < n; ++i) {
      const long s = start + long(i);
      buf[i] = s >= 0 && s < long(mono.size()) ? mono[size_t(s)] * window[i] : 0.0f;
    }
    // The n real samples are taken as h complex ones, even samples as real parts and odd ones as
    // imaginary parts. The transform overwrites buf, which is why it is refilled every frame.
    fft.Run(buf.data());
    for (size_t k = 0; k <= h; ++k) {
      // The half-size transform repeats every h bins, so k = 0 and k = h both read bin 0; b is the
      // mirror bin, conjugated below.
      const size_t a = k % h, b = (h - k) % h;
      const float zr = buf[2 * a], zi = buf[2 * a + 1], yr = buf[2 * b], yi = -buf[2 * b + 1];
      // er and ei are the spectrum of the even samples, orr and oi that of the odd ones; the
      // twiddle cs, sn then joins them into bin k of the full transform.
      const float er = 0.5f * (zr + yr), ei = 0.5f * (zi + yi);
      const float orr = 0.5f * (zi - yi), oi = -0.5f * (zr - yr);
      const float xr = er + orr * cs[k] - oi * sn[k], xi = ei + orr * sn[k] + oi * cs[k];
      mag[k] = std::sqrt(xr * xr + xi * xi) * norm;
    }
    float* out = level.data() + t * kB;
    for (int k = 0; k < kB; ++k) {
      float v = 0;
      for (const Tap& tap : bands[size_t(k)]) v += tap.w * mag[size_t(tap.bin)];
      out[k] = v;
      total += v;
    }
  }
  // Against the song's mean band level: the same music louder or quieter gives the same numbers.
  const double mean = total / double(f.frames * kB);
  // A silent song gets scale 0 and so all-zero features, instead of a division by zero.
  const float scale = mean > 1e-9 ? float(1.0 / mean) : 0.0f;
  f.data.assign(f.frames * BeatFeatures::kDims, 0.0f);
  for (size_t t = 0; t < f.frames; ++t) {
    float* row = f.data.data() + t * BeatFeatures::kDims;
    for (int k = 0; k < kB; ++k) row[k] = std::log1p(level[t * kB + size_t(k)] * scale);
    // The first frame has no predecessor, so its rise stays at the zeros assigned above.
    if (t > 0) {
      const float* prev = row - BeatFeatures::kDims;
      for (int k = 0; k < kB; ++k) row[kB + k] = std::max(0.0f, row[k] - prev[k]);
    }
  }
  return f;
}

// ---- Network ------------------------------------------------------------------------------

bool BeatNet::Load(const uint8_t* bytes, size_t size, std::string& err) {
  // The header is 28 bytes: the tag and six 32-bit numbers. The size test comes first, so nothing
  // reads past a short blob.
  if (size < 28 || std::memcmp(bytes, "VTBN", 4) != 0) {
    err = "not a beat network weights file (no VTBN header)";
    return false;
  }
  const uint32_t version = ReadU32(bytes + 4);
  if (version != 1) {
    err = "beat network weights version " + std::to_string(version) + " (this build reads 1)";
    return false;
  }
  const uint32_t inputs = ReadU32(bytes + 8), channels = ReadU32(bytes + 12),
                 blocks = ReadU32(bytes + 16), kernel = ReadU32(bytes + 20),
                 count = ReadU32(bytes + 24);
  if (inputs != uint32_t(BeatFeatures::kDims)) {
    err = "beat network expects " + std::to_string(inputs) + " features per frame, not " +
          std::to_string(BeatFeatures::kDims);
    return false;
  }
  // An even kernel has no middle tap, and the limit on blocks keeps the shift 1 << b in Run at 15
  // or less.
  if (channels == 0 || channels > 256 || blocks > 16 || kernel == 0 || kernel > 9 ||
      kernel % 2 == 0) {
    err = "beat network weights have an impossible shape";
    return false;
  }
  const size_t c = channels, k = kernel;
  // Input convolution, then per block a convolution and a 1x1 mix, then two outputs, each with
  // biases. With 80 inputs, 16 channels, 2 blocks and kernel 3: 3856 + 2 * 1056 + 34 = 6002
  // weights.
  const size_t expect = k * inputs * c + c + blocks * (k * c * c + c + c * c + c) + c * 2 + 2;
  if (count != expect || size != 28 + 4 * size_t(count)) {
    err = "beat network weights are truncated or the wrong size (" + std::to_string(size) +
          " bytes for " + std::to_string(expect) + " weights)";
    return false;
  }
  std::vector<float> p(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t u = ReadU32(bytes + 28 + 4 * i);
    std::memcpy(&p[i], &u, 4);
    if (!std::isfinite(p[i])) {
      err = "beat network weights hold a value that is not a number";
      return false;
    }
  }
  inputs_ = int(inputs);
  channels_ = int(channels);
  blocks_ = int(blocks);
  kernel_ = int(kernel);
  params_.swap(p);
  size_t at = 0;
  // Hands out consecutive offsets, so the order of the calls below is the blob's layout and cannot
  // be rearranged on its own.
  auto take = [&](size_t n) {
    size_t here = at;
    at += n;
    return here;
  };
  inW_ = take(k * inputs * c);
  inB_ = take(c);
  // Cleared so that a second Load on the same object does not append to the old offsets.
  convW_.clear();
  convB_.clear();
  mixW_.clear();
  mixB_.clear();
  for (uint32_t b = 0; b < blocks; ++b) {
    convW_.push_back(take(k * c * c));
    convB_.push_back(take(c));
    mixW_.push_back(take(c * c));
    mixB_.push_back(take(c));
  }
  outW_ = take(c * 2);
  outB_ = take(2);
  return true;
}

bool BeatNet::LoadFile(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (!Load(bytes.data(), bytes.size(), err)) {
    err = path + ": " + err;
    return false;
  }
  return true;
}

const BeatNet* BeatNet::BuiltIn(std::string* err) {
  static BeatNet net;
  static std::string why;
  static bool ok = false;
  static std::once_flag once;
  // Threads that arrive during the first load wait here; afterwards net, why and ok are only read.
  std::call_once(once, [] { ok = net.Load(kBeatNetWeights, sizeof kBeatNetWeights, why); });
  if (!ok && err) *err = "built-in beat network: " + why;
  return ok ? &net : nullptr;
}

// Works on local buffers and reads the members only, so several threads may run one loaded network
// at once.
BeatActivation BeatNet::Run(const BeatFeatures& f) const {
  BeatActivation a;
  const size_t frames = f.frames, c = size_t(channels_);
  if (frames == 0 || params_.empty()) return a;
  const float* p = params_.data();
  std::vector<float> x(frames * c), y(frames * c);
  Conv(f.data.data(), frames, inputs_, p + inW_, p + inB_, channels_, kernel_, 1, x.data());
  for (float& v : x) v = Elu(v);
  for (int b = 0; b < blocks_; ++b) {
    Conv(x.data(), frames, channels_, p + convW_[size_t(b)], p + convB_[size_t(b)], channels_,
         kernel_, 1 << b, y.data());
    for (float& v : y) v = Elu(v);
    const float* mw = p + mixW_[size_t(b)];
    const float* mb = p + mixB_[size_t(b)];
    // The mix is added onto x, which is not cleared: x carries the sum of all blocks so far, and y
    // is scratch space.
    for (size_t t = 0; t < frames; ++t) {
      float* acc = x.data() + t * c;
      const float* in = y.data() + t * c;
      for (size_t o = 0; o < c; ++o) acc[o] += mb[o];
      for (size_t i = 0; i < c; ++i) {
        const float v = in[i];
        const float* row = mw + i * c;
        for (size_t o = 0; o < c; ++o) acc[o] += row[o] * v;
      }
    }
  }
  a.beat.resize(frames);
  a.downbeat.resize(frames);
  const float* ow = p + outW_;
  const float* ob = p + outB_;
  for (size_t t = 0; t < frames; ++t) {
    const float* in = x.data() + t * c;
    // Output weights are stored in pairs per channel, beat then downbeat. Each sum gets its own
    // sigmoid, so the two values need not add up to 1.
    float s0 = ob[0], s1 = ob[1];
    for (size_t i = 0; i < c; ++i) {
      s0 += ow[2 * i] * in[i];
      s1 += ow[2 * i + 1] * in[i];
    }
    a.beat[t] = 1.0f / (1.0f + std::exp(-s0));
    a.downbeat[t] = 1.0f / (1.0f + std::exp(-s1));
  }
  return a;
}

}  // namespace vt::tools
