#pragma once
// Which of a player's files holds its copy of a game another player loads.
// The question put before that load and the load itself both ask here, so
// that a player is never asked as one without the game that the load would
// then find, nor the other way round.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The save identifier the file at `path` holds (the u32 after its version
// byte); none when it does not open or is shorter.
std::optional<std::uint32_t> SavedGameIdentifier(const std::string& path);

// The name, in `directory`, of the copy a load of `name` (a load packet's
// name) reads for the game `identifier`: `name` with its extension from its
// last '.' replaced by ".clt"; but as the server's autosave backup stands in
// for its autosave, the player's "asavebak.clt" does for "autosave.clt" when
// the backup holds that game and the autosave does not.
std::string LoadedCopyName(std::string_view directory, std::string_view name, std::uint32_t identifier);
