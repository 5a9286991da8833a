/*
 * Fetches a logo and then a text file in one coroutine, checks and decodes them, and fills the
 * panel in a single step at the end, so a failure at any stage leaves the panel untouched.
 * CheckADS starts the coroutine, which polls once per frame and counts its waiting in WaitStep.
 * Every way out of it sets isLoadDone, while isAdsDone is set by success alone and is what enables
 * the install button.
 */
#include "ads/AdsSystem.h"

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "audio/SfxManager.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoder.h"
#include "platform/services/Services.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

namespace {

// Keeps empty pieces and returns at least one, even for empty text, so the caller may read piece 0
// unchecked. For example, "Fun Game_com.example.fun" gives "Fun Game" and "com.example.fun", and
// "_x" gives an empty piece and "x".
std::vector<std::string> SplitUnderscore(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find('_', start);
    pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return pieces;
}

// Plain ASCII ranges that do not depend on the locale, so the bytes of an accented UTF-8 letter do
// not pass.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

AdsSystem::AdsSystem() {
  // The first one (it becomes the instance) starts a fresh scene with nothing fetched.
  if (!instance) isLoadDone = false;
  // If the address is not known yet, DownloadAds looks for it again.
  if (!vt::Services::promoUrl.empty()) urlAds = vt::Services::promoUrl + "android/";
}

// Each round reads one part and the dot after it. "com.example.a1" has three parts and passes;
// "com" has too few, "com.1a" starts a part with a digit, and "com..a" has an empty part, so these
// fail.
bool AdsSystem::IsValidPackageId(std::string_view id) {
  if (id.empty() || id.size() > kMaxPackageIdBytes) return false;
  int parts = 0;
  std::size_t i = 0;
  while (i < id.size()) {
    if (!IsLetter(id[i])) return false;
    while (i < id.size() && (IsLetter(id[i]) || IsDigit(id[i]) || id[i] == '_')) ++i;
    ++parts;
    if (i == id.size()) break;
    if (id[i] != '.') return false;
    ++i;
    if (i == id.size()) return false;  // a trailing dot
  }
  return parts >= 2;
}

bool AdsSystem::CheckLogo(const std::uint8_t* data, std::size_t size, std::string* error) {
  return vt::ImageDecoder::CheckPng(data, size, kMaxLogoBytes, kMaxLogoSide, nullptr, nullptr,
                                    error);
}

bool AdsSystem::ReadPromotionText(const std::string& text, std::string& caption,
                                  std::string& packageId) {
  std::vector<std::string> pieces = SplitUnderscore(text);
  caption = pieces[0];
  packageId = pieces.size() > 1 ? pieces[1] : std::string();
  // A text file usually ends with a line break; it belongs to the file, not to the store id.
  while (!packageId.empty() && (packageId.back() == '\n' || packageId.back() == '\r'))
    packageId.pop_back();
  // Both outputs have already been written at this point, so a caller must not use them after
  // false. Text without an underscore leaves the id empty and ends here.
  if (!IsValidPackageId(packageId)) return false;
  if (caption.size() > kMaxCaptionBytes) {
    // Back to the start of the character the cut would split (continuation bytes are 10xxxxxx).
    std::size_t cut = kMaxCaptionBytes;
    while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80) --cut;
    // If byte 256 is the second byte of a character that starts at 255, the caption is cut to 255
    // bytes.
    caption.resize(cut);
  }
  return true;
}

void AdsSystem::CheckADS() {
  if (!gameObject->activeSelf()) gameObject->SetActive(true);
  // The flag is static and may still be true from an earlier attempt, so it goes back to false
  // unless the promotion is already in place.
  isLoadDone = isAdsDone;
  if (isAdsDone) return;
  // One download at a time: a second request while one runs would only fetch the same files.
  if (IsRunning("DownloadAds")) return;
  // Started under the same name that the check above asks for; the two must stay equal.
  StartCoroutine("DownloadAds", DownloadAds());
}

// With countMax at 10, eleven calls raise the counter to 11 and the twelfth sets isLoadDone. The
// counter is not reset, so a later attempt goes on from where this one stopped.
void AdsSystem::WaitStep() {
  if (counter > countMax) {
    isLoadDone = true;
  } else {
    ++counter;
  }
}

vt::Routine AdsSystem::DownloadAds() {
  vt::HttpClient* client = http ? http : vt::Services::http;
  if (urlAds.empty() && !vt::Services::promoUrl.empty())
    urlAds = vt::Services::promoUrl + "android/";
  if (!client || urlAds.empty()) {
    vt::Log::Info("AdsSystem: no promotion server; no promotion shown");
    isLoadDone = true;
    co_return;
  }

  // The size cap goes along with the request, ahead of the same limit in CheckLogo.
  std::unique_ptr<vt::HttpRequest> logo = client->Get(urlAds + nameLogo, kMaxLogoBytes);
  for (;;) {
    logo->Poll();
    // Tested before waiting, so a request that is already finished costs no frame.
    if (logo->IsFinished()) break;
    WaitStep();
    co_await vt::NextFrame{};
  }
  if (!logo->IsSuccess()) {
    vt::Log::Info("AdsSystem: promotion logo not fetched: " + logo->Error());
    isLoadDone = true;
    co_return;
  }

  // Asked for only once the logo has arrived, so a failed logo costs no second request.
  std::unique_ptr<vt::HttpRequest> content = client->Get(urlAds + nameContent);
  for (;;) {
    content->Poll();
    if (content->IsFinished()) break;
    WaitStep();
    co_await vt::NextFrame{};
  }
  if (!content->IsSuccess()) {
    vt::Log::Info("AdsSystem: promotion text not fetched: " + content->Error());
    isLoadDone = true;
    co_return;
  }

  // Everything the server sent is checked before anything is shown.
  std::string error;
  if (!CheckLogo(logo->Bytes().data(), logo->Bytes().size(), &error)) {
    vt::Log::Warn("AdsSystem: the promotion logo is refused (" + error + "); no promotion shown");
    isLoadDone = true;
    co_return;
  }
  // Decoded on a worker; the frames go on meanwhile. The worker owns its copy of the bytes.
  struct Decoded {
    vt::RgbaImage picture;
    std::string error;
    bool ok = false;
  };
  // The async policy matters: a deferred task never reports ready, and the loop below would not
  // end.
  std::future<Decoded> job = std::async(std::launch::async, [bytes = logo->Bytes()] {
    Decoded d;
    d.ok = vt::ImageDecoder::DecodePng(bytes.data(), bytes.size(), kMaxLogoBytes, kMaxLogoSide,
                                       d.picture, &d.error);
    return d;
  });
  // A zero wait just asks for the state, and get is called once the result is there, so neither
  // blocks the frame.
  while (job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    WaitStep();
    co_await vt::NextFrame{};
  }
  Decoded decoded = job.get();
  if (!decoded.ok) {
    vt::Log::Warn("AdsSystem: the promotion logo is not a picture (" + decoded.error +
                  "); no promotion shown");
    isLoadDone = true;
    co_return;
  }
  vt::RgbaImage& picture = decoded.picture;
  std::string caption, packageId;
  if (!ReadPromotionText(content->Text(), caption, packageId)) {
    vt::Log::Warn(
        "AdsSystem: ad_content.txt holds no valid store id after the caption; no promotion "
        "shown");
    isLoadDone = true;
    co_return;
  }

  // There is no further wait from here on, so the panel, logo and caption change within the same
  // frame.
  if (PanelActive) PanelActive->SetActive(true);
  if (adLogo) {
    auto sprite = vt::Sprite::Create("ad_logo", picture.width, picture.height);
    // Copies no more than the smaller of the two buffers, so differing sizes cannot overrun
    // either.
    std::memcpy(sprite->pixels.data(), picture.pixels.data(),
                std::min(sprite->pixels.size(), picture.pixels.size()));
    adLogo->sprite = std::move(sprite);
  }
  if (adName) adName->SetText(caption);
  // The id is appended to the address, so a second run of this public routine would otherwise join
  // two ids together.
  if (!isApplied_) {
    urlPackAge += packageId;
    isApplied_ = true;
  }
  // Set after the address is complete, because ButtonInstall opens it as soon as this is true.
  isAdsDone = true;
  isLoadDone = true;
}

void AdsSystem::ButtonInstall() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (!isAdsDone) return;  // no store id yet: the address would lead nowhere
  vt::AddressOpener::Open(urlPackAge);
}

void AdsSystem::ButtonX() {
  vt::Log::Info(gameObject->name);
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  // Only hides the panel. isAdsDone stays set, so a later CheckADS neither downloads again nor
  // brings the panel back.
  if (PanelActive) PanelActive->SetActive(false);
}
