/*
 * Turns the raw numbers stored in notification records into display names and values by looking
 * them up in the global game data. Each lookup first checks that the game data and any table it
 * needs exist. The mineral, hull class, module and guild lookups also range-check the number. A
 * failed lookup gives an empty string, a null unit or 0 instead of failing. Fixed 64-byte text
 * fields are cut at their first zero, and Low and High split packed 32-bit parameters into halves.
 */
#include "Game/panels/NotifyNames.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Game/app/AppGlobals.h"
#include "Game/base/GIDString.h"
#include "Game/model/GAsteroid.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/model/GGuild.h"
#include "Game/model/GUnit.h"
#include "Game/rules/GHullDB.h"
#include "Game/rules/GModuleDB.h"

namespace notify_names {

namespace {

// Mineral numbers 0 to 3 have text IDs. Hull class numbers 0 to 10 are passed on as they are, and
// anything else as -1.
constexpr std::uint32_t kMineralTypes = 4;
constexpr std::uint32_t kUnitClasses = 11;

std::string Safe(const char* text) { return text ? text : ""; }

}  // namespace

bool AsteroidExists(std::uint32_t x) { return g_gameData && g_gameData->solarDB.GetAsteroid(x) != nullptr; }

std::string Asteroid(std::uint32_t x) {
  CGAsteroid* a = g_gameData ? g_gameData->solarDB.GetAsteroid(x) : nullptr;
  return a ? Safe(a->GetName()) : std::string();
}

CGUnit* Unit(std::uint32_t x) {
  // 0xFFFFFFFF is the no-unit value and is not looked up.
  if (!g_gameData || x == 0xFFFFFFFFu) return nullptr;
  return g_gameData->pieces.FindUnit(x, nullptr);
}

std::string Chapter(std::uint32_t x) {
  const CGChapter* c = g_gameData && g_gameData->guildList ? g_gameData->guildList->GetChapter(x) : nullptr;
  return c ? Safe(c->GetName()) : std::string();
}

std::string GuildChapter(std::uint32_t slot) {
  const CGuild* guild = g_gameData ? g_gameData->GetLocalGuild() : nullptr;
  const CGChapter* c = guild ? guild->GetChapter(slot) : nullptr;
  return c ? Safe(c->GetName()) : std::string();
}

std::string AfterThe(const std::string& name) {
  static constexpr std::string_view kThe = "the ";
  // A name of four characters or fewer is kept whole, so 'The ' alone stays. 'The Iron Guard'
  // becomes 'Iron Guard', while 'Theta' is kept because its fourth character is not a space.
  if (name.size() <= kThe.size()) return name;
  for (std::size_t i = 0; i < kThe.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kThe[i]) return name;
  return name.substr(kThe.size());
}

std::string Module(std::uint32_t x) {
  // Ids above 0x7FFFFFFF are rejected because they would turn negative in the int cast. The name
  // is cut at its first zero or at the field's size.
  const ModuleRecord* m = g_gameData && g_gameData->moduleDB && x <= 0x7FFFFFFF
                              ? g_gameData->moduleDB->GetRecord(static_cast<int>(x))
                              : nullptr;
  return m ? std::string(m->name, strnlen(m->name, sizeof m->name)) : std::string();
}

std::string HullClass(std::uint32_t x) {
  // An unknown class has its own text.
  return Safe(CGHullDB::GetHullClassText(x < kUnitClasses ? static_cast<int>(x) : -1));
}

std::string Mineral(std::uint32_t x) {
  if (x >= kMineralTypes || !g_gameData || !g_gameData->textIndex) return {};
  char id[16];
  // The text ID is MINTYPE followed by the number, so 2 gives MINTYPE2. The text is read into a
  // zeroed 100-byte buffer.
  std::snprintf(id, sizeof id, "MINTYPE%u", x);
  char text[100] = {};
  g_gameData->textIndex->GetText(id, text, sizeof text);
  return text;
}

std::string GuildName(std::uint32_t guild) {
  if (guild >= kGuildCount) return {};
  char name[50] = {};
  GetGuildName(guild, name);
  return std::string(name, strnlen(name, sizeof name));
}

std::string Field(const char (&text)[64]) { return std::string(text, strnlen(text, sizeof text)); }

std::int32_t FieldNumber(const char (&text)[64]) {
  const std::string s = Field(text);
  // Leading spaces and tabs are skipped. from_chars then reads an optional minus and digits,
  // stopping at the first other character, so '  42t' gives 42. value stays 0 when nothing parses
  // or the number overflows.
  std::size_t at = s.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  std::int32_t value = 0;
  std::from_chars(s.data() + at, s.data() + s.size(), value);
  return value;
}

}  // namespace notify_names
