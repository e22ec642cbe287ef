// The read-outs of places: an asteroid (with the selection's travel estimate
// to it), a zone of its surface in three modes, a star, and the guilds.
#include <algorithm>
#include <cmath>

#include "Game/app/AppGlobals.h"
#include "Game/app/GameView.h"
#include "Game/base/GInstData.h"
#include "Game/base/TraceError.h"
#include "Game/model/GAsteroid.h"
#include "Game/model/GGamePieceDB.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GPoolDB.h"
#include "Game/model/GSolarSys.h"
#include "Game/model/GStar.h"
#include "Game/model/GUnit.h"
#include "Game/model/GZone.h"
#include "Game/panels/CVData.h"
#include "Game/panels/CVDataText.h"
#include "Game/rules/GModuleDB.h"
#include "media/CSprite.h"
#include "platform/resource/module.h"
#include "platform/user/input.h"
#include "platform/user/keys.h"

using namespace plat;
using namespace datapanel;

namespace {

// Builds the data panel's read-outs of places: an asteroid, a zone of its surface in one of three
// modes chosen by zoneMode, a star, the guild list and one guild's chapters. GetSelectionEta walks
// the selection for the slowest unit that can reach a target and that unit's power shortfall.
// ShowAsteroidData puts either that estimate or the vote holder at the head, and pushes the
// asteroid's body down by however many rows the head wrapped into. ShowZoneInfo keeps the zone
// last shown in zoneKey and zoneIndex, so a repeated call redraws only when forced or when the
// zone changed. The guild rows and chapter rows set rowAction entries so that a click on them
// selects that guild or chapter; kNoTurns is the value GetSelectionEta returns when it has no
// estimate.
constexpr std::uint16_t kNoTurns = 0xFFFF;
constexpr int kTurnsTooFar = -19;
const char* const kMineralLabels[4] = {"METALS__", "SILICAT_", "EXOTIC__", "REACTIVE"};
const char* const kAtvLabels[4] = {"COMBATVS", "MINGATVS", "POWRATVS", "SDBKATVS"};
const char* const kKindLabels[4] = {"COMBAT__", "MINING__", "POWER___", "SEEDBANK"};
constexpr COLORREF kGuildListColours[5] = {0xBEBEFF, 0xBEFFBE, 0xFFD7D7, 0xBEFFFF, 0xFFBEFF};

// The colour of a place owned by `owner` (a chapter number; anything else is nobody's).
COLORREF OwnerColour(std::uint32_t owner) {
  // Chapter numbers below kMaxChapters share one pale colour per block of eight (owner >> 3), so
  // chapter 19 gets colour 2; any number at or past kMaxChapters falls back to kPaleYellow.
  return owner < static_cast<std::uint32_t>(kMaxChapters) ? GetPaleColor(owner >> 3) : kPaleYellow;
}

// Null without game data, for a missing selection slot, or for a kind other than 2 (the kind
// GetSelectionEta also looks up as a unit); it searches by location first and falls back to the id
// alone.
CGUnit* SelectedUnit(std::uint32_t index) {
  std::uint16_t kind = 0;
  std::uint32_t id = 0;
  std::uint16_t location = 0;
  if (!g_gameData || !g_gameData->GetSelectionAt(index, &kind, &id, &location) || kind != 2) return nullptr;
  if (CGUnit* unit = g_gameData->pieces.FindUnitAt(location, id)) return unit;
  return g_gameData->pieces.FindUnit(id, nullptr);
}

bool ZoneHasNoData(CGAsteroid* asteroid) {
  const CGZone* centre = asteroid->GetZone(0);
  return !centre || centre->owner == kZoneUnknown;
}

// GetSelectionEta and ShowAsteroidData both multiply this figure by eight and by the number of
// turns to get a trip's consumption.
std::int32_t PropulsionPowerUse(const CGUnit* unit) {
  return static_cast<std::int32_t>(unit->GetModulePowerUse(MODULE_PROPULSION, 0xFFFF, 0xFFFF));
}

// The zone the zone read-outs show, or null. An asteroid with fewer zones than
// the zone number, and a zone at or past the count, show nothing.
CGZone* ShownZone(std::uint32_t zoneNumber, std::uint32_t zone, CGAsteroid* asteroid) {
  if (!asteroid) return nullptr;
  const auto count = static_cast<std::uint32_t>(asteroid->GetZoneCount());
  // With 3 zones, a zoneNumber of 4 yields null even for zone 1, and zone 3 yields null because
  // indices stop at 2.
  if (count < zoneNumber || zone >= count) return nullptr;
  return asteroid->GetZone(static_cast<std::uint16_t>(zone));
}

}  // namespace

// Returns the largest turn count among the selected units that can reach the target, because the
// selection arrives only when its slowest member does; it returns kNoTurns when no unit can reach
// it. targetKind 2 means a unit target, and any other value means an asteroid number. *failure
// holds the last nonzero failure code seen, and *powerNeed is set only when the slowest unit's
// shortfall fits in its stored power; otherwise both stay 0.
std::uint16_t CVData::GetSelectionEta(int targetKind, std::uint32_t target, std::int32_t* failure,
                                      std::int32_t* powerNeed) {
  if (failure) *failure = 0;
  if (powerNeed) *powerNeed = 0;
  if (!g_gameData) return kNoTurns;
  // While Ctrl is held, units with no orders are left out of the estimate.
  const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  const std::uint32_t count = g_gameData->GetSelectionCount();
  CGUnit* targetUnit = targetKind == 2 ? g_gameData->pieces.FindUnit(target, nullptr) : nullptr;
  // The estimate is for the order a click on the asteroid gives: in the
  // asteroid's own space a move next to it, which approaches its centre;
  // elsewhere a move to it, which a unit already there has finished.
  const bool approach = g_currentView != nullptr && g_currentView->GetViewType() == VIEW_ASTEROID_SPACE;
  std::uint32_t best = 0;
  bool found = false;
  CGUnit* bestUnit = nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    CGUnit* unit = SelectedUnit(i);
    if (!unit || (ctrl && unit->GetOrderCount() == 0)) continue;
    std::int32_t code = 0;
    std::uint32_t turns;
    // A unit already on the asteroid needs no turns, except in asteroid space, where the order is
    // a move towards the centre and still takes time.
    if (targetKind != 2 && unit->location.asteroid == target && !approach) {
      turns = 0;
    } else if (targetKind != 2) {
      turns = unit->GetTurnsToAsteroid(static_cast<std::uint16_t>(target), &code);
    } else if (count == 1 && unit == targetUnit) {
      turns = 0;
    } else if (targetUnit) {
      turns = unit->GetTurnsToLocation(&targetUnit->location, 1, kApproachRangeSq, &code);
    } else {
      // If the target unit can't be found, every selected unit gets kUnreachable.
      turns = kUnreachable;
    }
    // This is written before the reachability check, so a unit that fails still reports its code
    // even when another unit gets there.
    if (code != 0 && failure) *failure = code;
    // A count at or above kNoTurns leaves this unit out, and the loop goes on with the rest of the
    // selection.
    if (turns >= kNoTurns) continue;
    // Units at 3, 7 and 5 turns give best = 7, and the 7-turn unit becomes bestUnit.
    if (!found || turns > best) {
      best = turns;
      bestUnit = unit;
      found = true;
    }
  }
  if (!found) return kNoTurns;
  if (powerNeed && bestUnit) {
    const std::int32_t turns = static_cast<std::int32_t>(best);
    // A propulsion use of 2 over 5 turns gives 2*5*8 = 80; a generation of 6 gives 30, which
    // leaves a need of 50.
    std::int32_t need = PropulsionPowerUse(bestUnit) * turns * 8;
    const std::int32_t generated = bestUnit->GetPowerGeneration() * turns;
    if (generated < need) need -= generated;
    // A need larger than the stored power is not reported, and *powerNeed stays 0.
    if (need <= bestUnit->GetPower()) *powerNeed = need;
  }
  return static_cast<std::uint16_t>(best);
}

// Maps a move failure code to its text and adds it in red from row onward, wrapped into at most
// rows rows. It returns the number of rows AddRowWrapped used, or 0 without drawing for a code
// that has no text.
int CVData::ShowMoveFailure(int row, char* buffer, std::int32_t failure, int rows) {
  std::string text;
  if (failure == -23)
    text = Text("FAILNOSP");
  else if (failure == -19)
    text = Text("FAILTURN");
  else if (failure == -11)
    text = Text("FAILNOMV");
  else if (failure == -10)
    text = Text("FAILSPED");
  else if (failure == -9)
    text = Text("FAILBOXD");
  else if (failure == -24 || (failure >= -18 && failure <= -12) || (failure >= -8 && failure <= -1))
    text = Text("FAILIMPL", failure);
  else
    return 0;
  // buffer must hold at least 128 bytes.
  if (buffer) std::snprintf(buffer, 128, "%s", text.c_str());
  return AddRowWrapped(row, 0, text, kRed, 0, 0, rows);
}

// A nonzero noEta forces the vote head even when something is selected. Nothing is drawn without
// an art path or game data.
void CVData::ShowAsteroidData(std::uint16_t number, int noEta) {
  if (g_instData.GetArtPath()[0] == '\0' || !g_gameData) return;
  CGAsteroid* asteroid = g_gameData->solarDB.GetAsteroid(number);
  if (!asteroid) {
    TraceError("no such asteroid", __FILE__, __LINE__);
    return;
  }
  Clear(0);
  const COLORREF colour = OwnerColour(asteroid->owner);
  const COLORREF local = GetPaleColor(static_cast<std::uint32_t>(LocalGuild()));
  const auto label = [&](int row, const std::string& text, COLORREF c) {
    AddRow(static_cast<std::uint16_t>(row), text.c_str(), c, 0);
  };
  const auto value = [&](int row, int column, const std::string& text, COLORREF c) {
    AddRowText(static_cast<std::uint16_t>(row), static_cast<std::uint8_t>(column), text.c_str(), c, 0);
  };

  // Head: the vote, or the selection's travel estimate. Its second entry (a
  // long name, a failure) may run on into the rows the read-out leaves empty
  // at its bottom, and the rest moves down with it.
  const std::uint8_t storage = number < kMaxAsteroids ? g_gameData->poolDB.GetStorageFacilities(number) : 0;
  // The body takes 17 rows with a local pool, which lists four minerals, and 14 rows when the pool
  // shows "none". headRows is what is left of kDataRows after the body and one more row, for
  // example kDataRows - 15 without storage, and it caps how far the head may wrap.
  const int bodyRows = storage ? 17 : 14;
  const int headRows = kDataRows - 1 - bodyRows;
  int b = 1;  // the head's last row
  if (g_gameData->GetSelectionCount() == 0 || noEta) {
    label(0, Text("DATAVOTE"), colour);
    const std::uint16_t holder = asteroid->controller;
    std::string text;
    // 0xFFFF and 0xFFFE each have their own text, values below 1000 are chapter numbers shown by
    // name, and every other value shares one text.
    if (holder == 0xFFFF)
      text = Text("VOTUNOWN");
    else if (holder < 1000)
      text = ChapterName(holder);
    else if (holder == 0xFFFE)
      text = Text("SALEPEND");
    else
      text = Text("OWNDBYGD");
    // b stays at least 1, so the body starts at row 2 even when the wrap drew nothing.
    b = std::max(1, AddRowWrapped(1, 15, text, colour, 15, 0, headRows));
  } else {
    std::int32_t failure = 0;
    std::int32_t need = 0;
    const std::uint16_t turns = GetSelectionEta(0, number, &failure, &need);
    if (turns == kNoTurns) {
      // The kTurnsTooFar failure gets its own label and no reason rows; any other failure lists
      // its reason from row 1 down.
      if (failure == kTurnsTooFar) {
        label(0, "ETA: > 255 turns", kRed);
      } else {
        label(0, "ETA: Unreachable", kRed);
        char buffer[128] = {};
        b = std::max(1, ShowMoveFailure(1, buffer, failure, headRows));
      }
    } else {
      CGUnit* first = SelectedUnit(0);
      COLORREF etaColour = kGreen;
      if (first && turns != 0) {
        // The ETA turns red when the first selected unit's net drain over the trip reaches its
        // stored power. For example, a propulsion use of 3, a generation of 4 and 5 turns give (24
        // - 4) * 5 = 100, so a stored power of 100 or less shows red. The first unit may not be
        // the slowest one that GetSelectionEta chose.
        const std::int32_t drain = (PropulsionPowerUse(first) * 8 - first->GetPowerGeneration()) * turns;
        if (drain >= first->GetPower()) etaColour = kRed;
      }
      label(0, Format("ETA : %d turns", turns), etaColour);
      if (first && turns != 0) {
        char buffer[128] = {};
        // The need is negated and clamped into int16 to act as ShowPowerState's change, so a need
        // of 50 passes -50; b stays 1 on this path.
        ShowPowerState(1, buffer, turns, first, static_cast<std::int16_t>(std::clamp(-need, -32768, 32767)), kGreen);
      }
    }
  }

  // The asteroid itself.
  DrawRowLine(b + 1, colour);
  // A label and its value, kept apart.
  const auto pair = [&](int row, const std::string& text, int column, const std::string& figure) {
    label(row, text, colour);
    // The figure starts past the label's width, so a long translated label pushes it right rather
    // than overlapping it.
    AddRowValue(row, column, figure, colour, kDataLeft + TextWidth(text));
  };
  char size[32] = {};
  asteroid->GetSizeText(size);
  pair(b + 1, Text("SIZE____"), 55, size);
  std::string orbit;
  if (asteroid->orbitKind == ORBIT_OSCILLATING) {
    orbit = Text("ELLIPTIC");
  } else if (CGStar* star = g_gameData->solarDB.GetStarOfAsteroid(asteroid)) {
    orbit = star->GetName();
  }
  pair(b + 2, Text("ORBIT___"), 55, orbit);
  pair(b + 3, Text("SOLARYER"), 55,
       g_gameData->solarDB.orbitMotion == 0 ? std::string("???") : Text("TURNS___", asteroid->GetOrbitPeriod()));
  const bool noData = ZoneHasNoData(asteroid);
  pair(b + 4, Text("ECONCLAS"), 90, noData ? std::string("???") : std::string(asteroid->GetCompositionCode()));
  // Each guild sees the one coefficient its power comes from.
  const char* coefficient = nullptr;
  int figure = 0;
  // A local guild outside 1 to 4 gets no coefficient row, and row b + 5 stays empty.
  switch (LocalGuild()) {
    case 4:
      coefficient = "SPINCOEF";
      figure = asteroid->spin;
      break;
    case 2:
      coefficient = "THERCOEF";
      figure = asteroid->GetThermalCoefficient();
      break;
    case 1:
      coefficient = "KINECOEF";
      figure = asteroid->kinetic;
      break;
    case 3:
      coefficient = "RADICOEF";
      figure = asteroid->GetRadiationCoefficient();
      break;
    default:
      break;
  }
  if (coefficient) pair(b + 5, Text(coefficient), 90, noData ? std::string("???") : Format("%d", figure));

  // The local chapter's output here, then its pool.
  DrawRowLine(b + 6, colour);
  const std::uint16_t chapter = LocalChapterId();
  label(b + 6, Text("OUTPUT__"), local);
  std::uint16_t mined[4] = {};
  // Fills the four mineral figures with the local chapter's output here; they take rows b + 8 to b
  // + 11.
  asteroid->GetChapterMiningOutput(chapter, &mined[0], &mined[1], &mined[2], &mined[3]);
  value(b + 7, 15, Text("POWER___"), local);
  value(b + 7, 90, Format("%u", asteroid->GetChapterPowerOutput(chapter)), local);
  for (int m = 0; m < 4; ++m) {
    value(b + 8 + m, 15, Text(kMineralLabels[m]), local);
    value(b + 8 + m, 90, Format("%u", mined[m]), local);
  }
  DrawRowLine(b + 12, colour);
  label(b + 12, Text("LOCLPOOL"), local);
  int row = b + 13;
  // With storage, the pool heading carries the facility count and four mineral rows follow, so the
  // closing line lands at b + 17; without storage it lands at b + 14. These are the bodyRows
  // counted above.
  if (storage) {
    value(b + 12, 90, Format("(%d)", storage), local);
    for (int m = 0; m < 4; ++m, ++row) {
      value(row, 15, Text(kMineralLabels[m]), local);
      value(row, 90, Format("%u", g_gameData->poolDB.GetMineral(number, static_cast<std::uint32_t>(m))), local);
    }
  } else {
    value(row++, 15, Text("NONE____"), local);
  }
  DrawRowLine(row, colour);
  label(row, Text("TRNLSTUP", asteroid->GetLastScanTurn()), colour);

  // Picture and captions.
  const int n = number % 16 + 1;
  char file[300];
  std::snprintf(file, sizeof file, n < 10 ? "%sasteroid\\ast0%d_ds.ima" : "%sasteroid\\ast%d_ds.ima",
                g_instData.GetArtPath(), n);
  // The picture module is loaded on first use and kept in asteroidPictures; if the load fails, the
  // member stays null and the next read-out tries again.
  if (!asteroidPictures) {
    char modulePath[300];
    g_instData.BuildPath(modulePath, "asneex.dll", INSTPATH_ART);
    asteroidPictures = LoadLibrary(modulePath);
  }
  // Drawn again even when it is the picture shown already (every sixteenth
  // asteroid has the same): the captions go on it, over those of the last.
  DrawPictureFile(file, asteroidPictures, true);
  DrawCaption(asteroid->GetName(), colour, 1);
  const bool owned = asteroid->owner < static_cast<std::uint16_t>(kMaxChapters);
  DrawCaption(owned ? ChapterName(asteroid->owner) : Text("UNOWNED_").c_str(), colour, 0);
}

// Returns at once when not forced and the same zone is already shown. zoneMode 0 draws the zone
// read-out, 1 the ATV tech table, and any other value the facility read-out; Flush then puts the
// result on screen.
void CVData::ShowZoneInfo(std::uint32_t zoneNumber, std::uint32_t zone, CGAsteroid* asteroid, CGUnit* cargo,
                          CSprite* const icons[4], int force) {
  if (!force && zoneNumber == zoneKey && zone == zoneIndex) return;
  zoneKey = zoneNumber;
  zoneIndex = zone;
  switch (zoneMode) {
    case 0:
      ShowZoneReadout(zoneNumber, zone, asteroid, cargo);
      break;
    case 1:
      ShowAtvTechTable(icons);
      break;
    default:
      ShowFacilityReadout(zoneNumber, zone, asteroid, icons);
      break;
  }
  // The read-out's clear without a fixed picture forgets the zone; it is the one shown now.
  zoneKey = zoneNumber;
  zoneIndex = zone;
  Flush();
}

// Draws the asteroid's name centred at the top, then the zone's owner, limits, output and ATVs.
// When cargo is given, the unit's ATV cargo follows two rows below the last block.
void CVData::ShowZoneReadout(std::uint32_t zoneNumber, std::uint32_t zone, CGAsteroid* asteroid, CGUnit* cargo) {
  CGZone* z = ShownZone(zoneNumber, zone, asteroid);
  if (!z) return;
  Clear(1);
  const std::uint8_t owner = z->owner;
  // Unknown and unoccupied zones share kPaleYellow, and owned zones take their chapter's colour.
  const COLORREF colour = owner == kZoneUnknown || owner == kZoneNobody ? kPaleYellow : OwnerColour(owner);
  const auto label = [&](int row, int column, const std::string& text) {
    if (column == 0)
      AddRow(static_cast<std::uint16_t>(row), text.c_str(), colour, 0);
    else
      AddRowText(static_cast<std::uint16_t>(row), static_cast<std::uint8_t>(column), text.c_str(), colour, 0);
  };
  AddRow(0, asteroid->GetName(), colour, kRowCentre);
  int next;
  if (owner == kZoneUnknown) {
    label(2, 0, Text("NODATAVL"));
    next = 3;
  } else {
    // An owner's name too wide to stand beside its label wraps there: the
    // heading and the owner move up into the empty row below the asteroid's
    // name, then the rows below them down into the one above the output; past
    // those the name is cut short.
    const std::string ownerName = owner == kZoneNobody ? Text("UNOCCUPD") : std::string(ChapterName(owner));
    // With a one-line name, the heading sits at row 2, the owner at 3, the ATV limit at 4 and the
    // mining value at 5. With two lines the heading rises to row 1 and the name takes rows 2 and
    // 3, so the limit still lands on 4. With three lines the name takes rows 2 to 4 and the mining
    // value reaches row 6, just above the output heading on row 7.
    const int ownerRows = std::max(1, static_cast<int>(WrapLines(ownerName, 55, 55, 0, 3).size()));
    int row = ownerRows == 1 ? 2 : 1;
    label(row++, 0, Text("ZONEINFO"));
    label(row, 0, Text("OWNER___"));
    AddRowWrapped(row, 55, ownerName, colour, 55, 0, 3);
    row += ownerRows;
    label(row, 0, Text("ATVLIMIT"));
    label(row++, 95, Format("%d", z->atvLimit));
    label(row, 0, Text("MINNGVAL"));
    label(row, 95, Format("%d", z->miningValue));
    label(7, 0, Text("CRTOUTPT"));
    label(8, 10, Text("POWER___"));
    label(8, 95, Format("%u", asteroid->GetZonePowerOutput(owner, static_cast<std::uint16_t>(zone), 0)));
    std::uint16_t mined[4] = {};
    // Only a zone of the local chapter reports its mining output; any other zone's mineral figures
    // stay 0.
    if (owner == LocalChapterId()) z->GetMiningOutput(&mined[0], &mined[1], &mined[2], &mined[3]);
    const int trait = Trait(13);
    for (int m = 0; m < 4; ++m) {
      long shownValue = mined[m];
      // Trait(13) is applied as a percentage and rounded to the nearest whole number: 40 with a
      // trait of 15 shows lround(46.0) = 46.
      if (trait != 0) shownValue = std::lround(mined[m] * (1.0 + trait / 100.0));
      label(9 + m, 10, Text(kMineralLabels[m]));
      label(9 + m, 95, Format("%ld", shownValue));
    }
    label(14, 0, Text("ATVCURAR"));
    for (int k = 0; k < 4; ++k) {
      const auto kind = static_cast<std::uint8_t>(k);
      label(15 + k, 10, Text(kAtvLabels[k]));
      // Right-aligned in their column, clear of the longest label.
      AddRowText(static_cast<std::uint16_t>(15 + k), 95,
                 Format("%d / %d", z->GetAtvCount(kind), z->GetArrivingAtvCount(0, kind)).c_str(), colour, kRowRight);
    }
    // The cargo block starts two rows after next: at row 21 below a full read-out, and at row 5
    // below "no data".
    next = 19;
  }
  if (!cargo) return;
  const int row = next + 2;
  label(row, 0, Text("UNITHAS_"));
  for (int k = 0; k < 4; ++k) {
    label(row + 1 + k, 10, Text(kAtvLabels[k]));
    label(row + 1 + k, 95, Format("%d", cargo->atvCargo[static_cast<std::size_t>(k)]));
  }
}

// Gives each ATV kind k a block of rows 5k to 5k+3, each row holding one of the four figures; the
// kind's two character codes s[4] and s[5] go at column 10 on row 5k+3. A kind without stats is
// skipped, and with no local chapter only the icons are drawn.
void CVData::ShowAtvTechTable(CSprite* const icons[4]) {
  Clear(1);
  const COLORREF colour = GetPaleColor(static_cast<std::uint32_t>(LocalGuild()));
  const CGChapter* chapter = LocalChapter();
  for (int k = 0; k < 4 && chapter; ++k) {
    const std::uint8_t* s = chapter->GetATVTechStats(k);
    if (!s) continue;
    for (int f = 0; f < 4; ++f) {
      const auto row = static_cast<std::uint16_t>(5 * k + f);
      AddRowText(row, 35, Text(kKindLabels[f]).c_str(), colour, 0);
      AddRowText(row, 90, Format("%d", s[f]).c_str(), colour, kRowRight);
    }
    AddRowText(static_cast<std::uint16_t>(5 * k + 3), 10, Format("%c %c", s[4], s[5]).c_str(), colour, 0);
  }
  // The four icons stand at a fixed x, 65 pixels apart vertically, one beside each block.
  for (int k = 0; icons && k < 4; ++k) Blit(icons[k], 661, 217 + 65 * k);
}

// Only a zone that the local chapter owns and that has an ATV construction facility lists pending
// construction. A null atvConstruction leaves only that heading, and any other zone gets the "No
// construction facility" line.
void CVData::ShowFacilityReadout(std::uint32_t zoneNumber, std::uint32_t zone, CGAsteroid* asteroid,
                                 CSprite* const icons[4]) {
  CGZone* z = ShownZone(zoneNumber, zone, asteroid);
  if (!z) return;
  Clear(1);
  // The figures of both tables stand right-aligned in their column, clear of "Scientific:".
  if ((z->facilities & FACILITY_ATV_CONSTRUCTION) && z->owner == LocalChapterId()) {
    const COLORREF colour = OwnerColour(z->owner);
    AddRow(0, "Pending Construction", colour, 0);
    if (!z->atvConstruction) return;
    for (int k = 0; k < 4; ++k) {
      if (icons) Blit(icons[k], 661, 219 + 65 * k);
      const auto row = static_cast<std::uint16_t>(2 + 5 * k);
      AddRowText(row, 35, Text(kKindLabels[k]).c_str(), colour, 0);
      AddRowText(row, 90, Format("%d", z->atvConstruction[static_cast<std::size_t>(k)]).c_str(), colour, kRowRight);
    }
    return;
  }
  AddRow(0, "No construction facility", kPaleYellow, 0);
}

// Shows the star's name and radiation; a star of kind 0 uses one picture file and every other kind
// uses a second.
void CVData::ShowStarData(std::uint16_t number) {
  Clear(1);
  CGStar* star = g_gameData ? g_gameData->solarDB.GetStar(number) : nullptr;
  if (!star) {
    TraceError("no such star", __FILE__, __LINE__);
    return;
  }
  AddRow(0, Text("NAME____", star->GetName()).c_str(), kPaleYellow, 0);
  AddRow(2, Text("RADICOEF").c_str(), kPaleYellow, 0);
  AddRowText(2, 90, Format("%d", star->GetRadiation()).c_str(), kPaleYellow, 0);
  const std::string path = std::string(g_instData.GetArtPath()) + (star->kind == 0 ? "star.ima" : "star1.ima");
  DrawPictureFile(path, g_gameData->GetImageModule(), false);
}

// Makes five rows, each with the text looked up under GUILD__0 to GUILD__4, and marks each one to
// select its guild when clicked.
void CVData::ShowGuildList() {
  Clear(1);
  for (int g = 0; g < 5; ++g) {
    AddRow(static_cast<std::uint16_t>(g), Text(Format("GUILD__%d", g).c_str()).c_str(), kGuildListColours[g], 0);
    rowAction[static_cast<std::size_t>(g)] = ROW_SELECT_GUILD;
  }
}

// Returns the number of chapter rows drawn, at most 8, or 0 for a guild number outside 0 to 4.
// Empty slots are skipped, so the rows are packed and a row's index can differ from its slot.
int CVData::ShowGuildMembers(int guild) {
  if (guild < 0 || guild >= 5) {
    TraceError("no such guild", __FILE__, __LINE__);
    return 0;
  }
  Clear(1);
  const CGuild* members = g_gameData && g_gameData->guildList
                              ? g_gameData->guildList->GetGuild(static_cast<std::uint32_t>(guild))
                              : nullptr;
  int rows = 0;
  for (std::uint32_t slot = 0; members && slot < 8; ++slot) {
    const CGChapter* chapter = members->GetChapter(slot);
    if (!chapter) continue;
    // One row a chapter, for the clicks: a name too wide for it is cut short.
    AddRowWrapped(rows, 0, chapter->GetName() ? chapter->GetName() : "",
                  GetPaleColor(static_cast<std::uint32_t>(guild)), 0, kRowCentre, 1);
    // The row action is indexed by the packed row, not by the slot.
    rowAction[static_cast<std::size_t>(rows)] = ROW_SELECT_CHAPTER;
    ++rows;
  }
  return rows;
}
