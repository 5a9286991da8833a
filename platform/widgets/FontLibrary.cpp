/*
 * Finds, opens and caches one SDL_ttf face per weight and resizes it as sizes are asked for.
 * Metrics(), MeasureWidth() and Rasterize() go through Face(), which starts SDL_ttf on first use
 * and asks FontFile() for a path; the system search runs only when no override applies. The shared
 * state sits in one static FontState. A face returned by Face() changes size at the next request
 * for that weight at another size, so it must be used at once and not kept.
 */
#include "platform/widgets/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "platform/engine/EngineLog.h"

namespace vt {

namespace {

struct FontState {
  bool ttfReady = false;
  // One failed TTF_Init is final: later calls return false at once and log nothing more.
  bool triedInit = false;
  std::string overrideRegular, overrideBold;
  std::string foundRegular, foundBold;
  bool searched = false;
  // One face per weight, set to the size asked for: a face per size would hold FreeType's
  // tables and a shaper for each of the dozens of sizes the interface draws at (7 MB).
  std::map<bool, TTF_Font*> faces;
  std::map<bool, int> sizes;
  bool warned = false;

  // At exit: the faces hold the font files' memory and FreeType's, which a leak check counts.
  ~FontState() {
    // Faces must be closed before TTF_Quit(), which tears down the FreeType library they belong
    // to.
    for (auto& [key, face] : faces)
      if (face) TTF_CloseFont(face);
    faces.clear();
    if (ttfReady && TTF_WasInit() > 0) TTF_Quit();
  }
};

FontState& S() {
  static FontState s;
  return s;
}

std::string FindWithFontconfig(const char* pattern) {
  std::string out;
#ifdef __EMSCRIPTEN__
  // A page has no font configuration: the browser build packs the two fonts at Debian's paths.
  (void)pattern;
  return out;
#else
  if (!FcInit()) return out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return out;
  // FcFontMatch expects a pattern that has been through both substitutions. It returns the nearest
  // installed font, which may not be the one named.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The file string belongs to `match`, so it is copied into `out` before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      out = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
#endif
}

void Search() {
  FontState& s = S();
  if (s.searched) return;
  s.searched = true;
  s.foundRegular = FindWithFontconfig("DejaVu Sans:style=Book");
  s.foundBold = FindWithFontconfig("DejaVu Sans:style=Bold");
  // fontconfig can be missing its cache in minimal containers; Debian's path is the fallback.
  if (s.foundRegular.empty()) s.foundRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (s.foundBold.empty()) s.foundBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

bool EnsureTtf() {
  FontState& s = S();
  if (s.ttfReady) return true;
  if (s.triedInit) return false;
  s.triedInit = true;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    EngineLog(std::string("FontLibrary: TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  s.ttfReady = true;
  return true;
}

TTF_Font* Face(int px, bool bold) {
  if (!EnsureTtf()) return nullptr;
  px = std::clamp(px, FontLibrary::kMinSize, FontLibrary::kMaxSize);
  FontState& s = S();
  auto it = s.faces.find(bold);
  if (it != s.faces.end()) {
    TTF_Font* f = it->second;
    if (f && s.sizes[bold] != px) {
      // If the resize fails, the old size stays recorded, so the next call tries again.
      if (TTF_SetFontSize(f, px) != 0) return nullptr;
      s.sizes[bold] = px;
    }
    return f;
  }
  std::string file = FontLibrary::FontFile(bold);
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  // Bold falls back to the regular file, and that face is then cached under bold.
  if (!f && bold) f = TTF_OpenFont(FontLibrary::FontFile(false).c_str(), px);
  if (!f) {
    if (!s.warned) {
      EngineLog("FontLibrary: cannot open font \"" + file + "\": " + TTF_GetError() +
                "; set a font file with FontLibrary::SetFontFiles");
      s.warned = true;
    }
  } else {
    // Light hinting keeps widths close to proportional across sizes, so text measured at
    // interface size and drawn at pixel size lines up.
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  // A failed open is stored as nullptr too, so later calls return at once without going to the
  // disk until Shutdown() clears the map.
  s.faces[bold] = f;
  s.sizes[bold] = px;
  return f;
}

}  // namespace

void FontLibrary::SetFontFiles(const std::string& regular, const std::string& bold) {
  // Open faces came from the old files; closing them makes the next Face() call open the new ones.
  Shutdown();
  S().overrideRegular = regular;
  S().overrideBold = bold;
}

std::string FontLibrary::FontFile(bool bold) {
  FontState& s = S();
  if (bold && !s.overrideBold.empty()) return s.overrideBold;
  if (!bold && !s.overrideRegular.empty()) return s.overrideRegular;
  // With only a regular override, bold text uses that file too rather than the default bold.
  if (bold && s.overrideBold.empty() && !s.overrideRegular.empty()) return s.overrideRegular;
  Search();
  return bold ? s.foundBold : s.foundRegular;
}

bool FontLibrary::available() { return Face(16, false) != nullptr; }

FontMetrics FontLibrary::Metrics(int pixelSize, bool bold) {
  FontMetrics m;
  TTF_Font* f = Face(pixelSize, bold);
  if (!f) return m;
  m.ascent = static_cast<float>(TTF_FontAscent(f));
  // SDL_ttf reports the descent as a negative number, so -5 becomes 5 here.
  m.descent = static_cast<float>(-TTF_FontDescent(f));
  m.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
  return m;
}

float FontLibrary::MeasureWidth(const std::string& utf8, int pixelSize, bool bold) {
  if (utf8.empty()) return 0.f;
  TTF_Font* f = Face(pixelSize, bold);
  if (!f) return 0.f;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0.f;
  return static_cast<float>(w);
}

SpritePtr FontLibrary::Rasterize(const std::string& utf8, int pixelSize, bool bold) {
  TTF_Font* f = utf8.empty() ? nullptr : Face(pixelSize, bold);
  if (!f) return Sprite::Create("text", 1, 1);
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return Sprite::Create("text", 1, 1);
  // RGBA32 means bytes in R, G, B, A order on any endianness, four per pixel as the copy below
  // assumes.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surf);
  if (!rgba) return Sprite::Create("text", 1, 1);
  auto s = Sprite::Create("text", rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Rows are copied one by one because the surface's pitch may be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(s->At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return s;
}

void FontLibrary::Shutdown() {
  FontState& s = S();
  for (auto& [k, f] : s.faces)
    if (f) TTF_CloseFont(f);
  s.faces.clear();
  s.warned = false;
}

}  // namespace vt
