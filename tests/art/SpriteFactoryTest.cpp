// The procedural sprites: right sets, right sizes, and pictures that actually differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "art/SpriteFactory.h"
#include "platform/widgets/FontLibrary.h"
#include "platform/widgets/SpriteSet.h"

using namespace vt;

namespace {
double Difference(const Sprite& a, const Sprite& b) {
  if (a.width != b.width || a.height != b.height) return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / a.pixels.size();
}
double Coverage(const Sprite& s) {
  double a = 0;
  for (std::size_t i = 3; i < s.pixels.size(); i += 4) a += s.pixels[i] / 255.0;
  return a / (s.width * s.height);
}
}  // namespace

TEST(SpriteFactoryTest, SetsHaveTheIndicesTheLabelsUse) {
  EXPECT_EQ(SpriteFactory::BestStarSet()->count(), 4);
  EXPECT_EQ(SpriteFactory::FavouriteSet()->count(), 2);
  EXPECT_EQ(SpriteFactory::BadgeSet()->count(), 2);
  auto icons = SpriteFactory::IconSet();
  EXPECT_EQ(icons->Get(0)->name, "coin");
  EXPECT_EQ(icons->Get(1)->name, "score");
  auto avatars = SpriteFactory::AvatarSet({"Afterglow", "Bassline", "", "Drift"});
  ASSERT_EQ(avatars->count(), 4);
  EXPECT_EQ(avatars->Get(2)->name, "avatar_2_3");  // no title: the level number shows
}

TEST(SpriteFactoryTest, StarCountsAndMarksLookDifferent) {
  // More filled stars, more bright pixels; each picture differs from the next.
  for (int n = 0; n < 3; ++n)
    EXPECT_GT(Difference(*SpriteFactory::BestStars(n), *SpriteFactory::BestStars(n + 1)), 1.0) << n;
  EXPECT_GT(Difference(*SpriteFactory::Heart(false), *SpriteFactory::Heart(true)), 5.0);
  EXPECT_GT(Coverage(*SpriteFactory::Heart(true)), 0.2);
  EXPECT_GT(Coverage(*SpriteFactory::Coin()), 0.3);
}

TEST(SpriteFactoryTest, EveryLevelGetsItsOwnAvatar) {
  if (!FontLibrary::available()) GTEST_SKIP() << "no font available";
  std::vector<SpritePtr> avatars;
  for (int i = 0; i < 12; ++i) avatars.push_back(SpriteFactory::Avatar(i, "Song"));
  for (int i = 0; i < 12; ++i)
    for (int j = i + 1; j < 12; ++j)
      EXPECT_GT(Difference(*avatars[i], *avatars[j]), 3.0) << i << " vs " << j;
  EXPECT_EQ(SpriteFactory::Avatar(3, "Song").get(), avatars[3].get());  // made once
}

TEST(SpriteFactoryTest, SlicedSpritesCarryBorders) {
  for (auto s : {SpriteFactory::ButtonBackground(ButtonStyle::Cyan), SpriteFactory::Panel(),
                 SpriteFactory::BarFill(), SpriteFactory::BarBack()}) {
    EXPECT_GT(s->border.x, 0.f) << s->name;
    EXPECT_LT(s->border.x + s->border.z, static_cast<float>(s->width)) << s->name;
  }
}

TEST(SpriteFactoryTest, ALazySetMakesPicturesOnFirstUseAndKeepsOnlyTheRecentOnes) {
  // A catalog-sized set: nothing is made up front, a picture is made when asked for, at most
  // `keep` are held, and a dropped one is made again (the same picture) when asked for again.
  int made = 0;
  SpriteSet set("lazy");
  set.SetLazy(
      10000,
      [&](int i) {
        ++made;
        auto s = Sprite::Create("p" + std::to_string(i), 2, 2);
        s->At(0, 0)[0] = static_cast<std::uint8_t>(i % 251);
        return s;
      },
      4);
  EXPECT_EQ(set.count(), 10000);
  EXPECT_EQ(made, 0);
  const Sprite* first = set.Get(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "p7");
  EXPECT_EQ(set.Get(7), first);  // held: not made again
  EXPECT_EQ(made, 1);
  for (int i = 100; i < 110; ++i) set.Get(i);
  EXPECT_EQ(set.madeCount(), 4);
  EXPECT_EQ(made, 11);
  EXPECT_EQ(set.Get(7)->At(0, 0)[0], 7);  // dropped and made again, the same picture
  EXPECT_EQ(made, 12);
  EXPECT_EQ(set.Get(-1), nullptr);
  EXPECT_EQ(set.Get(10000), nullptr);
  // Pictures handed out stay valid while fewer than `keep` more are dropped after them.
  const Sprite* held = set.Get(200);
  for (int i = 300; i < 303; ++i) set.Get(i);
  EXPECT_EQ(held->name, "p200");
  auto avatars = SpriteFactory::AvatarSet(std::vector<std::string>(5000, "Song"));
  EXPECT_EQ(avatars->count(), 5000);
  EXPECT_EQ(avatars->madeCount(), 0);
}
