#include "Game/save/EmailTurn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "Game/base/ByteStream.h"
#include "Game/base/ClientShell.h"
#include "Game/base/GInstData.h"
#include "Game/base/Packets.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/model/GNotifyCodes.h"
#include "Game/model/GViewNotices.h"
#include "Game/net/EmailGamePacket.h"
#include "Game/net/NetDispatcher.h"
#include "Game/net/NetSession.h"
#include "Game/save/GameLoader.h"
#include "Game/save/SafeWrite.h"
#include "Game/save/SaveGame.h"
#include "platform/core/process.h"

namespace {

constexpr std::size_t kSuffixSize = 4;  // ".s03"
constexpr std::size_t kNamePacketSize = 44;

std::string WithoutSuffix(const std::string& gameName) {
  return gameName.size() >= kSuffixSize ? gameName.substr(0, gameName.size() - kSuffixSize) : std::string();
}

std::string TwoDigits(std::uint16_t chapter) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(chapter % 100));
  return text;
}

// The chapter number of G's last two characters; -1 when they are not digits.
int ChapterOfName(const std::string& g) {
  if (g.size() < 2 || g[g.size() - 2] < '0' || g[g.size() - 2] > '9' || g.back() < '0' || g.back() > '9') return -1;
  return (g[g.size() - 2] - '0') * 10 + (g.back() - '0');
}

// The turn G's name is of ("<game>-<turn>.snn"); none when its name carries
// no turn. A number too large for a turn is kept too large.
std::optional<std::uint64_t> TurnOfName(const std::string& g) {
  const std::string stem = WithoutSuffix(g);
  const std::size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size() ||
      stem.find_first_not_of("0123456789", dash + 1) != std::string::npos)
    return std::nullopt;
  constexpr std::uint64_t kNoTurn = std::uint64_t{1} << 32;
  std::uint64_t turn = 0;
  for (std::size_t i = dash + 1; i < stem.size(); ++i) turn = std::min(turn * 10 + (stem[i] - '0'), kNoTurn);
  return turn;
}

// Whether the file stands at its end: a record that cannot be read whole
// anywhere else is damage, not the end of the turn.
bool AtEnd(plat::FILE* fp) {
  const long at = plat::ftell(fp);
  if (at < 0 || plat::fseek(fp, 0, SEEK_END) != 0) return false;
  const long end = plat::ftell(fp);
  plat::fseek(fp, at, SEEK_SET);
  return end == at;
}

void CloseEmailInput(CNetSession& session) { session.game.emailInput.reset(); }

// The game the input is of, from its first record; an input of an earlier
// build names none, and its first packet is left to be played.
std::uint32_t ReadEmailGame(plat::FILE* fp) {
  const long at = plat::ftell(fp);
  FileReader r(fp);
  std::array<std::uint8_t, kEmailGamePacketSize> record{};
  std::uint32_t game = kNoEmailGame;
  if (r.U32() == record.size() && r.ReadBytes(record) && ParseEmailGamePacket(record, &game)) return game;
  plat::fseek(fp, at, SEEK_SET);
  return kNoEmailGame;
}

// Named by the process that writes it, as the server's temporaries are, so
// that a server starting beside a program still playing leaves it be.
std::string TemporaryOf(const std::string& turnFile) {
  return turnFile + kEmailTemporarySuffix + std::to_string(plat::GetCurrentProcessId());
}

// A turn that is not played leaves no turn file. The player is told `text`
// (with `arg`), if any.
bool GiveUpEmailTurn(CNetSession& session, const char* text, const char* arg = nullptr) {
  CloseEmailInput(session);
  DropEmailTurn(session);
  if (text != nullptr) ClientShell().ShowTextBox(text, arg);
  return false;
}

}  // namespace

NameFault CheckEmailGameName(std::string_view game) {
  return game.size() > kMaxEmailGameName ? NameFault::kTooLong : CheckNameStem(game);
}

bool IsEmailGameName(std::string_view game) { return CheckEmailGameName(game) == NameFault::kNone; }

std::string EmailInputFileName(const std::string& gameName) { return g_instData.GetEmailPath() + gameName; }

std::string EmailTurnFileName(const std::string& gameName, std::uint16_t chapter) {
  return g_instData.GetEmailPath() + WithoutSuffix(gameName) + ".c" + TwoDigits(chapter);
}

std::string EmailClientFileName(const std::string& gameName, std::uint16_t chapter) {
  return WithoutSuffix(gameName) + "-" + TwoDigits(chapter) + ".ecl";
}

int ReadEmailInputFile(CNetSession& session, std::uint16_t localChapter) {
  CloseEmailInput(session);
  session.game.emailInput.reset(plat::fopen(EmailInputFileName(session.game.emailGameName).c_str(), "rb"));
  session.game.emailHeader = 0;
  session.game.emailGame = kNoEmailGame;
  session.game.emailInputDamaged = false;
  session.game.emailTurnFile.clear();
  std::uint64_t playing = 0;
  if (session.game.emailInput != nullptr) {
    FileReader r(session.game.emailInput.get());
    session.game.emailHeader = r.U32();
    // The first turn's file carries the turn itself; every later one the
    // turn its results close, and the player plays the one after it: the
    // turn file names the turn played, which the server compares with its own.
    playing = session.game.emailHeader == kEmailSkipReload ? r.U32() : session.game.emailHeader + std::uint64_t{1};
    // A file too short for its header holds no packets: it is not kept open.
    if (!r.Ok()) {
      CloseEmailInput(session);
      session.game.emailHeader = 0;
      playing = 0;
    } else if (const auto named = TurnOfName(session.game.emailGameName); named && *named != playing) {
      // Played, its turn would be refused by the host as another turn's:
      // it is damage, told before anything is written.
      session.game.emailInputDamaged = true;
      CloseEmailInput(session);
      return ChapterOfName(session.game.emailGameName);
    }
    if (session.game.emailInput != nullptr) session.game.emailGame = ReadEmailGame(session.game.emailInput.get());
  }
  const std::string turnFile = EmailTurnFileName(session.game.emailGameName, localChapter);
  if (plat::FILE* out = plat::fopen(TemporaryOf(turnFile).c_str(), "wb")) {
    FileWriter(out).U32(static_cast<std::uint32_t>(playing));
    plat::fclose(out);
    session.game.emailTurnFile = turnFile;
  }
  return ChapterOfName(session.game.emailGameName);
}

bool WriteEmailPacket(CNetSession& session, const std::uint8_t* packet, std::uint32_t length) {
  if (session.game.emailTurnFile.empty()) return false;
  plat::FILE* out = plat::fopen(TemporaryOf(session.game.emailTurnFile).c_str(), "ab");
  bool ok = out != nullptr;
  if (out != nullptr) {
    FileWriter w(out);
    w.U32(length);
    w.WriteBytes(std::span(packet, length));
    ok = w.Ok();
    ok = plat::fclose(out) == 0 && ok;
  }
  if (!ok) DropEmailTurn(session);
  return ok;
}

bool FinishEmailTurn(CNetSession& session) {
  const std::string turnFile = std::exchange(session.game.emailTurnFile, std::string());
  if (turnFile.empty()) return false;
  const std::string temporary = TemporaryOf(turnFile);
  // "c": the flush forces the turn to the disk before the rename makes it
  // the turn file.
  plat::FILE* fp = plat::fopen(temporary.c_str(), "abc");
  bool ok = fp != nullptr;
  if (fp != nullptr) {
    ok = plat::fflush(fp) == 0;
    ok = plat::fclose(fp) == 0 && ok;
  }
  if (!ok) {
    DropFileAside(temporary);
    return false;
  }
  return PutFileInPlace(temporary, turnFile);
}

void DropEmailTurn(CNetSession& session) {
  const std::string turnFile = std::exchange(session.game.emailTurnFile, std::string());
  if (!turnFile.empty()) DropFileAside(TemporaryOf(turnFile));
}

int ReadEmailPacket(CNetSession& session, std::span<std::uint8_t> buffer, std::uint32_t* length) {
  if (session.game.emailInput == nullptr) return kEmailNoPacket;
  if (AtEnd(session.game.emailInput.get())) {
    CloseEmailInput(session);
    return kEmailNoPacket;
  }
  FileReader r(session.game.emailInput.get());
  const std::uint32_t n = r.U32();
  if (!r.Ok() || n > kMaxPacketSize || n > buffer.size() || !r.ReadBytes(buffer.first(n))) {
    session.game.emailInputDamaged = true;
    CloseEmailInput(session);
    return kEmailNoPacket;
  }
  *length = n;
  return 0;
}

bool ProcessEmailTurn(CNetSession& session) {
  // An input whose header already showed damage is not played at all.
  if (session.game.emailInputDamaged) return GiveUpEmailTurn(session, "EMAILERR");
  if (session.game.emailHeader < kEmailSkipReload) {
    // Between turns the program holds no game: the chapter is the
    // application's, or the one the input file is addressed to.
    const std::uint16_t chapter =
        g_gameData != nullptr
            ? g_gameData->localChapterId
            : ClientShell().AppChapterId(static_cast<std::uint16_t>(ChapterOfName(session.game.emailGameName)));
    const std::string save = EmailClientFileName(session.game.emailGameName, chapter);
    // A player's machine keeps the saves of every earlier game of the name:
    // one of another game would play that game's world as this one's.
    const std::uint32_t saved = ReadEmailClientGame(save.c_str());
    if (session.game.emailGame != kNoEmailGame && saved != kNoEmailGame && saved != session.game.emailGame)
      return GiveUpEmailTurn(session, "EMAILOTH", save.c_str());
    // The state kept under this chapter's name must be this chapter's: a
    // renamed or foreign file would play its turn as another chapter, whose
    // every move the server refuses.
    if (!CGameLoader::ForEmail(save.c_str()).Load() || g_gameData->localChapterId != chapter)
      return GiveUpEmailTurn(session, "EMAILCSE");
    g_gameData->emailGame = true;
    g_gameData->turn = session.game.emailHeader;
    if (g_gameData->notifications) g_gameData->notifications->Clear(kAllChapters);
    g_gameData->pieces.ClearForeignUnitsInSpace();
    ClientShell().DeleteReplayFiles();
  }
  if (g_gameData == nullptr) return GiveUpEmailTurn(session, nullptr);
  while (DispatchPacket(session) != 0) {
  }
  // A damaged input, or a first one that brought no world, leaves nothing
  // that could be played or sent back.
  if (session.game.emailInputDamaged || g_gameData->solarDB.GetAsteroid(0) == nullptr)
    return GiveUpEmailTurn(session, "EMAILERR");
  CGameData& game = *g_gameData;
  if (game.notifications)
    game.notifications->Add(game.localChapterId, notify::kGameEvent, notify::kTurnComplete, nullptr, nullptr, 0, 0,
                            0xFFFFFFFFu);
  if (session.game.emailHeader + 1 < 0xFFFFFFFFu) game.turn = session.game.emailHeader + 1;
  CloseEmailInput(session);

  const char* name = ClientShell().PlayerName();
  std::array<std::uint8_t, kNamePacketSize> packet{};
  plat::ByteWriter w(packet);
  w.WriteAt<std::uint16_t>(0, PKT_PLAYER_NAME);
  w.WriteAt<std::uint16_t>(8, game.localChapterId);
  std::snprintf(reinterpret_cast<char*>(packet.data() + 10), kNamePacketSize - 10, "%s", name);
  session.Send(kAllPlayersSlot, packet.data(), kNamePacketSize);
  ClientShell().PostToMainWindow(WM_NET_GAME_STARTED);

  game.solarDB.AdvanceTurn();
  if (CGChapter* local = game.GetLocalChapter()) {
    local->RecordTurnStatistics();
    local->SetName(name);
  }
  ViewNotices().ScrollNotificationsToTop();
  return true;
}
