// Fft: an in-place radix-2 complex FFT of n points (n a power of two) over interleaved re/im
// floats, its bit reversal and twiddles made once per size. The analysis's one FFT: the beat
// network's features, the page's onset detector and the bar cues' pitch classes. Any thread; Run
// keeps no state.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace vt::tools {

class Fft {
 public:
  explicit Fft(size_t n) : n_(n), rev_(n), tw_(n) {
    size_t bits = 0;
    while ((size_t(1) << bits) < n) ++bits;
    for (size_t i = 0; i < n; ++i) {
      size_t r = 0;
      for (size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
      rev_[i] = r;
    }
    for (size_t i = 0; i < n / 2; ++i) {
      tw_[2 * i] = float(std::cos(-2 * 3.14159265358979323846 * double(i) / double(n)));
      tw_[2 * i + 1] = float(std::sin(-2 * 3.14159265358979323846 * double(i) / double(n)));
    }
  }
  void Run(float* a) const {
    for (size_t i = 0; i < n_; ++i)
      if (rev_[i] > i) {
        std::swap(a[2 * i], a[2 * rev_[i]]);
        std::swap(a[2 * i + 1], a[2 * rev_[i] + 1]);
      }
    for (size_t len = 2; len <= n_; len <<= 1) {
      const size_t half = len / 2, step = n_ / len;
      for (size_t s = 0; s < n_; s += len)
        for (size_t j = 0; j < half; ++j) {
          const float wr = tw_[2 * j * step], wi = tw_[2 * j * step + 1];
          float* u = a + 2 * (s + j);
          float* v = a + 2 * (s + j + half);
          const float xr = v[0] * wr - v[1] * wi, xi = v[0] * wi + v[1] * wr;
          v[0] = u[0] - xr;
          v[1] = u[1] - xi;
          u[0] += xr;
          u[1] += xi;
        }
    }
  }

 private:
  size_t n_;
  std::vector<size_t> rev_;
  std::vector<float> tw_;
};

}  // namespace vt::tools
