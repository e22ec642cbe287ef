/*
 * Converts the game configuration and settings packets to and from their fixed little-endian byte
 * images. It also resets one set-up group to its defaults or a preset, copies one group between
 * blocks, and rates the settings' difficulty. The preset tables, the field-pointer lists and the
 * byte order line up column for column. FogFields, RandomFields and ConfigFields name fields in
 * the order the presets list their values and, for the fog and configuration fields, in the order
 * the images hold them, so they must change together.
 */
#include "Game/setup/GameSetup.h"

#include "platform/core/bytes.h"

namespace {

// Rows are levels 0 to 2; column i is written through the i-th pointer of FogFields, and for the
// second table of RandomFields.
constexpr std::array<std::uint16_t, 6> kFogPresets[3] = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, {2, 2, 1, 1, 1, 1}};
constexpr std::array<std::uint16_t, 5> kRandomPresets[3] = {{0, 0, 0, 0, 0}, {1, 0, 1, 1, 1}, {1, 1, 1, 2, 2}};

std::array<std::uint16_t*, 6> FogFields(GameSettingsPacket& s) {
  return {&s.fowShowInTransit,    &s.fowShowInAsteroidal, &s.fowAstStartScanned,
          &s.fowShipStartScanned, &s.fowDispControlOfAst, &s.fowShowAsteroids};
}

std::array<std::uint16_t*, 5> RandomFields(GameSettingsPacket& s) {
  return {&s.randomSystemSize, &s.randomEconomicGrade, &s.randomOrbits, &s.resourceScale, &s.forceScale};
}

std::array<std::uint16_t*, 11> ConfigFields(GameConfigPacket& c) {
  return {&c.chapters,           &c.asteroids,          &c.turnTimeLimit,  &c.victoryConditions,
          &c.biggestIsBestTurns, &c.imperatorAsteroids, &c.imperatorVotes, &c.randomEvents,
          &c.orbitSpeed,         &c.researchShared,     &c.chaoticOrbits};
}

template <class Fields>
void CopyFields(Fields from, Fields to) {
  for (std::size_t i = 0; i < from.size(); ++i) *to[i] = *from[i];
}

template <class Fields, class Presets>
void ApplyPreset(Fields fields, const Presets& presets, std::int16_t level) {
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = presets[level][i];
}

}  // namespace

// Offsets: header words at 0, 2, 4, 8 and 12, the eleven configuration fields from 14 to 35,
// word36 at 36, ending at 40.
std::array<std::uint8_t, kGameConfigSize> ToBytes(const GameConfigPacket& p) {
  std::array<std::uint8_t, kGameConfigSize> out{};
  plat::ByteWriter w(out);
  w.U16(p.type);
  w.U16(p.reserved);
  w.U32(p.sequence);
  w.U32(p.word8);
  w.U16(p.word12);
  for (std::uint16_t v :
       {p.chapters, p.asteroids, p.turnTimeLimit, p.victoryConditions, p.biggestIsBestTurns, p.imperatorAsteroids,
        p.imperatorVotes, p.randomEvents, p.orbitSpeed, p.researchShared, p.chaoticOrbits})
    w.U16(v);
  w.U32(p.word36);
  return out;
}

// Offsets: header to 8; chapter slot, flag, difficulty and unused14 at 8 to 15; word16 at 16; the
// random fields and unused30 at 20 to 31; word32 at 32; the fog fields at 36 to 47; the 20 traits
// at 48 to 67.
std::array<std::uint8_t, kGameSettingsSize> ToBytes(const GameSettingsPacket& p) {
  std::array<std::uint8_t, kGameSettingsSize> out{};
  plat::ByteWriter w(out);
  w.U16(p.type);
  w.U16(p.reserved);
  w.U32(p.sequence);
  for (std::uint16_t v : {p.chapterSlot, p.isSettings, p.difficulty, p.unused14}) w.U16(v);
  w.U32(p.word16);
  for (std::uint16_t v :
       {p.randomSystemSize, p.randomEconomicGrade, p.randomOrbits, p.resourceScale, p.forceScale, p.unused30})
    w.U16(v);
  w.U32(p.word32);
  for (std::uint16_t v : {p.fowShowInTransit, p.fowShowInAsteroidal, p.fowAstStartScanned, p.fowShipStartScanned,
                          p.fowDispControlOfAst, p.fowShowAsteroids})
    w.U16(v);
  w.WriteBytes(p.traits);
  return out;
}

bool FromBytes(std::span<const std::uint8_t> image, GameConfigPacket& out) {
  if (image.size() < kGameConfigSize) return false;
  plat::ByteReader r(image);
  GameConfigPacket p;
  p.type = r.U16();
  p.reserved = r.U16();
  p.sequence = r.U32();
  p.word8 = r.U32();
  p.word12 = r.U16();
  // ConfigFields lists the fields in the order ToBytes writes them, so this loop reads each back
  // into its own field.
  for (std::uint16_t* f : ConfigFields(p)) *f = r.U16();
  p.word36 = r.U32();
  out = p;
  return true;
}

bool FromBytes(std::span<const std::uint8_t> image, GameSettingsPacket& out) {
  if (image.size() < kGameSettingsSize) return false;
  plat::ByteReader r(image);
  GameSettingsPacket p;
  p.type = r.U16();
  p.reserved = r.U16();
  p.sequence = r.U32();
  for (std::uint16_t* f : {&p.chapterSlot, &p.isSettings, &p.difficulty, &p.unused14}) *f = r.U16();
  p.word16 = r.U32();
  for (std::uint16_t* f :
       {&p.randomSystemSize, &p.randomEconomicGrade, &p.randomOrbits, &p.resourceScale, &p.forceScale, &p.unused30})
    *f = r.U16();
  p.word32 = r.U32();
  // FogFields follows the image order too; RandomFields leaves out unused30, so the random run
  // above is spelled out instead.
  for (std::uint16_t* f : FogFields(p)) *f = r.U16();
  r.ReadBytes(p.traits);
  out = p;
  return true;
}

void ResetSetupGroup(GameConfigPacket& config, GameSettingsPacket& settings, PlayerOptions& options, std::int16_t group,
                     std::int16_t level) {
  switch (group) {
    case SETUP_CONFIG:
      config = GameConfigPacket{};
      break;
    case SETUP_FOG:
      // An out-of-range level returns before anything changes, word16 included.
      if (level < 0 || level > 2) return;
      ApplyPreset(FogFields(settings), kFogPresets, level);
      settings.word16 = 0;
      break;
    case SETUP_TRAITS:
      settings.traits.fill(0);
      settings.traits[1] = 20;
      settings.traits[8] = 30;
      settings.traits[17] = 15;
      break;
    case SETUP_RANDOM:
      if (level < 0 || level > 2) return;
      ApplyPreset(RandomFields(settings), kRandomPresets, level);
      settings.word16 = 0;
      break;
    case SETUP_OPTIONS:
      options = PlayerOptions{};
      break;
    default:
      break;
  }
}

void CopyConfigSetup(const GameConfigPacket& from, GameConfigPacket& to) {
  // ConfigFields takes a non-const packet, so the source fields are reached through this copy.
  GameConfigPacket source = from;
  CopyFields(ConfigFields(source), ConfigFields(to));
}

void CopySettingsGroup(const GameSettingsPacket& from, GameSettingsPacket& to, SetupGroup group) {
  GameSettingsPacket source = from;
  if (group == SETUP_FOG) CopyFields(FogFields(source), FogFields(to));
  if (group == SETUP_RANDOM) CopyFields(RandomFields(source), RandomFields(to));
  if (group == SETUP_TRAITS) to.traits = from.traits;
}

// Mode 0 sums eleven fields. The level 0 presets give 0 (easy), level 1 gives 4 + 4 = 8 (average)
// and level 2 gives 8 + 7 = 15 (hard). Under 5 is easy, 5 to 10 average, above 10 hard.
std::uint16_t RateDifficulty(const GameSettingsPacket& s, std::uint16_t mode) {
  if (mode == 0) {
    std::uint16_t sum = 0;
    for (std::uint16_t v : {s.randomSystemSize, s.randomEconomicGrade, s.randomOrbits, s.resourceScale, s.forceScale,
                            s.fowShowInTransit, s.fowShowInAsteroidal, s.fowAstStartScanned, s.fowShipStartScanned,
                            s.fowDispControlOfAst, s.fowShowAsteroids})
      sum = static_cast<std::uint16_t>(sum + v);
    return sum < 5 ? DIFFICULTY_EASY : sum <= 10 ? DIFFICULTY_AVERAGE : DIFFICULTY_HARD;
  }
  if (mode != 1) return mode;
  // The fields the presets fix, in the order of the match; the second fog
  // field and the system size take no part.
  const std::array<std::uint16_t, 9> fields{s.fowShowInTransit,    s.fowAstStartScanned, s.fowShipStartScanned,
                                            s.fowDispControlOfAst, s.fowShowAsteroids,   s.randomEconomicGrade,
                                            s.randomOrbits,        s.resourceScale,      s.forceScale};
  // Each row is what the fog and random presets of that level leave in these nine fields, so
  // applying both groups at one level rates as that level. Mixed levels, or any edited value, give
  // custom. The returned level equals the matching Difficulty value.
  constexpr std::array<std::uint16_t, 9> kMatch[3] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 2, 2}};
  for (std::uint16_t level = 0; level < 3; ++level)
    if (fields == kMatch[level]) return level;
  return DIFFICULTY_CUSTOM;
}
