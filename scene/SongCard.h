// The song card template, shared by the song menu (built in MenuScene.cpp) and the end-game
// screen's suggestion list. A card is one InfoLevel with its labels and buttons wired; a menu card
// binds Play / unlock-by-ad / unlock-by-gold / favourite to the menu operations, an end-game card
// binds the _EG twins and has no favourite toggle.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/widgets/SpriteSet.h"
#include "scene/SceneContext.h"

class InfoLevel;

// Card size in canvas units (the menu lays cards out in a 1080-wide portrait column).
inline constexpr float kSongCardWidth = 1000.f;
inline constexpr float kSongCardHeight = 230.f;

// Makes one card under `parent` (which may be null) and returns its root, which carries the
// InfoLevel and a RectLayout of kSongCardWidth x kSongCardHeight. Only ctx.engine is read, so a
// template may keep a copy of the context and call this long after the scene was built.
vt::GameObject* BuildSongCard(SceneContext& ctx, vt::GameObject* parent, bool endGame);

// Names for the automation driver for every song of a card list: `list`[N] is the card of level
// id N as `reveal`(N) gives it (bringing its row into view), `list`[N].part its parts: the labels
// (HEAD, NAMESONG, SINGER, BESTSTAR, FAV, STATUS), the buttons by field (ButtonPlay, ButtonAds,
// ButtonGold) and by bound operation (Button_Play_Click... or the _EG names; ButtonFAV_Click on
// menu cards). For example "GameMenuManager.lstInfoLevel[3].NAMESONG".
void RegisterSongCards(const std::string& list, std::function<InfoLevel*(int id)> reveal,
                       bool endGame);

// The avatars of every catalog song, by level id, shared by all cards. The catalog is read at
// boot, after the scene was built, so each call brings the set up to date with listLevels.
vt::SpriteSetPtr SongCardAvatars();
