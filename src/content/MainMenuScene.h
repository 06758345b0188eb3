#pragma once
// The main menu "mainMenu": the valley drifting behind the panels; the main panel, level
// selection (campaign and wanted lists), weapon selection and settings; the rate-us, exit,
// profile-name and free-coins overlays; the loading panel that takes a chosen mission to the play
// scene. GameMainMenu switches the panels and levelSelectionSInglePage runs the lists.
//
// Attachment points for the advert and promotion pieces, found by name: the main panel's
// "RateUsButton" and "MoreGamesButton", the promotion icon's place "AdsIcon", and "Services",
// which carries the rewarded-video service.
#include "content/GameData.h"
#include "platform/engine.h"

namespace hunter {

void buildMainMenuScene(Engine& engine, const GameData& data);

}  // namespace hunter
