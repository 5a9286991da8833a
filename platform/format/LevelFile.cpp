// LevelFile: see LevelFile.h. Uses libzip.
#include "platform/format/LevelFile.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>

#include "platform/format/FileBytes.h"

namespace vt::format {

namespace {

// 2024-01-01 00:00 in MS-DOS date/time fields: a fixed stamp keeps the bytes reproducible.
constexpr uint16_t kDosTime = 0;
// The year counts from 1980 in the bits from 9 up, the month fills bits 5 to 8 and the day the low
// five: (44 << 9) | 32 | 1 = 22561.
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;

std::string ZipMessage(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  // The text belongs to err, so it is copied before zip_error_fini releases it.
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

bool AddEntry(zip_t* za, const std::string& name, const void* data, size_t size, bool compress,
              std::string& err) {
  // With the last argument 0, libzip neither copies nor frees data: the buffer must stay alive and
  // unchanged until zip_close has written the archive. Write keeps to this because song and
  // chartText outlive za.
  zip_source_t* src = zip_source_buffer(za, data, size, 0);
  if (!src) {
    err = zip_strerror(za);
    return false;
  }
  zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (idx < 0) {
    // The archive takes over the source only when the add succeeds; until then it is ours to free.
    zip_source_free(src);
    err = zip_strerror(za);
    return false;
  }
  // Audio is already compressed; storing it keeps the reader's work to a plain copy.
  if (zip_set_file_compression(za, zip_uint64_t(idx), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               compress ? 9 : 0) != 0 ||
      zip_file_set_dostime(za, zip_uint64_t(idx), kDosTime, kDosDate, 0) != 0) {
    err = zip_strerror(za);
    return false;
  }
  return true;
}

}  // namespace

bool LevelFile::Write(const std::string& path, int id, const std::vector<uint8_t>& song,
                      const std::string& chartText, std::string& err) {
  if (id < 0) {
    err = "level id must be 0 or more";
    return false;
  }
  // The output's folder may not exist yet (a fresh build tree, where not every build tool makes
  // the folders of what it is about to write).
  std::filesystem::path target(path);
  // A bare file name such as "datalevel_3" has no parent and skips this; a folder that already
  // exists leaves ec clear.
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
      err = target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  // The temporary sits beside the target so that the rename stays within one file system, and the
  // process id keeps two processes writing the same path apart.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  std::remove(tmp.c_str());
  int zerr = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    err = tmp + ": " + ZipMessage(zerr);
    return false;
  }
  bool ok = AddEntry(za, SongName(id), song.data(), song.size(), false, err) &&
            AddEntry(za, ChartName(id), chartText.data(), chartText.size(), true, err);
  if (!ok) {
    zip_discard(za);
    std::remove(tmp.c_str());
    return false;
  }
  // Only here does libzip compress and write the entries, so a full disk shows up at this point. A
  // failed close leaves za open: its message is read first, then the archive is discarded.
  if (zip_close(za) != 0) {
    err = path + ": " + zip_strerror(za);
    zip_discard(za);
    std::remove(tmp.c_str());
    return false;
  }
  // MoveIntoPlace removes tmp itself when it fails, so no cleanup is needed here.
  return MoveIntoPlace(tmp, path, err);
}

// Both assets are read into memory before anything is written, so a missing or damaged one leaves
// the file as it was. Just these two entries reach the new file; others are not carried over.
bool LevelFile::Renumber(const std::string& path, int from, int to, std::string& err) {
  if (from == to) return true;
  std::unique_ptr<LevelFile> file = OpenFile(path, &err);
  if (!file) return false;
  std::vector<uint8_t> song, chart;
  if (!file->Read(SongName(from), kMaxEntryBytes, song, &err) ||
      !file->Read(ChartName(from), kMaxEntryBytes, chart, &err))
    return false;
  file->Close();
  return Write(path, to, song, std::string(chart.begin(), chart.end()), err);
}

std::unique_ptr<LevelFile> LevelFile::OpenFile(const std::string& path, std::string* error) {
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
  std::unique_ptr<LevelFile> file(new LevelFile());
  file->archive_ = archive;
  file->label_ = path;
  return file;
}

std::unique_ptr<LevelFile> LevelFile::OpenMemory(std::vector<uint8_t> bytes, std::string label,
                                                 std::string* error) {
  if (bytes.empty()) {
    SetError(error, label + ": level file is empty");
    return nullptr;
  }
  std::unique_ptr<LevelFile> file(new LevelFile());
  // The source created below reads straight from this vector without a copy, so the bytes move to
  // their final owner first and must not be resized while the archive is open.
  file->bytes_ = std::move(bytes);
  file->label_ = std::move(label);

  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* source =
      zip_source_buffer_create(file->bytes_.data(), file->bytes_.size(), 0, &zerr);
  if (!source) {
    SetError(error, file->label_ + ": cannot read level file: " + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!archive) {
    SetError(error, OpenFailure(file->label_, zip_error_code_zip(&zerr)));
    zip_source_free(source);  // still ours when the open failed
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);
  if (!CheckNotEmpty(archive, file->label_, error)) {
    // archive_ is still null here, so the destructor leaves the archive alone and this discard is
    // the only one. It runs while bytes_ still exists.
    zip_discard(archive);
    return nullptr;
  }
  file->archive_ = archive;
  return file;
}

// On failure out keeps the entries read before the bad one, so callers must go by the result.
bool LevelFile::ReadAll(const std::string& path, std::map<std::string, std::vector<uint8_t>>& out,
                        std::string& err, uint64_t cap) {
  out.clear();
  std::unique_ptr<LevelFile> file = OpenFile(path, &err);
  if (!file) return false;
  zip_int64_t count = zip_get_num_entries(file->archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(file->archive_, zip_uint64_t(i), 0);
    std::string label = name ? name : "entry " + std::to_string(i);
    std::vector<uint8_t> data;
    if (!name || !file->ReadIndex(i, label, cap, data, &err)) {
      if (!name) err = file->Where(label) + ": " + zip_strerror(file->archive_);
      return false;
    }
    out[label] = std::move(data);
  }
  return true;
}

LevelFile::~LevelFile() { Close(); }

// A second call finds archive_ null and has nothing left to release, so the destructor can follow
// an explicit Close. The archive goes before bytes_, which its source may still point into.
void LevelFile::Close() {
  // Read-only: discard, so nothing is ever written back.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  bytes_.clear();
  bytes_.shrink_to_fit();
}

bool LevelFile::Contains(const std::string& name) const {
  // c_str() would end at an embedded NUL, so "song_1\0x" would match "song_1"; such a name is
  // refused instead.
  if (!archive_ || name.find('\0') != std::string::npos) return false;
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::vector<std::string> LevelFile::Names() const {
  std::vector<std::string> names;
  if (!archive_) return names;
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    if (name) names.emplace_back(name);
  }
  return names;
}

bool LevelFile::Read(const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
                     std::string* error) const {
  if (!archive_) {
    SetError(error, Where(name) + ": the level file is closed");
    return false;
  }
  // -1 is what the lookup gives for an unknown name, so a name with a NUL fails the same way.
  // Index 0 is a real entry.
  zip_int64_t index =
      name.find('\0') == std::string::npos ? zip_name_locate(archive_, name.c_str(), 0) : -1;
  if (index < 0) {
    SetError(error, Where(name) + ": no such asset in the level file");
    return false;
  }
  return ReadIndex(index, name, cap, out, error);
}

// Shared by Read and ReadAll; the archive must be open. out is left alone when the size, cap or
// open step fails, and emptied when the data itself proves bad.
bool LevelFile::ReadIndex(int64_t index, const std::string& name, uint64_t cap,
                          std::vector<uint8_t>& out, std::string* error) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE)) {
    SetError(error, Where(name) + ": cannot read the asset's size");
    return false;
  }
  // The cap is tested against the size in the header before memory is set aside for it. An asset
  // of exactly cap bytes passes.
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
  // zip_fread may hand over less than asked: 10 bytes may come as 6, then 4 from offset 6. An
  // entry of size 0 skips the loop and goes straight to the probe.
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

}  // namespace vt::format
