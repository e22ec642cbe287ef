/*
 * Sets an earlier e-mail game's files aside for a creation and removes them once the new game is
 * whole, or puts them back when it is not. SetAside makes and locks the creation folder, moves the
 * files in and renames it to stage Earlier; Drop, which relies on the creation SetAside set,
 * renames it to Replaced and removes what it holds. The destructor takes back any creation that
 * was set but never renamed Replaced. The lock lives in m_lock, a member destroyed only after the
 * destructor's body, so it is held through that Undo.
 */
#include "server/email/SrvEarlierGame.h"

#include "platform/core/process.h"

namespace fs = std::filesystem;

SrvEarlierGame::SrvEarlierGame(const std::string& folder, const std::string& game, SrvLog& log)
    : m_folder(folder.empty() ? fs::path(".") : fs::path(folder)), m_game(game), m_log(log) {}

SrvEarlierGame::~SrvEarlierGame() {
  // Nothing to take back when SetAside never set the creation, or when Drop renamed it Replaced,
  // after which the new game stands.
  if (!m_creation || m_dropped) return;
  const SrvCreationFolder::Undone undone = m_creation->Undo();
  // When not whole, the folder stays, and the next start finds it unlocked and takes it back.
  if (undone.whole)
    m_log.Line("e-mail game \"%s\": %zu file(s) of the earlier game back", m_game.c_str(), undone.back);
  else
    m_log.Line("e-mail game \"%s\": the creation is left in %s, for the next start to take back", m_game.c_str(),
               m_creation->Path().filename().string().c_str());
}

bool SrvEarlierGame::SetAside() {
  const auto files = FilesOfEmailGame(m_folder, m_game);
  if (!files) {
    m_log.Line("e-mail game \"%s\": its folder cannot be read, or holds more than %zu files of an earlier game",
               m_game.c_str(), kMaxEmailGameFiles);
    return false;
  }
  // Another creation of the game, under way or stopped, holds an earlier
  // game of its own, which its end would put back over this game's files.
  for (const SrvCreationFolder& other : CreationsIn(m_folder)) {
    // A Replaced creation only removes what it holds and puts nothing back, so it cannot overwrite
    // this game's files.
    if (other.Game() != m_game || other.Stage() == SrvCreationStage::Replaced) continue;
    m_log.Line("e-mail game \"%s\": the creation in %s is unfinished", m_game.c_str(),
               other.Path().filename().string().c_str());
    return false;
  }
  SrvCreationFolder creation(m_folder, m_game, plat::GetCurrentProcessId(), SrvCreationStage::Aside);
  if (!creation.Make()) {
    m_log.Line("e-mail game \"%s\": the creation's folder %s cannot be made", m_game.c_str(),
               creation.Path().filename().string().c_str());
    return false;
  }
  // Until this creation ends, no server takes it for one a stopped server left.
  m_lock.emplace(creation.Path());
  if (!m_lock->Taken()) {
    m_log.Line("e-mail game \"%s\": the creation's folder %s cannot be locked", m_game.c_str(),
               creation.Path().filename().string().c_str());
    return false;
  }
  // Set before any file moves, so a failure from here on leaves the destructor to put back what
  // was moved.
  m_creation = creation;
  for (const fs::path& name : *files) {
    if (!m_creation->TakeIn(name)) {
      m_log.Line("e-mail game \"%s\": the earlier game's file %s cannot be set aside", m_game.c_str(),
                 name.string().c_str());
      return false;
    }
    // Counted only for Drop's log line.
    ++m_moved;
  }
  // Once the rename to Earlier succeeds, the new game's files may be written; an undo then removes
  // the game's files beside the folder before putting the earlier ones back.
  if (!m_creation->MoveOn(SrvCreationStage::Earlier)) {
    m_log.Line("e-mail game \"%s\": the folder %s cannot be renamed", m_game.c_str(),
               m_creation->Path().filename().string().c_str());
    return false;
  }
  return true;
}

bool SrvEarlierGame::Drop() {
  if (!m_creation->MoveOn(SrvCreationStage::Replaced)) {
    m_log.Line("e-mail game \"%s\": the folder %s cannot be renamed", m_game.c_str(),
               m_creation->Path().filename().string().c_str());
    return false;
  }
  // Set before Remove, so that a folder Remove leaves behind is not taken back by the destructor;
  // the next start finishes it as Replaced.
  m_dropped = true;
  if (!m_creation->Remove())
    m_log.Line("e-mail game \"%s\": the earlier game's files are left in %s", m_game.c_str(),
               m_creation->Path().filename().string().c_str());
  else if (m_moved > 0)
    m_log.Line("e-mail game \"%s\": %zu files of an earlier game of this name removed", m_game.c_str(), m_moved);
  return true;
}
