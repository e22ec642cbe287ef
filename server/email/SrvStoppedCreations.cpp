/*
 * Finishes each creation folder that no running server holds, judged by whether its lock can be
 * taken. A Replaced creation loses what is left of the earlier game; an Aside or Earlier one is
 * taken back by Undo. Whatever is skipped or cannot be finished stays in place for a later start.
 */
#include "server/email/SrvStoppedCreations.h"

#include <filesystem>

#include "platform/core/folder_lock.h"
#include "server/email/SrvCreationFolder.h"

namespace fs = std::filesystem;

int SrvFinishStoppedCreations(const std::string& folder, SrvLog& log) {
  int finished = 0;
  // An empty folder becomes "." so that the current folder is searched.
  for (SrvCreationFolder& creation : CreationsIn(folder.empty() ? fs::path(".") : fs::path(folder))) {
    const std::string game = creation.Game();
    // Held while this finishes it, so that no other server starting finishes it too.
    const plat::FolderLock lock(creation.Path());
    // Held: a running server is still making this creation, so it is passed over without a log
    // line.
    if (lock.Result() == plat::FolderLock::Outcome::Held) continue;
    if (!lock.Taken()) {
      log.Line("e-mail game \"%s\": whether the creation in %s is under way cannot be told; it is left", game.c_str(),
               creation.Path().filename().string().c_str());
      continue;
    }
    const auto process = static_cast<unsigned>(creation.Process());
    if (creation.Stage() == SrvCreationStage::Replaced) {
      if (!creation.Remove()) {
        log.Line("e-mail game \"%s\": the earlier game's files are left in %s", game.c_str(),
                 creation.Path().filename().string().c_str());
        continue;
      }
      log.Line(
          "e-mail game \"%s\": its creation by a stopped server (process %u) had made it whole; the rest of "
          "the earlier game's files removed",
          game.c_str(), process);
    } else {
      // Chosen from the stage the creation was found at, before Undo runs.
      const char* made = creation.Stage() == SrvCreationStage::Earlier ? "what it wrote of the new game removed, " : "";
      const SrvCreationFolder::Undone undone = creation.Undo();
      if (!undone.whole) {
        log.Line("e-mail game \"%s\": a creation a stopped server left unfinished is left in %s", game.c_str(),
                 creation.Path().filename().string().c_str());
        continue;
      }
      log.Line(
          "e-mail game \"%s\": a creation a stopped server left unfinished (process %u) is taken back: %s%zu "
          "file(s) of the earlier game back",
          game.c_str(), process, made, undone.back);
    }
    // Counts only creations finished whole; the skipped and the failed ones are not counted.
    ++finished;
  }
  return finished;
}
