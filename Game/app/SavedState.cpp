// The application's part of a saved game.
#include <cstdio>
#include <string>

#include "Game/app/AppGlobals.h"
#include "Game/app/AppStateBlock.h"
#include "Game/app/AppViewNotices.h"
#include "Game/app/CClntApp.h"
#include "Game/app/GameLife.h"
#include "Game/base/ByteStream.h"
#include "Game/model/GGameData.h"
#include "Game/net/NetSession.h"
#include "Game/net/SessionPackets.h"
#include "media/CSndPlay.h"
#include "platform/core/random.h"
#include "platform/user/queue.h"

using namespace plat;

int CClntApp::SaveState(plat::FILE* file) {
  if (!g_currentView) return 0;
  WriteAppStateBlock(
      file, m_game.randomSeed, [this](ViewType type) { return View(type); }, g_currentView->GetViewType(),
      m_game.renderArgument);
  return 1;
}

int CClntApp::LoadState(plat::FILE* file, std::uint32_t saveIdentifier) {
  // The game is played as the chapter it was saved by: the status and a
  // restart name that one from now on. It is the game's, not the player's
  // own: the next game begins with the player's again.
  if (GameExists()) {
    m_chapter.id = LocalChapterId(kNoChapterChosen);
    m_game.chaptersPerGuild = g_gameData->chaptersPerGuild;
    if (const std::string name = LocalChapterName(); !name.empty())
      std::snprintf(m_chapter.name, sizeof m_chapter.name, "%s", name.c_str());
  }
  if (g_sndPlay) g_sndPlay->PlayTrack(static_cast<DWORD>(LocalGuild() + 1));
  // The server seats the player of a copy after another player's load only
  // when the copy is of the game loaded: the packet names the file's game.
  auto chapter = CopyNamePacket{{LocalChapterId(kNoChapterChosen), m_chapter.name}, saveIdentifier}.Build();
  if (g_session) {
    g_session->Send(kAllPlayersSlot, chapter.bytes.data(), static_cast<std::uint32_t>(chapter.bytes.size()));
    g_session->game.loadInProgress = 1;
  }
  ReleaseViews();
  FileReader r(file);
  m_game.randomSeed = r.U32();
  plat::srand(m_game.randomSeed);
  CreateViews({VIEW_SOLAR, VIEW_DESIGN, VIEW_TERRAIN, VIEW_ASTEROID_SPACE, VIEW_TERRAIN_REPLAY, VIEW_SPACE_REPLAY});
  g_currentView = View(VIEW_SOLAR);
  AppViewNotices().LoadSharedState(file);
  for (ViewType type : kSavedViewOrder)
    if (IGameView* view = View(type)) view->LoadState(file);
  r.U8();
  auto type = static_cast<ViewType>(r.U8());
  m_game.renderArgument = r.I32();
  // A block cut short names no view: the game opens on the solar system.
  if (!r.Ok()) {
    m_game.renderArgument = -1;
    type = VIEW_SOLAR;
  }
  m_game.fullRedraw = 1;
  if (g_currentView) {
    if (type != VIEW_DESIGN && type != VIEW_SPACE_REPLAY && type != VIEW_TERRAIN_REPLAY) m_game.renderArgument = -1;
    g_currentView->GoToView(type, static_cast<LPARAM>(m_game.renderArgument));
  } else {
    PostMessage(g_mainWnd, WM_APP_SWITCH_VIEW, type, static_cast<LPARAM>(m_game.renderArgument));
  }
  const PlayerOptions& options = m_own.options;
  if (g_sndPlay) g_sndPlay->Init(g_mainWnd, options.musicLevel, options.effectsLevel, options.speech);
  ApplyGameColors(0);
  MarkLocalChapterPlaying();
  if (g_session) g_session->game.loadInProgress = 0;
  return 1;
}
