// Exercises every library of the browser build once, headless under node: a zip archive written to
// and read back from memory, an in-memory SQLite database, a glyph rendered with SDL2_ttf, an SDL
// thread (pthreads), and OpenAL linked in. Prints "deps-check: ok" and exits 0 when all worked.
#include <AL/alc.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int failures = 0;

// A failure is counted, not fatal, so the later checks still run and main turns the count into the
// exit code.
void check(bool ok, const char* what, const std::string& detail = {}) {
  std::printf("deps-check: %s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ",
              detail.c_str());
  if (!ok) ++failures;
}

// Writes one deflated entry, copies the finished archive out and opens that copy afresh, so the
// text must survive a full round trip.
void checkZip() {
  const std::string text = "a line of text that compresses, a line of text that compresses";
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close drops the archive's own reference to the source; this extra one keeps the written
  // bytes readable until zip_source_free below.
  zip_source_keep(mem);
  zip_t* out = zip_open_from_source(mem, ZIP_TRUNCATE, &error);
  zip_source_t* file = zip_source_buffer(out, text.data(), text.size(), 0);
  // The entry's data is read only in zip_close, so text has to outlive that call. Index 0 is the
  // entry just added to the empty archive.
  const bool added = out != nullptr && zip_file_add(out, "song/notes.txt", file, 0) >= 0 &&
                     zip_set_file_compression(out, 0, ZIP_CM_DEFLATE, 9) == 0 &&
                     zip_close(out) == 0;
  check(added, "zip: write an archive to memory");

  zip_source_open(mem);
  zip_source_seek(mem, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(mem);
  zip_source_seek(mem, 0, SEEK_SET);
  std::vector<char> bytes(static_cast<size_t>(size > 0 ? size : 0));
  zip_source_read(mem, bytes.data(), bytes.size());
  zip_source_close(mem);
  zip_source_free(mem);

  // libzip reads from this buffer without copying it, so bytes must stay alive until the archive
  // is discarded.
  zip_source_t* in = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(in, ZIP_RDONLY, &error);
  std::string back(text.size(), '\0');
  zip_file_t* entry = archive ? zip_fopen(archive, "song/notes.txt", 0) : nullptr;
  const zip_int64_t got = entry ? zip_fread(entry, back.data(), back.size()) : -1;
  if (entry) zip_fclose(entry);
  if (archive) zip_discard(archive);
  check(got == static_cast<zip_int64_t>(text.size()) && back == text, "zip: read it back (deflate)",
        "zlib " + std::string(zlibVersion()));
}

void checkSqlite() {
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open(":memory:", &db) == SQLITE_OK &&
      sqlite3_exec(
          db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT); INSERT INTO kv VALUES('best', '42');",
          nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  if (ok &&
      sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k = ?", -1, &stmt, nullptr) == SQLITE_OK) {
    // Parameters count from 1, columns from 0. SQLITE_STATIC makes SQLite use the pointer without
    // a copy, which a string literal allows.
    sqlite3_bind_text(stmt, 1, "best", -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW)
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The column text belongs to the statement, so it had to be copied into value before this.
    sqlite3_finalize(stmt);
  }
  // 1 means serialized mode; a multi-thread build reports 2 and a single-thread one 0, and both
  // fail here.
  check(ok && value == "42" && sqlite3_threadsafe() == 1, "sqlite: in-memory database, threadsafe",
        sqlite3_libversion());
  sqlite3_close(db);
}

void checkTtf() {
  if (TTF_Init() != 0) {
    check(false, "ttf: init", TTF_GetError());
    return;
  }
  TTF_Font* font = TTF_OpenFont("/DejaVuSans.ttf", 32);
  if (font == nullptr) {
    check(false, "ttf: open the embedded font", TTF_GetError());
    TTF_Quit();
    return;
  }
  SDL_Surface* glyph = TTF_RenderGlyph_Blended(font, 'V', SDL_Color{255, 255, 255, 255});
  int lit = 0;
  if (glyph != nullptr && SDL_LockSurface(glyph) == 0) {
    for (int y = 0; y < glyph->h; ++y) {
      // pitch counts bytes and may include padding, so the row is found in bytes first and then
      // read as the 32-bit pixels of a blended glyph.
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph->pixels) +
                                                        y * glyph->pitch);
      for (int x = 0; x < glyph->w; ++x) lit += (row[x] & glyph->format->Amask) != 0 ? 1 : 0;
    }
    SDL_UnlockSurface(glyph);
  }
  const SDL_version* v = TTF_Linked_Version();
  // More than 20 pixels must have some alpha, so a blank surface does not pass.
  check(glyph != nullptr && lit > 20, "ttf: render a glyph",
        std::to_string(glyph ? glyph->w : 0) + "x" + std::to_string(glyph ? glyph->h : 0) + ", " +
            std::to_string(lit) + " pixels lit, SDL2_ttf " + std::to_string(v->major) + "." +
            std::to_string(v->minor) + "." + std::to_string(v->patch));
  SDL_FreeSurface(glyph);
  TTF_CloseFont(font);
  TTF_Quit();
}

// Hands back one value through the pointer and another as the exit status, so checkThreads can
// test both ways.
int sdlThreadBody(void* data) {
  static_cast<std::atomic<int>*>(data)->store(7);
  return 3;
}

void checkThreads() {
  std::atomic<int> fromSdl{0};
  SDL_Thread* t = SDL_CreateThread(sdlThreadBody, "deps-check", &fromSdl);
  int status = 0;
  // fromSdl lives on this stack frame, so the thread must be over before the function returns.
  if (t) SDL_WaitThread(t, &status);
  std::atomic<int> fromStd{0};
  std::thread([&] { fromStd.store(9); }).join();
  SDL_version v;
  SDL_GetVersion(&v);
  check(t != nullptr && status == 3 && fromSdl == 7 && fromStd == 9,
        "threads: SDL_CreateThread and std::thread",
        "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
            std::to_string(v.patch));
}

}  // namespace

// One failure is enough for exit code 1. Taking the address of alcOpenDevice makes the linker
// resolve it, so a missing OpenAL shows up when linking, before the check can run.
int main() {
  checkZip();
  checkSqlite();
  checkTtf();
  checkThreads();
  // Linked only: node has no audio context to open a device on.
  check(reinterpret_cast<void*>(&alcOpenDevice) != nullptr, "openal: linked");
  std::printf("deps-check: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
