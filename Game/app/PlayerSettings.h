#pragma once
// The player's own settings for the program's run: the names typed on the
// title, the options, the configuration last chosen on a configuration
// screen, the fog of war, starting values and traits last chosen on theirs
// (or by a difficulty), and the chapter last chosen on the guild screen with
// its name. They are what "UserInfo.dat" holds, and all it holds. Each game
// plays on copies of them (the application's set-up blocks, chapter and
// connection), into which an e-mail turn's file, a server, another player or
// a loaded game put the game's own values; nothing of those comes back here.
// Game thread only.

#include <cstdint>

#include "Game/app/SettingsFile.h"
#include "Game/net/ConnectionInfo.h"
#include "Game/setup/GameSetup.h"

// The chapter the player plays, and the one a joining player gives up.
struct AppChapter {
  std::uint16_t id = kNoChapterChosen;
  std::uint16_t secondId = kNoChapterChosen;
  char name[32] = "Rangers";
};

struct PlayerSettings {
  // The start values, which the settings file's good values replace.
  PlayerSettings();

  char playerName[sizeof ConnectionInfo::playerName] = "Quenbar Player";
  char nickname[sizeof ConnectionInfo::nickname] = "Player";
  // Its second identifier is none: the player gives up no chapter of its own.
  AppChapter chapter;
  GameConfigPacket config;
  GameSettingsPacket settings;
  PlayerOptions options;

  // The settings file's view of them.
  UserInfoFields View();
};
