// What a notification line says, per category and code, and its colours.
#include <cctype>
#include <string>

#include "Game/app/AppGlobals.h"
#include "Game/base/GIDString.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GNotify.h"
#include "Game/model/GNotifyCodes.h"
#include "Game/model/GUnit.h"
#include "Game/model/GUnitOrder.h"
#include "Game/panels/CVNotify.h"
#include "Game/panels/NotifyColours.h"
#include "Game/panels/NotifyNames.h"
#include "Game/rules/GModuleDB.h"
#include "Game/rules/GUnitTem.h"

using namespace plat;
using namespace notify_names;

namespace {

// The finished text of a text ID; empty when the index lacks it.
template <class... Args>
std::string Text(const char* id, const Args&... args) {
  // Without game data or a text index every line comes out empty rather than failing. The
  // arguments go on to GetTextAlloc in the order the caller gives them. The owned buffer is copied
  // into the string and freed when the unique_ptr goes out of scope.
  if (!g_gameData || !g_gameData->textIndex) return {};
  const std::unique_ptr<char[]> text = g_gameData->textIndex->GetTextAlloc(id, args...);
  return text ? std::string(text.get()) : std::string();
}

std::string UnitName(const CGUnit* unit) { return unit && unit->GetName() ? unit->GetName() : ""; }

std::string OrderName(std::uint32_t type, std::uint16_t construction) {
  // The buffer is zeroed first, so the result is empty if GetOrderTypeName writes nothing. The
  // construction value is passed along with the order type.
  char name[50] = {};
  GetOrderTypeName(type, name, construction, sizeof name);
  return name;
}

// The status of the unit's current order, to stand inside a sentence: an
// upper-case first letter becomes lower case.
std::string OrderStatus(CGUnit* unit) {
  // The unit must not be null; the only caller reaches this after the unit guard in UnitEventText.
  char status[50] = {};
  unit->GetOrderStatusText(0, status, sizeof status);
  // Only an ASCII A to Z first letter changes, and adding 32 gives its lower case: 'M' (77)
  // becomes 'm' (109). The rest of the text is kept as it is.
  if (status[0] >= 'A' && status[0] <= 'Z') status[0] = static_cast<char>(status[0] + 32);
  return status;
}

std::string DesignClassName(const CGUnit* unit) {
  // Empty when the unit, its template or the template's class name is missing.
  const CGUnitTemplate* design = unit ? unit->GetTemplate() : nullptr;
  const char* name = design ? design->GetClassName() : nullptr;
  return name ? name : "";
}

std::string UnitEventText(const Notification& n) {
  // Unit looks up param3 for every code, but only the codes that read the unit use it;
  // kAtvsLanded, for one, reads param3 as an asteroid instead.
  CGUnit* unit = Unit(n.param3);
  const std::int16_t code = static_cast<std::int16_t>(n.code);
  // Codes whose text names the unit first check that it still exists and give UNITDEAD instead.
  // This guard keeps the later calls on unit (GetOrderCount, GetChapter) from running on null.
  switch (code) {
    case notify::kOrderDone:
    case notify::kOrderCancelled:
    case notify::kUnitDestroyed:
    case notify::kShipScanned:
    case notify::kUnitDamaged:
    case notify::kOutOfAmmo:
    case notify::kOrderHeld:
    case notify::kTargetStunned:
      if (!unit) return Text("UNITDEAD");
      break;
    default:
      break;
  }
  // The name is computed once for all cases. For codes outside the guard above the unit may be
  // missing, and the name is then empty.
  const std::string name = UnitName(unit);
  switch (code) {
    case notify::kOrderDone: {
      // hasOrder picks between texts that add the status of the unit's current order and texts
      // that end at the finished order.
      const bool hasOrder = unit->GetOrderCount() > 0;
      // Stunned and retreat completions have their own texts and skip the order-name lookup. Every
      // other order type is named from param2, with param1 as the construction value.
      if (n.param2 == ORDER_STUNNED)
        return hasOrder ? Text("NOTSTUNA", name, OrderStatus(unit)) : Text("NOTSTUND", name);
      if (n.param2 == ORDER_RETREAT) return Text("ORDRCPTR", name);
      const std::string order = OrderName(n.param2, n.param1);
      return hasOrder ? Text("ORDCMPL2", name, order, OrderStatus(unit)) : Text("ORDRCPTC", name, order);
    }
    case notify::kOrderCancelled: {
      char failure[124] = {};
      // param2 is the failure code, turned into text in a zeroed 124-byte buffer. param1 is the
      // order type here, named with construction 0.
      GetOrderFailureText(static_cast<std::int32_t>(n.param2), failure, sizeof failure);
      return Text("ORDRCANC", name, OrderName(n.param1, 0), std::string(failure));
    }
    case notify::kUnitDestroyed:
      // A destroyed unit of the local chapter gets ENEMDST2; any other chapter's unit gets
      // ENEMDST1.
      return unit->GetChapter() == (LocalChapterId()) ? Text("ENEMDST2", name) : Text("ENEMDST1", name);
    case notify::kShipScanned:
      // The scanned unit's report is at hand: the model marks it.
      if (CGUnit* scanned = Unit(n.param2)) scanned->scanReport = 1;
      return Text("PROBRSLT", name);
    case notify::kAsteroidScanned:
      return Text("SURVRSLT", Asteroid(n.param2), GuildChapter(n.param1));
    case notify::kAtvsLanded: {
      // param2 is the landing chapter, compared with the local chapter id (false without game
      // data). param1 is the ATV count, text2 their field and param3 the asteroid.
      const bool local = g_gameData && n.param2 == g_gameData->localChapterId;
      const std::int32_t count = n.param1;
      const std::string atvs = Field(n.text2);
      const std::string where = Asteroid(n.param3);
      // A count above 1 picks the plural IDs: three local ATVs give ATVSLAND with 3. A count of 1,
      // 0 or below falls to the singular IDs, and the other-chapter texts lead with the chapter
      // name.
      if (count > 1)
        return local ? Text("ATVSLAND", count, atvs, where) : Text("OATVLAND", Chapter(n.param2), count, atvs, where);
      return local ? Text("ATVLAND_", atvs, where) : Text("OATVLND_", Chapter(n.param2), count, atvs, where);
    }
    case notify::kMiningRaised:
      // Only param1 == 1 picks the ID ending in 1; 0 and any other value pick the one ending in 0.
      // The next case follows the same rule, and in both param2 is the asteroid.
      return Text(n.param1 == 1 ? "MINRAIS1" : "MINRAIS0", Asteroid(n.param2));
    case notify::kStackingRaised:
      return Text(n.param1 == 1 ? "RASSTCK1" : "RASSTCK0", Asteroid(n.param2));
    case notify::kUnitDamaged:
      return Text("UNTOPDAM", name, Module(n.param1));
    case notify::kOutOfAmmo:
      return Text("NOAMMO__", name, Module(n.param1));
    case notify::kOrderHeld:
      return Text("ORDHOLDD", name, OrderName(n.param2, 0));
    case notify::kTargetStunned:
      return Text("STUNDTGT", name);
    case notify::kAtvsBuilt:
      // The low byte of param1 picks the outcome, and the asteroid sits in the high half of
      // param2: 0x00070003 names asteroid 7. Any byte value other than 0, 1 or 2 gives an empty
      // line.
      switch (n.param1 & 0xFF) {
        case 0:
          return Text("ATVSBULT", Asteroid(High(n.param2)), Field(n.text1));
        case 1:
          return Text("STACKING", Asteroid(High(n.param2)));
        case 2:
          return Text("NO_RESRC", Asteroid(High(n.param2)));
        default:
          return {};
      }
    case notify::kLandingHeldBack:
      return Text("SCAN_OOD", Asteroid(n.param2));
    default:
      // Any code not listed gives the generic UNITUNKN text rather than an empty line.
      return Text("UNITUNKN");
  }
}

std::string EconomyEventText(const Notification& n) {
  // param1 is read as a signed quantity for the cases that print an amount.
  const std::int32_t param = n.param1;
  switch (static_cast<std::int16_t>(n.code)) {
    case notify::kShipBought:
      return Text("SHIPBGHT", HullClass(n.param2));
    case notify::kShipBidRejected:
      return Text("BIDFAILD", HullClass(n.param2));
    case notify::kMineralsSold:
      // param3 packs two 16-bit values, the asteroid in the low half and the chapter in the high
      // half: 0x00020015 gives chapter 2 and asteroid 21. The chapter name loses a leading 'the '
      // because the text supplies its own.
      return Text("MINSSOLD", param, Mineral(n.param2), Asteroid(Low(n.param3)), AfterThe(Chapter(High(n.param3))));
    case notify::kMineralsBought:
      return Text("MINSBGHT", param, Mineral(n.param2), Chapter(High(n.param3)), Asteroid(Low(n.param3)));
    case notify::kMineralOfferGone:
      return Text("NOMINSEL", Mineral(n.param2), AfterThe(Chapter(n.param3)), Asteroid(n.param1));
    case notify::kTransferReceived:
      // Both asteroids come from param3, the high half first, then the low half.
      return Text("XFERRECV", param, Mineral(n.param2), Asteroid(High(n.param3)), Asteroid(Low(n.param3)));
    case notify::kShipSold:
      // A low half of 0xFFFF marks a sale with no asteroid and picks the shorter SHIPSOLX text.
      if (Low(n.param3) != 0xFFFF)
        return Text("SHIPSOLD", HullClass(n.param1), Chapter(n.param2), Asteroid(Low(n.param3)));
      return Text("SHIPSOLX", HullClass(n.param1), Chapter(n.param2));
    case notify::kResourcesMined:
      // Two counts come from param2 and the halves of param3, one more from the decimal number in
      // text1, and param1 is the asteroid.
      return Text("RESMINED", static_cast<std::int32_t>(n.param2), static_cast<std::int32_t>(Low(n.param3)),
                  static_cast<std::int32_t>(High(n.param3)), FieldNumber(n.text1), Asteroid(n.param1));
    case notify::kShipLost:
      return Text("SHPBIDFL", HullClass(n.param2));
    case notify::kShipPosted: {
      const CGUnit* unit = Unit(n.param3);
      // When the unit is gone, this case and the other two unit-based cases below give an empty
      // line, not a fallback text.
      return unit ? Text("SHIPPOST", DesignClassName(unit)) : std::string();
    }
    case notify::kPowerMined:
      return Text("PWRMINED", static_cast<std::int32_t>(n.param3), Asteroid(n.param1),
                  static_cast<std::int32_t>(n.param2));
    case notify::kVotePosted:
      return Text("VOTEPOST", Asteroid(n.param1));
    case notify::kVoteBidRejected:
      return Text("VOTEBFLD", Asteroid(n.param1));
    case notify::kVoteBought:
      return Text("VOTEBGHT", Asteroid(n.param1));
    case notify::kVoteNotHeld:
      return Text("VOTE!OW1", Asteroid(n.param1));
    case notify::kVoteOfferRescinded:
      return Text("VOTE!OW2", Asteroid(n.param1));
    case notify::kMineralOffersPosted:
      return Text("MINOFFRP");
    case notify::kShipHasOrder: {
      const CGUnit* unit = Unit(n.param3);
      return unit ? Text("HASORDER", DesignClassName(unit)) : std::string();
    }
    case notify::kRecycled: {
      const CGUnit* unit = Unit(n.param3);
      // param2 is split into two counts and text1 adds another. With the unit present its name is
      // appended under RESRCVRD; otherwise RECYFRDD carries only the numbers.
      const std::int32_t low = Low(n.param2), high = High(n.param2), fourth = FieldNumber(n.text1);
      return unit ? Text("RESRCVRD", param, low, high, fourth, UnitName(unit))
                  : Text("RECYFRDD", param, low, high, fourth);
    }
    case notify::kAtvBuildReduced: {
      const CGUnit* unit = Unit(n.param3);
      return unit ? Text("BLDREDUC", UnitName(unit)) : std::string();
    }
    case notify::kTraitNoOrganics:
      return Text("TRTNOCRD");
    case notify::kTraitNoVotes:
      return Text("TRTNOVOT");
    case notify::kTraitAlreadyHeld:
      return Text("TRT_UOWN");
    case notify::kTraitBought:
      return Text("TRTBUYOK");
    case notify::kTransferFailed:
      return Text("XFERFAIL", param, Mineral(n.param2), Asteroid(Low(n.param3)), Asteroid(High(n.param3)),
                  Mineral(n.param2));
    case notify::kVoteOffersPosted:
      return Text("VOTOFFRP");
    case notify::kMiningLost:
      return Text("MINEFAIL", Asteroid(n.param1));
    case notify::kVoteSold:
      return Text("VOTESOLD", Asteroid(n.param1), Chapter(n.param2));
    case notify::kLostToBlockade:
      return Text("MINLSTBK", static_cast<std::int32_t>(n.param3), Mineral(n.param2), Asteroid(n.param1));
    case notify::kShipOffersPosted:
      return Text("SHPOFFRP");
    default:
      // Unknown economy codes give TRADUNKN.
      return Text("TRADUNKN");
  }
}

// How much a relation changed (by the signed change) and why (by the reason code).
std::string RelationText(const Notification& n, bool better) {
  // param1 is truncated to 16 bits and read as signed, so 0x0000FFF6 becomes -10.
  const std::int16_t change = static_cast<std::int16_t>(n.param1);
  const char* degreeId = nullptr;
  if (better)
    degreeId = change <= 5 ? "SLIGHTLY" : change <= 14 ? "MODERATL" : "GREATLY_";
  else
    degreeId = change >= -5 ? "SLIGHTLY" : change >= -14 ? "MODERATL" : "GREATLY_";
  std::string degree = Text(degreeId);
  // The degree is capped at 49 characters, and the reason below at 99, before they go into the
  // sentence.
  if (degree.size() > 49) degree.resize(49);
  std::string reason;
  // An existing asteroid number in param3 wins over the codes 252 to 255 below, so those codes
  // apply only when no asteroid has that number.
  if (AsteroidExists(n.param3)) {
    reason = Text("YOURACTS", Asteroid(n.param3));
  } else {
    const char* id = nullptr;
    // Each reason code has a text for one or both directions. A null ID, or any other code, leaves
    // the reason empty, as 255 does on a worsening.
    switch (n.param3) {
      case 255:
        id = better ? "YOURTRAD" : nullptr;
        break;
      case 254:
        id = better ? "YOURLDEC" : "YOURRDEC";
        break;
      case 253:
        id = better ? "YOURIDEC" : "YOURNDEC";
        break;
      case 252:
        id = better ? nullptr : "YOURMSGS";
        break;
      default:
        break;
    }
    if (id) reason = Text(id);
  }
  if (reason.size() > 99) reason.resize(99);
  // The low three bits of param2 are the member slot in the local guild: 10 gives slot 2.
  return Text(better ? "RELAGOOD" : "RELA_BAD", GuildChapter(n.param2 & 7), degree, reason);
}

std::string DiplomacyEventText(const Notification& n) {
  switch (static_cast<std::int16_t>(n.code)) {
    case notify::kUnderAttack:
      return Text("UNDATTAK", GuildChapter(n.param2), static_cast<std::int32_t>(n.param2), Asteroid(n.param1));
    case notify::kRelationsWorsened:
      return RelationText(n, false);
    case notify::kRelationsImproved:
      return RelationText(n, true);
    default:
      return Text("DIPLUNKN");
  }
}

std::string GameEventText(const Notification& n) {
  const std::uint16_t local = LocalChapterId();
  // The asteroid named by param2 is looked up once, before the switch, whether or not the case
  // uses it.
  const std::string where = Asteroid(n.param2);
  switch (static_cast<std::int16_t>(n.code)) {
    case notify::kSpaceBattle:
      // param1 of 0 picks ENCRTRAT; any other value picks SPCREPLA.
      return Text(n.param1 == 0 ? "ENCRTRAT" : "SPCREPLA", where);
    case notify::kWelcome:
      return Text("WELCOME_", where);
    case notify::kTurnComplete:
      return Text("TURNCPLT");
    case notify::kResearchComplete:
    case notify::kBreakthroughNear: {
      // Both codes share this lookup. The module type text (empty when the module database or the
      // type is missing) and the module name both come from param1, and the code alone picks the
      // ID.
      const char* type = g_gameData && g_gameData->moduleDB ? g_gameData->moduleDB->GetTypeText(n.param1) : nullptr;
      return Text(n.code == notify::kResearchComplete ? "RSCHCPLT" : "BREKTHRU", std::string(type ? type : ""),
                  Module(n.param1));
    }
    case notify::kResearchSetback:
      return Text("RSCHSTBK", Module(n.param1));
    case notify::kControlGained:
      return Text("ATRDTAKN", where);
    case notify::kControlLost:
      return Text("ATRDLOST", where);
    case notify::kChapterEliminated:
      return Text("PLYRELIM", Chapter(n.param2), static_cast<std::int32_t>(n.param2));
    case notify::kCrossResearch:
      return Text("CROSRSCH", Module(n.param1), Module(n.param2));
    case notify::kTerrainBattle:
      return Text("TERREPLA", where);
    case notify::kInterregnumBegun:
    case notify::kInterregnumEnded: {
      // ours compares param1 with the local guild index. The local guild's texts take no argument;
      // any other guild's take its name, which is empty for an index at or above kGuildCount.
      const bool ours = g_gameData && n.param1 == g_gameData->GetLocalGuildIndex();
      if (n.code == notify::kInterregnumBegun) return ours ? Text("INTREGN1") : Text("INTREGN2", GuildName(n.param1));
      return ours ? Text("INTREGN3") : Text("INTREGN4", GuildName(n.param1));
    }
    case notify::kAsteroidLocated: {
      const std::uint32_t perGuild = g_gameData ? g_gameData->chaptersPerGuild : 0;
      // param1 is a chapter id. The local one gets ATRDDSC1, and others below 32 plus
      // chaptersPerGuild get ATRDDSC2: with 4 per guild, 35 qualifies and 36 gives an empty line.
      if (n.param1 == local) return Text("ATRDDSC1", where);
      if (n.param1 < 32 + perGuild) return Text("ATRDDSC2", Chapter(n.param1), where);
      return {};
    }
    case notify::kArtifactFound: {
      static constexpr const char* kIds[] = {"ARTIFAC0", "ARTIFAC1", "ARTIFAC2", "ARTIFAC3", "ARTIFAC5"};
      // param3 indexes the five-entry table, so only 0 to 4 are read and anything larger gives an
      // empty line. param1 is printed as a number.
      if (n.param3 > 4) return {};
      return Text(kIds[n.param3], static_cast<std::int32_t>(n.param1), where);
    }
    case notify::kEnemyDetected: {
      const CGUnit* unit = Unit(n.param3);
      // A vanished unit still gets a line, naming only the asteroid in param1.
      if (!unit) return Text("ENMYWASA", Asteroid(n.param1));
      const CGChapter* owner =
          g_gameData && g_gameData->guildList ? g_gameData->guildList->GetChapter(unit->GetChapter()) : nullptr;
      const CGChapter* mine = g_gameData ? g_gameData->GetLocalChapter() : nullptr;
      // The owner counts as an ally only with the same guild and camp as the local chapter and a
      // renegade value of 0. A missing chapter record on either side makes it an enemy.
      const bool ally =
          owner && mine && owner->guild == mine->guild && owner->renegade == 0 && owner->camp == mine->camp;
      return Text(ally ? "GLDSHPDT" : "ENMYDTCD", DesignClassName(unit), Asteroid(n.param1));
    }
    case notify::kAtvsUpgraded: {
      static constexpr const char* kIds[] = {"CATVSUPG", "MATVSUPG", "PATVSUPG", "SATVSUPG"};
      // param1 runs from 1 to 4 and indexes the table from 0, so 3 gives PATVSUPG. 0 or anything
      // above 4 gives an empty line.
      if (n.param1 < 1 || n.param1 > 4) return {};
      return Text(kIds[n.param1 - 1]);
    }
    case notify::kAsteroidsCollided:
      return Text("ASTCLLID", where, Asteroid(n.param1));
    case notify::kWelcomeSolarView:
      return Text("WELCOME2");
    case notify::kWelcomeGotoButton:
      return Text("WELCOME3");
    case notify::kWelcomeSurface:
      return Text("WELCOME4");
    case notify::kWelcomeDesign:
      return Text("WELCOME5");
    case notify::kWelcomeGoodLuck:
      return Text("WELCOME6");
    case notify::kTerrainMovement:
      return Text("TERNMOVE", where);
    case notify::kAutomanageOff:
      return Text("AUTODEAC", where);
    case notify::kHullResearched:
      return Text("HULLCPLT", HullClass(n.param1));
    case notify::kResearchUnspent:
      return Text("UNUSEDSB", static_cast<std::int32_t>(n.param2));
    case notify::kBlockadeImposed:
      return Text("BLOCK_ON", where);
    case notify::kBlockadeLifted:
      return Text("BLOCLIFT", where);
    default:
      // Unknown game codes give UNKNGAME.
      return Text("UNKNGAME");
  }
}

std::string ChatEventText(const Notification& n) {
  // Only one chat code has a text: param2 is the chapter and param1 the asteroid.
  if (static_cast<std::int16_t>(n.code) == notify::kRemoveForces)
    return Text("GET__OUT", Chapter(n.param2), Asteroid(n.param1));
  return Text("CHATUNKN");
}

std::string VoteEventText(const Notification& n) {
  switch (static_cast<std::int16_t>(n.code)) {
    case notify::kDeclaredRenegade:
      // The declarations name a chapter of any guild through param2. The vote and backing cases
      // below name a member slot of the local guild through param1.
      return Text("RENEGADE", AfterThe(Chapter(n.param2)));
    case notify::kDeclaredLoyal:
      return Text("LOYAL___", AfterThe(Chapter(n.param2)));
    case notify::kRenegadeVoteCast:
      return Text("URRENEGA", AfterThe(GuildChapter(n.param1)));
    case notify::kRenegadeVoteWithdrawn:
      return Text("UR_LOYAL", AfterThe(GuildChapter(n.param1)));
    case notify::kBackingGiven:
      return Text("UR_IMPER", AfterThe(GuildChapter(n.param1)));
    // The withdrawn support's text is the one the string table holds.
    case notify::kBackingWithdrawn:
      return Text("UPNOTIMP", AfterThe(GuildChapter(n.param1)));
    default:
      return Text("VOTEUNKN");
  }
}

}  // namespace

NotifyLineText CVNotify::FormatEntry(int entry) const {
  // list may be null, and an index may have no entry. Both give an empty line, as does a category
  // outside 1 to 6.
  const Notification* n = list ? list->GetEntry(entry) : nullptr;
  if (!n || n->category < 1 || n->category > 6) return {};
  // The entry is read here only for its category; each formatter looks the entry up again by
  // index.
  switch (n->category) {
    case notify::kUnitEvent:
      return FormatUnitEvent(entry);
    case notify::kTradeEvent:
      return FormatEconomyEvent(entry);
    case notify::kDiplomacyEvent:
      return FormatDiplomacyEvent(entry);
    case notify::kGameEvent:
      return FormatGameEvent(entry);
    case notify::kChatEvent:
      return FormatChatEvent(entry);
    // Any category in range that matches none of the five cases above goes to the vote formatter.
    default:
      return FormatVoteEvent(entry);
  }
}

namespace {

// The category range is checked again because the Format methods can be called directly. Category
// 1 uses colour-table row 0.
NotifyLineText Line(const Notification& n, std::string text) {
  if (n.category < 1 || n.category > 6) return {};
  const notify_colours::CategoryColours& c = notify_colours::kCategories[n.category - 1];
  // A read entry takes the shared read colour in place of its category's unread colour. The shadow
  // colour always comes from the category.
  return {std::move(text), n.read ? notify_colours::kRead : c.unread, c.shadow};
}

}  // namespace

// Each of these formatters fetches the entry itself, returns an empty line when list or the entry
// is missing, and leaves the colour choice to Line. They differ only in the text function called.
NotifyLineText CVNotify::FormatUnitEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, UnitEventText(n));
}

NotifyLineText CVNotify::FormatEconomyEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, EconomyEventText(n));
}

NotifyLineText CVNotify::FormatDiplomacyEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, DiplomacyEventText(n));
}

NotifyLineText CVNotify::FormatGameEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, GameEventText(n));
}

NotifyLineText CVNotify::FormatChatEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, ChatEventText(n));
}

// FormatEntry calls this for every in-range category without its own case.
NotifyLineText CVNotify::FormatVoteEvent(int entry) const {
  const Notification* e = list ? list->GetEntry(entry) : nullptr;
  if (!e) return {};
  const Notification& n = *e;
  return Line(n, VoteEventText(n));
}
