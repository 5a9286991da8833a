/*
 * Stops the component's sound source when its object is destroyed.
 */
#include "audio/AudioSourceComponent.h"

void AudioSourceComponent::OnDestroy() { source.Stop(); }
