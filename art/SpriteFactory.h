// SpriteFactory: every picture of the interface, drawn by code in the game's neon style (no art
// files): song avatars, star counts, favourite marks, tag badges, icons, the loading-bar car,
// buttons, panels, bars and soft glows. Pictures are made once and shared; sets are built in the
// index order the game's labels use. Works without a display. Needs: PixelCanvas, FontLibrary.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteSet.h"

namespace vt {

enum class ButtonStyle { Cyan, Magenta, Yellow, Green, Dark };

class SpriteFactory {
 public:
  // A disc in colours picked from the level id, with a pattern and the title's initial.
  static SpritePtr Avatar(int levelId, const std::string& title);
  // Avatars for levels 0..n-1 (an empty title shows the level number), each drawn when first
  // asked for; the set keeps only the recently used ones.
  static SpriteSetPtr AvatarSet(const std::vector<std::string>& titles);
  // Avatar without the shared cache: a new picture on every call.
  static SpritePtr DrawAvatar(int levelId, const std::string& title);

  static SpritePtr BestStars(int stars);  // 0..3 filled of three
  static SpriteSetPtr BestStarSet();      // indices 0..3
  static SpritePtr Heart(bool filled);
  static SpriteSetPtr FavouriteSet();  // 0 not marked, 1 marked
  static SpritePtr BadgeNew();
  static SpritePtr BadgeHot();
  static SpriteSetPtr BadgeSet();  // 0 new, 1 hot
  static SpritePtr Coin();
  static SpritePtr ScoreIcon();  // a music note
  static SpritePtr VideoIcon();  // "watch an ad"
  // Inline icons for score, gold and reward labels: 0 coin, 1 score, 2 video, 3 star, 4 heart.
  static SpriteSetPtr IconSet();

  static SpritePtr CarIcon();  // side view, for the loading bars
  static SpritePtr Star(bool on);
  static SpritePtr ButtonBackground(ButtonStyle style);  // sliced
  static SpritePtr Panel();                              // sliced, dark glass with a cyan rim
  static SpritePtr Frame();                              // sliced outline, tab highlight
  static SpritePtr BarBack();                            // sliced pill, empty part of a bar
  static SpritePtr BarFill();                            // sliced pill, cyan to magenta
  static SpritePtr Glow();                               // soft white disc, particles and halos
  static SpritePtr White();                              // plain white, covers and backdrops
  static SpritePtr Vignette();                           // dark edges, full-screen backdrops

  // Drops the cache (tests that check generation).
  static void ClearCache();
};

}  // namespace vt
