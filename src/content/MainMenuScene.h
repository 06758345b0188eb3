#pragma once
// The main menu "mainMenu": the valley drifting behind the panels; the main panel, level
// selection (campaign and wanted lists), weapon selection and settings; the rate-us, exit,
// profile-name and free-coins overlays; the loading panel that takes a chosen mission to the play
// scene. GameMainMenu switches the panels and levelSelectionSInglePage runs the lists.
//
// Attachment points for the advert and promotion pieces, found by name: the main panel's
// "RateUsButton" and "MoreGamesButton" (with RateUS and MoreGames), the promotion icon "AdsIcon",
// and the settings panel's "AdConsentButton". The rewarded-video service is the service layer's.
#include "content/GameData.h"
#include "platform/engine.h"

namespace hunter {

void buildMainMenuScene(Engine& engine, const GameData& data);

}  // namespace hunter
