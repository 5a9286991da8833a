#include "platform/songs/SongImportJob.h"

#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vt {

SongImportJob::SongImportJob(SongLibrary library) : library_(std::move(library)) {}

SongImportJob::~SongImportJob() {
  if (worker_.joinable()) worker_.join();
}

bool SongImportJob::Start(const std::string& path, const SongImportOptions& options) {
  if (busy_) return false;
  if (worker_.joinable()) worker_.join();
  busy_ = true;
  finished_ = false;
  progress_ = 0.0;
  worker_ = std::thread([this, path, options] {
#if defined(__linux__)
    // The frame loop and the renderer's threads come first: the import may take a second
    // longer, the menu must not stutter. (Linux gives each thread its own nice value.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
    Result r;
    r.path = path;
    r.ok = SongImporter::Import(
        library_, path, options, [this](double f) { progress_ = f; }, r.entry, r.error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(r);
    }
    finished_ = true;
  });
  return true;
}

std::optional<SongImportJob::Result> SongImportJob::TakeResult() {
  if (!busy_ || !finished_) return std::nullopt;
  if (worker_.joinable()) worker_.join();
  busy_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(result_);
}

}  // namespace vt
