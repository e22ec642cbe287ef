/*
 * Writes and reads the plain-text settings files, one "Key: value" line each. Key tables bind each
 * key to a field pointer inside a packet or options struct, so one table drives both the writing
 * and the reading and the two keep the same key order. Reading splits each line with Words, takes
 * the first word as the key and stores a value only when it parses. ParseUserInfo counts distinct
 * good keys against the table sizes to tell whether the text matched what FormatUserInfo writes.
 * Names are written with blanks as '_' so each stays one word, and the blanks are restored on
 * reading.
 */
#include "Game/app/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/dospath.h"
#include "platform/core/durable_file.h"
#include "platform/core/files.h"

namespace {

// A u16 field of a packet with its key; limits are inclusive.
struct NumberKey {
  const char* key;
  std::uint16_t* field;
  std::uint32_t min;
  std::uint32_t max;
};

constexpr std::uint32_t kU16Max = std::numeric_limits<std::uint16_t>::max();

// The pointers aim into `c`, so the vector is only usable while `c` lives; withTimeLimit is false
// for the e-mail file, which then has no TurnTimeLimit line.
std::vector<NumberKey> ConfigKeys(GameConfigPacket& c, bool withTimeLimit) {
  std::vector<NumberKey> keys{{"NumberOfChapters:", &c.chapters, 0, kU16Max},
                              {"NumberOfAsteroids:", &c.asteroids, 0, kU16Max}};
  if (withTimeLimit) keys.push_back({"TurnTimeLimit:", &c.turnTimeLimit, 0, kU16Max});
  for (NumberKey k :
       {NumberKey{"VictoryConditions:", &c.victoryConditions, 0, kU16Max},
        NumberKey{"BiggestIsBestTurns:", &c.biggestIsBestTurns, 0, kU16Max},
        NumberKey{"ImperatorAsteroids:", &c.imperatorAsteroids, 0, kU16Max},
        NumberKey{"ImperatorVotes:", &c.imperatorVotes, 0, kU16Max},
        NumberKey{"RandomEvents:", &c.randomEvents, 0, kU16Max}, NumberKey{"OrbitSpeed:", &c.orbitSpeed, 0, kU16Max},
        NumberKey{"ResearchShared:", &c.researchShared, 0, kU16Max},
        NumberKey{"ChaoticOrbits:", &c.chaoticOrbits, 0, kU16Max}})
    keys.push_back(k);
  return keys;
}

std::vector<NumberKey> SettingsKeys(GameSettingsPacket& s) {
  return {{"FOWShowInTransit:", &s.fowShowInTransit, 0, kU16Max},
          {"FOWShowInAsteroidal:", &s.fowShowInAsteroidal, 0, kU16Max},
          {"FOWAstStartScanned:", &s.fowAstStartScanned, 0, kU16Max},
          {"FOWShipStartScanned:", &s.fowShipStartScanned, 0, kU16Max},
          {"FOWDispControlOfAst:", &s.fowDispControlOfAst, 0, kU16Max},
          {"FOWShowAsteroids:", &s.fowShowAsteroids, 0, kU16Max},
          {"RandomSystemSize:", &s.randomSystemSize, 0, kU16Max},
          {"RandomEconomicGrade:", &s.randomEconomicGrade, 0, kU16Max},
          {"RandomOrbits:", &s.randomOrbits, 0, kU16Max},
          {"ResourceScale:", &s.resourceScale, 0, kU16Max},
          {"ForceScale:", &s.forceScale, 0, kU16Max}};
}

struct OptionKey {
  const char* key;
  std::uint32_t* field;
};

std::vector<OptionKey> OptionKeys(PlayerOptions& o) {
  return {{"StaticFacing:", &o.staticFacing},
          {"Zoom:", &o.zoom},
          {"Fogging:", &o.fogging},
          {"Stars:", &o.stars},
          {"Speech:", &o.speech},
          {"FrameAnimation:", &o.frameAnimation}};
}

void AppendLine(std::string& out, const char* key, std::string_view value) {
  out += key;
  out += ' ';
  out += value;
  out += '\n';
}

void AppendNumber(std::string& out, const char* key, long long value) { AppendLine(out, key, std::to_string(value)); }

void AppendName(std::string& out, const char* key, std::span<const char> name) {
  // strnlen stops at the span's end when the field has no NUL; e.g. "Red Guard" is written as
  // "Red_Guard".
  std::string word(name.data(), strnlen(name.data(), name.size()));
  for (char& c : word)
    if (c == ' ') c = '_';
  AppendLine(out, key, word);
}

// Config and settings are taken by value so that the key tables, which need non-const references,
// point into these copies and not into the caller's const objects.
void AppendSetup(std::string& out, GameConfigPacket config, GameSettingsPacket settings, bool withTimeLimit) {
  for (const NumberKey& k : ConfigKeys(config, withTimeLimit)) AppendNumber(out, k.key, *k.field);
  for (const NumberKey& k : SettingsKeys(settings)) AppendNumber(out, k.key, *k.field);
  // Each trait becomes its own line holding the index and then the value, e.g. "ChapterTrait: 2
  // 7".
  for (int i = 0; i < kChapterTraits; ++i)
    AppendLine(out, "ChapterTrait:", std::to_string(i) + " " + std::to_string(settings.traits[i]));
}

// '\n' is not a blank because lines are already split at '\n' before Words sees them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// The words of one line, blank-separated.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) {}
  // pos_ persists between calls, so each call yields the next word; the result is false once only
  // blanks remain.
  bool Next(std::string_view& word) {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !IsBlank(line_[pos_])) ++pos_;
    word = line_.substr(start, pos_ - start);
    return true;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// Decimal digits only, within [min, max].
bool ParseNumber(std::string_view word, std::uint64_t min, std::uint64_t max, std::uint64_t& out) {
  // At most 10 digits, so the largest value, 9999999999, still fits in u64 and the range check
  // sees the true value; from_chars into an unsigned type takes no sign.
  if (word.empty() || word.size() > 10) return false;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v < min || v > max) return false;
  out = v;
  return true;
}

// A printable word that fits the field with its terminator, and is more than
// blanks (underscores) alone: no name is stored empty.
bool ParseName(std::string_view word, std::span<char> field) {
  // The word needs room for its terminator, e.g. a 16-byte field takes at most 15 characters; a
  // word of underscores alone would become blanks only and is refused.
  if (word.size() + 1 > field.size() || word.find_first_not_of('_') == std::string_view::npos) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  std::memcpy(field.data(), word.data(), word.size());
  field[word.size()] = '\0';
  // Turns the '_' written by AppendName back into blanks.
  ConvertNameBlanks(field.data(), 0);
  return true;
}

// Reads the value of a u16 key when `word` is that key.
void TakeNumber(std::string_view word, const NumberKey& k, Words& words, bool& known, bool& good) {
  // Returns without touching known or good when the key differs, so calling it over every table
  // leaves only the matching entry's result.
  if (word != k.key) return;
  known = true;
  std::string_view v;
  std::uint64_t n = 0;
  good = words.Next(v) && ParseNumber(v, k.min, k.max, n);
  if (good) *k.field = static_cast<std::uint16_t>(n);
}

}  // namespace

std::string FormatUserInfo(const UserInfoFields& f) {
  std::string out;
  AppendName(out, "PlayerName:", f.playerName);
  AppendName(out, "PlayerNicname:", f.nickname);
  // A chosen chapter of 40 or more (255 meaning none) writes secondChapterId in its place.
  AppendNumber(out, "MyChapter:", *f.chapterId < 40 ? *f.chapterId : *f.secondChapterId);
  AppendName(out, "MyChapterName:", f.chapterName);
  AppendSetup(out, *f.config, *f.settings, true);
  AppendNumber(out, "MusicScale:", f.options->musicLevel);
  AppendNumber(out, "SFXScale:", f.options->effectsLevel);
  // Copied so that OptionKeys, which needs a non-const reference, can bind to it.
  PlayerOptions options = *f.options;
  for (const OptionKey& k : OptionKeys(options)) AppendNumber(out, k.key, *k.field);
  return out;
}

std::string FormatEmailInfo(const GameConfigPacket& config, const GameSettingsPacket& settings) {
  std::string out;
  AppendSetup(out, config, settings, false);
  return out;
}

bool ParseUserInfo(std::string_view text, const UserInfoFields& f) {
  // ReadSettingsFile reads one byte past the limit, so a longer file arrives here over the limit
  // and counts as not clean.
  bool clean = text.size() <= kMaxSettingsFileSize;
  text = text.substr(0, kMaxSettingsFileSize);
  const auto configKeys = ConfigKeys(*f.config, true);
  const auto settingsKeys = SettingsKeys(*f.settings);
  const auto optionKeys = OptionKeys(*f.options);
  // Each key counts its good lines: a clean file has every key once (and
  // every trait index once).
  std::vector<std::string_view> seen;
  // Bit i is set once trait index i has had a good line.
  std::uint32_t traitsSeen = 0;

  // One key a line, its first word: a key further on is no setting, whatever
  // a hand-edited line holds after the value.
  while (!text.empty()) {
    // find gives npos on a last line with no '\n'; min clamps it to the text's end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    Words words(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    std::string_view word;
    // Blank lines are skipped and do not affect clean.
    if (!words.Next(word)) continue;
    auto value = [&](std::string_view& v) { return words.Next(v); };
    std::string_view v;
    std::uint64_t n = 0;
    bool good = false;
    bool known = true;
    if (word == "PlayerName:") {
      good = value(v) && ParseName(v, f.playerName);
    } else if (word == "PlayerNicname:") {
      good = value(v) && ParseName(v, f.nickname);
    } else if (word == "MyChapterName:") {
      good = value(v) && ParseName(v, f.chapterName);
    } else if (word == "MyChapter:") {
      // Only 0 to 39 or 255 are taken; e.g. 40 fails and chapterId keeps its value.
      good = value(v) && ParseNumber(v, 0, 255, n) && (n < 40 || n == 255);
      if (good) *f.chapterId = static_cast<std::uint16_t>(n);
    } else if (word == "MusicScale:" || word == "SFXScale:") {
      good = value(v) && ParseNumber(v, 0, 3, n);
      if (good)
        (word == "MusicScale:" ? f.options->musicLevel : f.options->effectsLevel) = static_cast<std::int16_t>(n);
    } else if (word == "ChapterTrait:") {
      std::string_view v2;
      std::uint64_t index = 0;
      good = value(v) && ParseNumber(v, 0, kChapterTraits - 1, index) && value(v2) && ParseNumber(v2, 0, 255, n);
      if (good) {
        f.settings->traits[index] = static_cast<std::uint8_t>(n);
        // A repeated index still stores its value, so the last good line wins, but the text is
        // then not clean.
        if (traitsSeen & (1u << index)) clean = false;
        traitsSeen |= 1u << index;
      }
    } else {
      // TakeNumber and the option loop set known back to true on a matching key.
      known = false;
      for (const auto& k : configKeys) TakeNumber(word, k, words, known, good);
      for (const auto& k : settingsKeys) TakeNumber(word, k, words, known, good);
      for (const auto& k : optionKeys) {
        if (word != k.key) continue;
        known = true;
        good = value(v) && ParseNumber(v, 0, 0xFFFFFFFFu, n);
        if (good) *k.field = static_cast<std::uint32_t>(n);
      }
    }
    std::string_view more;
    // A value followed by more words is already stored, yet the line makes the text not clean.
    if (!known || !good || words.Next(more)) {
      clean = false;
      continue;
    }
    // Trait lines are counted in traitsSeen instead, since their key appears once per index.
    if (word != "ChapterTrait:") {
      for (std::string_view s : seen)
        if (s == word) clean = false;
      seen.push_back(word);
    }
  }
  // 4 covers the three names and MyChapter, 2 the two volume keys; e.g. 11 config keys with the
  // time limit, 11 settings keys and 6 options give 34.
  const std::size_t keyCount = 4 + configKeys.size() + settingsKeys.size() + 2 + optionKeys.size();
  return clean && seen.size() == keyCount && traitsSeen == (1u << kChapterTraits) - 1;
}

void ConvertNameBlanks(char* text, std::uint32_t toUnderscores) {
  if (!text) return;
  const char from = toUnderscores ? ' ' : '_';
  const char to = toUnderscores ? '_' : ' ';
  for (; *text; ++text)
    if (*text == from) *text = to;
}

std::string EmailInfoPrefix(std::string_view name) {
  // The loop stops before index 0, so a leading '-' is never a cut; "game-7" gives "game-".
  for (std::size_t i = name.size(); i-- > 1;)
    if (name[i] == '-') return std::string(name.substr(0, i + 1));
  return std::string(name);
}

std::string EmailTurnFileName(std::string_view name, std::uint32_t turn, std::uint16_t chapter) {
  std::string prefix(name);
  // E.g. "game-7", turn 4, chapter 3 gives "game" plus "-5-03.ecl".
  for (std::size_t i = name.size(); i-- > 1;) {
    if (name[i] != '-') continue;
    prefix.resize(i);
    break;
  }
  char tail[40];
  std::snprintf(tail, sizeof tail, "-%u-%02u.ecl", turn + 1, static_cast<unsigned>(chapter));
  return prefix + tail;
}

bool WriteSettingsFile(const std::string& dosPath, std::string_view text) {
  const auto host = plat::ResolveDosPath(dosPath);
  // Nothing is written when the DOS path does not resolve.
  return host && plat::ReplaceFileDurably(*host, text);
}

bool ReadSettingsFile(const std::string& dosPath, std::string& text) {
  plat::FILE* fp = plat::fopen(dosPath.c_str(), "rb");
  if (!fp) return false;
  // Room for one byte beyond the limit, so an over-long file stays detectable by ParseUserInfo.
  text.assign(kMaxSettingsFileSize + 1, '\0');
  const std::size_t n = plat::fread(text.data(), 1, text.size(), fp);
  plat::fclose(fp);
  // Shrinks to the bytes actually read; a short read is not told apart from a short file.
  text.resize(n);
  return true;
}
