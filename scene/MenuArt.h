// MenuArt: the pictures of the song menu, the song cards and the settings panel that the shared
// sprite factory does not draw: switch looks, the padlock of a locked song, the settings gear,
// the glass shine, and the small icons of the settings rows. Drawn by code in the neon palette,
// made once and shared (each sprite is named after what it shows, which is what the automation
// driver's "sprite" property reports). Needs: widgets (PixelCanvas, SpriteFactory).
#pragma once

#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteSet.h"

namespace menuart {

vt::SpritePtr SwitchOn();     // "switch_on": lit pill, knob right
vt::SpritePtr SwitchOff();    // "switch_off": dark pill, knob left
vt::SpritePtr Gear();         // the settings button's icon
vt::SpritePtr Padlock();      // over a locked song's avatar
vt::SpritePtr LockedStars();  // what a locked card shows where the best stars go
vt::SpritePtr GlassShine();   // a slanted soft streak, swept across shiny buttons
vt::SpritePtr MusicIcon();
vt::SpritePtr SpeakerIcon();
vt::SpritePtr VibrateIcon();
vt::SpritePtr Disc();  // a soft-edged round plate (icon backs, avatar shade)

// Star counts 0..3 and, at index 4, LockedStars: the best-star label's set.
vt::SpriteSetPtr BestStarSet();

}  // namespace menuart
