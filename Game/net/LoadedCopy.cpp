/*
 * Picks the local .clt file that stands for another player's loaded game, by reading save
 * identifiers from candidate files; only "autosave.clt" ever falls back to another file.
 */
#include "Game/net/LoadedCopy.h"

#include "Game/base/ByteStream.h"
#include "Game/base/GInstData.h"

namespace {

constexpr std::string_view kAutosave = "autosave.clt";
constexpr std::string_view kAutosaveBackup = "asavebak.clt";

}  // namespace

std::optional<std::uint32_t> SavedGameIdentifier(const std::string& path) {
  plat::FILE* fp = OpenDataFile(path.c_str(), "rb");
  if (fp == nullptr) return std::nullopt;
  FileReader r(fp);
  // The version byte is skipped; the identifier counts only when the reader reports that both
  // reads succeeded.
  r.U8();
  const std::uint32_t identifier = r.U32();
  const bool read = r.Ok();
  plat::fclose(fp);
  return read ? std::optional(identifier) : std::nullopt;
}

std::string LoadedCopyName(std::string_view directory, std::string_view name, std::uint32_t identifier) {
  // With no '.' in the name, rfind gives npos and the whole name is kept, so "save" becomes
  // "save.clt".
  const std::size_t dot = name.rfind('.');
  std::string copy(name.substr(0, dot));
  copy += ".clt";
  if (copy != kAutosave) return copy;
  const std::string dir(directory);
  // The autosave keeps its own name when it holds the game, and also when the backup does not hold
  // it either.
  if (SavedGameIdentifier(dir + copy) != identifier &&
      SavedGameIdentifier(dir + std::string(kAutosaveBackup)) == identifier)
    copy = kAutosaveBackup;
  return copy;
}
