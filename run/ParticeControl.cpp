/*
 * Passes each call on to a list of particle systems that Awake fills; before that, unless the
 * scene supplied its own list, the calls find nothing to act on.
 */
#include "run/ParticeControl.h"

#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"

void ParticeControl::Awake() {
  if (isGathered_) return;
  isGathered_ = true;
  if (childrenParticleSytems.empty())
    gameObject->GetComponentsInChildren<vt::ParticleSystem>(childrenParticleSytems);
}

void ParticeControl::Play() {
  for (vt::ParticleSystem* ps : childrenParticleSytems) {
    if (!ps) continue;
    if (ps->isPlaying()) ps->Clear();
    ps->Clear();
    ps->Play();
  }
}

void ParticeControl::Clear() {
  for (vt::ParticleSystem* ps : childrenParticleSytems)
    if (ps && ps->isPlaying()) ps->Clear();
}

void ParticeControl::Stop() {
  for (vt::ParticleSystem* ps : childrenParticleSytems)
    if (ps && ps->isPlaying()) ps->Stop();
}

// idColor counts from 1, so 1 selects row 0 and 3 selects row 2.
void ParticeControl::ColorEF(int idColor) {
  for (vt::ParticleSystem* ps : childrenParticleSytems)
    if (ps) ps->SetColorRow(idColor - 1);
}
