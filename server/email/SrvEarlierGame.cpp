#include "server/email/SrvEarlierGame.h"

#include <optional>
#include <system_error>

#include "platform/core/process.h"
#include "server/email/SrvEmail.h"

namespace fs = std::filesystem;

namespace {

bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// The names of the files of `game` in `folder` (plain files: a folder of
// such a name is no game's); none when the folder cannot be read or holds
// more than `limit` of them.
std::optional<std::vector<fs::path>> FilesOfGame(const fs::path& folder, std::string_view game, std::size_t limit) {
  std::vector<fs::path> names;
  std::error_code listing;
  for (auto it = fs::directory_iterator(folder, listing); !listing && it != fs::directory_iterator();
       it.increment(listing)) {
    std::error_code kind;
    if (!IsFileOfEmailGame(it->path().filename().string(), game) || !it->is_regular_file(kind)) continue;
    if (names.size() == limit) return std::nullopt;
    names.push_back(it->path().filename());
  }
  if (listing) return std::nullopt;
  return names;
}

}  // namespace

bool IsFileOfEmailGame(std::string_view name, std::string_view game) {
  if (name.size() <= game.size() || name.substr(0, game.size()) != game) return false;
  const std::string_view rest = name.substr(game.size());
  if (rest == kEmailServerFileExtension) return true;
  // "-<turn>.<s or c><two digits>"
  const std::size_t dot = rest.find('.');
  return rest[0] == '-' && dot != std::string_view::npos && AllDigits(rest.substr(1, dot - 1)) &&
         rest.size() == dot + 4 && (rest[dot + 1] == 's' || rest[dot + 1] == 'c') && AllDigits(rest.substr(dot + 2));
}

SrvEarlierGame::SrvEarlierGame(const std::string& folder, const std::string& game, SrvLog& log)
    : m_folder(folder.empty() ? fs::path(".") : fs::path(folder)), m_game(game), m_log(log) {}

SrvEarlierGame::~SrvEarlierGame() {
  if (!m_setAside || m_dropped) return;
  RemoveNewFiles();
  MoveBack();
}

bool SrvEarlierGame::SetAside() {
  const std::optional<std::vector<fs::path>> files = FilesOfGame(m_folder, m_game, kMaxFiles);
  if (!files) {
    m_log.Line("e-mail game \"%s\": its folder cannot be read, or holds more than %zu files of an earlier game",
               m_game.c_str(), kMaxFiles);
    return false;
  }
  if (!files->empty()) {
    std::error_code error;
    m_aside = m_folder / (m_game + ".earlier" + std::to_string(plat::GetCurrentProcessId()));
    if (!fs::create_directory(m_aside, error)) {
      m_log.Line("e-mail game \"%s\": no folder %s to set the earlier game's files aside in", m_game.c_str(),
                 m_aside.filename().string().c_str());
      m_aside.clear();
      return false;
    }
    for (const fs::path& name : *files) {
      fs::rename(m_folder / name, m_aside / name, error);
      if (error) {
        m_log.Line("e-mail game \"%s\": the earlier game's file %s cannot be set aside", m_game.c_str(),
                   name.string().c_str());
        MoveBack();
        return false;
      }
      m_moved.push_back(name);
    }
  }
  m_setAside = true;
  return true;
}

void SrvEarlierGame::Drop() {
  m_dropped = true;
  if (m_aside.empty()) return;
  std::error_code error;
  fs::remove_all(m_aside, error);
  if (error)
    m_log.Line("e-mail game \"%s\": the earlier game's files are left in %s", m_game.c_str(),
               m_aside.filename().string().c_str());
  else
    m_log.Line("e-mail game \"%s\": %zu files of an earlier game of this name removed", m_game.c_str(), m_moved.size());
}

// Every file under the game's names is the new game's by now: the earlier
// game's were all moved.
void SrvEarlierGame::RemoveNewFiles() {
  const std::optional<std::vector<fs::path>> written = FilesOfGame(m_folder, m_game, kMaxFiles);
  if (!written) return;
  for (const fs::path& name : *written) {
    std::error_code error;
    fs::remove(m_folder / name, error);
  }
}

void SrvEarlierGame::MoveBack() {
  std::size_t left = 0;
  for (const fs::path& name : m_moved) {
    std::error_code error;
    fs::rename(m_aside / name, m_folder / name, error);
    if (error) ++left;
  }
  m_moved.clear();
  if (m_aside.empty()) return;
  std::error_code error;
  if (left == 0) {
    fs::remove(m_aside, error);
    m_log.Line("e-mail game \"%s\": the earlier game's files are back", m_game.c_str());
  } else {
    m_log.Line("e-mail game \"%s\": %zu of the earlier game's files are left in %s", m_game.c_str(), left,
               m_aside.filename().string().c_str());
  }
}
