// What a page cannot do, said plainly where the desktop build would do it: there is no window-less
// GL context in a page (the canvas is the only surface), charting a player's own song needs
// the desktop build's onset analysis, which the page does not carry, and a page is never started
// again with files to hand to a running game (each tab is its own game).
#include "platform/analysis/AudioAnalysis.h"
#include "platform/device/SingleInstance.h"
#include "platform/render/OffscreenSurface.h"

namespace vt {

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(std::string* error) {
  if (error) *error = "a browser page has no off-screen surface; the canvas is the screen";
  return nullptr;
}

OffscreenSurface::~OffscreenSurface() = default;

void OffscreenSurface::MakeCurrent() {}

std::string SingleInstance::RuntimeDir() { return {}; }

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string&, const std::string&,
                                                        std::string* error) {
  if (error) *error = "a page is never started with files";
  return nullptr;
}

bool SingleInstance::Send(const std::string&, const std::string&, const std::vector<std::string>&,
                          std::string* error, int) {
  if (error) *error = "a page is never started with files";
  return false;
}

SingleInstance::~SingleInstance() = default;

std::vector<std::string> SingleInstance::Poll() { return {}; }

namespace tools {

bool AudioAnalysis::Analyse(const AudioData&, AnalysisResult&, const Progress&, std::string& err) {
  err = "adding your own songs needs the desktop game";
  return false;
}

}  // namespace tools

}  // namespace vt
