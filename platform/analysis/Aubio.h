// Aubio: the few functions of aubio the onset analysis calls, looked up when a song is first
// analysed rather than linked. aubio pulls in a codec stack of some eighty shared libraries
// (libavcodec and everything under it) that would otherwise be mapped and relocated at every
// start, about 14 MB of a running game's memory, for a feature a player may never use.
// Needs: aubio's headers at build time, libaubio at run time (dlopen).
#pragma once

#include <aubio/aubio.h>

#include <string>

namespace vt::tools {

struct Aubio {
  decltype(&new_aubio_onset) newOnset = nullptr;
  decltype(&del_aubio_onset) delOnset = nullptr;
  decltype(&aubio_onset_set_minioi_ms) setMinioiMs = nullptr;
  decltype(&aubio_onset_set_silence) setSilence = nullptr;
  decltype(&aubio_onset_set_threshold) setThreshold = nullptr;
  decltype(&aubio_onset_do) onsetDo = nullptr;
  decltype(&aubio_onset_get_last_s) getLastS = nullptr;
  decltype(&aubio_onset_get_descriptor) getDescriptor = nullptr;
  decltype(&new_fvec) newFvec = nullptr;
  decltype(&del_fvec) delFvec = nullptr;

  // The library, loaded once per process and kept; nullptr and why when it cannot be found or
  // lacks a function. Any thread.
  static const Aubio* Get(std::string* error);
};

}  // namespace vt::tools
