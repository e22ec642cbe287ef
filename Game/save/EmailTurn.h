#pragma once
// E-mail games: the server's output for a player is an input file of
// packets, which the client replays through the ordinary dispatcher; what
// the client sends meanwhile goes to its own turn file, which the player
// sends back. Names, from the session's e-mail game name G (whose last four
// characters are '.', a letter and the two-digit chapter):
//   input file      "<e-mail directory>G"
//   client turn file "<e-mail directory>G without its last 4".c<chapter 2 digits>"
//   client save file  G without its last 4, "-<chapter 2 digits>.ecl"
// Input file: u32 header (0xFFFFFFFE: a u32 turn value follows), then
// records of u32 length and that many packet bytes (at most the largest
// packet), the first naming the game the file is of (Game/net/EmailGamePacket.h;
// an earlier build's names none). The turn file: the turn the player plays (the second u32 of a
// first turn's input, else the input's turn plus one, as the server numbers
// it), then records alike.
// While the turn is played, its file is written to a temporary beside it,
// "<turn file>.new<process>" as the server names its own, and takes the turn
// file's name only when the turn is ended: a turn left before that leaves
// nothing the host takes as the chapter's turn, and the host's server
// removes the temporary a killed program left behind when it starts.
//
// Game thread only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Game/save/FileNameRule.h"

class CNetSession;

constexpr std::uint32_t kEmailSkipReload = 0xFFFFFFFE;
constexpr int kEmailNoPacket = -22;
// What a file's temporary adds to its name before the writer's process.
inline constexpr const char* kEmailTemporarySuffix = ".new";

// The longest name of an e-mail game: what its longest file name adds to it
// stays within the 255 characters a file name can have. That is a turn's
// input file as the server writes it, "<game>-<turn>.s<nn>" with a turn of up
// to ten digits, while it is still its temporary, ".new" and the server's
// process number of up to seven digits, and a turn file alike while it is
// played. (The client's e-mail settings file,
// "<game>-eminfo.dat" while it is its temporary ".tmp-<process>", and its
// save of a turn "<game>-<turn>-<nn>.ecl.tmp" are shorter.)
constexpr std::size_t kLongestFileName = 255;
constexpr std::size_t kLongestEmailFileTail = sizeof("-4294967295.s00.new4194304") - 1;
constexpr std::size_t kMaxEmailGameName = kLongestFileName - kLongestEmailFileTail;
// Why `game` cannot name an e-mail game's files (the name rule of
// FileNameRule.h, and at most kMaxEmailGameName characters). The client
// refuses such a name before the server is asked to create the game, and the
// server refuses it as the client would.
NameFault CheckEmailGameName(std::string_view game);
bool IsEmailGameName(std::string_view game);

std::string EmailInputFileName(const std::string& gameName);
std::string EmailTurnFileName(const std::string& gameName, std::uint16_t chapter);
std::string EmailClientFileName(const std::string& gameName, std::uint16_t chapter);

// Opens the input file as session.game.emailInput, reads the header into
// session.game.emailHeader and the game its first record names into
// session.game.emailGame, and begins the client turn file's temporary with
// the turn played (session.game.emailTurnFile names the turn file; a turn
// file of an earlier play of this input stays until this turn is ended).
// The chapter number of G's last two characters (-1
// when they are not digits or G is shorter than its suffix). A missing
// input file, or one too short for its header, leaves emailInput null (the
// turn file still gets its header). An input whose turn is not the one G
// names ("<game>-<turn>.snn") is closed and marked damaged, and no turn
// file is begun.
int ReadEmailInputFile(CNetSession& session, std::uint16_t localChapter);

// Appends one record to the turn begun; false when none is begun or the
// record cannot be written, and the turn, no longer whole, is then given up.
bool WriteEmailPacket(CNetSession& session, const std::uint8_t* packet, std::uint32_t length);

// The turn ended: the turn begun, forced to the disk, becomes the client turn
// file. False, with nothing in its place, when no turn is begun or it cannot
// be made the turn file.
bool FinishEmailTurn(CNetSession& session);
// A turn that is left: what was begun goes.
void DropEmailTurn(CNetSession& session);

// The next record of session.game.emailInput into `buffer`: 0 with *length, or
// kEmailNoPacket at the end, with no file, for a short read, or for a record
// longer than the largest packet or than `buffer` (the input is then closed
// and, unless it stood at its end, marked damaged).
int ReadEmailPacket(CNetSession& session, std::span<std::uint8_t> buffer, std::uint32_t* length);

// One e-mail turn: reloads the client save file (unless the header says
// not to), applies every packet of the input file, starts the next turn,
// sends packet 13 (into the turn file) and advances the model's turn.
// False when the client save file is of another game than the input
// ("EMAILOTH" is shown with its name) or could not be read ("EMAILCSE"),
// or when the input was damaged or its first turn brought no world
// ("EMAILERR" is shown); the turn begun is then given up.
// The input file is closed whatever the outcome.
bool ProcessEmailTurn(CNetSession& session);
