// AudioFile: see AudioFile.h. The streams underneath are in AudioStreams.cpp.
#include "platform/format/AudioFile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/format/FileBytes.h"

namespace vt::format {

namespace {

// Ogg's page checksum, which is not the common zlib CRC-32: bits are taken from the top down, the
// register starts at 0 and the result is not inverted. A library CRC-32 would therefore give
// different values.
uint32_t OggCrc(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      // Each entry is the remainder of one byte pushed through eight shifts. For i = 1 the bit
      // reaches the top after seven of them, and the eighth leaves 0x04c11db7 in table[1].
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

// Lower-case extension without its dot, the form AudioEncoder::FormatForExtension expects:
// "Song.OGG" gives "ogg". A path without an extension gives an empty string.
std::string Extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // The cast matters because tolower is undefined for negative values, which a plain char holding
  // a non-ASCII byte can have.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& err) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error, so only ferror tells them apart, and it has
  // to be asked before fclose ends the stream.
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) err = path + ": read error";
  return !bad;
}

// Decodes into float samples; at most limitSeconds when that is above 0. The channel count and
// the claimed length are checked before any buffer is made, and a file of more than two channels
// is mixed down block by block, so what a hostile header costs is bounded by what is kept.
std::string TooLong() {
  return "longer than " + std::to_string(int(AudioFile::kMaxSeconds / 60)) + " minutes";
}

// Every decoding entry point ends here. On failure `out` may already hold facts, tags and some
// samples, so callers must go by the return value.
bool DecodeAll(AudioInput& in, AudioData& out, std::string& err, double limitSeconds = 0) {
  if (!AudioFile::CheckHeader(in, err)) return false;
  const std::string tooLong = TooLong();
  const int channels = in.channels();
  // Mono and stereo stay as they are; 3 channels or more become one.
  const int kept = channels > 2 ? 1 : channels;
  out.sampleRate = in.sampleRate();
  out.channels = kept;
  out.samples.clear();
  out.title = in.Title();
  out.artist = in.Artist();
  // Frame counts of some formats (MP3) are estimates, so read in blocks until the end.
  const int64_t block = 16384;
  std::vector<float> buf(size_t(block) * size_t(channels));
  const double maxFrames = AudioFile::kMaxSeconds * in.sampleRate();
  const float scale = 1.0f / float(channels);
  while (true) {
    int64_t got = in.Read(buf.data(), block);
    if (got <= 0) break;
    if (kept == channels) {
      out.samples.insert(out.samples.end(), buf.begin(), buf.begin() + got * channels);
    } else {
      for (int64_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += buf[size_t(i * channels + c)];
        out.samples.push_back(sum * scale);
      }
    }
    // Counted from what was stored, hence divided by `kept` and not by `channels`: one full block
    // of a 6-channel file adds 16384 samples, which are 16384 frames.
    const double framesSoFar = double(out.samples.size()) / kept;
    // Tested once per block, so the result can run past the limit. At 44100 Hz with a limit of 1
    // second, full blocks give 16384, 32768, then 49152 frames before it stops.
    if (limitSeconds > 0 && framesSoFar >= limitSeconds * in.sampleRate()) break;
    // Catches streams whose header gave no length or too small a one. At 44100 Hz the bound is
    // 52,920,000 frames, and exactly that many still pass.
    if (framesSoFar > maxFrames) {
      err = tooLong;
      return false;
    }
  }
  if (out.samples.empty()) {
    err = "no audio frames could be decoded";
    return false;
  }
  return true;
}

}  // namespace

// ---- AudioData, AudioFile ----

std::vector<float> AudioData::Mono() const {
  // Also keeps a channel count of 0 away from the divisions below.
  if (channels <= 1) return samples;
  size_t frames = samples.size() / size_t(channels);
  std::vector<float> mono(frames);
  float scale = 1.0f / float(channels);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[i * size_t(channels) + size_t(c)];
    mono[i] = sum * scale;
  }
  return mono;
}

bool AudioFile::Read(const std::string& path, AudioData& out, std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenFile(path, &err);
  if (!in) {
    err = path + ": " + err;
    return false;
  }
  bool ok = DecodeAll(*in, out, err);
  if (!ok) err = path + ": " + err;
  return ok;
}

bool AudioFile::ReadMemory(const std::vector<uint8_t>& bytes, AudioData& out, std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), &err);
  // The && keeps a failed open from being dereferenced; `err` then holds the reason from
  // OpenMemory. There is no path to put in front of it, unlike in Read.
  return in && DecodeAll(*in, out, err);
}

bool AudioFile::CheckHeader(const AudioInput& in, std::string& err) {
  // Comes first because the length check below divides by the sample rate.
  if (in.channels() <= 0 || in.sampleRate() <= 0) {
    err = "no audio channels";
    return false;
  }
  if (in.channels() > kMaxChannels) {
    err = std::to_string(in.channels()) + " audio channels (at most " +
          std::to_string(kMaxChannels) + ")";
    return false;
  }
  // A count of 0 means the length is unknown and passes here; DecodeAll then enforces the limit as
  // it counts frames.
  if (in.frames() > 0 && double(in.frames()) / in.sampleRate() > kMaxSeconds) {
    err = TooLong();
    return false;
  }
  return true;
}

bool AudioFile::Decode(AudioInput& in, AudioData& out, std::string& err) {
  return DecodeAll(in, out, err);
}

bool AudioFile::ProbeMemory(const std::vector<uint8_t>& bytes, double seconds, AudioData& out,
                            std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenMemory(bytes.data(), bytes.size(), &err);
  return in && DecodeAll(*in, out, err, seconds);
}

// Skips CheckHeader, so a file too long to decode still yields its tags. Title and artist are left
// untouched when the open fails.
bool AudioFile::ReadTags(const std::string& path, std::string& title, std::string& artist,
                         std::string& err) {
  std::unique_ptr<AudioInput> in = AudioInput::OpenFile(path, &err);
  if (!in) {
    err = path + ": " + err;
    return false;
  }
  title = in->Title();
  artist = in->Artist();
  return true;
}

bool AudioFile::Write(const std::string& path, const AudioData& audio, double quality,
                      uint32_t oggSerial, std::string& err) {
  std::string ext = Extension(path);
  AudioFileFormat format;
  if (!AudioEncoder::FormatForExtension(ext, format)) {
    err = path + ": unknown output format (use .ogg, .flac, .wav or .mp3)";
    return false;
  }
  if (audio.channels <= 0 || audio.sampleRate <= 0) {
    err = path + ": nothing to write";
    return false;
  }
  std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec && !std::filesystem::is_directory(target.parent_path(), ec)) {
      err = target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  // Placed beside the target so that the rename stays within one file system; the process id keeps
  // two running programs apart. "a.ogg" becomes something like "a.ogg.tmp123.ogg".
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "." + ext;
  std::unique_ptr<AudioEncoder> enc =
      AudioEncoder::OpenFile(tmp, format, audio.sampleRate, audio.channels, &err);
  if (!enc) {
    err = path + ": " + err;
    return false;
  }
  enc->SetQuality(quality);
  // Tags have to be set before the first samples for Ogg.
  enc->SetTags(audio.title, audio.artist);
  // Small blocks: libvorbis' analysis buffer misbehaves when handed minutes of audio at once.
  int64_t frames = int64_t(audio.samples.size() / size_t(audio.channels));
  int64_t written = 0;
  const int64_t block = 4096;
  while (written < frames) {
    int64_t want = std::min(block, frames - written);
    // A refused block leaves `written` short of `frames`, which is how the check after the loop
    // notices it. 10000 frames go out as 4096, 4096 and 1808.
    if (!enc->Write(audio.samples.data() + written * audio.channels, want)) break;
    written += want;
  }
  // Runs even after a failed write, and its result counts too, since an encoder may report an
  // error only when finishing.
  bool closed = enc->Finish();
  if (written != frames || !closed) {
    err = path + ": write failed";
    std::remove(tmp.c_str());
    return false;
  }
  // Only Ogg carries the random serial, so it is patched in memory and written to the target from
  // there; the other formats are simply renamed.
  if (format == AudioFileFormat::OggVorbis) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(tmp, bytes, err) || !FixOggSerial(bytes, oggSerial)) {
      if (err.empty()) err = path + ": the encoder wrote a damaged Ogg stream";
      std::remove(tmp.c_str());
      return false;
    }
    std::remove(tmp.c_str());
    return ReplaceFileBytes(path, bytes.data(), bytes.size(), err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": cannot move the file into place";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Pages are patched in place as they are met, so on false the earlier ones may already be changed
// and the bytes should be discarded.
bool AudioFile::FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial) {
  size_t pos = 0;
  bool any = false;
  while (pos < bytes.size()) {
    // The 27 fixed header bytes must be present before the segment count at offset 26 is read.
    // Comparing what remains avoids adding to `pos` beyond the buffer.
    if (bytes.size() - pos < 27 || std::memcmp(&bytes[pos], "OggS", 4) != 0) return false;
    size_t segments = bytes[pos + 26];
    if (bytes.size() - pos < 27 + segments) return false;
    size_t body = 0;
    // The body length is the sum of the segment table: two segments of 255 and 10 give 265 bytes,
    // and a page of 27 + 2 + 265 = 294.
    for (size_t s = 0; s < segments; ++s) body += bytes[pos + 27 + s];
    size_t pageSize = 27 + segments + body;
    if (bytes.size() - pos < pageSize) return false;
    uint8_t* page = &bytes[pos];
    // Stored low byte first: serial 0x01020304 becomes 04 03 02 01.
    for (int b = 0; b < 4; ++b) page[14 + b] = uint8_t(serial >> (8 * b));
    // The checksum covers the whole page with its own field taken as zero, so this has to come
    // before OggCrc, and after the serial is in.
    std::memset(page + 22, 0, 4);
    uint32_t crc = OggCrc(page, pageSize);
    for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
    pos += pageSize;
    any = true;
  }
  // False for empty input, where no page was seen.
  return any;
}

}  // namespace vt::format
