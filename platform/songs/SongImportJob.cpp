#include "platform/songs/SongImportJob.h"

#include <utility>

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
