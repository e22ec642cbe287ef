#include "server/email/SrvEmail.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Game/base/GInstData.h"
#include "Game/base/Packets.h"
#include "Game/net/EmailGamePacket.h"
#include "Game/net/SessionPackets.h"
#include "Game/rules/GRulesPackets.h"
#include "platform/core/bytes.h"
#include "platform/core/dospath.h"
#include "server/SrvDurableFile.h"
#include "server/SrvGame.h"
#include "server/email/SrvEarlierGame.h"
#include "server/email/SrvEmailInfo.h"

namespace {

constexpr std::uint32_t kFirstTurnHeader = 0xFFFFFFFE;
// A turn's orders are a few hundred packets of at most 1056 bytes.
constexpr std::size_t kMaxTurnFileBytes = 4u << 20;

// Keeps what each chapter's player would have been sent.
struct FileOutbox : SrvOutbox {
  std::map<std::uint32_t, std::vector<SrvPacket>> sent;
  void Send(std::uint32_t player, const SrvPacket& packet, bool) override { sent[player].push_back(packet); }
};

template <std::size_t N>
std::vector<std::uint8_t> Bytes(const PacketImage<N>& p) {
  return {p.bytes.begin(), p.bytes.end()};
}

void WriteRecord(plat::ByteWriter& w, std::span<const std::uint8_t> packet) {
  w.Write(static_cast<std::uint32_t>(packet.size()));
  w.WriteBytes(packet);
}

// `turn` is written after the first-turn header, or is the header itself.
// The game's number comes first, when the game has one.
bool WriteInputFile(const std::string& path, std::uint32_t turn, bool first, std::uint32_t number,
                    const std::vector<SrvPacket>& packets) {
  plat::ByteWriter w;
  if (first) w.Write(kFirstTurnHeader);
  w.Write(turn);
  if (number != kNoEmailGame) WriteRecord(w, BuildEmailGamePacket(number).bytes);
  for (const SrvPacket& p : packets) WriteRecord(w, p);
  return SrvWriteFileDurably(path, w.Data());
}

// "<game>-<turn>.<kind><chapter 2 digits>", a player's file of that turn.
std::string PlayerFileName(const std::string& game, std::uint32_t turn, char kind, std::uint32_t chapter) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%u.%c%02u", turn, kind, chapter % 100);
  return game + suffix;
}

// The game a file named on the command line belongs to: the server file's
// name, or a player's file's without its "-<turn>".
std::string GameOfFile(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  const std::string stem = file.substr(0, dot);
  if (dot != std::string::npos && file.compare(dot, std::string::npos, kEmailServerFileExtension) == 0) return stem;
  const std::size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size() ||
      stem.find_first_not_of("0123456789", dash + 1) != std::string::npos)
    return stem;
  return stem.substr(0, dash);
}

// Writes each chapter's input file of `turn` of `srv`'s game; false, logged,
// when one cannot be written.
bool WriteInputFiles(const std::string& folder, const std::string& game, std::uint32_t turn, std::uint32_t header,
                     bool first, const SrvGame& srv, const FileOutbox& out, SrvLog& log) {
  for (const auto& [player, packets] : out.sent) {
    const std::string name = PlayerFileName(game, turn, 's', player - 1);
    if (!WriteInputFile(folder + name, header, first, srv.EmailGame(), packets)) {
      log.Line("e-mail game \"%s\": the input file %s cannot be written", game.c_str(), name.c_str());
      return false;
    }
  }
  return true;
}

// Names each file of the folder that is named as a turn file of this turn
// but is no chapter's of the game (`own`): it is passed over, and said so.
void LogForeignTurnFiles(const std::string& folder, const std::string& game, std::uint32_t turn,
                         const std::set<std::string>& own, SrvLog& log) {
  // Any chapter's name without its two digits.
  const std::string first = PlayerFileName(game, turn, 'c', 0);
  const std::string prefix = first.substr(0, first.size() - 2);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && own.count(name) == 0)
      log.Line("%s: skipped, not the turn file of a chapter of this game", name.c_str());
  }
}

// A game is played by its rules or not at all: without them it would have no
// designs and no units, and a turn would lose every unit the game holds.
bool RulesRead(SrvGame& game, SrvLog& log) {
  std::string fault;
  if (game.LoadRules(&fault)) return true;
  log.Alarm("the rules file \"%s\" is missing or damaged: no game can be played without it", fault.c_str());
  return false;
}

// A number of the game's own, drawn afresh for each creation: a world's seed
// may be given again (QUENSRVR_SEED), and a game made from it is another game.
std::uint32_t DrawEmailGame() {
  std::random_device device;
  return std::uniform_int_distribution<std::uint32_t>(kNoEmailGame + 1)(device);
}

}  // namespace

// Applies chapter `chapter`'s client turn file when it is of the running
// turn: its records in order, then its end of turn. False when it is absent,
// of another turn, without records or malformed (what came before a bad record stays applied,
// as the client sent it).
bool ApplyClientTurnFile(SrvGame& game, const std::string& path, std::uint16_t chapter, SrvLog& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxTurnFileBytes) return false;
  }
  plat::ByteReader r(bytes);
  std::uint32_t turn = 0;
  if (!r.Read(turn) || turn != game.World().turn) {
    log.Line("%s: not a turn file of turn %u", path.c_str(), game.World().turn);
    return false;
  }
  // A played turn always holds the player's name packet: a file of its turn
  // alone is a turn begun and never played, not the chapter's turn.
  if (r.Remaining() == 0) {
    log.Line("%s: holds no orders, passed over", path.c_str());
    return false;
  }
  const std::uint32_t player = chapter + 1u;
  std::uint32_t length = 0;
  while (r.Read(length)) {
    if (length > kMaxPacketSize || length > r.Remaining()) {
      log.Line("%s: a record of %u bytes", path.c_str(), length);
      return false;
    }
    std::vector<std::uint8_t> packet(length);
    r.ReadBytes(packet);
    game.Receive(player, packet);
  }
  game.Receive(player, Bytes(EndTurnPacket{turn}.Build()));
  return true;
}

std::string EmailFolder() {
  CInstData inst;
  const char* email = inst.GetEmailPath();
  if (email != nullptr && *email != '\0') {
    if (const auto dir = plat::ResolveDosPath(email)) return dir->string() + "/";
  }
  return "";
}

bool CreateEmailGame(const std::string& folder, const std::string& game, std::uint32_t seed, SrvLog& log) {
  FileOutbox out;
  SrvGame srv(out, log, SrvInstalledAsteroidNames(), seed, folder);
  if (!RulesRead(srv, log)) return false;
  // The e-mail screen leaves the player's set-up behind; without it the
  // front end's start values hold.
  SrvSetup setup;
  if (const int taken = SrvTakeEmailInfo(SrvReadEmailInfo(game), setup); taken > 0) {
    srv.UseSetup(setup);
    log.Line("e-mail game \"%s\": %d set-up values from its information file", game.c_str(), taken);
  }
  srv.SeatEveryChapter();
  srv.SetEmailGame(DrawEmailGame());
  out.sent.clear();
  if (!srv.Receive(1, Bytes(PacketImage<12>(PKT_START)))) return false;
  // The earlier game's files would stand beside the new game's, of other
  // chapters and another world, and its turn files would be taken as orders
  // of the new game's chapters; until the new game is whole they are kept.
  SrvEarlierGame earlier(folder, game, log);
  if (!earlier.SetAside()) return false;
  if (!srv.Save(folder + game + kEmailServerFileExtension, kEmailGameIdentifier)) {
    log.Line("e-mail game \"%s\": the server file cannot be written", game.c_str());
    return false;
  }
  if (!WriteInputFiles(folder, game, 0, 0, true, srv, out, log) || !earlier.Drop()) return false;
  log.Line("e-mail game \"%s\" created: %zu chapters", game.c_str(), out.sent.size());
  return true;
}

bool ProcessEmailTurn(const std::string& folder, const std::string& file, SrvLog& log) {
  const std::string game = GameOfFile(file);
  FileOutbox out;
  // A world the turn makes anew (a restart) is named as the first was.
  SrvGame srv(out, log, SrvInstalledAsteroidNames(), 0, folder);
  if (!RulesRead(srv, log)) return false;
  if (!srv.Load(folder + game + kEmailServerFileExtension, kEmailGameIdentifier)) {
    log.Line("e-mail game \"%s\": its server file cannot be read", game.c_str());
    return false;
  }
  srv.SeatEveryChapter();
  PacketImage<12> noAutosave(PKT_AUTOSAVE);
  srv.Receive(1, Bytes(noAutosave));
  const std::uint32_t turn = srv.World().turn;
  int applied = 0;
  std::set<std::string> own;
  for (std::uint16_t c = 0; c < kMaxChapters; ++c) {
    if (srv.Holder(c) == 0) continue;
    const std::string name = PlayerFileName(game, turn, 'c', c);
    own.insert(name);
    if (ApplyClientTurnFile(srv, folder + name, c, log)) ++applied;
  }
  LogForeignTurnFiles(folder, game, turn, own, log);
  if (srv.World().turn == turn) srv.EndTurnNow();
  if (!srv.Save(folder + game + kEmailServerFileExtension, kEmailGameIdentifier)) {
    log.Line("e-mail game \"%s\": the server file cannot be written", game.c_str());
    return false;
  }
  // Its header names the turn resolved; the client plays the one after it.
  if (!WriteInputFiles(folder, game, turn + 1, turn, false, srv, out, log)) return false;
  log.Line("e-mail game \"%s\": turn %u processed with %d turn files", game.c_str(), turn, applied);
  return true;
}
