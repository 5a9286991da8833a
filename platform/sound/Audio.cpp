/*
 * Keeps the process's one audio backend in a shared pointer that Init, SetBackend and Shutdown
 * replace and that Update steps.
 */
#include "platform/sound/Audio.h"

#include "platform/device/Log.h"
#include "platform/sound/OpenALAudioBackend.h"
#include "platform/sound/SilentAudioBackend.h"

namespace vt {

namespace {
std::shared_ptr<AudioBackend> gBackend;
bool gMissingDevice = false;
}  // namespace

bool Audio::Init(bool wantDevice) {
  gMissingDevice = false;
  if (wantDevice) {
    std::string error;
    if (auto openal = OpenALAudioBackend::Create(&error)) {
      gBackend = std::move(openal);
      // The name is read through gBackend because openal was moved from above; the cast holds
      // since gBackend was just set from it.
      Log::Info("Audio: OpenAL output on " +
                static_cast<OpenALAudioBackend&>(*gBackend).deviceName());
      return true;
    }
    Log::Warn("Audio: " + error + "; playing silently");
    gMissingDevice = true;
  }
  // Reached with no device wanted or none opened; both return false, so only gMissingDevice tells
  // them apart.
  gBackend = SilentAudioBackend::Create();
  return false;
}

bool Audio::MissingDevice() { return gMissingDevice; }

void Audio::Update(double dtUnscaled) {
  if (gBackend) gBackend->Update(dtUnscaled);
}

std::shared_ptr<AudioBackend> Audio::backend() {
  // Also makes a fresh silent backend after Shutdown.
  if (!gBackend) gBackend = SilentAudioBackend::Create();
  return gBackend;
}

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) { gBackend = std::move(backend); }

void Audio::Shutdown() {
  gBackend.reset();
  gMissingDevice = false;
}

}  // namespace vt
