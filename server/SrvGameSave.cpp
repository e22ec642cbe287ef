// The server's file of a running game (Game/save/ServerSave.h), its world
// blocks made and taken by SrvWorldSave.h. Loading reads the whole file
// before it changes anything, so a bad file leaves the game as it was. Also
// the players' side of saving and loading: saves and loads passed on to the
// others, and the turn's autosave.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "Game/base/GBlockStream.h"
#include "Game/base/Packets.h"
#include "Game/net/AutosavePacket.h"
#include "Game/net/HostPackets.h"
#include "Game/net/SessionPackets.h"
#include "Game/save/FileNameRule.h"
#include "Game/save/SafeWrite.h"
#include "Game/save/ServerSave.h"
#include "server/SrvDurableFile.h"
#include "server/SrvGame.h"
#include "server/orders/SrvPacketRead.h"
#include "server/world/SrvDesignPackets.h"
#include "server/world/SrvWorldSave.h"

namespace {

constexpr const char* kSaveExtension = ".svr";
// The files one player may have the server write (a save over one of them
// adds none), and its saves in one turn: each is forced to the disk while
// the others wait, so a flood of them must end, far above what any player
// saving in every view and at every step meets.
constexpr std::size_t kMaxSaveFilesPerPlayer = 64;
constexpr int kMaxSavesPerTurn = 100;
// The turn's autosave and the one before it.
constexpr const char* kAutosaveName = "autosave.svr";
constexpr const char* kAutosaveBackupName = "asavebak.svr";
// The load packet's place flag of a scenario.
constexpr std::uint32_t kLoadFromScenarios = 1;
// How long the others' copies have to show themselves after a load: their
// clients name their chapter as they read their copy, within seconds even
// of the largest game.
constexpr std::uint64_t kCopyShownWaitMs = 60'000;

// A name a player may give a save: one the players' rule for saved games
// takes, with the server's own extension.
bool IsSaveName(const std::string& name) { return CheckSaveFileName(name, kSaveExtension + 1) == NameFault::kNone; }

// True when nothing lies at `path`, or the server's own file does (its first
// bytes say so): a save may replace one of the server's files, never another's.
bool MayReplace(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) return false;
  std::array<std::uint8_t, 4> head{};
  std::ifstream in(path, std::ios::binary);
  return in.read(reinterpret_cast<char*>(head.data()), head.size()) && ReadU32(head, 0) == kServerSaveMagic;
}

// True when `path` holds a server save of another game than the one of
// `seed` (its seed, after the magic, version and identifier, differs).
bool HoldsAnotherGame(const std::string& path, std::uint32_t seed) {
  std::array<std::uint8_t, 13> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  return ReadU32(head, 0) == kServerSaveMagic && ReadU32(head, 9) != seed;
}

}  // namespace

bool SrvGame::Save(const std::string& hostPath, std::uint32_t identifier) const {
  std::vector<std::uint8_t> bytes;
  return FileImage(identifier, bytes) && SrvWriteFileDurably(hostPath, bytes);
}

bool SrvGame::FileImage(std::uint32_t identifier, std::vector<std::uint8_t>& bytes) const {
  ServerSave save;
  BlockWriter ws(&save.solar), wg(&save.guilds), wr(&save.world);
  if (!m_world.solar.Save(ws) || !m_world.guilds->Save(wg) || !SrvSaveWorldState(m_world, wr)) return false;
  save.identifier = identifier;
  save.seed = m_seed;
  save.emailGame = m_emailGame;
  save.turn = m_world.turn;
  save.config = m_setup.config.bytes;
  save.settings = m_setup.settings.bytes;
  save.names = m_names40;
  save.scores = m_world.scores;
  // Each player with the game saves its copy with the server's file (or
  // autosaves it), as the chapter it holds: no copy of another chapter's can
  // be of this file.
  for (std::uint16_t c = 0; c < kMaxChapters; ++c) save.kept[c] = m_holder[c] != 0 && !m_stateDue[c];
  return WriteServerSave(save, bytes);
}

bool SrvGame::Load(const std::string& hostPath, std::uint32_t identifier, std::optional<std::uint16_t> played) {
  const auto file = SrvReadWholeFile(hostPath, kMaxServerSaveBytes);
  if (!file) return false;
  const std::optional<ServerSave> read = ReadServerSave(*file);
  if (!read || read->identifier != identifier) return false;
  const ServerSave& save = *read;
  SrvSetup setup;
  setup.config.bytes = save.config;
  setup.settings.bytes = save.settings;
  if (played && (*played >= kMaxChapters || (*played & 7) >= setup.ChaptersPerGuild())) return false;
  // No player kept a copy of the file as that chapter: the loader's is none
  // (its header and game data both changed by hand, say), and played as
  // that chapter it could give no order.
  if (played && !save.kept[*played]) return false;

  // The guilds load into a list of their own first: the solar system's load
  // is the last step that can fail, and it changes nothing when it does.
  auto guilds = std::make_unique<CGuildList>(setup.ChaptersPerGuild());
  BlockReader rg(save.guilds);
  if (guilds->Load(rg) != LoadStatus::kOk) return false;
  // The units and designs need the loaded solar system and chapters in place:
  // what they replace is kept, to be put back when they do not load.
  std::vector<std::uint8_t> oldSolar, oldGuilds, oldRest;
  BlockWriter os(&oldSolar), og(&oldGuilds), orest(&oldRest);
  const bool kept = m_world.solar.Save(os) && m_world.guilds->Save(og) && SrvSaveWorldState(m_world, orest);
  BlockReader rs(save.solar);
  if (m_world.solar.Load(rs) != LoadStatus::kOk) return false;
  auto oldGuildList = std::move(m_world.guilds);
  const std::uint32_t oldTurn = m_world.turn, oldSeed = m_world.seed;
  const std::uint8_t oldPerGuild = m_world.chaptersPerGuild;
  m_world.AdoptLoaded(std::move(guilds), save.turn, save.seed, setup.ChaptersPerGuild());
  // The designs read take the loaded game's setting.
  const bool oldShipsScanned = m_world.allShipsScanned;
  m_world.allShipsScanned = setup.ShipsStartScanned();
  BlockReader rr(save.world);
  if (!SrvLoadWorldState(m_world, rr, save.version)) {
    BlockReader bs(oldSolar), br(oldRest);
    m_world.allShipsScanned = oldShipsScanned;
    m_world.AdoptLoaded(std::move(oldGuildList), oldTurn, oldSeed, oldPerGuild);
    if (kept) {
      m_world.solar.Load(bs);
      SrvLoadWorldState(m_world, br);
    }
    return false;
  }
  m_setup = setup;
  m_seed = save.seed;
  m_emailGame = save.emailGame;
  m_names40 = save.names;
  m_keptCopies = save.kept;
  m_world.scores = save.scores;
  m_turnDone = {};
  m_endedWithout = {};
  m_turnStartMs = m_nowMs;
  m_started = true;
  m_sight.Reset(m_world, SrvFogRules::From(m_setup));
  m_asteroidNews.Reset(m_world);
  m_classRanges = BuildClassStatRangesPacket(m_world);
  return true;
}

bool SrvGame::OnSaveOrLoad(std::uint32_t from, std::span<const std::uint8_t> packet, bool save) {
  if (!m_started) return RefuseAnswering(from, packet, "no game runs");
  if (HeldChapter(from) < 0) return RefuseAnswering(from, packet, "sender holds no chapter");
  SaveOrLoadPacket asked;
  if (!SaveOrLoadPacket::Parse(packet, &asked)) return RefuseAnswering(from, packet, "too short");
  // A save's name is the players' name for it: the blanks at its ends are no
  // part of it, as the players' programs drop them from their own halves. A
  // load's names a file as it stands.
  const std::string name = save ? TrimSaveFileName(asked.name) : asked.name;
  // The name becomes a file in the server's folder and must stay there.
  if (!IsPlainFileName(name)) return RefuseAnswering(from, packet, "unusable file name");
  const std::uint32_t identifier = asked.identifier;
  // A scenario's file lies with the installation's scenarios, never written.
  const bool scenario = !save && asked.fromScenarios == kLoadFromScenarios;
  if (scenario && m_scenarioFolder.empty()) return RefuseAnswering(from, packet, "the installation has no scenarios");
  const std::string path = (scenario ? m_scenarioFolder : m_folder) + name;
  if (save) {
    // Any player may save, and the folder holds the log and the players' own
    // files too: a save goes only to a name of the server's own kind, over
    // nothing but one of its own files, and one player's saves are counted.
    if (!IsSaveName(name)) return RefuseAnswering(from, packet, "not a name of a server save");
    if (!MayReplace(path)) return RefuseAnswering(from, packet, "names a file that is not a server save");
    // A guest may not put this game over another the host kept under that name.
    if (!MaySetUp(from) && HoldsAnotherGame(path, m_seed))
      return RefuseAnswering(from, packet, "a guest's save over a save of another game");
    SaveCount& count = m_saveCounts[from];
    if (count.turn != m_world.turn) count = {m_world.turn, 0, count.files};
    if (count.thisTurn >= kMaxSavesPerTurn) return RefuseAnswering(from, packet, "too many saves this turn");
    const bool newFile = std::find(count.files.begin(), count.files.end(), name) == count.files.end();
    if (newFile && count.files.size() >= kMaxSaveFilesPerPlayer)
      return RefuseAnswering(from, packet, "too many save files");
    ++count.thisTurn;
    const bool ok = Save(path, identifier);
    if (ok && newFile) count.files.push_back(name);
    m_log.Line("save of turn %u to \"%s\": %s", m_world.turn, name.c_str(), ok ? "done" : "failed");
    const auto done = SaveDonePacket{ok ? 1u : 0u}.Build();
    m_out.Send(from, SrvPacket(done.bytes.begin(), done.bytes.end()), true);
    // The others save their own copies under the same name and identifier;
    // a chapter whose state is still due has no game to save yet.
    if (ok) {
      const SrvPacket passed(packet.begin(), packet.begin() + 272);
      for (std::uint32_t p : m_players)
        if (p != from && !StateDue(p)) m_out.Send(p, passed, true);
    }
    return ok;
  }
  // The loader plays on as the chapter its copy was saved by, which may not
  // be the one it held: never one another player holds.
  const auto held = static_cast<std::uint16_t>(HeldChapter(from));
  const std::uint16_t played = asked.chapter;
  if (played < kMaxChapters && m_holder[played] != 0 && m_holder[played] != from)
    return RefuseAnswering(from, packet, "its chapter is another player's");
  bool loaded = Load(path, identifier, played);
  // The players' "asavebak.clt", a copy of their autosave, names the
  // autosave's file; so does an autosave a client could not write, the one
  // before standing. Either holds the moment of the server's backup.
  if (!loaded && !scenario && name == kAutosaveName) loaded = Load(m_folder + kAutosaveBackupName, identifier, played);
  // A file that does not load is the player's to be told of, as a save that
  // fails is: the packet asking for it was sound.
  if (!loaded) {
    m_log.Line("load of \"%s\" failed: the server file could not be loaded", name.c_str());
    AfterLoad(from, false);
    return false;
  }
  m_log.Line("loaded \"%s\" at turn %u", name.c_str(), m_world.turn);
  if (played != held) SeatPlayer(from, held, played);
  // A chapter whose state is still due has no copy to load: it gets the
  // loaded game whole once its front end is done (AfterLoad).
  const SrvPacket loadData(packet.begin(), packet.begin() + 276);
  m_seatAfterLoad.clear();
  m_loadedGame = identifier;
  m_loadedMs = m_nowMs;
  for (std::uint32_t p : m_players) {
    if (p == from || StateDue(p)) continue;
    m_out.Send(p, loadData, true);
    m_seatAfterLoad.push_back(p);
  }
  AfterLoad(from, true);
  return true;
}

SrvGame::SeatAfterLoad SrvGame::TakeSeatAfterLoad(std::uint32_t player, std::uint16_t chapter,
                                                  std::optional<std::uint32_t> copy) {
  const auto waiting = std::find(m_seatAfterLoad.begin(), m_seatAfterLoad.end(), player);
  if (waiting == m_seatAfterLoad.end()) return SeatAfterLoad::NotAwaited;
  m_seatAfterLoad.erase(waiting);
  const std::int32_t held = HeldChapter(player);
  if (held < 0) return SeatAfterLoad::NotAwaited;
  const auto seat = static_cast<std::uint16_t>(held);
  // Another game's copy, on whatever chapter, plays a world the server does
  // not have: none of its orders would be of this one. Nor is a copy that is
  // never shown known to be of the loaded game.
  if (copy != m_loadedGame) {
    SendAwayAfterLoad(player, seat, chapter, copy ? CopyUnplayable::AnotherGame : CopyUnplayable::Unshown);
    return SeatAfterLoad::SentAway;
  }
  // A chapter no player kept a copy of the loaded file as is one the game
  // lacks for this copy.
  const bool inGame =
      chapter < kMaxChapters && (chapter % kMaxChaptersPerGuild) < m_setup.ChaptersPerGuild() && m_keptCopies[chapter];
  if (inGame && m_holder[chapter] == player) return SeatAfterLoad::Seated;
  if (!inGame || m_holder[chapter] != 0) {
    SendAwayAfterLoad(player, seat, chapter,
                      inGame ? CopyUnplayable::AnotherPlayersChapter : CopyUnplayable::ChapterTheGameLacks);
    return SeatAfterLoad::SentAway;
  }
  SeatPlayer(player, seat, chapter);
  return SeatAfterLoad::Seated;
}

bool SrvGame::AwaitedAfterLoad(std::uint32_t player) const {
  return std::find(m_seatAfterLoad.begin(), m_seatAfterLoad.end(), player) != m_seatAfterLoad.end();
}

void SrvGame::SendAwayUnshownCopies() {
  if (m_seatAfterLoad.empty() || m_nowMs - m_loadedMs < kCopyShownWaitMs) return;
  for (const std::uint32_t player : std::vector(m_seatAfterLoad)) TakeSeatAfterLoad(player, kMaxChapters, std::nullopt);
}

void SrvGame::SendAwayAfterLoad(std::uint32_t player, std::uint16_t held, std::uint16_t copy, CopyUnplayable why) {
  if (why == CopyUnplayable::AnotherGame || why == CopyUnplayable::Unshown)
    m_log.Line("player %u's copy %s: the player leaves the game; chapter %u is computer-held from now on", player,
               why == CopyUnplayable::Unshown ? "of the loaded game was not shown" : "is not of the loaded game", held);
  else
    m_log.Line(
        "player %u's copy of the loaded game plays chapter %u, %s: the player leaves the game; chapter %u is "
        "computer-held from now on",
        player, copy,
        why == CopyUnplayable::AnotherPlayersChapter ? "another player's"
                                                     : "one the game lacks or no copy of the file was kept as",
        held);
  const auto removal = SentAwayPacket{{player}, why == CopyUnplayable::Unshown ? 1u : 0u}.Build();
  m_out.Send(player, SrvPacket(removal.bytes.begin(), removal.bytes.end()), true);
  m_holder[held] = 0;
  m_heldChat[held].clear();
  SendPlayerId(held);
  // The loaded turn may have waited for that chapter alone.
  for (std::uint16_t c = 0; c < kMaxChapters; ++c)
    if (m_holder[c] != 0 && !m_turnDone[c]) return;
  ResolveTurn();
}

void SrvGame::SeatPlayer(std::uint32_t player, std::uint16_t held, std::uint16_t played) {
  m_holder[held] = 0;
  m_heldChat[held].clear();
  m_holder[played] = player;
  m_log.Line("player %u plays chapter %u of the loaded game; chapter %u is computer-held from now on", player, played,
             held);
  SendPlayerId(held);
  SendPlayerId(played);
}

SrvPacket SrvGame::Autosave() {
  // The players are asked for their halves with the turn's results and write
  // them once they have taken those in: each side holds the game as the turn
  // its file names begins.
  // A player's copy passes for the game's by the identifier alone, so it is
  // drawn from the system's randomness, not from the world's seed, which two
  // games may share (a fixed one, or two servers started in one second). It
  // is never the failure's 0, nor the last autosave's, which the backup now
  // carries, so that a load of either finds its own.
  std::uint32_t identifier = std::random_device{}();
  while (identifier == kAutosaveFailed || identifier == m_lastAutosave) ++identifier;
  std::vector<std::uint8_t> bytes;
  if (!FileImage(identifier, bytes) ||
      !SrvWriteFileDurablyKeeping(m_folder + kAutosaveName, m_folder + kAutosaveBackupName, bytes)) {
    m_log.Line("autosave of turn %u failed: the players keep their last autosave", m_world.turn);
    identifier = kAutosaveFailed;
  } else {
    m_lastAutosave = identifier;
  }
  const auto p = BuildAutosaveRequestPacket(identifier);
  return SrvPacket(p.bytes.begin(), p.bytes.end());
}
