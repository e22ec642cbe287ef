#pragma once
// The one rule for the names a player gives the files of a game: a saved
// game's (typed in the Save dialog, and asked of the server for its half) and
// an e-mail game's. The client and the server apply the same rule, so that a
// name the client takes is never refused by the server, and the client tells
// the player what is wrong with a name before anything is written.
//
// Any thread.

#include <string>
#include <string_view>

// Why a name cannot be given; each has its own sentence for the player.
enum class NameFault {
  kNone,        // taken
  kNoName,      // none, or blanks alone
  kCharacters,  // ':', '/' or '\\': a drive or a directory
  kUnprinted,   // a tab, a line break or another character that is not printed
  kLeadingDot,  // begins with '.': "." and ".." are directories, the rest hidden
  kTooLong,     // longer than the names of the files made of it can be
  kExtension,   // without the extension its kind of file asks for
};

// `name` without the blanks at its ends.
std::string_view TrimBlanks(std::string_view name);

// Why `stem`, a name without its extension, cannot be the start of a file
// name; kNone when it can.
NameFault CheckNameStem(std::string_view stem);

// A saved game's file name with the blanks at the ends of its name dropped
// (those before its extension too): "qa   .clt" and "qa.clt" are one save.
std::string TrimSaveFileName(std::string_view fileName);

// Why `fileName` (its name, '.' and `extension` in either case) cannot be a
// saved game's file, once trimmed as TrimSaveFileName trims it.
NameFault CheckSaveFileName(std::string_view fileName, std::string_view extension);
