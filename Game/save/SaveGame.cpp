#include "Game/save/SaveGame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Game/base/ByteStream.h"
#include "Game/base/ClientShell.h"
#include "Game/base/GBlockStream.h"
#include "Game/base/GInstData.h"
#include "Game/base/GPersist.h"
#include "Game/base/PacketSink.h"
#include "Game/base/Packets.h"
#include "Game/model/GGameData.h"
#include "Game/net/EmailGamePacket.h"
#include "Game/save/FileNameRule.h"
#include "Game/save/SafeWrite.h"
#include "platform/core/dospath.h"
#include "platform/core/process.h"
#include "platform/core/random.h"

namespace {

constexpr std::uint16_t kMaxPackedFiles = 0xFFFF;
// What an e-mail client file ends with: the mark, then the game's number.
constexpr std::uint32_t kEmailGameMark = 0x474D4551;  // "QEMG"
constexpr long kEmailGameTailSize = 8;

std::string EmailClientPath(const char* name) {
  return g_instData.GetEmailPath() + StripExtension(name ? name : "") + ".ecl";
}

std::vector<std::string> MatchingFiles(const std::string& directory, const char* pattern) {
  std::vector<std::string> names;
  plat::_finddata_t found;
  const std::intptr_t search = plat::_findfirst((directory + pattern).c_str(), &found);
  if (search == -1) return names;
  do {
    if ((found.attrib & plat::_A_SUBDIR) == 0) names.emplace_back(found.name);
  } while (names.size() < kMaxPackedFiles && plat::_findnext(search, &found) == 0);
  plat::_findclose(search);
  return names;
}

// u16 count, then each file as u32 length and its bytes; a file that cannot
// be read is packed empty.
bool PackFiles(FileWriter& w, const std::string& directory, const char* pattern) {
  const std::vector<std::string> names = MatchingFiles(directory, pattern);
  w.U16(static_cast<std::uint16_t>(names.size()));
  for (const std::string& name : names) {
    const auto bytes = plat::ReadWholeFile(directory + name);
    if (!bytes || bytes->size() > 0xFFFFFFFFu) {
      w.U32(0);
      continue;
    }
    w.U32(static_cast<std::uint32_t>(bytes->size()));
    w.WriteBytes(std::span<const std::uint8_t>(*bytes));
  }
  return w.Ok();
}

void CloseProgress() { ClientShell().CloseProgress(); }

void CopyName(std::span<std::uint8_t> packet, const std::string& name) {
  const std::size_t n = std::min(name.size(), kSavePacketNameSize - 1);
  std::memcpy(packet.data() + 8, name.data(), n);
}

// The files the player's own saves stand in until the server answers,
// "<name>.clt.own<process>-<N>.tmp": named apart from the temporary file of
// any other write, one a save (an earlier save of the same name may still
// wait in its own), and by the process that writes them. Players on one
// installation share its save folder, and another program's may still wait
// for its answer: a program clears only its own and those of programs gone.
constexpr std::string_view kOwnAsideMark = ".clt.own";

// The first free one of this process beside `path`; empty when every one is
// taken.
std::string FreeAside(const std::string& path) {
  constexpr int kMostAsides = 64;
  const std::string mine =
      StripExtension(path) + std::string(kOwnAsideMark) + std::to_string(plat::GetCurrentProcessId()) + "-";
  for (int i = 0; i < kMostAsides; ++i) {
    std::string aside = mine + std::to_string(i) + ".tmp";
    if (!plat::GetFileWriteTime(aside)) return aside;
  }
  return {};
}

// The process that wrote the own save's file aside named `file`; none for
// any other file.
std::optional<plat::DWORD> AsideWriter(std::string_view file) {
  const std::size_t mark = file.rfind(kOwnAsideMark);
  const std::size_t dash = file.rfind('-');
  if (mark == std::string_view::npos || dash == std::string_view::npos || dash < mark || !file.ends_with(".tmp"))
    return std::nullopt;
  const char* first = file.data() + mark + kOwnAsideMark.size();
  const char* last = file.data() + dash;
  plat::DWORD writer = 0;
  const auto [end, error] = std::from_chars(first, last, writer);
  if (first == last || end != last || error != std::errc()) return std::nullopt;
  return writer;
}

// The save proper, in place or aside (SafeWrite.h) under a progress dialog.
SaveOutcome SaveAs(const std::string& name, std::uint32_t identifier, bool aside) {
  SaveOutcome outcome{SaveOutcome::End::CannotCreate, {name, {}}};
  const std::string path = g_instData.GetSavePath() + name;
  if (aside && (outcome.file.aside = FreeAside(path)).empty()) return outcome;
  const std::string serverFile = ReplaceExtension(name, ".svr");
  const auto body = [&](plat::FILE* fp) { return WriteSaveFile(fp, identifier, serverFile.c_str()) != 0; };
  ClientShell().OpenProgress("SAVEGAME", 0);
  const WriteResult result = aside ? WriteFileAside(outcome.file.aside, body) : WriteFileSafely(path, body);
  CloseProgress();
  if (result == WriteResult::Written) outcome.end = SaveOutcome::End::Written;
  if (result == WriteResult::Failed) outcome.end = SaveOutcome::End::Failed;
  return outcome;
}

}  // namespace

int WriteSaveFile(plat::FILE* fp, std::uint32_t identifier, const char* serverFileName) {
  if (g_gameData == nullptr || fp == nullptr) return 0;
  CGameData& game = *g_gameData;
  FileWriter w(fp);
  w.U8(kSaveVersion);
  w.U32(identifier);
  w.U32(game.turn);
  w.U32(game.GetLocalGuildIndex());
  if (serverFileName != nullptr) {
    const std::size_t n = std::min<std::size_t>(std::strlen(serverFileName), 254);
    w.U8(static_cast<std::uint8_t>(n + 1));
    w.WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(serverFileName), n));
    w.U8(0);
  }
  w.U16(game.localChapterId);
  w.U8(game.chaptersPerGuild);
  if (!w.Ok()) return 0;
  if (game.Save(fp) == 0) return 0;
  if (WriteValidityByte(fp) == 0) return 0;
  // The application writes no block while no view is up, and says 0; that
  // is no failure of the save. A write that fails leaves the file in error,
  // which the safe write finds before the file takes the old one's place.
  ClientShell().SaveAppState(fp);
  const std::string saveDir = g_instData.GetSavePath();
  if (!PackFiles(w, saveDir, "*.rpl") || !PackFiles(w, saveDir, "*.trp")) return 0;
  return 1;
}

bool WriteSaveFileAs(const std::string& directory, const std::string& name, std::uint32_t identifier) {
  const std::string serverFile = ReplaceExtension(name, ".svr");
  return WriteFileSafely(directory + name, [&](plat::FILE* fp) {
           return WriteSaveFile(fp, identifier, serverFile.c_str()) != 0;
         }) == WriteResult::Written;
}

SaveOutcome SaveGame(std::span<const std::uint8_t> request, const char* chosen) {
  if (g_gameData == nullptr) return {};
  if (!request.empty()) {
    if (request.size() < kSavePacketSize) return {};
    const char* text = reinterpret_cast<const char*>(request.data() + 8);
    const std::string requested(text, strnlen(text, kSavePacketNameSize));
    // The name comes from another machine: it may only name a file in the
    // save directory, and is the name the server saved its half under.
    const std::string name = ReplaceExtension(TrimSaveFileName(requested), ".clt");
    if (CheckSaveFileName(name, "clt") != NameFault::kNone) return {};
    std::uint32_t identifier = 0;
    plat::ByteReader(request).ReadAt(264, identifier);
    const std::string path = g_instData.GetSavePath() + name;
    if (plat::GetFileWriteTime(path) && !ClientShell().AskYesNo("SAVEYSNO", name.c_str())) return {};
    return SaveAs(name, identifier, false);
  }

  std::string asked;
  if (chosen == nullptr) {
    if (!ClientShell().ChooseSaveName(&asked)) return {};
    chosen = asked.c_str();
  }
  if (chosen[0] == '\0' || chosen[0] == '.') return {};
  const std::string name = ReplaceExtension(TrimSaveFileName(chosen), ".clt");
  if (CheckSaveFileName(name, "clt") != NameFault::kNone) return {SaveOutcome::End::CannotCreate, {chosen, {}}};
  const std::uint32_t identifier = (g_gameData->turn << 16) + static_cast<std::uint32_t>(plat::rand() % 65535);
  SaveOutcome outcome = SaveAs(name, identifier, true);
  if (!outcome) return outcome;
  std::array<std::uint8_t, kSavePacketSize> packet{};
  plat::ByteWriter pw(packet);
  pw.WriteAt<std::uint16_t>(0, PKT_SAVE_GAME);
  CopyName(packet, ReplaceExtension(name, ".svr"));
  pw.WriteAt<std::uint32_t>(264, identifier);
  pw.WriteAt<std::uint16_t>(268, g_gameData->localChapterId);
  PacketSink().SendToAll(packet);
  return outcome;
}

bool SettleOwnSave(const SaveFile& save, bool serverSaved) {
  if (save.aside.empty()) return serverSaved;
  const std::string path = g_instData.GetSavePath() + save.name;
  if (!serverSaved) {
    DropFileAside(save.aside);
    return false;
  }
  if (!PutFileInPlace(save.aside, path)) return false;
  ClientShell().OwnSaveWritten(save.name);
  return true;
}

void DropOwnSavesAside() {
  const std::string dir = g_instData.GetSavePath();
  const plat::DWORD self = plat::GetCurrentProcessId();
  for (const std::string& name : MatchingFiles(dir, "*.tmp")) {
    const std::optional<plat::DWORD> writer = AsideWriter(name);
    if (writer && (*writer == self || !plat::ProcessRuns(*writer))) plat::remove((dir + name).c_str());
  }
}

bool AutoSave(std::uint32_t identifier) {
  if (g_gameData == nullptr) return false;
  const std::string dir = g_instData.GetSavePath();
  // Without its backup the old autosave would be gone before the new one is
  // safe: no backup, no autosave.
  if (const auto old = plat::ReadWholeFile(dir + "autosave.clt")) {
    const bool copied = WriteFileSafely(dir + "asavebak.clt", [&](plat::FILE* fp) {
                          return plat::fwrite(old->data(), 1, old->size(), fp) == old->size();
                        }) == WriteResult::Written;
    if (!copied) return false;
  }
  return WriteSaveFileAs(dir, "autosave.clt", identifier);
}

bool WriteEmailClientFile(const char* name, std::uint32_t game) {
  if (g_gameData == nullptr || name == nullptr || !IsPlainFileName(name)) return false;
  return WriteFileSafely(EmailClientPath(name), [&](plat::FILE* fp) {
           if (WriteSaveFile(fp, kEmailSaveIdentifier, nullptr) == 0) return false;
           FileWriter w(fp);
           w.U32(kEmailGameMark);
           w.U32(game);
           return w.Ok();
         }) == WriteResult::Written;
}

std::uint32_t ReadEmailClientGame(const char* name) {
  plat::FILE* fp = plat::fopen(EmailClientPath(name).c_str(), "rb");
  if (fp == nullptr) return kNoEmailGame;
  FileReader r(fp);
  std::uint32_t mark = 0;
  std::uint32_t game = kNoEmailGame;
  if (plat::fseek(fp, -kEmailGameTailSize, SEEK_END) == 0) {
    mark = r.U32();
    game = r.U32();
  }
  const bool read = r.Ok() && mark == kEmailGameMark;
  plat::fclose(fp);
  return read ? game : kNoEmailGame;
}

bool ReadSaveHeader(plat::FILE* fp, bool email, SaveHeader* out) {
  FileReader r(fp);
  SaveHeader h;
  r.Read(h.version);
  r.Read(h.identifier);
  if (h.version > 1) {
    r.Read(h.turn);
    r.Read(h.guild);
  }
  if (!email) {
    const std::uint8_t n = r.U8();
    std::array<std::uint8_t, 255> text{};
    r.ReadBytes(std::span(text.data(), n));
    h.serverFile.assign(reinterpret_cast<const char*>(text.data()),
                        strnlen(reinterpret_cast<const char*>(text.data()), n));
  }
  if (!r.Ok() || h.version == 0 || h.version > kSaveVersion) return false;
  *out = std::move(h);
  return true;
}

bool ReadSaveChapter(plat::FILE* fp, SaveHeader* out) {
  FileReader r(fp);
  const std::uint16_t chapter = r.U16();
  const std::uint8_t perGuild = r.U8();
  // A chapter the game cannot have would be played as nobody's.
  const bool playing = chapter < kMaxChapters && (chapter % kMaxChaptersPerGuild) < perGuild;
  if (!r.Ok() || perGuild == 0 || perGuild > kMaxChaptersPerGuild || (!playing && chapter != kMaxChapters))
    return false;
  // The server seats the player on the header's chapter and holds its half
  // at the header's turn, while the game data plays its own chapter and
  // counts its own turns (a turn's end names it): a file whose two disagree
  // in any of them is damaged. The file is left where the game data begins.
  const long gameData = plat::ftell(fp);
  if (gameData < 0) return false;
  BlockReader head(fp);
  CGameData::SavedPlayer played;
  const bool named = CGameData::ReadSavedPlayer(head, &played);
  if (plat::fseek(fp, gameData, SEEK_SET) != 0 || !named || played.localChapter != chapter ||
      played.chaptersPerGuild != perGuild)
    return false;
  // A first version's header holds neither the turn nor the guild.
  if (out->version > 1 && (played.turn != out->turn || out->guild != static_cast<std::uint32_t>(chapter >> 3)))
    return false;
  out->chapter = chapter;
  out->chaptersPerGuild = perGuild;
  return true;
}

bool ReadSaveHeader(const char* name, SaveHeader* out, bool withChapter) {
  if (name == nullptr) return false;
  plat::FILE* fp = plat::fopen(name, "rb");
  if (fp == nullptr) fp = plat::fopen(ReplaceExtension(name, ".clt").c_str(), "rb");
  if (fp == nullptr) return false;
  const bool ok = ReadSaveHeader(fp, false, out) && (!withChapter || ReadSaveChapter(fp, out));
  plat::fclose(fp);
  return ok;
}
