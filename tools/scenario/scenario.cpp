/*
 * Builds scenario files from installed rules by driving a real server and the client's save code.
 * PrepareScenario must run first: it points drive Q at the output folder and drive R at the rules,
 * loads the global game variables and returns the hull and module bytes. StartScenarioGame gives
 * those rules to a ScenarioServer's game, then joins kScenarioPlayer and sends it a config, a
 * chapter claim and a start packet. ScenarioOutbox keeps only packets addressed to that player,
 * and ScenarioPacketType reads their type. WriteScenarioClientFiles then saves the client's half
 * through drive Q under each given name.
 */
#include "tools/scenario/scenario.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include "Game/app/AppStateBlock.h"
#include "Game/base/ClientShell.h"
#include "Game/base/Packets.h"
#include "Game/rules/GAstNames.h"
#include "Game/rules/GGameVar.h"
#include "Game/save/SaveGame.h"
#include "Game/setup/GameSetup.h"
#include "platform/core/dospath.h"
#include "platform/resource/module.h"

namespace {

// The drive the client's save code writes a scenario through.
constexpr char kOutDrive = 'Q';
// 16 << 20 is 16,777,216 bytes. A larger rules file is treated as missing.
constexpr std::uintmax_t kMaxRulesFile = 16u << 20;
// The render argument a game begins with.
constexpr std::int32_t kRenderAtStart = -1;

// Returns nothing when the size cannot be read, is zero or exceeds the cap, or when the read comes
// up short. An empty rules file is therefore reported as missing.
std::optional<std::vector<std::uint8_t>> ReadHostFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxRulesFile) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

template <std::size_t N>
std::vector<std::uint8_t> Packet(const std::array<std::uint8_t, N>& image) {
  return {image.begin(), image.end()};
}

// Opens the names file on each call through drive R, so PrepareScenario must have set R first.
// Returns nothing when the file cannot be opened.
std::optional<std::string> AsteroidName(unsigned n) {
  plat::FILE* fp = plat::fopen("R:\\astnames.dat", "rt");
  if (fp == nullptr) return std::nullopt;
  auto name = ReadAsteroidName(fp, n);
  plat::fclose(fp);
  return name;
}

}  // namespace

std::optional<ScenarioRules> PrepareScenario(const ScenarioPaths& paths, std::string* fault) {
  const std::filesystem::path config = paths.out / ".noconfig";
  ::setenv("QUENBAR_CONFIG_DIR", config.c_str(), 1);
  // Clearing first means drives set by an earlier call do not linger.
  plat::ClearDrives();
  plat::SetDrive(kOutDrive, paths.out);
  plat::SetDrive('R', paths.rules);
  if (!paths.programModule.empty()) plat::SetProgramModulePath(paths.programModule);
  auto hulls = ReadHostFile(paths.rules / "hulls.dat");
  auto modules = ReadHostFile(paths.rules / "modules.dat");
  const auto variables = ReadHostFile(paths.rules / "gamevar.dat");
  // Names only the first missing file in the order hulls, modules, gamevar. With hulls and gamevar
  // both missing, for example, the fault says "hulls.dat".
  if (!hulls || !modules || !variables) {
    *fault = std::string("\"") +
             (!hulls     ? "hulls.dat"
              : !modules ? "modules.dat"
                         : "gamevar.dat") +
             "\" is missing from " + paths.rules.string();
    return std::nullopt;
  }
  g_gameVariables =
      CGameVariables(std::string_view(reinterpret_cast<const char*>(variables->data()), variables->size()));
  return ScenarioRules{std::move(*hulls), std::move(*modules)};
}

void ScenarioOutbox::Send(std::uint32_t player, const SrvPacket& packet, bool) {
  if (player == kScenarioPlayer) toPlayer.push_back(packet);
}

ScenarioServer::ScenarioServer(std::uint32_t seed, const std::string& saveFolder)
    : game(out, log, AsteroidName, seed, saveFolder) {}

bool StartScenarioGame(SrvGame& game, const ScenarioRules& rules, std::uint16_t chaptersPerGuild,
                       std::uint16_t asteroids, std::string* fault) {
  if (!game.UseRules(rules.hulls, rules.modules)) {
    *fault = "the rules hold no hulls or no modules";
    return false;
  }
  GameConfigPacket config;
  config.chapters = chaptersPerGuild;
  config.asteroids = asteroids;
  config.turnTimeLimit = 0;
  std::array<std::uint8_t, 48> claim{};
  plat::ByteWriter(claim).WriteAt<std::uint16_t>(0, PKT_CHAPTER_CLAIM);
  plat::ByteWriter(claim).WriteAt<std::uint16_t>(8, kScenarioChapter);
  std::array<std::uint8_t, 12> start{};
  plat::ByteWriter(start).WriteAt<std::uint16_t>(0, PKT_START);
  game.PlayerJoined(kScenarioPlayer);
  // The calls short-circuit at the first refused packet. Started() is still checked, since
  // accepted packets alone do not show the game began.
  if (!game.Receive(kScenarioPlayer, Packet(ToBytes(config))) || !game.Receive(kScenarioPlayer, Packet(claim)) ||
      !game.Receive(kScenarioPlayer, Packet(start)) || !game.Started()) {
    *fault = "the server did not start the game";
    return false;
  }
  return true;
}

std::uint16_t ScenarioPacketType(const SrvPacket& p) {
  // Little-endian: bytes 0x34, 0x12 give 0x1234. A packet shorter than two bytes yields 0xFFFF.
  return p.size() >= 2 ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0xFFFF;
}

bool WriteScenarioClientFiles(const std::vector<std::string>& names, std::uint32_t seed, std::uint32_t identifier,
                              std::string* fault) {
  // The program's block of a game just begun: the seed and the solar system's view.
  struct StartShell : IClientShell {
    std::uint32_t seed = 0;
    int SaveAppState(plat::FILE* fp) override {
      return WriteAppStateBlock(fp, seed, nullptr, VIEW_SOLAR, kRenderAtStart) ? 1 : 0;
    }
  } shell;
  shell.seed = seed;
  // The shell serves only these writes. Because the loop stops at the first failure with a break,
  // the unregistering below also runs on failure.
  RegisterClientShell(&shell);
  bool ok = true;
  for (const std::string& name : names) {
    if (!WriteSaveFileAs(std::string(1, kOutDrive) + ":\\", name.c_str(), identifier)) {
      *fault = "\"" + name + "\" could not be written";
      ok = false;
      break;
    }
  }
  RegisterClientShell(nullptr);
  return ok;
}
