// AdsSystem: the cross-promotion panel. It fetches a logo and a caption from the promotion
// server (vt::Services::promoUrl + "android/"), shows them on its panel with an install button
// that opens the promoted app's store page, and a close button. Without a connection, or with a
// broken answer, no panel appears (the reason goes to the log). Independent of the ad manager.
//
// `isLoadDone` is set once the promotion has been shown, has failed, or has been waited for
// longer than `countMax` frames; the download goes on after that and may still show the panel.
// The store id comes from the server, so it is checked to be a plain package name before it is
// put into a "market://" address. The logo has to be a small PNG (CheckLogo) and is decoded on a
// worker thread, so a large picture never stalls a frame.
//
// Needs: HttpClient (vt::Services::http, polled here once per frame), widgets (Image, Label,
// Sprite), AddressOpener, SfxManager, Log. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace vt {
class HttpClient;
class Image;
class Label;
}  // namespace vt

class AdsSystem : public vt::Manager<AdsSystem> {
 public:
  static inline bool isLoadDone = false;
  std::string urlAds;  // promotion folder: the server's base address + "android/"
  std::string nameLogo = "ad_logo.png";
  std::string nameContent = "ad_content.txt";
  std::string urlPackAge = "market://details?id=";
  vt::GameObject* PanelActive = nullptr;
  vt::Image* adLogo = nullptr;
  vt::Label* adName = nullptr;
  bool isAdsDone = false;
  std::int32_t countMax = 10;  // frames of waiting before isLoadDone is set anyway
  std::int32_t counter = 0;    // frames spent waiting, over both files and all attempts

  // The HTTP client; CheckADS takes vt::Services::http unless a test set one first.
  vt::HttpClient* http = nullptr;

  static constexpr std::size_t kMaxCaptionBytes = 256;
  // The logo: a PNG of at most this many bytes and pixels per side, judged before decoding.
  static constexpr std::size_t kMaxLogoBytes = std::size_t(2) << 20;
  static constexpr int kMaxLogoSide = 1024;
  static constexpr std::size_t kMaxPackageIdBytes = 255;

  AdsSystem();

  void CheckADS();
  void ButtonInstall();
  void ButtonX();

  vt::Routine DownloadAds();

  // A store package name: dot-separated parts of letters, digits and underscores, each
  // starting with a letter, at least two parts.
  static bool IsValidPackageId(std::string_view id);
  // Whether the server's logo may be decoded: PNG signature, body and size caps, from its first
  // bytes only. Safe on any bytes.
  static bool CheckLogo(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

  // Reads ad_content.txt: the caption, "_", then the promoted app's store id (a text file's
  // closing line break is no part of it). False when no valid store id follows the caption. The
  // caption is cut to at most kMaxCaptionBytes, never inside a UTF-8 character.
  static bool ReadPromotionText(const std::string& text, std::string& caption,
                                std::string& packageId);

 private:
  void WaitStep();
  bool isApplied_ = false;  // the promotion's store id has been appended to urlPackAge
};
