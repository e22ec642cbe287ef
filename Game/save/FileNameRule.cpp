/*
 * Checks the names a player gives game files. Blanks are trimmed from the ends of a name, and a
 * stem gets the first fault it has, in a fixed order. A save file name is also trimmed before its
 * last dot, its extension is compared without regard to case, and then the part before that dot is
 * checked as a stem.
 */
#include "Game/save/FileNameRule.h"

#include <algorithm>
#include <cctype>

#include "Game/save/SafeWrite.h"

namespace {

bool IsBlank(char c) { return c == ' '; }

bool IsUnprinted(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Each byte goes through unsigned char before tolower, so bytes above 0x7F never reach it as
// negative values.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view TrimBlanks(std::string_view name) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  return name;
}

NameFault CheckNameStem(std::string_view stem) {
  if (TrimBlanks(stem).empty()) return NameFault::kNoName;
  if (stem.find_first_of(kPathCharacters) != std::string_view::npos) return NameFault::kCharacters;
  if (std::ranges::any_of(stem, IsUnprinted)) return NameFault::kUnprinted;
  // The stem is not empty here: if its trimmed form is not empty, neither is it.
  if (stem.front() == '.') return NameFault::kLeadingDot;
  return NameFault::kNone;
}

std::string TrimSaveFileName(std::string_view fileName) {
  fileName = TrimBlanks(fileName);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::string(fileName);
  // "qa   .clt" becomes "qa" + ".clt". Only the last dot splits, so "a.b .clt" gives "a.b.clt".
  return std::string(TrimBlanks(fileName.substr(0, dot))) + std::string(fileName.substr(dot));
}

NameFault CheckSaveFileName(std::string_view fileName, std::string_view extension) {
  const std::string trimmed = TrimSaveFileName(fileName);
  // The tail is the extension plus its dot. For "qa.clt" and "clt", the size is 6 and the tail 4,
  // so trimmed[2] must be '.'.
  const std::size_t tail = extension.size() + 1;
  if (trimmed.size() < tail || trimmed[trimmed.size() - tail] != '.' ||
      !SameLetters(std::string_view(trimmed).substr(trimmed.size() - extension.size()), extension))
    return NameFault::kExtension;
  return CheckNameStem(std::string_view(trimmed).substr(0, trimmed.size() - tail));
}
