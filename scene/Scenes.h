// The app's two scenes: "Launcher" (fixes the frame rate, then opens the play scene) and
// "GamePlay" (every manager at once, built by the functions in Builders.h).
#pragma once

#include "platform/engine/Engine.h"

void RegisterScenes(vt::Engine& engine);
void BuildGamePlay(vt::Engine& engine);
