// DemoScene: a complete sample of what the renderer and widgets can show, used by the app's
// "play" until the game's own screens exist and by the render benchmark: a neon tube of
// segments, rows of glowing balls, red obstacles and wall lamps streaming towards the camera,
// the car weaving between lanes with sparks and speed motes, and an interface overlay (score and
// gold, the title with inline sprites, a song card, a progress bar with the car icon, a button).
// Needs: render components, widgets.
#pragma once

#include <memory>

#include "platform/engine/Engine.h"

namespace vt {

class Button;
class Camera;
class Canvas;
class DemoTrack;
class Image;
class Label;
class ParticleSystem;

class DemoScene {
 public:
  struct Options {
    int tubeSegments = 40;
    int rows = 20;
    int objectsPerRow = 7;       // five lanes and two wall lamps
    bool fillEveryLane = false;  // true: every lane of every row holds an object (benchmark)
    bool particles = true;
    bool interface = true;
  };
  struct Handles {
    GameObject* world = nullptr;
    Camera* camera = nullptr;
    GameObject* car = nullptr;
    DemoTrack* track = nullptr;
    Canvas* canvas = nullptr;
    Label* title = nullptr;
    Button* playButton = nullptr;
    Image* progress = nullptr;
    ParticleSystem* sparks = nullptr;
    ParticleSystem* motes = nullptr;
    std::shared_ptr<int> clicks = std::make_shared<int>(0);  // the play button counts here
  };

  // Builds the scene in `engine` and sets the render look (RenderSettings). The returned
  // handles stay valid while the objects live.
  static Handles Build(Engine& engine, const Options& options);
  static Handles Build(Engine& engine) { return Build(engine, Options{}); }
};

}  // namespace vt
