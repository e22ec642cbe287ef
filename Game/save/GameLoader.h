#pragma once
// Loading a saved game into g_gameData. A loader is made in one of three
// modes: an e-mail client file, a load-data packet (type 7) from another
// player, or the player's own request. A file that is short, damaged or of
// another layout is refused whole: the game that was running before the load
// is put back as it was (from a copy taken before the load began) and the
// caller is told; the application's block and the replay files are touched
// only once the game data has loaded.
//
// Game thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Game/save/SaveGame.h"

enum class LoadPlace : std::uint32_t { SaveDirectory = 0, ScenarioDirectory = 1 };

class CGameLoader {
 public:
  // E-mail mode: "<e-mail directory><name without its extension>.ecl"; no
  // server file name in the header, nothing sent.
  static CGameLoader ForEmail(const char* name);
  // From packet 7 (at least kLoadPacketSize bytes; false from Valid() when
  // shorter): its name with the extension replaced by ".clt", in the
  // scenario directory when its place flag is 1. Only a copy of the game the
  // packet names (its save identifier) loads, from the file LoadedCopyName
  // chooses (the autosave's backup may stand in for it).
  static CGameLoader FromLoadPacket(std::span<const std::uint8_t> packet);
  // Request mode: `name` as the load-game screen chose it, in its place.
  static CGameLoader ForRequest(const char* name, LoadPlace place);

  bool Valid() const { return m_valid; }

  // Request mode: the file opens and reads whole (its game data read into a
  // game of its own, the running game left as it was), names a chapter of
  // its game, its header and game data agree (ReadSaveChapter), and, with
  // `serverHalfHere` (the server runs on this machine), the server's half
  // beside it loads as the server would load it for this game and chapter
  // (ServerSave.h). Nothing is sent.
  bool ReadsWhole(bool serverHalfHere);
  // Request mode, first step: the checks of ReadsWhole, then packet 11 to
  // all. 1 when the request went out; 3 when a check failed.
  int Request(bool serverHalfHere = false);
  // Request mode, once the others agreed: packet 7 to all, naming the
  // header's server file and the chapter the file is played as (read by
  // Request or Load). The server loads its half and answers (10); the
  // running game stays until the server has loaded.
  void AskServerToLoad() const;

  // Reads the whole file: header, the game data (replacing g_gameData), the
  // application's block, the replay and terrain replay files. False, with
  // the running game as it was and the "Cannot open file!" box for a file
  // that does not open, when anything fails or the file is not of the game
  // a load packet named.
  bool Load();

  const SaveHeader& Header() const { return m_header; }
  const std::string& FileName() const { return m_name; }

 private:
  // The file the server loads: the header's server file, else the loader's own.
  const std::string& ServerFileName() const { return m_header.serverFile.empty() ? m_name : m_header.serverFile; }

  enum class Mode { Email, LoadData, Request };
  CGameLoader(Mode mode, std::string directory, std::string name, LoadPlace place);

  Mode m_mode;
  std::string m_directory;
  std::string m_name;
  LoadPlace m_place;
  bool m_valid = true;
  // A load packet's game: the save identifier the file must hold.
  std::optional<std::uint32_t> m_game;
  SaveHeader m_header;
};

// The one loader the shell keeps between the player's request and the
// answer to it (packet 12).
// Makes it over `name` in `place` and sends the request: 1 sent, 2 cancelled
// (empty name or one starting with '.'), 3 the file cannot be read
// (CGameLoader::Request, which `serverHalfHere` is handed to).
int RequestLoad(const char* name, LoadPlace place, bool serverHalfHere = false);
// The saved game `name` of the save directory passes CGameLoader::ReadsWhole.
bool SavedGameReadsWhole(const char* name, bool serverHalfHere);
bool KeptLoaderExists();
void DeleteKeptLoader();
// The kept loader asks the server to load (CGameLoader::AskServerToLoad);
// false when there is none.
bool AskServerToLoadKept();
// The kept loader reads its file (false when there is none or it fails).
bool LoadKeptLoader();
// A loader over packet 7 from another player (`packet` at least
// kLoadPacketSize bytes) reads its file; false when it fails.
bool LoadFromLoadPacket(std::span<const std::uint8_t> packet);
