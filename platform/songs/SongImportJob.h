// SongImportJob: one song import (SongImporter::Import) on a worker thread, so the game keeps its
// frame rate and its music while a song is decoded and analysed. The game starts it, reads the
// progress once a frame and takes the result when it is finished; one import at a time.
// Start, Busy, Progress and TakeResult are for one owning thread (the main loop); the worker only
// writes the progress and the result. The destructor waits for a running import to finish, so a
// song is never left half-listed at exit.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/songs/SongImporter.h"

namespace vt {

class SongImportJob {
 public:
  struct Result {
    bool ok = false;
    std::string path;   // the file that was imported
    MySongEntry entry;  // when ok: the song as listed
    std::string error;  // when not ok: the one-line reason
  };

  explicit SongImportJob(SongLibrary library);
  ~SongImportJob();
  SongImportJob(const SongImportJob&) = delete;
  SongImportJob& operator=(const SongImportJob&) = delete;

  // False (and nothing started) while another import runs or its result has not been taken.
  bool Start(const std::string& path, const SongImportOptions& options = {});
  // An import is running or its result is waiting.
  bool Busy() const { return busy_; }
  // The worker is done and its result waits for TakeResult.
  bool Finished() const { return busy_ && finished_; }
  // 0..1 of the running import.
  double Progress() const { return progress_.load(); }
  // The result once the worker is done; empty while it runs (or when nothing was started).
  std::optional<Result> TakeResult();

  const SongLibrary& library() const { return library_; }

 private:
  SongLibrary library_;
  std::thread worker_;
  std::atomic<double> progress_{0.0};
  std::atomic<bool> finished_{false};
  bool busy_ = false;
  std::mutex mutex_;
  Result result_;
};

}  // namespace vt
