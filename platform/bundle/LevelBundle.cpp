#include "platform/bundle/LevelBundle.h"

#include <zip.h>

namespace vt {

namespace {

std::string ZipMessage(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

std::string OpenFailure(const std::string& label, int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return label + ": not a level file (no zip archive)";
    case ZIP_ER_NOENT:
      return label + ": no such file";
    case ZIP_ER_INCONS:
      return label + ": level file is damaged or truncated (inconsistent zip archive)";
    default:
      return label + ": cannot open level file: " + ZipMessage(code);
  }
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// An empty archive is no level file, whatever libzip thinks of a zero-length file.
bool CheckNotEmpty(zip_t* archive, const std::string& label, std::string* error) {
  if (zip_get_num_entries(archive, 0) > 0) return true;
  SetError(error, label + ": level file holds no assets");
  return false;
}

}  // namespace

std::unique_ptr<LevelBundle> LevelBundle::OpenFile(const std::string& path, std::string* error,
                                                   const LevelBundleLimits& limits) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    SetError(error, OpenFailure(path, code));
    return nullptr;
  }
  if (!CheckNotEmpty(archive, path, error)) {
    zip_discard(archive);
    return nullptr;
  }
  std::unique_ptr<LevelBundle> bundle(new LevelBundle());
  bundle->archive_ = archive;
  bundle->label_ = path;
  bundle->limits_ = limits;
  return bundle;
}

std::unique_ptr<LevelBundle> LevelBundle::OpenMemory(std::vector<uint8_t> bytes, std::string label,
                                                     std::string* error,
                                                     const LevelBundleLimits& limits) {
  if (bytes.empty()) {
    SetError(error, label + ": level file is empty");
    return nullptr;
  }
  std::unique_ptr<LevelBundle> bundle(new LevelBundle());
  bundle->bytes_ = std::move(bytes);
  bundle->label_ = std::move(label);
  bundle->limits_ = limits;

  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* source =
      zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &zerr);
  if (!source) {
    SetError(error, bundle->label_ + ": cannot read level file: " + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!archive) {
    SetError(error, OpenFailure(bundle->label_, zip_error_code_zip(&zerr)));
    zip_source_free(source);  // still ours when the open failed
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);
  if (!CheckNotEmpty(archive, bundle->label_, error)) {
    zip_discard(archive);
    return nullptr;
  }
  bundle->archive_ = archive;
  return bundle;
}

LevelBundle::~LevelBundle() { Close(); }

void LevelBundle::Close() {
  // Read-only: discard, so nothing is ever written back.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  bytes_.clear();
  bytes_.shrink_to_fit();
  clips_.clear();
}

bool LevelBundle::Contains(const std::string& name) const {
  if (!archive_ || name.find('\0') != std::string::npos) return false;
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::vector<std::string> LevelBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (!archive_) return names;
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    if (name) names.emplace_back(name);
  }
  return names;
}

bool LevelBundle::ReadEntry(const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
                            std::string* error) const {
  if (!archive_) {
    SetError(error, Where(name) + ": the level file is closed");
    return false;
  }
  zip_int64_t index =
      name.find('\0') == std::string::npos ? zip_name_locate(archive_, name.c_str(), 0) : -1;
  if (index < 0) {
    SetError(error, Where(name) + ": no such asset in the level file");
    return false;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE)) {
    SetError(error, Where(name) + ": cannot read the asset's size");
    return false;
  }
  if (st.size > cap) {
    SetError(error, Where(name) + ": asset is " + std::to_string(st.size) +
                        " bytes, over the limit of " + std::to_string(cap));
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    SetError(error, Where(name) + ": cannot open the asset: " + zip_strerror(archive_));
    return false;
  }
  out.assign(static_cast<size_t>(st.size), 0);
  uint64_t got = 0;
  bool ok = true;
  while (got < st.size) {
    zip_int64_t n = zip_fread(file, out.data() + got, st.size - got);
    if (n <= 0) {
      SetError(error,
               Where(name) + (n < 0 ? ": damaged asset: " + std::string(zip_file_strerror(file))
                                    : std::string(": asset ends early (truncated level file)")));
      ok = false;
      break;
    }
    got += static_cast<uint64_t>(n);
  }
  if (ok) {
    // One more read reaches the end of the entry, where libzip checks the CRC; it must give
    // nothing, or the entry is longer than its header says.
    uint8_t probe = 0;
    zip_int64_t n = zip_fread(file, &probe, 1);
    if (n != 0) {
      SetError(error,
               Where(name) + (n < 0 ? ": damaged asset: " + std::string(zip_file_strerror(file))
                                    : std::string(": asset is longer than its header says")));
      ok = false;
    }
  }
  zip_fclose(file);
  if (!ok) out.clear();
  return ok;
}

std::shared_ptr<AudioClip> LevelBundle::LoadAudioClip(const std::string& name, std::string* error) {
  auto cached = clips_.find(name);
  if (cached != clips_.end() && archive_) return cached->second;
  std::vector<uint8_t> bytes;
  if (!ReadEntry(name, limits_.maxAudioBytes, bytes, error)) return nullptr;
  std::string decodeError;
  auto clip = AudioClip::LoadMemory(bytes.data(), bytes.size(), name, &decodeError, limits_.decode);
  if (!clip) {
    SetError(error, label_ + ": " + decodeError);
    return nullptr;
  }
  clips_[name] = clip;
  return clip;
}

std::optional<std::string> LevelBundle::LoadText(const std::string& name, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadEntry(name, limits_.maxTextBytes, bytes, error)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vt
