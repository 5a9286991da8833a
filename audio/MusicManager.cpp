#include "audio/MusicManager.h"

void MusicManager::MainMusic_Play() {}
void MusicManager::MainMusic_Stop() {}
void MusicManager::LoadMusic(std::shared_ptr<AudioClip>) {}
void MusicManager::PlayMusic() {}
void MusicManager::PauseMusic(bool) {}
void MusicManager::VolumeMute(bool) {}
void MusicManager::MusicWin() {}
void MusicManager::ResetMusic() {}
