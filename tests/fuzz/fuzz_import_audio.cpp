// libFuzzer target: an audio file given to import (SongImporter::DecodeSong, the check every
// import makes before any analysis). Any bytes as the file: a one-line refusal, or audio within
// the import's limits: one or two channels (more are mixed down, more than eight refused from
// the header), a sample rate, at least the shortest song, no more samples than a level file
// takes. libFuzzer's memory cap (scripts/fuzz gives 2 GB) catches a header that makes the decoder
// allocate by what it claims rather than by what is there.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/format/AudioFile.h"
#include "platform/songs/SongImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::vector<std::uint8_t> bytes(data, data + size);
  vt::format::AudioData audio;
  std::string err;
  if (!vt::SongImporter::DecodeSong("/import/song.wav", bytes, audio, err)) {
    FUZZ_CHECK(!err.empty() && err.find('\n') == std::string::npos);
    FUZZ_CHECK(err.rfind("song.wav ", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(audio.channels == 1 || audio.channels == 2);
  FUZZ_CHECK(audio.sampleRate > 0);
  FUZZ_CHECK(audio.samples.size() % std::size_t(audio.channels) == 0);
  FUZZ_CHECK(audio.Seconds() >= vt::SongImporter::kMinSeconds);
  FUZZ_CHECK(audio.samples.size() <= vt::SongImporter::kMaxSamples);
  return 0;
}
