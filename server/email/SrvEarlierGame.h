#pragma once
// An e-mail game created under the name of an earlier one takes its place,
// but a creation that fails must cost the earlier game nothing. Its files
// (the server file "<game>.esv" and its players' "<game>-<turn>.snn" and
// "<game>-<turn>.cnn") are moved into a folder of their own beside them
// before the new game's are written: the folder "<game>.earlier<process>",
// made for the purpose. They are put back when the new game cannot be made,
// and removed for good only once it is.
//
// One thread only.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "server/SrvLog.h"

// Whether `name` is a file of the e-mail game `game`: its server file or one
// of its players' files.
bool IsFileOfEmailGame(std::string_view name, std::string_view game);

class SrvEarlierGame {
 public:
  // The most files of an earlier game set aside: forty chapters' input and
  // turn files of some sixteen hundred turns.
  static constexpr std::size_t kMaxFiles = 1u << 17;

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
  // or the game has more than kMaxFiles files.
  bool SetAside();
  // The new game is made: the earlier game's files are removed for good.
  void Drop();

 private:
  void RemoveNewFiles();
  void MoveBack();

  std::filesystem::path m_folder;
  std::string m_game;
  SrvLog& m_log;
  std::filesystem::path m_aside;
  std::vector<std::filesystem::path> m_moved;  // file names, in m_aside
  bool m_setAside = false;
  bool m_dropped = false;
};
