// AudioSourceComponent: gives an AudioSource a place in the scene. The music player and the effect
// player each point at the source of one such object, so the scene can wire it like any other
// reference and the automation driver can read its volume, mute flag, playing state and position
// ("get MusicManager.aSource volume").
// Needs: platform/sound (AudioSource on the current Audio backend). Main thread only.
#pragma once

#include "platform/engine/Component.h"
#include "platform/sound/AudioSource.h"

class AudioSourceComponent : public vt::Component {
 public:
  vt::AudioSource source;

  // A source that outlives its object would keep sounding; the object going away silences it.
  void OnDestroy() override;
};
