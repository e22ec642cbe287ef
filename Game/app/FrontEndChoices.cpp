// What the front end's screens choose for the game to come: the way this
// program takes part, the connection, the file to load, the chapter and the
// set-up blocks' marks; and what of it is the player's own.
#include <cstdio>
#include <cstring>

#include "Game/app/CClntApp.h"
#include "media/CSprite.h"

// Without a configuration block nothing is copied; otherwise the player's own copy follows the new
// configuration too.
void CClntApp::ReplaceConfig(const GameConfigPacket& config) {
  if (!m_gameConfig) return;
  *m_gameConfig = config;
  KeepOwnConfig();
}

void CClntApp::KeepOwnNames() {
  // Whole fixed-size fields are copied, including any bytes after the terminator.
  std::memcpy(m_own.playerName, m_network.connection.playerName, sizeof m_own.playerName);
  std::memcpy(m_own.nickname, m_network.connection.nickname, sizeof m_own.nickname);
}

// m_gameConfig must exist here; unlike ReplaceConfig, this does not check it.
void CClntApp::KeepOwnConfig() { CopyConfigSetup(*m_gameConfig, m_own.config); }

void CClntApp::KeepOwnSetup(SetupGroup group) {
  // A locked screen showed the game's settings, and the player changed none.
  if (m_gameSettings->word16 == 0) CopySettingsGroup(*m_gameSettings, m_own.settings, group);
}

void CClntApp::KeepOwnChapter() {
  m_own.chapter.id = m_chapter.id;
  std::memcpy(m_own.chapter.name, m_chapter.name, sizeof m_own.chapter.name);
}

// The reverse of the Keep methods: the kept configuration, settings, chapter and names become the
// current ones.
void CClntApp::TakeOwnSettings() {
  *m_gameConfig = m_own.config;
  *m_gameSettings = m_own.settings;
  // Set after the whole settings copy, so the difficulty from GetDifficulty(0) replaces the kept
  // one.
  m_gameSettings->difficulty = GetDifficulty(0);
  m_chapter = m_own.chapter;
  std::memcpy(m_network.connection.playerName, m_own.playerName, sizeof m_own.playerName);
  std::memcpy(m_network.connection.nickname, m_own.nickname, sizeof m_own.nickname);
}

void CClntApp::ChooseNewEmailGame(std::string serverCommand) {
  m_game.role.lobbyArgument = std::move(serverCommand);
  m_game.role.emailGame = 1;
}

void CClntApp::PlayEmailTurnAs(std::uint16_t chapter) {
  m_chapter.id = chapter;
  // The chained assignment sets both flags to 1 before the configuration is marked for the start.
  m_game.role.singlePlayer = m_game.role.emailGame = 1;
  MarkConfigForStart();
}

void CClntApp::ChooseService(std::uint16_t connectionKind, std::uint8_t serviceType) {
  m_network.connection.connectionKind = connectionKind;
  m_network.connection.serviceType = serviceType;
}

void CClntApp::DescribeSession(const char* description) {
  std::snprintf(m_network.connection.description, sizeof m_network.connection.description, "%s", description);
}

void CClntApp::NameSessionAfterGameFile() {
  ConnectionInfo& connection = m_network.connection;
  const std::size_t length = std::strlen(m_game.load.fileName);
  // A file name too long for the session name leaves both the session name and the description
  // unchanged; length + 1 also copies the terminator.
  if (length >= sizeof connection.sessionName) return;
  std::memcpy(connection.sessionName, m_game.load.fileName, length + 1);
  std::snprintf(connection.description, sizeof connection.description, "%s", "s");
}

void CClntApp::HostLocalGame(std::uint16_t connectionKind) {
  m_game.role.host = m_game.role.singlePlayer = m_game.sessionOpen = m_game.inSession = 1;
  m_network.connection.connectionKind = connectionKind;
}

// Like HostLocalGame, but singlePlayer and the connection kind are left as they were.
void CClntApp::HostOpenedSession() { m_game.role.host = m_game.sessionOpen = m_game.inSession = 1; }

void CClntApp::NoteSessionJoined() { m_game.sessionOpen = m_game.inSession = 1; }

void CClntApp::ChooseGameFile(const char* directory, const char* fileName) {
  ChooseGameDirectory(directory);
  std::snprintf(m_game.load.fileName, sizeof m_game.load.fileName, "%s", fileName);
  // The list is reset to 0, while scenario keeps its earlier value; the overload below then sets
  // both.
  m_game.load.list = 0;
}

void CClntApp::ChooseGameFile(const char* directory, const char* fileName, bool scenario, std::uint16_t list) {
  ChooseGameFile(directory, fileName);
  m_game.load.scenario = scenario ? 1 : 0;
  m_game.load.list = list;
}

void CClntApp::ChooseGameDirectory(const char* directory) {
  std::snprintf(m_game.load.directory, sizeof m_game.load.directory, "%s", directory);
}

void CClntApp::ClaimChapter(std::uint16_t chapter, std::uint16_t chaptersPerGuild) {
  // Both ids are set here, whereas ChooseChapter changes only id and leaves secondId as it was.
  m_chapter.id = m_chapter.secondId = chapter;
  m_game.chaptersPerGuild = chaptersPerGuild;
}

void CClntApp::ChooseChapter(std::uint16_t chapter, std::uint16_t chaptersPerGuild) {
  m_chapter.id = chapter;
  m_game.chaptersPerGuild = chaptersPerGuild;
}

void CClntApp::MarkConfigFromFile(bool settingsLocked) {
  m_gameConfig->word8 = 1;
  m_gameConfig->word12 = 1;
  // word8 and word12 are always set to 1 here; only word36 follows the lock.
  m_gameConfig->word36 = settingsLocked ? 1 : 0;
}

void CClntApp::RefreshGameSettings() {
  // The first call only raises the flag, and requests begin with the second. For example, the
  // first call sends nothing and the second asks for the settings of m_chapter.id.
  if (m_game.settingsRequested) RequestGameSettings(*m_gameSettings, m_chapter.id);
  m_game.settingsRequested = 1;
}

AppScreens& CClntApp::RestartScreenHistory() {
  // Only the count is cleared; the caller fills the history again through the returned reference.
  m_screens.count = 0;
  return m_screens;
}

// After this m_backdrop is empty until ReturnBackdrop hands the sprite back.
std::unique_ptr<CSprite> CClntApp::TakeBackdrop() { return std::move(m_backdrop); }

void CClntApp::ReturnBackdrop(std::unique_ptr<CSprite> backdrop) { m_backdrop = std::move(backdrop); }
