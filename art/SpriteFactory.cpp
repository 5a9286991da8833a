/*
 * Draws the interface's pictures in code and keeps most of them in one cache keyed by name. Most
 * shapes are functions giving a signed distance to an edge, negative inside; PixelCanvas fills
 * them or puts a glow around them, and later calls paint over earlier ones. Combining distances
 * builds the details: the smaller of two joins shapes, the larger keeps their overlap, and an
 * absolute value less a width leaves a band along the edge. The set builders gather single sprites
 * in a fixed order, while avatar sets draw theirs on demand and bypass the cache.
 */
#include "art/SpriteFactory.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "art/NeonPalette.h"
#include "platform/widgets/PixelCanvas.h"

namespace vt {

namespace {

std::map<std::string, SpritePtr>& Cache() {
  static std::map<std::string, SpritePtr> c;
  return c;
}

// On a hit `make` is not called at all, so the key must contain everything that changes the
// picture. `make` must not return null, since the sprite is renamed to its key, replacing the
// general name given by the drawing code.
SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make) {
  auto& c = Cache();
  auto it = c.find(key);
  if (it != c.end()) return it->second;
  SpritePtr s = make();
  s->name = key;
  c[key] = s;
  return s;
}

Color WithA(Color c, float a) {
  c.a = a;
  return c;
}

// Takes the first letter or digit, so "(sky)" gives "S". A title without one falls back to the
// level's number counted from 1: id 4 gives "5". The casts to unsigned char are needed because
// isalnum and toupper are undefined for negative char values.
std::string InitialOf(const std::string& title, int levelId) {
  for (char ch : title)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return std::to_string(levelId + 1);
}

void DrawStar(PixelCanvas& pc, Vec2 c, float r, bool on) {
  auto pts = PixelCanvas::StarPoints(c, r, r * 0.45f);
  // Subtracting 1.5 moves the edge outwards by that many pixels, which also softens the points.
  auto shape = [pts](Vec2 p) { return PixelCanvas::Polygon(p, pts) - 1.5f; };
  if (on) {
    pc.Glow(shape, WithA(NeonPalette::Orange, 0.55f), r * 0.35f);
    // The gradient runs from 0 at the star's top, c.y - r, to 1 at c.y + r.
    pc.Fill(shape, [c, r](Vec2 p) {
      return Mix(NeonPalette::Yellow, NeonPalette::Orange, (p.y - (c.y - r)) / (2 * r));
    });
    auto inner = PixelCanvas::StarPoints(c - Vec2(0, r * 0.06f), r * 0.55f, r * 0.25f);
    pc.Fill([inner](Vec2 p) { return PixelCanvas::Polygon(p, inner); },
            WithA(NeonPalette::White, 0.35f));
  } else {
    pc.Fill(shape, WithA(NeonPalette::NavyLight, 0.9f));
    // A 3-pixel outline, half inside and half outside the edge.
    pc.Fill([shape](Vec2 p) { return std::abs(shape(p)) - 1.5f; }, WithA(NeonPalette::Grey, 0.8f));
  }
}

// Rounded pill or box with a vertical gradient, a bright rim and a top sheen, nine-sliced.
SpritePtr RoundedSprite(int size, float radius, Color top, Color bottom, Color rim, float rimWidth,
                        float sheen) {
  PixelCanvas pc(size, size);
  Vec2 c(size * 0.5f);
  // Leaves 2 pixels clear on each side, so the edge is not cut off by the canvas.
  Vec2 half(size * 0.5f - 2.f);
  auto body = [=](Vec2 p) { return PixelCanvas::Box(p, c, half, radius); };
  pc.Fill(body, [=](Vec2 p) { return Mix(top, bottom, p.y / size); });
  if (sheen > 0.f) {
    // The overlap of the body shrunk by 3 pixels and the top 45% of the picture. The white fades
    // from `sheen` at the top to nothing at that line, so no lower edge shows.
    pc.Fill(
        [=](Vec2 p) { return std::max(body(p) + 3.f, p.y - size * 0.45f); },
        [=](Vec2 p) { return WithA(NeonPalette::White, sheen * (1.f - p.y / (size * 0.45f))); });
  }
  // Negative only for distances from -rimWidth to 0, so the whole rim lies inside the body and
  // does not widen it.
  if (rimWidth > 0.f)
    pc.Fill([=](Vec2 p) { return std::abs(body(p) + rimWidth * 0.5f) - rimWidth * 0.5f; }, rim);
  // The fixed border must cover the margin and the rounded corner, or stretching would distort the
  // curve. A radius of 30 on 96 pixels gives 34 on each side and leaves 28 in the middle to
  // stretch.
  float b = radius + 4.f;
  return pc.ToSprite("rounded", Vec4(b, b, b, b));
}

}  // namespace

// Later requests draw their sprites again.
void SpriteFactory::ClearCache() { Cache().clear(); }

// The title affects the picture only through its initial, so the key needs just the id and that
// letter: "Sky" and "Sun" with the same id share one sprite.
SpritePtr SpriteFactory::Avatar(int levelId, const std::string& title) {
  std::string initial = InitialOf(title, levelId);
  return Cached("avatar_" + std::to_string(levelId) + "_" + initial,
                [&] { return DrawAvatar(levelId, title); });
}

// Draws a new picture on every call, without touching the cache, and gives it the same name that
// Avatar uses as its key.
SpritePtr SpriteFactory::DrawAvatar(int levelId, const std::string& title) {
  std::string initial = InitialOf(title, levelId);
  SpritePtr sprite = [&] {
    const int S = 192;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    float R = S * 0.5f - 10.f;
    // Golden-ratio hue steps keep neighbouring songs far apart on the colour wheel.
    float hue = std::fmod(0.55f + levelId * 0.618034f, 1.f);
    // Id 0 has hue 0.55 and id 1 has 0.168. The second colour is 0.18 further round the wheel, and
    // the dark one lies opposite.
    Color a = Hsv(hue, 0.85f, 1.f), b = Hsv(hue + 0.18f, 0.9f, 0.55f);
    Color deep = Hsv(hue + 0.5f, 0.7f, 0.18f);
    auto disc = [=](Vec2 p) { return PixelCanvas::Circle(p, c, R); };
    pc.Glow(disc, WithA(a, 0.6f), 8.f);
    pc.Fill(disc, [=](Vec2 p) {
      // Projects the point on a slanted axis through the centre; dividing by the diameter and
      // adding 0.5 makes t run from 0 to 1 across the disc.
      float t = glm::dot(p - c, glm::normalize(Vec2(0.6f, 1.f))) / (2 * R) + 0.5f;
      // The dark colour is mixed in with the distance from the centre, up to 35% at the rim.
      return Mix(Mix(a, b, t), deep, glm::length(p - c) / R * 0.35f);
    });
    // The remainder of a negative id is negative in C++, so 5 is added and the remainder taken
    // again: -1 gives 4, not -1.
    int pattern = ((levelId % 5) + 5) % 5;
    // Cuts every pattern off 4 pixels inside the disc's edge.
    auto inside = [=](Vec2 p, float d) { return std::max(d, disc(p) + 4.f); };
    Color line = WithA(NeonPalette::White, 0.22f);
    switch (pattern) {
      case 0:  // rings
        pc.Fill(
            [=](Vec2 p) {
              // Repeats every 22 pixels from the centre, giving rings 6 pixels wide at radii 11,
              // 33, 55 and 77.
              return inside(p, std::abs(std::fmod(glm::length(p - c), 22.f) - 11.f) - 3.f);
            },
            line);
        break;
      case 1:  // diagonal stripes
        pc.Fill(
            [=](Vec2 p) {
              return inside(p, std::abs(std::fmod(p.x + p.y + 400.f, 28.f) - 14.f) - 4.f);
            },
            line);
        break;
      case 2:  // dots
        pc.Fill(
            [=](Vec2 p) {
              // Folds the canvas into 26-pixel cells and measures from the middle of each, so one
              // circle test draws all the dots.
              Vec2 q(std::fmod(p.x, 26.f) - 13.f, std::fmod(p.y, 26.f) - 13.f);
              return inside(p, glm::length(q) - 4.5f);
            },
            line);
        break;
      case 3:  // sunburst
        pc.Fill(
            [=](Vec2 p) {
              // The angle is scaled to -12..12 and moved by 100 to keep fmod's argument positive;
              // a period of 2 then gives 12 rays. Multiplying by the distance from the centre
              // turns the angular difference into something closer to a pixel distance.
              float ang = std::atan2(p.y - c.y, p.x - c.x);
              float s = std::abs(std::fmod(ang * 12.f / Mathf::PI + 100.f, 2.f) - 1.f);
              return inside(p, (s - 0.45f) * glm::length(p - c) * 0.3f);
            },
            line);
        break;
      default:  // waves
        pc.Fill(
            [=](Vec2 p) {
              // The sine can take the sum below zero near the top, where fmod would turn negative
              // and break the spacing; adding 400 prevents that.
              return inside(
                  p, std::abs(std::fmod(p.y + 8.f * std::sin(p.x * 0.08f) + 400.f, 30.f) - 15.f) -
                         4.f);
            },
            line);
        break;
    }
    // Neon rim.
    pc.Fill([=](Vec2 p) { return std::abs(disc(p) + 3.f) - 3.f; },
            Mix(a, NeonPalette::White, 0.35f));
    // The dark copy, moved 3 right and 4 down, must come first to lie behind the white letter as
    // its shadow.
    pc.Text(initial, 96, true, c + Vec2(3.f, 4.f), WithA(NeonPalette::Night, 0.55f));
    pc.Text(initial, 96, true, c, NeonPalette::White);
    return pc.ToSprite("avatar");
  }();
  sprite->name = "avatar_" + std::to_string(levelId) + "_" + initial;
  return sprite;
}

// A title's position in the list serves as its level id, so the order decides each avatar's
// colours and pattern. The drawing function holds its own copy of the titles because it runs after
// this call has returned.
SpriteSetPtr SpriteFactory::AvatarSet(const std::vector<std::string>& titles) {
  auto set = std::make_shared<SpriteSet>("avatars");
  // Drawn when a card first shows one, and only the recent ones are kept: a catalog of
  // thousands of songs would otherwise hold a 192-pixel picture for every song.
  set->SetLazy(static_cast<int>(titles.size()),
               [titles](int i) { return DrawAvatar(i, titles[static_cast<std::size_t>(i)]); });
  return set;
}

SpritePtr SpriteFactory::BestStars(int stars) {
  // Clamped before the key is built, so 7 and 3 share one cached picture.
  stars = std::clamp(stars, 0, 3);
  return Cached("beststars_" + std::to_string(stars), [&] {
    const int W = 240, H = 80;
    PixelCanvas pc(W, H);
    for (int i = 0; i < 3; ++i) {
      // The middle star is larger and sits 4 pixels higher than its neighbours; stars light up
      // from the left.
      float r = i == 1 ? 34.f : 29.f;
      Vec2 c(40.f + i * 80.f, i == 1 ? 40.f : 44.f);
      DrawStar(pc, c, r, i < stars);
    }
    return pc.ToSprite("beststars");
  });
}

// The index in the set is the number of stars earned, so the order must stay 0 to 3.
SpriteSetPtr SpriteFactory::BestStarSet() {
  return std::make_shared<SpriteSet>(
      "beststars", std::vector<SpritePtr>{BestStars(0), BestStars(1), BestStars(2), BestStars(3)});
}

SpritePtr SpriteFactory::Heart(bool filled) {
  return Cached(filled ? "heart_on" : "heart_off", [&] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f, S * 0.52f);
    auto shape = [=](Vec2 p) { return PixelCanvas::Heart(p, c, 70.f); };
    if (filled) {
      pc.Glow(shape, WithA(NeonPalette::Magenta, 0.6f), 9.f);
      pc.Fill(shape,
              [=](Vec2 p) { return Mix(Color::RGB(0xFF6BE8), NeonPalette::Magenta, p.y / S); });
      pc.Fill([=](Vec2 p) { return PixelCanvas::Circle(p, c + Vec2(-14.f, -14.f), 7.f); },
              WithA(NeonPalette::White, 0.55f));
    } else {
      pc.Fill(shape, WithA(NeonPalette::Navy, 0.7f));
      // A 5-pixel outline lying wholly inside the heart's edge.
      pc.Fill([=](Vec2 p) { return std::abs(shape(p) + 2.5f) - 2.5f; },
              Mix(NeonPalette::Grey, NeonPalette::Magenta, 0.3f));
    }
    return pc.ToSprite("heart");
  });
}

// Index 0 is the empty heart and 1 the filled one, so a flag can serve as the index.
SpriteSetPtr SpriteFactory::FavouriteSet() {
  return std::make_shared<SpriteSet>("favourite",
                                     std::vector<SpritePtr>{Heart(false), Heart(true)});
}

namespace {
SpritePtr Badge(const std::string& text, Color a, Color b, Color ink) {
  const int W = 150, H = 64;
  PixelCanvas pc(W, H);
  Vec2 c(W * 0.5f, H * 0.5f);
  // The half height, 32 - 10 = 22, equals the corner radius, which makes the ends half circles.
  // The margins leave room for the glow.
  auto pill = [=](Vec2 p) {
    return PixelCanvas::Box(p, c, Vec2(W * 0.5f - 8.f, H * 0.5f - 10.f), 22.f);
  };
  pc.Glow(pill, WithA(a, 0.55f), 6.f);
  pc.Fill(pill, [=](Vec2 p) { return Mix(a, b, p.x / W); });
  pc.Text(text, 30, true, c, ink);
  return pc.ToSprite("badge");
}
}  // namespace

SpritePtr SpriteFactory::BadgeNew() {
  return Cached("badge_new", [] {
    return Badge("NEW", NeonPalette::Cyan, NeonPalette::Green, NeonPalette::Night);
  });
}

SpritePtr SpriteFactory::BadgeHot() {
  return Cached("badge_hot", [] {
    return Badge("HOT", NeonPalette::Magenta, NeonPalette::Orange, NeonPalette::White);
  });
}

// Index 0 is NEW and 1 is HOT.
SpriteSetPtr SpriteFactory::BadgeSet() {
  return std::make_shared<SpriteSet>("badges", std::vector<SpritePtr>{BadgeNew(), BadgeHot()});
}

SpritePtr SpriteFactory::Coin() {
  return Cached("coin", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    auto disc = [=](Vec2 p) { return PixelCanvas::Circle(p, c, 38.f); };
    pc.Glow(disc, WithA(NeonPalette::Orange, 0.5f), 6.f);
    pc.Fill(disc, [=](Vec2 p) { return Mix(NeonPalette::Yellow, NeonPalette::Orange, p.y / S); });
    // A groove 5 pixels wide around radius 28, between the star and the coin's edge.
    pc.Fill([=](Vec2 p) { return std::abs(PixelCanvas::Circle(p, c, 28.f)) - 2.5f; },
            WithA(Color::RGB(0xB35A00), 0.8f));
    auto star = PixelCanvas::StarPoints(c, 17.f, 8.f);
    pc.Fill([star](Vec2 p) { return PixelCanvas::Polygon(p, star); }, Color::RGB(0xFFF6C2));
    pc.Fill([=](Vec2 p) { return std::max(disc(p) + 6.f, p.y - S * 0.36f); },
            WithA(NeonPalette::White, 0.25f));
    return pc.ToSprite("coin");
  });
}

SpritePtr SpriteFactory::ScoreIcon() {
  return Cached("score", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    // The smallest distance joins heads, stems and beam into one shape, so the glow follows the
    // common outline and no seams show where they overlap.
    auto note = [](Vec2 p) {
      float head1 = PixelCanvas::Circle(p, Vec2(30.f, 70.f), 12.f);
      float head2 = PixelCanvas::Circle(p, Vec2(68.f, 62.f), 12.f);
      float stem1 = PixelCanvas::Segment(p, Vec2(40.f, 70.f), Vec2(40.f, 22.f), 4.f);
      float stem2 = PixelCanvas::Segment(p, Vec2(78.f, 62.f), Vec2(78.f, 14.f), 4.f);
      float beam = PixelCanvas::Segment(p, Vec2(40.f, 24.f), Vec2(78.f, 16.f), 7.f);
      return std::min({head1, head2, stem1, stem2, beam});
    };
    pc.Glow(note, WithA(NeonPalette::Cyan, 0.6f), 7.f);
    pc.Fill(note, [](Vec2 p) { return Mix(NeonPalette::Cyan, NeonPalette::Blue, p.y / 96.f); });
    return pc.ToSprite("score");
  });
}

SpritePtr SpriteFactory::VideoIcon() {
  return Cached("video", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    auto box = [=](Vec2 p) { return PixelCanvas::Box(p, c, Vec2(36.f, 28.f), 10.f); };
    pc.Glow(box, WithA(NeonPalette::Magenta, 0.5f), 6.f);
    pc.Fill(box, [=](Vec2 p) { return Mix(NeonPalette::Magenta, NeonPalette::Violet, p.y / S); });
    std::vector<Vec2> tri{Vec2(40.f, 32.f), Vec2(64.f, 48.f), Vec2(40.f, 64.f)};
    pc.Fill([tri](Vec2 p) { return PixelCanvas::Polygon(p, tri) - 1.f; }, NeonPalette::White);
    return pc.ToSprite("video");
  });
}

// Users of the set pick by position: 0 coin, 1 score, 2 video, 3 star, 4 heart. Add new icons at
// the end to keep these numbers.
SpriteSetPtr SpriteFactory::IconSet() {
  return std::make_shared<SpriteSet>(
      "icons", std::vector<SpritePtr>{Coin(), ScoreIcon(), VideoIcon(), Star(true), Heart(true)});
}

SpritePtr SpriteFactory::CarIcon() {
  return Cached("car", [] {
    const int W = 160, H = 80;
    PixelCanvas pc(W, H);
    auto body = [](Vec2 p) {
      float hull = PixelCanvas::Box(p, Vec2(80.f, 46.f), Vec2(66.f, 12.f), 10.f);
      std::vector<Vec2> cabin{Vec2(44.f, 36.f), Vec2(64.f, 16.f), Vec2(104.f, 16.f),
                              Vec2(124.f, 36.f)};
      return std::min(hull, PixelCanvas::Polygon(p, cabin) - 2.f);
    };
    // The light under the car is painted before the body and the wheels, so that they cover it
    // where they overlap.
    pc.Fill([](Vec2 p) { return PixelCanvas::Box(p, Vec2(80.f, 68.f), Vec2(64.f, 3.f), 3.f); },
            WithA(NeonPalette::Magenta, 0.9f));
    pc.Glow([](Vec2 p) { return PixelCanvas::Box(p, Vec2(80.f, 68.f), Vec2(60.f, 2.f), 2.f); },
            WithA(NeonPalette::Magenta, 0.7f), 8.f);
    pc.Glow(body, WithA(NeonPalette::Cyan, 0.45f), 6.f);
    pc.Fill(body, [](Vec2 p) { return Mix(Color::RGB(0x2A3A9A), NeonPalette::Navy, p.y / 80.f); });
    pc.Fill([body](Vec2 p) { return std::abs(body(p) + 1.5f) - 1.5f; }, NeonPalette::Cyan);
    std::vector<Vec2> glass{Vec2(56.f, 34.f), Vec2(68.f, 21.f), Vec2(100.f, 21.f),
                            Vec2(112.f, 34.f)};
    pc.Fill([glass](Vec2 p) { return PixelCanvas::Polygon(p, glass); },
            WithA(NeonPalette::Cyan, 0.55f));
    // Painted after the body, so the wheels cover its lower edge.
    for (float x : {44.f, 116.f}) {
      pc.Fill([x](Vec2 p) { return PixelCanvas::Circle(p, Vec2(x, 60.f), 11.f); },
              NeonPalette::Night);
      pc.Fill([x](Vec2 p) { return std::abs(PixelCanvas::Circle(p, Vec2(x, 60.f), 8.f)) - 2.f; },
              NeonPalette::Magenta);
    }
    pc.Fill([](Vec2 p) { return PixelCanvas::Box(p, Vec2(143.f, 44.f), Vec2(4.f, 3.f), 2.f); },
            NeonPalette::Yellow);
    return pc.ToSprite("car");
  });
}

SpritePtr SpriteFactory::Star(bool on) {
  return Cached(on ? "star_on" : "star_off", [&] {
    PixelCanvas pc(128, 128);
    DrawStar(pc, Vec2(64.f, 67.f), 50.f, on);
    return pc.ToSprite("star");
  });
}

SpritePtr SpriteFactory::ButtonBackground(ButtonStyle style) {
  // Indexed by the enum's numeric value, so the names must stay in the order of ButtonStyle, and a
  // new style needs its name added here.
  static const char* names[] = {"button_cyan", "button_magenta", "button_yellow", "button_green",
                                "button_dark"};
  int i = static_cast<int>(style);
  return Cached(names[i], [&] {
    switch (style) {
      case ButtonStyle::Cyan:
        return RoundedSprite(96, 30.f, Color::RGB(0x4FF7FF), Color::RGB(0x1B7CFF),
                             Color::RGB(0xC8FFFF), 2.5f, 0.35f);
      case ButtonStyle::Magenta:
        return RoundedSprite(96, 30.f, Color::RGB(0xFF5BE3), Color::RGB(0x9B1FFF),
                             Color::RGB(0xFFC8F5), 2.5f, 0.35f);
      case ButtonStyle::Yellow:
        return RoundedSprite(96, 30.f, Color::RGB(0xFFEF7A), Color::RGB(0xFF8A1F),
                             Color::RGB(0xFFF8D0), 2.5f, 0.35f);
      case ButtonStyle::Green:
        return RoundedSprite(96, 30.f, Color::RGB(0x6BFFC0), Color::RGB(0x12B87A),
                             Color::RGB(0xD0FFEA), 2.5f, 0.35f);
      // Covers the dark style and any style without a case of its own.
      default:
        return RoundedSprite(96, 30.f, Color::RGB(0x1C2566), Color::RGB(0x0D1238),
                             NeonPalette::Cyan, 3.f, 0.12f);
    }
  });
}

SpritePtr SpriteFactory::Panel() {
  return Cached("panel", [] {
    return RoundedSprite(128, 36.f, WithA(Color::RGB(0x151C52), 0.94f),
                         WithA(Color::RGB(0x090C26), 0.94f), WithA(NeonPalette::Cyan, 0.85f), 3.f,
                         0.06f);
  });
}

SpritePtr SpriteFactory::Frame() {
  return Cached("frame", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    // Only the glow and a band along this box are drawn, so the middle stays transparent and what
    // lies behind the frame shows through.
    auto body = [=](Vec2 p) { return PixelCanvas::Box(p, c, Vec2(S * 0.5f - 8.f), 24.f); };
    pc.Glow([=](Vec2 p) { return std::abs(body(p)) - 2.f; }, WithA(NeonPalette::Magenta, 0.6f),
            5.f);
    pc.Fill([=](Vec2 p) { return std::abs(body(p) + 2.f) - 2.f; }, Color::RGB(0xFF8BEE));
    return pc.ToSprite("frame", Vec4(34.f));
  });
}

SpritePtr SpriteFactory::BarBack() {
  return Cached("bar_back", [] {
    const int W = 96, H = 48;
    PixelCanvas pc(W, H);
    auto pill = [=](Vec2 p) {
      return PixelCanvas::Box(p, Vec2(W * 0.5f, H * 0.5f), Vec2(W * 0.5f - 2.f, H * 0.5f - 2.f),
                              H * 0.5f - 2.f);
    };
    pc.Fill(pill, WithA(Color::RGB(0x060920), 0.9f));
    pc.Fill([=](Vec2 p) { return std::abs(pill(p) + 1.5f) - 1.5f; },
            WithA(NeonPalette::Blue, 0.9f));
    // The 24-pixel sides hold the margin of 2 and the round end of 22. Top and bottom take 23,
    // since 24 twice would use up the whole height of 48 and leave no row to stretch.
    return pc.ToSprite("bar_back", Vec4(24.f, 23.f, 24.f, 23.f));
  });
}

SpritePtr SpriteFactory::BarFill() {
  return Cached("bar_fill", [] {
    const int W = 96, H = 48;
    PixelCanvas pc(W, H);
    auto pill = [=](Vec2 p) {
      // Inset by 6 where BarBack uses 2, so the fill sits 4 pixels inside the background. The same
      // borders make both stretch alike.
      return PixelCanvas::Box(p, Vec2(W * 0.5f, H * 0.5f), Vec2(W * 0.5f - 6.f, H * 0.5f - 6.f),
                              H * 0.5f - 6.f);
    };
    pc.Fill(pill, [=](Vec2 p) {
      return Mix(NeonPalette::Cyan, NeonPalette::Magenta, (p.x - 6.f) / (W - 12.f));
    });
    pc.Fill([=](Vec2 p) { return std::max(pill(p) + 3.f, p.y - H * 0.42f); },
            WithA(NeonPalette::White, 0.4f));
    return pc.ToSprite("bar_fill", Vec4(24.f, 23.f, 24.f, 23.f));
  });
}

SpritePtr SpriteFactory::Glow() {
  return Cached("glow", [] {
    const int S = 64;
    auto s = Sprite::Create("glow", S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        // Measured from pixel centres, hence the 0.5; d is 0 in the middle and 1 at the circle
        // touching the sides.
        float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - Vec2(S * 0.5f)) / (S * 0.5f);
        // The exponential alone would still be about 0.018 at d = 1 and leave a faint edge; the
        // factor 1 - d * d brings it to zero there. At d = 0.5 the result is about 0.276, an alpha
        // of 70.
        float a = d >= 1.f ? 0.f : std::exp(-d * d * 4.f) * (1.f - d * d);
        std::uint8_t* p = s->At(x, y);
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(a) * 255.f));
      }
    return s;
  });
}

SpritePtr SpriteFactory::White() {
  return Cached("white", [] {
    auto s = Sprite::Create("white", 4, 4);
    std::fill(s->pixels.begin(), s->pixels.end(), 255);
    return s;
  });
}

SpritePtr SpriteFactory::Vignette() {
  return Cached("vignette", [] {
    const int S = 128;
    auto s = Sprite::Create("vignette", S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        Vec2 q = (Vec2(x + 0.5f, y + 0.5f) / float(S)) * 2.f - Vec2(1.f);
        // Weighting x by 0.9 makes the left and right sides darken less than the top and bottom.
        float d = glm::length(q * Vec2(0.9f, 1.f));
        // Clear up to d = 0.55 and full from 1.15, which the corners exceed. Squaring below makes
        // the start gentle: at d = 1 the value 0.75 gives an alpha of 129, out of at most 230.
        float a = Mathf::Clamp01((d - 0.55f) / 0.6f);
        std::uint8_t* p = s->At(x, y);
        p[0] = 2;
        p[1] = 3;
        p[2] = 16;
        p[3] = static_cast<std::uint8_t>(std::lround(a * a * 230.f));
      }
    return s;
  });
}

}  // namespace vt
