// PromoArt: the cross-promotion files the content server publishes under "android/": a logo
// drawn here (a puzzle piece on a rounded gradient tile, PNG through stb_image_write) and the
// caption text, "<caption>_<package id>".
#pragma once

#include <string>

namespace vt::tools {

class PromoArt {
 public:
  static constexpr int kLogoSize = 256;
  static bool WriteLogo(const std::string& path, std::string& err);
  static bool WriteCaption(const std::string& path, const std::string& caption,
                           const std::string& packageId, std::string& err);
};

}  // namespace vt::tools
