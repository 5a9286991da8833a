/*
 * Start runs a coroutine that requests 60 frames per second, waits 0.2 seconds, then loads
 * GamePlay.
 */
#include "boot/LoadOpenGame.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void LoadOpenGame::Start() { StartCoroutine(OpenGamePlay()); }

vt::Routine LoadOpenGame::OpenGamePlay() {
  vt::Time::targetFrameRate = 60;
  co_await vt::Seconds{0.2};
  gameObject->engine().LoadScene("GamePlay");
}
