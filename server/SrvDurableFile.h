#pragma once
// The server's files written so that a crash or a power cut at any moment
// leaves either the old file or the new one whole: the bytes go to
// "<path>.new<process>", are forced to the disk, the temporary is renamed
// over the name, and the folder's entry is forced to the disk too. A
// temporary a killed server left behind is removed at the next start.
//
// One thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/save/EmailTurn.h"

// The suffix of the temporary a file is written to before it takes its name:
// the one the players' programs give their e-mail turn files too.
inline constexpr const char* kSrvTemporarySuffix = kEmailTemporarySuffix;

// Writes `bytes` as the file at `hostPath`; false (the old file untouched,
// the temporary removed) when any step fails.
bool SrvWriteFileDurably(const std::string& hostPath, std::span<const std::uint8_t> bytes);

// As SrvWriteFileDurably, the file it replaces (if any) taking the name
// `keptPath` over whatever had it. Nothing is moved before the new file is
// whole on the disk, so a write that fails (false) leaves both as they were.
bool SrvWriteFileDurablyKeeping(const std::string& hostPath, const std::string& keptPath,
                                std::span<const std::uint8_t> bytes);

// Forces the folder's entries (files made, renamed into or out of it) to the
// disk, unless writes do not wait for it (SrvSetSyncedWrites). A folder that
// cannot be synced leaves them to the system's own schedule.
void SrvSyncFolder(const std::string& hostFolder);

// Whether writes wait for the disk (on at the start). A fuzzing run, which
// writes a game's files thousands of times a second into a folder that goes
// when it ends, turns it off; the temporary and the rename stay.
void SrvSetSyncedWrites(bool on);

// The whole file, or nothing when it cannot be read or is longer than `limit`.
std::optional<std::vector<std::uint8_t>> SrvReadWholeFile(const std::string& hostPath, std::size_t limit);

// Removes the temporaries of the server's own files (".svr", ".esv" and the
// e-mail input files ".s00" to ".s99") and of the players' e-mail turn files
// (".c00" to ".c99"), each followed by ".new" and the writer's process, in
// `folder` (ending in '/', or empty for the current folder), but those of a
// program still running; the number removed.
int SrvRemoveStaleTemporaries(const std::string& folder);
