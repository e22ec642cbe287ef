#pragma once
// An e-mail game created under the name of an earlier one takes its place,
// but a creation that fails, or a server stopped while it creates, must cost
// the earlier game nothing and leave no game half made. The earlier game's
// files (IsFileOfEmailGame: its server file, its players' input and turn
// files, the client saves a player's program keeps beside them) are moved
// into a folder of their own beside them before the new game's are written,
// and removed for good only once the new game is whole; the folder is made
// even without an earlier game, as the mark of a creation under way
// (SrvCreationFolder.h). A server that starts finishes what a stopped one
// left (SrvStoppedCreations.h).
//
// One thread only.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/folder_lock.h"
#include "server/SrvLog.h"
#include "server/email/SrvCreationFolder.h"

class SrvEarlierGame {
 public:
  // `folder` ends in '/' or is empty for the current folder. Nothing moves yet.
  SrvEarlierGame(const std::string& folder, const std::string& game, SrvLog& log);
  // Once set aside, unless the new game was made (Drop): the files the new
  // game wrote under the game's names are removed and the earlier game's put
  // back.
  ~SrvEarlierGame();
  SrvEarlierGame(const SrvEarlierGame&) = delete;
  SrvEarlierGame& operator=(const SrvEarlierGame&) = delete;

  // Moves every file of the earlier game aside. False, logged, with every
  // file where it was, when one cannot be moved, the folder cannot be made
  // or locked, the game has more than kMaxEmailGameFiles files, or another
  // creation of the game is under way or was stopped before its new game was
  // whole (its end puts an earlier game of its own back).
  bool SetAside();
  // The new game is whole: the earlier game's files are removed for good.
  // False, logged, when the new game cannot be marked whole; the creation is
  // then taken back as a failed one.
  bool Drop();

 private:
  std::filesystem::path m_folder;
  std::string m_game;
  SrvLog& m_log;
  std::optional<SrvCreationFolder> m_creation;
  std::optional<plat::FolderLock> m_lock;
  std::size_t m_moved = 0;
  bool m_dropped = false;
};
