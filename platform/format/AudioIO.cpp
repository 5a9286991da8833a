// AudioIO: see AudioIO.h. Uses libsndfile.
#include "platform/format/AudioIO.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/format/FileUtil.h"

namespace vt::tools {

// Decodes audio into interleaved float samples with title and artist, and encodes such samples to
// a file whose format follows the extension. Decoding from a path and from memory meet in
// DecodeOpen, which works on a handle its caller opened and closes afterwards. Memory input runs
// through callbacks sharing one MemoryFile cursor. Writing goes to a temporary file beside the
// target; Ogg bytes are then read back and patched before they reach the target path. Mono
// averages the channels of each frame, so {1, 0, 0.5, 0.5} in stereo gives {0.5, 0.5}.
std::vector<float> AudioData::Mono() const {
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

namespace {

// A limitSeconds of 0 means no early stop. The handle stays open on every return, since the
// callers close it.
bool DecodeOpen(SNDFILE* sf, const SF_INFO& info, AudioData& out, std::string& err,
                double limitSeconds = 0) {
  if (info.channels <= 0 || info.samplerate <= 0) {
    err = "no audio channels";
    return false;
  }
  // A known length over the limit is refused before any decoding. A header without a length passes
  // here and is caught by the check inside the loop.
  if (info.frames > 0 && double(info.frames) / info.samplerate > AudioIO::kMaxSeconds) {
    err = "longer than " + std::to_string(int(AudioIO::kMaxSeconds / 60)) + " minutes";
    return false;
  }
  out.sampleRate = info.samplerate;
  out.channels = info.channels;
  out.samples.clear();
  const char* t = sf_get_string(sf, SF_STR_TITLE);
  const char* a = sf_get_string(sf, SF_STR_ARTIST);
  out.title = t ? t : "";
  out.artist = a ? a : "";
  // Frame counts of some formats (MP3) are estimates, so read in blocks until the end.
  const sf_count_t block = 16384;
  std::vector<float> buf(size_t(block) * size_t(info.channels));
  const double maxFrames = AudioIO::kMaxSeconds * info.samplerate;
  while (true) {
    sf_count_t got = sf_readf_float(sf, buf.data(), block);
    if (got <= 0) break;
    out.samples.insert(out.samples.end(), buf.begin(), buf.begin() + got * info.channels);
    // Tested after whole blocks, so the result can run past the limit: 1 second at 44100 Hz stops
    // after the third block, with 49152 frames.
    if (limitSeconds > 0 &&
        double(out.samples.size()) / info.channels >= limitSeconds * info.samplerate)
      break;
    if (double(out.samples.size()) / info.channels > maxFrames) {
      err = "longer than " + std::to_string(int(AudioIO::kMaxSeconds / 60)) + " minutes";
      return false;
    }
  }
  // Catches streams that open with a valid header but yield no frame.
  if (out.samples.empty()) {
    err = "no audio frames could be decoded";
    return false;
  }
  return true;
}

// Borrows the vector and holds the read cursor; both must live until the handle is closed.
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  sf_count_t pos;
};

sf_count_t MemLength(void* user) {
  return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(m->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
  sf_count_t p = base + offset;
  // A position equal to the size is allowed and is the end of file, where reads return 0. A
  // refused seek leaves the cursor where it was.
  if (p < 0 || p > size) return -1;
  m->pos = p;
  return p;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(m->bytes->size());
  sf_count_t n = std::min(count, size - m->pos);
  if (n <= 0) return 0;
  std::memcpy(ptr, m->bytes->data() + m->pos, size_t(n));
  m->pos += n;
  return n;
}
// The handles are opened for reading, so this only fills the slot in the callback table.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Ogg's page checksum: most significant bit first, starting at 0 and with no final inversion, so a
// reflected CRC-32 such as zlib's gives other values.
uint32_t OggCrc(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      // For i = 1 the set bit reaches the top after seven shifts, and the eighth turns it into the
      // polynomial, so table[1] is 0x04c11db7.
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

}  // namespace

bool AudioIO::Read(const std::string& path, AudioData& out, std::string& err) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    // No handle exists after a failed open, so the reason is asked for with a null one.
    err = path + ": " + sf_strerror(nullptr);
    return false;
  }
  bool ok = DecodeOpen(sf, info, out, err);
  sf_close(sf);
  if (!ok) err = path + ": " + err;
  return ok;
}

bool AudioIO::ReadMemory(const std::vector<uint8_t>& bytes, AudioData& out, std::string& err) {
  // The handle keeps a pointer to this local, so sf_close has to run before the function returns.
  MemoryFile mf{&bytes, 0};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mf);
  if (!sf) {
    err = sf_strerror(nullptr);
    return false;
  }
  bool ok = DecodeOpen(sf, info, out, err);
  sf_close(sf);
  return ok;
}

bool AudioIO::ProbeMemory(const std::vector<uint8_t>& bytes, double seconds, AudioData& out,
                          std::string& err) {
  MemoryFile mf{&bytes, 0};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mf);
  if (!sf) {
    err = sf_strerror(nullptr);
    return false;
  }
  // The length check in DecodeOpen still applies, so a header claiming more than kMaxSeconds is
  // refused even for a short probe.
  bool ok = DecodeOpen(sf, info, out, err, seconds);
  sf_close(sf);
  return ok;
}

bool AudioIO::ReadTags(const std::string& path, std::string& title, std::string& artist,
                       std::string& err) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    err = path + ": " + sf_strerror(nullptr);
    return false;
  }
  const char* t = sf_get_string(sf, SF_STR_TITLE);
  const char* a = sf_get_string(sf, SF_STR_ARTIST);
  title = t ? t : "";
  artist = a ? a : "";
  sf_close(sf);
  return true;
}

bool AudioIO::Write(const std::string& path, const AudioData& audio, double quality,
                    uint32_t oggSerial, std::string& err) {
  std::string ext = FileUtil::Extension(path);
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  bool ogg = false;
  if (ext == "ogg" || ext == "oga") {
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    ogg = true;
  } else if (ext == "flac") {
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  } else if (ext == "wav") {
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  } else if (ext == "mp3") {
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  } else {
    err = path + ": unknown output format (use .ogg, .flac, .wav or .mp3)";
    return false;
  }
  // Has to come before the division by audio.channels further down, and stops before any folder or
  // file is made.
  if (audio.channels <= 0 || audio.sampleRate <= 0) {
    err = path + ": nothing to write";
    return false;
  }
  std::filesystem::path target(path);
  if (target.has_parent_path() && !FileUtil::MakeDirs(target.parent_path().string(), err))
    return false;
  // The process id keeps two processes writing the same target apart, and the shared folder lets
  // rename work within one file system. For song.ogg and process 123 this is song.ogg.tmp123.ogg.
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "." + ext;
  SNDFILE* sf = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!sf) {
    err = path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (ogg || ext == "mp3") {
    double q = quality;
    sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof q);
  }
  // Tags have to be set before the first samples for Ogg.
  if (!audio.title.empty()) sf_set_string(sf, SF_STR_TITLE, audio.title.c_str());
  if (!audio.artist.empty()) sf_set_string(sf, SF_STR_ARTIST, audio.artist.c_str());
  // Small blocks: libvorbis' analysis buffer misbehaves when handed minutes of audio at once.
  sf_count_t frames = sf_count_t(audio.samples.size() / size_t(audio.channels));
  sf_count_t written = 0;
  const sf_count_t block = 4096;
  while (written < frames) {
    sf_count_t want = std::min(block, frames - written);
    sf_count_t got = sf_writef_float(sf, audio.samples.data() + written * audio.channels, want);
    // A short write ends the loop, and the comparison of written with frames below reports it.
    if (got != want) break;
    written += got;
  }
  // Closing flushes the encoder and completes the headers, so its result counts as part of the
  // write.
  int closeErr = sf_close(sf);
  if (written != frames || closeErr != 0) {
    err = path + ": write failed";
    std::remove(tmp.c_str());
    return false;
  }
  if (ogg) {
    std::vector<uint8_t> bytes;
    if (!FileUtil::ReadBytes(tmp, bytes, err) || !FixOggSerial(bytes, oggSerial)) {
      // FixOggSerial sets no text of its own, so an err that is still empty is filled here.
      if (err.empty()) err = path + ": the encoder wrote a damaged Ogg stream";
      std::remove(tmp.c_str());
      return false;
    }
    std::remove(tmp.c_str());
    return FileUtil::WriteBytes(path, bytes.data(), bytes.size(), err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": cannot move the file into place";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Steps from page to page by the sizes in their headers, and returns false for empty input or when
// a page is cut short or does not start where expected. Pages before the bad one are already
// changed by then, so the bytes should be dropped on false.
bool AudioIO::FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial) {
  size_t pos = 0;
  bool any = false;
  while (pos < bytes.size()) {
    // The fixed part of a page header is 27 bytes; this check makes the read at offset 26 valid.
    if (bytes.size() - pos < 27 || std::memcmp(&bytes[pos], "OggS", 4) != 0) return false;
    size_t segments = bytes[pos + 26];
    if (bytes.size() - pos < 27 + segments) return false;
    size_t body = 0;
    // Each table byte is the length of one segment: 255, 255 and 10 make a body of 520 bytes and a
    // page of 27 + 3 + 520 = 550.
    for (size_t s = 0; s < segments; ++s) body += bytes[pos + 27 + s];
    size_t pageSize = 27 + segments + body;
    if (bytes.size() - pos < pageSize) return false;
    uint8_t* page = &bytes[pos];
    // The serial is little-endian, so 0x01020304 is stored as 04 03 02 01. It is covered by the
    // checksum and must be in place first.
    for (int b = 0; b < 4; ++b) page[14 + b] = uint8_t(serial >> (8 * b));
    // The checksum is defined over the page with its own field set to zero.
    std::memset(page + 22, 0, 4);
    uint32_t crc = OggCrc(page, pageSize);
    for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
    pos += pageSize;
    any = true;
  }
  return any;
}

}  // namespace vt::tools
