#pragma once
// The folder a creation of an e-mail game keeps beside the game's files while
// it replaces an earlier game of the name (SrvEarlierGame.h). Its name,
// "<game>.<stage><process>", says how far the creation came; the creation
// moves on by renaming it, which no stop can cut in half:
//   "<game>.aside<process>"     the earlier game's files are moving into it
//                               (or back out): the new game has no file yet
//   "<game>.earlier<process>"   it holds the earlier game whole; the new
//                               game's files are being written beside it
//   "<game>.replaced<process>"  the new game is whole; what it still holds
//                               of the earlier game goes
// Each step may be taken again after a stop part-way through it: what it had
// done is found done. The creating server holds the folder's lock
// (plat::FolderLock) from its making to its end, so a creation whose lock can
// be taken is one a stopped server left, whatever process now bears the
// number in its name; the number keeps the folders of two creations apart.
//
// One thread only.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/process.h"

// Whether `name` is a file of the e-mail game `game`: its server file, one of
// its players' input or turn files, or a player's client save of one of its
// turns.
bool IsFileOfEmailGame(std::string_view name, std::string_view game);

// The most files of one game a creation moves: forty chapters' input, turn
// and client files of over a thousand turns.
constexpr std::size_t kMaxEmailGameFiles = 1u << 17;

// The names of the files of `game` in `folder` (plain files: a folder of such
// a name is no game's); none when the folder cannot be read or holds more
// than kMaxEmailGameFiles of them.
std::optional<std::vector<std::filesystem::path>> FilesOfEmailGame(const std::filesystem::path& folder,
                                                                   std::string_view game);

enum class SrvCreationStage { Aside, Earlier, Replaced };

class SrvCreationFolder;

// The creations whose folders `folder` holds: real folders alone, as a link
// of such a name would lead the files elsewhere.
std::vector<SrvCreationFolder> CreationsIn(const std::filesystem::path& folder);

class SrvCreationFolder {
 public:
  // The creation of `game` by `process` at `stage`, beside the game's files in `folder`.
  SrvCreationFolder(std::filesystem::path folder, std::string game, plat::DWORD process, SrvCreationStage stage);
  // The creation whose folder in `folder` is called `name`; none when the
  // name is no creation folder's.
  static std::optional<SrvCreationFolder> Named(const std::filesystem::path& folder, std::string_view name);

  const std::string& Game() const { return m_game; }
  plat::DWORD Process() const { return m_process; }
  SrvCreationStage Stage() const { return m_stage; }
  std::filesystem::path Path() const;

  // Makes the folder (a creation at stage Aside); false when it cannot be made.
  bool Make() const;
  // Moves the game's file `name` into it; false when it cannot be moved.
  bool TakeIn(const std::filesystem::path& name) const;
  // Renames it to `stage`'s name once what was moved in and out is on the
  // disk, and forces the rename there too; false, with the stage as it was,
  // when it cannot be renamed.
  bool MoveOn(SrvCreationStage stage);

  struct Undone {
    std::size_t back = 0;  // the earlier game's files put back
    bool whole = false;    // nothing of the creation is left
  };
  // Takes the creation back: at stage Earlier the game's files beside it (the
  // new game's, as none of the earlier game's is left there) are removed
  // first; then each file it holds goes back beside them, and it goes. A file
  // that cannot be removed or put back leaves it where it is.
  Undone Undo();
  // Removes it with what it holds; false when something stays.
  bool Remove() const;

 private:
  bool RemoveNewGame() const;

  std::filesystem::path m_folder;
  std::string m_game;
  plat::DWORD m_process;
  SrvCreationStage m_stage;
};
