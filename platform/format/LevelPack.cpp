// LevelPack: see LevelPack.h. Uses libzip.
#include "platform/format/LevelPack.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>

namespace vt::tools {

namespace {
// 2024-01-01 00:00 in MS-DOS date/time fields: a fixed stamp keeps the bytes reproducible.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;

// Copies the text, which belongs to the archive, so the message outlives a later discard or close.
std::string ZipError(zip_t* za) { return zip_strerror(za); }

// The source refers to `data` without copying it, and libzip reads it at zip_close, so the
// caller's buffer must last until then.
bool AddEntry(zip_t* za, const std::string& name, const void* data, size_t size, bool compress,
              std::string& err) {
  zip_source_t* src = zip_source_buffer(za, data, size, 0);
  if (!src) {
    err = ZipError(za);
    return false;
  }
  zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (idx < 0) {
    // Ownership passes to the archive only when the add succeeds, so the source is freed on this
    // path alone.
    zip_source_free(src);
    err = ZipError(za);
    return false;
  }
  // Audio is already compressed; storing it keeps the reader's work to a plain copy.
  if (zip_set_file_compression(za, zip_uint64_t(idx), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               compress ? 9 : 0) != 0 ||
      zip_file_set_dostime(za, zip_uint64_t(idx), kDosTime, kDosDate, 0) != 0) {
    err = ZipError(za);
    return false;
  }
  return true;
}
}  // namespace

// Creates no folders: the one that holds `path` must already exist. The target is touched only by
// the final rename.
bool LevelPack::Write(const std::string& path, int id, const std::vector<uint8_t>& song,
                      const std::string& chartText, std::string& err) {
  if (id < 0) {
    err = "level id must be 0 or more";
    return false;
  }
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  std::remove(tmp.c_str());
  int zerr = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    // With no archive to ask, the message is built from the code that zip_open returned.
    zip_error_t ze;
    zip_error_init_with_code(&ze, zerr);
    err = tmp + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return false;
  }
  bool ok = AddEntry(za, SongName(id), song.data(), song.size(), false, err) &&
            AddEntry(za, ChartName(id), chartText.data(), chartText.size(), true, err);
  if (!ok) {
    zip_discard(za);
    std::remove(tmp.c_str());
    return false;
  }
  // The entries are compressed and written at this point. On failure the archive is still
  // allocated, so it is discarded after its message is read.
  if (zip_close(za) != 0) {
    err = path + ": " + ZipError(za);
    zip_discard(za);
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": cannot move the level file into place";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// An archive without entries succeeds with an empty map. A failure part way leaves the entries
// already read in `out`.
bool LevelPack::ReadAll(const std::string& path, std::map<std::string, std::vector<uint8_t>>& out,
                        std::string& err) {
  out.clear();
  int zerr = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, zerr);
    err = std::string("not a readable zip: ") + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return false;
  }
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks which stat fields it filled in, and the name and size are used below only if
    // both are marked.
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
      err = "entry " + std::to_string(i) + ": " + ZipError(za);
      zip_close(za);
      return false;
    }
    // The limit is 256 << 20, or 268435456 bytes, and an entry of just that size passes. The
    // message shifts it back to 256.
    if (st.size > kMaxEntryBytes) {
      err = std::string("entry \"") + st.name + "\" is larger than the " +
            std::to_string(kMaxEntryBytes >> 20) + " MB cap";
      zip_close(za);
      return false;
    }
    zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!zf) {
      err = std::string("entry \"") + st.name + "\": " + ZipError(za);
      zip_close(za);
      return false;
    }
    std::vector<uint8_t> data(st.size);
    // The whole entry is asked for in one call, and any count other than its size is refused. An
    // empty entry needs no read: 0 equals its size.
    zip_int64_t got = st.size ? zip_fread(zf, data.data(), st.size) : 0;
    zip_fclose(zf);
    if (got < 0 || zip_uint64_t(got) != st.size) {
      err = std::string("entry \"") + st.name + "\" is truncated or damaged";
      zip_close(za);
      return false;
    }
    // `st.name` points into the archive's memory, so the map key is copied from it before
    // zip_close.
    out[st.name] = std::move(data);
  }
  zip_close(za);
  return true;
}

}  // namespace vt::tools
