/*
 * Manages the folder an e-mail game's creation works in, named "<game>.<stage word><process
 * number>" beside the games, and recognizes which files belong to a game. Named parses such a
 * name, CreationsIn gathers every folder whose name parses, and Path rebuilds the name from the
 * current stage. Make creates the folder and TakeIn moves a file into it. MoveOn renames it to
 * another stage, syncing the folders around the rename. Undo moves held files back and removes the
 * folder, first clearing the new game's files when the stage is Earlier. Filesystem failures come
 * back through error_code overloads as return values.
 */
#include "server/email/SrvCreationFolder.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "server/SrvDurableFile.h"
#include "server/email/SrvEmail.h"

namespace fs = std::filesystem;

namespace {

// Named tries these words in this order; WordOf maps each stage back to its word.
constexpr std::array<std::pair<SrvCreationStage, std::string_view>, 3> kStageWords{{
    {SrvCreationStage::Aside, "aside"},
    {SrvCreationStage::Earlier, "earlier"},
    {SrvCreationStage::Replaced, "replaced"},
}};
// A process number of the host's: at most nine digits.
constexpr std::size_t kMaxProcessDigits = 9;

// An empty string is not all digits, so a bare "-" or a stage word with no number fails.
bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::string_view WordOf(SrvCreationStage stage) {
  for (const auto& [s, word] : kStageWords)
    if (s == stage) return word;
  // A stage missing from kStageWords gives an empty word.
  return {};
}

// The plain files in `folder` whose names `wanted` takes; none when the
// folder cannot be read or holds more than kMaxEmailGameFiles of them.
template <class Wanted>
std::optional<std::vector<fs::path>> FilesIn(const fs::path& folder, Wanted wanted) {
  std::vector<fs::path> names;
  std::error_code listing;
  // A listing error ends the loop and the result is nullopt. A failed type check counts as not a
  // regular file and skips the entry. Only bare file names are collected.
  for (auto it = fs::directory_iterator(folder, listing); !listing && it != fs::directory_iterator();
       it.increment(listing)) {
    std::error_code kind;
    if (!wanted(it->path().filename().string()) || !it->is_regular_file(kind)) continue;
    // A further match past kMaxEmailGameFiles makes the whole listing nullopt.
    if (names.size() == kMaxEmailGameFiles) return std::nullopt;
    names.push_back(it->path().filename());
  }
  if (listing) return std::nullopt;
  return names;
}

}  // namespace

bool IsFileOfEmailGame(std::string_view name, std::string_view game) {
  // The name must be strictly longer than the game, so rest is never empty and rest[0] is
  // readable.
  if (name.size() <= game.size() || name.substr(0, game.size()) != game) return false;
  const std::string_view rest = name.substr(game.size());
  if (rest == kEmailServerFileExtension) return true;
  const std::size_t dot = rest.find('.');
  // The extension starts at the first dot of rest. With game "orion": "orion-12.s03" is a turn
  // file (turn "12", extension "s03"), and "orion-12-04.ecl" is a client save (turn "12-04", dash
  // at 2, size 5 = 2 + 3).
  if (rest[0] != '-' || dot == std::string_view::npos) return false;
  const std::string_view turn = rest.substr(1, dot - 1);
  const std::string_view extension = rest.substr(dot + 1);
  // "-<turn>.<s or c><two digits>", a player's input or turn file
  if (AllDigits(turn))
    return extension.size() == 3 && (extension[0] == 's' || extension[0] == 'c') && AllDigits(extension.substr(1));
  // "-<turn>-<two digits>.ecl", a player's client save
  const std::size_t dash = turn.find('-');
  return extension == "ecl" && dash != std::string_view::npos && AllDigits(turn.substr(0, dash)) &&
         turn.size() == dash + 3 && AllDigits(turn.substr(dash + 1));
}

std::optional<std::vector<fs::path>> FilesOfEmailGame(const fs::path& folder, std::string_view game) {
  return FilesIn(folder, [game](const std::string& name) { return IsFileOfEmailGame(name, game); });
}

std::vector<SrvCreationFolder> CreationsIn(const fs::path& folder) {
  std::vector<SrvCreationFolder> found;
  std::error_code listing;
  // A listing error stops the search and returns what was found so far.
  for (auto it = fs::directory_iterator(folder, listing); !listing && it != fs::directory_iterator();
       it.increment(listing)) {
    std::error_code kind;
    // Only real directories count; a failed check or a symlink is skipped.
    if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
    if (auto creation = SrvCreationFolder::Named(folder, it->path().filename().string())) found.push_back(*creation);
  }
  return found;
}

SrvCreationFolder::SrvCreationFolder(fs::path folder, std::string game, plat::DWORD process, SrvCreationStage stage)
    : m_folder(std::move(folder)), m_game(std::move(game)), m_process(process), m_stage(stage) {}

std::optional<SrvCreationFolder> SrvCreationFolder::Named(const fs::path& folder, std::string_view name) {
  // The last dot splits game from stage, so game names may contain dots. A dot at 0 would leave an
  // empty game.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view tail = name.substr(dot + 1);
  for (const auto& [stage, word] : kStageWords) {
    // min keeps substr in range when the tail is shorter than the word. "orion.aside1234" gives
    // game "orion", stage Aside, process 1234.
    const std::string_view digits = tail.substr(std::min(word.size(), tail.size()));
    // Nine digits at most keep stoul's value within a 32-bit process number.
    if (tail.substr(0, word.size()) != word || !AllDigits(digits) || digits.size() > kMaxProcessDigits) continue;
    return SrvCreationFolder(folder, std::string(name.substr(0, dot)),
                             static_cast<plat::DWORD>(std::stoul(std::string(digits))), stage);
  }
  return std::nullopt;
}

fs::path SrvCreationFolder::Path() const {
  return m_folder / (m_game + "." + std::string(WordOf(m_stage)) + std::to_string(m_process));
}

// Returns false both when the folder already exists and on failure.
bool SrvCreationFolder::Make() const {
  std::error_code error;
  return fs::create_directory(Path(), error);
}

bool SrvCreationFolder::TakeIn(const fs::path& name) const {
  std::error_code error;
  // name is relative, the same on both sides of the move.
  fs::rename(m_folder / name, Path() / name, error);
  return !error;
}

bool SrvCreationFolder::MoveOn(SrvCreationStage stage) {
  const fs::path from = Path();
  // Syncing before the rename makes the contents durable before the new stage name appears; the
  // sync after makes the rename itself durable.
  SrvSyncFolder(from.string());
  SrvSyncFolder(m_folder.string());
  const SrvCreationStage before = std::exchange(m_stage, stage);
  std::error_code error;
  fs::rename(from, Path(), error);
  if (error) {
    // The old stage is restored so Path still names the folder that is on disk.
    m_stage = before;
    return false;
  }
  SrvSyncFolder(m_folder.string());
  return true;
}

bool SrvCreationFolder::RemoveNewGame() const {
  const auto written = FilesOfEmailGame(m_folder, m_game);
  if (!written) return false;
  bool removed = true;
  for (const fs::path& name : *written) {
    std::error_code error;
    // Every file is tried even after a failure; removed stays false once any removal failed.
    removed = fs::remove(m_folder / name, error) && removed;
  }
  return removed;
}

SrvCreationFolder::Undone SrvCreationFolder::Undo() {
  Undone undone;
  // Until every file of the new game is gone, the creation stays at this
  // stage: a later try still knows the files beside it for the new game's.
  if (m_stage == SrvCreationStage::Earlier && (!RemoveNewGame() || !MoveOn(SrvCreationStage::Aside))) return undone;
  const auto held = FilesIn(Path(), [](const std::string&) { return true; });
  if (!held) return undone;
  for (const fs::path& name : *held) {
    std::error_code error;
    fs::rename(Path() / name, m_folder / name, error);
    if (!error) ++undone.back;
  }
  std::error_code error;
  // whole needs every held file moved back; fs::remove fails on a folder that still holds files.
  undone.whole = undone.back == held->size() && fs::remove(Path(), error);
  return undone;
}

bool SrvCreationFolder::Remove() const {
  std::error_code error;
  // remove_all takes the folder with whatever it still holds.
  fs::remove_all(Path(), error);
  return !error;
}
