#pragma once
// What the application holds for one game and no longer: how this program
// takes part in it, the file it starts from, the session it is played in,
// and the game loop's state with the server's answers it waits for. A game
// begins when the front end opens to choose it and ends when its loop is
// left, whichever way, or when the front end goes back before the screens
// that set it up (CClntApp::BeginGame, EndGame and EndGameInFrontEnd,
// GameStart.cpp): each starts from this record as the program's first game
// does, with the session's part of the game (Game/net/SessionGame.h) beside
// it. The end lets go of the rest of the game too: its views and game data,
// its connection, the loader kept for a load, the player's saves written
// aside, the views' per-game state (IAppViewNotices::ForgetGame), the
// battle plans in force, the units' detour pattern. What lives for the
// program's run stays out: the player's own settings (names, options,
// set-up and chapter, which each game's blocks and chapter start from), the
// session object and its library, the window.
//
// Game thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/app/ServerWait.h"
#include "platform/core/types.h"

// How this program takes part in the game.
struct AppRole {
  std::uint32_t host = 0;
  std::uint32_t singlePlayer = 0;
  std::uint32_t standAlone = 0;
  std::uint32_t settingsLocked = 0;
  std::uint32_t lobbyLaunch = 0;
  std::uint32_t emailGame = 0;
  std::string lobbyArgument;
  std::uint32_t lobbyConnectResult = 0;
};

// The saved game or scenario chosen to load.
struct AppLoad {
  char fileName[255] = {};  // non-empty is the loaded-game flag
  char directory[257] = {};
  std::uint32_t scenario = 0;
  std::uint32_t mode = 1;
  // The front end's load list the file was chosen from (its mode); 0 for
  // none: a quick start, or a saved game joined.
  std::uint16_t list = 0;

  bool LoadedGame() const { return fileName[0] != '\0'; }
};

// The file last asked for from inside the game, and whether it could not be
// read: the load list that comes back after its load failed highlights it.
struct AppAskedLoad {
  std::uint16_t mode = 0;  // the list's mode it was chosen in
  std::string directory;
  std::string fileName;
  bool unreadable = false;
};

// A window message kept until the call running returns.
struct KeptMessage {
  plat::UINT message;
  plat::WPARAM wParam;
  plat::LPARAM lParam;
};

struct AppGame {
  AppRole role;
  AppLoad load;
  std::uint16_t chaptersPerGuild = 8;
  // The front end has come to the screens that set this game up: going back
  // before them ends it (CClntApp::UnwindToScreen).
  bool setUp = false;
  // The set-up screen just left sent this player's settings: the guild
  // screen need not ask for them (0).
  std::uint8_t settingsRequested = 1;
  // A session is open for the game, and this player is in it.
  std::uint32_t sessionOpen = 0;
  std::uint32_t inSession = 0;

  // The game loop's state (CClntApp.h says what each means).
  std::uint32_t playPhase = 0;
  std::uint32_t fullRedraw = 0;
  std::uint32_t busy = 0;
  std::int32_t renderArgument = -1;
  plat::DWORD lastMouseMove = 0xFFFFFFFF;
  std::uint32_t pendingEscape = 0;
  std::uint32_t randomSeed = 0;
  std::vector<KeptMessage> keptMessages;

  // The turn is being processed: its results are still to come.
  bool turnResultsAwaited = false;

  // The server's answer awaited, an autosave kept for a restart's world or
  // for the turn's results, the front end's choice of the load being answered
  // (its list and file), a load asked for again after its file proved
  // invalid, and a game this side could not load once the server had (the
  // server plays another).
  ServerWait serverWait;
  std::optional<std::uint32_t> keptAutosave;
  std::optional<AppLoad> frontEndLoad;
  std::uint32_t reloadAfterFailure = 0;
  bool outOfStepWithServer = false;
  AppAskedLoad askedLoad;
};
