/*
 * Opens a level archive and turns its entries into clips or strings by name. Both loaders read
 * through ReadEntry, which refuses a closed bundle and passes the size cap on to the archive.
 * Loaded clips are kept in a map by name, while texts are read again on every call. A failed open
 * yields no bundle at all, so the other methods meet a missing file_ only after Close.
 */
#include "platform/bundle/LevelBundle.h"

using vt::format::LevelFile;

namespace vt {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<LevelBundle> LevelBundle::OpenFile(const std::string& path, std::string* error,
                                                   const LevelBundleLimits& limits) {
  std::unique_ptr<LevelFile> file = LevelFile::OpenFile(path, error);
  if (!file) return nullptr;
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<LevelBundle> bundle(new LevelBundle());
  bundle->file_ = std::move(file);
  bundle->label_ = path;
  bundle->limits_ = limits;
  return bundle;
}

std::unique_ptr<LevelBundle> LevelBundle::OpenMemory(std::vector<uint8_t> bytes, std::string label,
                                                     std::string* error,
                                                     const LevelBundleLimits& limits) {
  // The label is lent to LevelFile here and moved into the bundle only afterwards; moving it
  // earlier would leave this call an empty name.
  std::unique_ptr<LevelFile> file = LevelFile::OpenMemory(std::move(bytes), label, error);
  if (!file) return nullptr;
  std::unique_ptr<LevelBundle> bundle(new LevelBundle());
  bundle->file_ = std::move(file);
  bundle->label_ = std::move(label);
  bundle->limits_ = limits;
  return bundle;
}

LevelBundle::~LevelBundle() { Close(); }

// May run again from the destructor after an explicit call, since both steps do nothing when
// already empty. Clips held by callers live on through their own shared_ptr.
void LevelBundle::Close() {
  file_.reset();
  clips_.clear();
}

bool LevelBundle::Contains(const std::string& name) const { return file_ && file_->Contains(name); }

std::vector<std::string> LevelBundle::GetAllAssetNames() const {
  return file_ ? file_->Names() : std::vector<std::string>();
}

bool LevelBundle::ReadEntry(const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
                            std::string* error) const {
  if (!file_) {
    SetError(error, label_ + ": " + name + ": the level file is closed");
    return false;
  }
  return file_->Read(name, cap, out, error);
}

std::shared_ptr<AudioClip> LevelBundle::LoadAudioClip(const std::string& name, std::string* error) {
  auto cached = clips_.find(name);
  if (cached != clips_.end() && file_) return cached->second;
  std::vector<uint8_t> bytes;
  if (!ReadEntry(name, limits_.maxAudioBytes, bytes, error)) return nullptr;
  std::string decodeError;
  // A level's song can start playing before all of it is decoded, or be decoded as it plays.
  std::shared_ptr<AudioClip> clip;
  // The first two loaders take over the encoded bytes because they go on decoding after this
  // function returns. LoadMemory only borrows them, and the vector is freed on return.
  if (limits_.streamSongs)
    clip = AudioClip::StreamMemory(std::move(bytes), name, &decodeError, limits_.decode);
  else if (limits_.decodeWhilePlaying)
    clip = AudioClip::LoadMemoryWhilePlaying(std::move(bytes), name, &decodeError, limits_.decode);
  else
    clip = AudioClip::LoadMemory(bytes.data(), bytes.size(), name, &decodeError, limits_.decode);
  if (!clip) {
    SetError(error, label_ + ": " + decodeError);
    return nullptr;
  }
  // Only successes are stored, so a failed name is read and decoded afresh next time.
  clips_[name] = clip;
  return clip;
}

std::optional<std::string> LevelBundle::LoadText(const std::string& name, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadEntry(name, limits_.maxTextBytes, bytes, error)) return std::nullopt;
  // One copy of the bytes as they are (a chart runs to megabytes; an element-wise copy shows).
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace vt
