/*
 * Reads the state of widgets, cameras and audio sources from an object's components at the moment
 * of the call. A probe that finds no matching component returns an empty optional, which keeps
 * "nothing to read" apart from a real 0, false or empty text. ProbeText and ProbeProperty
 * dereference the object at once, so it must not be null.
 */
#include "app/AutomationProbes.h"

#include "audio/AudioSourceComponent.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UiSystem.h"

namespace vt {

std::optional<Vec2> ProbeClickPoint(GameObject* obj) {
  Button* b = UiSystem::ButtonOf(obj);
  if (!b || !UiSystem::IsClickable(*b)) return std::nullopt;
  Vec2 px;
  if (!UiSystem::ScreenCenter(b->gameObject, px)) return std::nullopt;
  return px;
}

// A label on the object itself wins over one among its children.
std::optional<std::string> ProbeText(GameObject* obj) {
  if (Label* l = obj->GetComponent<Label>()) return l->text;
  if (Label* l = obj->GetComponentInChildren<Label>(true)) return l->text;
  return std::nullopt;
}

std::optional<nlohmann::json> ProbeProperty(GameObject* obj, const std::string& prop) {
  if (prop == "fill") {
    if (Image* i = obj->GetComponent<Image>()) return i->fillAmount;
  } else if (prop == "alpha") {
    // The first component found decides: a CanvasGroup at 0.5 over an Image at 1 reads 0.5.
    if (CanvasGroup* g = obj->GetComponent<CanvasGroup>()) return g->alpha;
    if (Image* i = obj->GetComponent<Image>()) return i->color.a;
    if (Label* l = obj->GetComponent<Label>()) return l->color.a;
  } else if (prop == "color") {
    auto rgba = [](const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    // Label comes before Image here, the reverse of "alpha", so an object with both gives the
    // label's colour but the image's alpha.
    if (Label* l = obj->GetComponent<Label>()) return rgba(l->color);
    if (Image* i = obj->GetComponent<Image>()) return rgba(i->color);
  } else if (prop == "sprite") {
    if (Image* i = obj->GetComponent<Image>()) return i->spriteName();
  } else if (prop == "focused") {
    if (Button* b = obj->GetComponent<Button>()) return UiSystem::focusedButton() == b;
  } else if (prop == "interactable") {
    if (Button* b = obj->GetComponent<Button>()) return b->interactable;
    if (CanvasGroup* g = obj->GetComponent<CanvasGroup>()) return g->interactable;
  } else if (prop == "fov") {
    if (Camera* c = obj->GetComponentInChildren<Camera>(true)) return c->fieldOfView;
  } else if (prop == "volume" || prop == "mute" || prop == "playing" || prop == "time") {
    if (auto* a = obj->GetComponent<AudioSourceComponent>()) {
      const AudioSource& s = a->source;
      if (prop == "volume") return s.volume();
      if (prop == "mute") return s.IsMuted();
      if (prop == "playing") return s.IsPlaying();
      // Only "time" is left here; another name added to the outer condition needs its own return
      // above.
      return s.time();
    }
  }
  return std::nullopt;
}

}  // namespace vt
