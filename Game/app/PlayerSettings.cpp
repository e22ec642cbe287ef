/*
 * Gives the player's settings their start values by resetting three setup groups, and exposes them
 * to the settings file as one view.
 */
#include "Game/app/PlayerSettings.h"

PlayerSettings::PlayerSettings() {
  for (SetupGroup group : {SETUP_FOG, SETUP_TRAITS, SETUP_RANDOM}) ResetSetupGroup(config, settings, options, group, 1);
}

UserInfoFields PlayerSettings::View() {
  return {playerName, nickname, chapter.name, &chapter.id, &chapter.secondId, &config, &settings, &options};
}
