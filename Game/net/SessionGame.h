#pragma once
// What the session holds for one game and no longer: how its packets travel
// (an e-mail game's files), whether it is over, and the load another player
// asked for in it. The application gives each game a fresh record when the
// front end opens to choose it and empties it when the game is left
// (CClntApp::BeginGame and EndGame), so nothing of one game reaches the next.
// The connection's own state (its loss told once, its server program) begins
// with each session opened instead (CNetSession::BeginSession); the rest of
// the session lives for the program's run.
//
// Game thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/files.h"

struct SessionFileCloser {
  void operator()(plat::FILE* file) const { plat::fclose(file); }
};
using SessionFile = std::unique_ptr<plat::FILE, SessionFileCloser>;

struct SessionGame {
  // An e-mail game: packets are read from the e-mail input file and written
  // to the turn file (Game/save/EmailTurn.h).
  std::uint32_t emailMode = 0;
  // Outgoing packets go to the e-mail turn file; receiving is unchanged.
  std::uint32_t fileSendMode = 0;
  // The e-mail game's name; its last characters hold the chapter number.
  std::string emailGameName;
  // The open e-mail input file, closed with the record.
  SessionFile emailInput;
  // The input file's first word.
  std::uint32_t emailHeader = 0;
  // The game the input file is of, as its first record names it (0: it names
  // none, an earlier build's).
  std::uint32_t emailGame = 0;
  // The e-mail input ended on a record cut short or too long, not at its end,
  // or its header names another turn than its name.
  bool emailInputDamaged = false;
  // The client turn file the turn being played becomes when it is ended
  // (it is written to its temporary meanwhile); empty when none is begun.
  std::string emailTurnFile;
  // Set while the application's state loader resumes a saved game.
  std::uint32_t loadInProgress = 0;
  // The game is over (packet 19) or was left: its server ends by itself.
  bool ended = false;
  // Another player's load that this player agreed to, and its load data
  // packet kept for the main loop.
  bool loadAgreed = false;
  std::uint32_t agreedLoadId = 0;
  std::vector<std::uint8_t> keptLoad;
};
