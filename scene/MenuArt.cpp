/*
 * Each picture is painted from shape functions that give a signed distance in pixels, negative
 * inside and positive outside, with y growing downwards. std::min joins shapes, std::max keeps
 * their overlap, and adding a number shrinks a shape. Glows and fills go onto a PixelCanvas in
 * paint order, so later calls cover earlier ones. The single pictures all pass through Cached,
 * which paints on the first request and hands out the same sprite afterwards, so a change made to
 * one sprite shows wherever it is used.
 */
#include "scene/MenuArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "platform/widgets/PixelCanvas.h"

using namespace vt;

namespace menuart {

namespace {

// The name is the only key: if two pictures used the same one, the second caller would get the
// first picture and its make would not run. make must return a sprite, since its name is written
// straight away.
SpritePtr Cached(const std::string& name, const std::function<SpritePtr()>& make) {
  static std::map<std::string, SpritePtr> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  SpritePtr s = make();
  // Overrides the name given to ToSprite. Both switch looks are built as "switch" and get their
  // separate names here.
  s->name = name;
  cache[name] = s;
  return s;
}

// Replaces the alpha of c rather than scaling it.
Color A(Color c, float a) { return Color(c.r, c.g, c.b, a); }

SpritePtr Switch(bool on) {
  const int W = 176, H = 88;
  PixelCanvas pc(W, H);
  Vec2 c(W * 0.5f, H * 0.5f);
  auto pill = [=](Vec2 p) {
    // Half size 80 x 36 with corner radius 36, so the ends are full half circles. The 8 pixel
    // margin leaves room for the 7 pixel glow.
    return PixelCanvas::Box(p, c, Vec2(W * 0.5f - 8.f, H * 0.5f - 8.f), H * 0.5f - 8.f);
  };
  // 132 when on, 44 when off: the centres of the pill's round ends. With radius 29 inside 36, the
  // knob keeps an even 7 pixel rim.
  float knobX = on ? W - H * 0.5f : H * 0.5f;
  auto knob = [=](Vec2 p) {
    return PixelCanvas::Circle(p, Vec2(knobX, H * 0.5f), H * 0.5f - 15.f);
  };
  if (on) {
    pc.Glow(pill, A(NeonPalette::Green, 0.55f), 7.f);
    pc.Fill(pill, [=](Vec2 p) { return Mix(NeonPalette::Cyan, NeonPalette::Green, p.x / W); });
    // A highlight: the pill shrunk by 3 pixels and cut off below y = 39.6.
    pc.Fill([=](Vec2 p) { return std::max(pill(p) + 3.f, p.y - H * 0.45f); },
            A(NeonPalette::White, 0.3f));
    pc.Text("ON", 30, true, Vec2(W * 0.36f, H * 0.5f), NeonPalette::Night);
    pc.Fill(knob, NeonPalette::White);
  } else {
    pc.Fill(pill, A(Color::RGB(0x0A0E2E), 0.95f));
    // Negative only where pill(p) lies between -3 and 0, which gives a 3 pixel outline just inside
    // the edge.
    pc.Fill([=](Vec2 p) { return std::abs(pill(p) + 1.5f) - 1.5f; }, A(NeonPalette::Grey, 0.9f));
    pc.Text("OFF", 28, true, Vec2(W * 0.64f, H * 0.5f), NeonPalette::Grey);
    pc.Fill(knob, Mix(NeonPalette::Grey, NeonPalette::Navy, 0.3f));
  }
  return pc.ToSprite("switch");
}

// The padlock outline shared by the lock pictures: body box and shackle arc around `c`.
void DrawPadlock(PixelCanvas& pc, Vec2 c, float s, Color body, Color shackle) {
  // All offsets scale with s. The lock reaches from 0.45 s above c to 0.54 s below it, so s is
  // close to its full height.
  auto shape = [=](Vec2 p) {
    float box =
        PixelCanvas::Box(p, c + Vec2(0.f, s * 0.22f), Vec2(s * 0.42f, s * 0.32f), s * 0.08f);
    Vec2 q = p - (c + Vec2(0.f, -s * 0.12f));
    float ring = std::abs(glm::length(q) - s * 0.26f) - s * 0.07f;
    ring = std::max(ring, q.y);  // the upper half only
    // The legs carry the half ring's ends down to 0.02 s below c. The body's top is at 0.10 s
    // above c, so they overlap it and no gap shows.
    float legs = std::min(PixelCanvas::Segment(p, c + Vec2(-s * 0.26f, -s * 0.12f),
                                               c + Vec2(-s * 0.26f, s * 0.02f), s * 0.07f),
                          PixelCanvas::Segment(p, c + Vec2(s * 0.26f, -s * 0.12f),
                                               c + Vec2(s * 0.26f, s * 0.02f), s * 0.07f));
    return std::min(box, std::min(ring, legs));
  };
  pc.Glow(shape, A(shackle, 0.5f), s * 0.08f);
  pc.Fill(shape, [=](Vec2 p) { return Mix(shackle, body, (p.y - (c.y - s * 0.4f)) / (s * 0.9f)); });
  // The keyhole, a round hole and a slot, is painted over the finished body, so it must come after
  // the fill.
  pc.Fill([=](Vec2 p) { return PixelCanvas::Circle(p, c + Vec2(0.f, s * 0.18f), s * 0.07f); },
          NeonPalette::Night);
  pc.Fill(
      [=](Vec2 p) {
        return PixelCanvas::Segment(p, c + Vec2(0.f, s * 0.2f), c + Vec2(0.f, s * 0.33f),
                                    s * 0.035f);
      },
      NeonPalette::Night);
}

}  // namespace

SpritePtr SwitchOn() {
  return Cached("switch_on", [] { return Switch(true); });
}
SpritePtr SwitchOff() {
  return Cached("switch_off", [] { return Switch(false); });
}

SpritePtr Gear() {
  return Cached("gear", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    auto gear = [=](Vec2 p) {
      Vec2 q = p - c;
      float r = glm::length(q);
      float ang = std::atan2(q.y, q.x);
      // Eight teeth: the rim radius steps between 30 and 38 pixels.
      float tooth = std::cos(ang * 8.f) > 0.2f ? 38.f : 30.f;
      float outer = r - tooth;
      float hole = 13.f - r;
      // Keeps what is inside the toothed rim and also outside the 13 pixel hole. The cosine test
      // above makes each tooth about 20 of its 45 degrees wide.
      return std::max(outer, hole);
    };
    pc.Glow(gear, A(NeonPalette::Cyan, 0.55f), 6.f);
    pc.Fill(gear, [=](Vec2 p) { return Mix(NeonPalette::Cyan, NeonPalette::Blue, p.y / S); });
    return pc.ToSprite("gear");
  });
}

SpritePtr Padlock() {
  return Cached("padlock", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    DrawPadlock(pc, Vec2(S * 0.5f, S * 0.48f), 84.f, NeonPalette::Orange, NeonPalette::Yellow);
    return pc.ToSprite("padlock");
  });
}

SpritePtr LockedStars() {
  // Same 3:1 shape as the star pictures, so the label keeps its place whichever it shows.
  return Cached("beststars_locked", [] {
    const int W = 240, H = 80;
    PixelCanvas pc(W, H);
    Vec2 c(W * 0.5f, H * 0.5f);
    auto pill = [=](Vec2 p) {
      return PixelCanvas::Box(p, c, Vec2(W * 0.5f - 6.f, H * 0.5f - 12.f), H * 0.5f - 12.f);
    };
    pc.Fill(pill, A(Color::RGB(0x060920), 0.85f));
    pc.Fill([=](Vec2 p) { return std::abs(pill(p) + 1.5f) - 1.5f; }, A(NeonPalette::Orange, 0.8f));
    // At size 40 the padlock spans y = 22 to about 62, inside the pill's 12 to 68.
    DrawPadlock(pc, Vec2(44.f, H * 0.5f), 40.f, NeonPalette::Orange, NeonPalette::Yellow);
    pc.Text("LOCKED", 28, true, Vec2(140.f, H * 0.5f), NeonPalette::Yellow);
    return pc.ToSprite("beststars_locked");
  });
}

SpritePtr GlassShine() {
  return Cached("glass_shine", [] {
    const int W = 64, H = 128;
    PixelCanvas pc(W, H);
    // A band slanted by a quarter of its height, brightest along its middle.
    auto band = [=](Vec2 p) {
      // The middle runs from x = 48 at the top to x = 16 at the bottom, so the 24 pixel wide band
      // stays within the 64 pixel canvas.
      float mid = W * 0.5f + (H * 0.5f - p.y) * 0.25f;
      return std::abs(p.x - mid) - 12.f;
    };
    pc.Fill(band, [=](Vec2 p) {
      float mid = W * 0.5f + (H * 0.5f - p.y) * 0.25f;
      float k = 1.f - std::min(1.f, std::abs(p.x - mid) / 12.f);
      // Fades the streak over 16 pixels at the top and bottom so it has no hard ends. On the
      // middle line at y = 8, edge is 0.5 and the alpha 0.275.
      float edge = std::min(1.f, std::min(p.y, H - p.y) / 16.f);
      return A(NeonPalette::White, 0.55f * k * edge);
    });
    return pc.ToSprite("glass_shine");
  });
}

SpritePtr MusicIcon() {
  return Cached("icon_music", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    auto note = [](Vec2 p) {
      float head = PixelCanvas::Circle(p, Vec2(36.f, 70.f), 14.f);
      float stem = PixelCanvas::Segment(p, Vec2(48.f, 70.f), Vec2(48.f, 18.f), 4.5f);
      float flag = PixelCanvas::Segment(p, Vec2(48.f, 20.f), Vec2(70.f, 38.f), 5.f);
      // One joined outline, so the glow surrounds the whole note and not each part.
      return std::min({head, stem, flag});
    };
    pc.Glow(note, A(NeonPalette::Magenta, 0.55f), 6.f);
    pc.Fill(note,
            [](Vec2 p) { return Mix(Color::RGB(0xFF8BEE), NeonPalette::Magenta, p.y / 96.f); });
    return pc.ToSprite("icon_music");
  });
}

SpritePtr SpeakerIcon() {
  return Cached("icon_speaker", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    auto speaker = [](Vec2 p) {
      float box = PixelCanvas::Box(p, Vec2(26.f, 48.f), Vec2(9.f, 12.f), 2.f);
      float cone = PixelCanvas::Polygon(
          p, {Vec2(30.f, 36.f), Vec2(52.f, 18.f), Vec2(52.f, 78.f), Vec2(30.f, 60.f)});
      Vec2 q = p - Vec2(52.f, 48.f);
      float r = glm::length(q);
      // A 7 pixel thick ring of radius 16 around the middle of the cone's mouth, cut to the part
      // more than 10 pixels to its right. That leaves an arc of about 51 degrees each way; wave2
      // does the same at radius 30.
      float wave1 = std::max(std::abs(r - 16.f) - 3.5f, 10.f - q.x);
      float wave2 = std::max(std::abs(r - 30.f) - 3.5f, 18.f - q.x);
      return std::min({box, cone, wave1, wave2});
    };
    pc.Glow(speaker, A(NeonPalette::Cyan, 0.55f), 6.f);
    pc.Fill(speaker, [](Vec2 p) { return Mix(NeonPalette::Cyan, NeonPalette::Blue, p.y / 96.f); });
    return pc.ToSprite("icon_speaker");
  });
}

SpritePtr VibrateIcon() {
  return Cached("icon_vibrate", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    auto phone = [](Vec2 p) {
      float body =
          std::abs(PixelCanvas::Box(p, Vec2(48.f, 48.f), Vec2(15.f, 27.f), 6.f) + 2.5f) - 2.5f;
      float dot = PixelCanvas::Circle(p, Vec2(48.f, 66.f), 3.f);
      float l1 = PixelCanvas::Segment(p, Vec2(20.f, 34.f), Vec2(20.f, 62.f), 3.f);
      float l2 = PixelCanvas::Segment(p, Vec2(10.f, 40.f), Vec2(10.f, 56.f), 3.f);
      float r1 = PixelCanvas::Segment(p, Vec2(76.f, 34.f), Vec2(76.f, 62.f), 3.f);
      float r2 = PixelCanvas::Segment(p, Vec2(86.f, 40.f), Vec2(86.f, 56.f), 3.f);
      return std::min({body, dot, l1, l2, r1, r2});
    };
    pc.Glow(phone, A(NeonPalette::Yellow, 0.5f), 6.f);
    pc.Fill(phone,
            [](Vec2 p) { return Mix(NeonPalette::Yellow, NeonPalette::Orange, p.y / 96.f); });
    return pc.ToSprite("icon_vibrate");
  });
}

SpritePtr Disc() {
  return Cached("disc", [] {
    const int S = 96;
    PixelCanvas pc(S, S);
    Vec2 c(S * 0.5f);
    // Plain white, so the user's tint sets the colour, as the song card does for its dark avatar
    // shade.
    pc.Fill([=](Vec2 p) { return PixelCanvas::Circle(p, c, S * 0.5f - 2.f); }, NeonPalette::White);
    return pc.ToSprite("disc");
  });
}

SpriteSetPtr BestStarSet() {
  auto set = SpriteFactory::BestStarSet();
  // Must land right after the star pictures 0 to 3: the song card asks for index 4 by number.
  set->Add(LockedStars());
  return set;
}

}  // namespace menuart
