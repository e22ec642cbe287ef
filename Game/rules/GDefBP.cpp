/*
 * Holds the default battle plans in force, a targeting part and a retreat part for each unit
 * class, in one static built from the built-in values on first use. A DefaultBattlePlanTable is a
 * snapshot that copies the plans in force when constructed. ReadFile overwrites the snapshot from
 * defBP.dat, puts it back in force and broadcasts it. SendDefaultBattlePlans lets the player edit
 * a snapshot in a dialog before storing, sending and saving it. The getters and setters reject an
 * unknown class with a traced error.
 */
#include "Game/rules/GDefBP.h"

#include "Game/base/ClientShell.h"
#include "Game/base/GInstData.h"
#include "Game/base/GKeyValueReader.h"
#include "Game/base/GNumberText.h"
#include "Game/base/PacketSink.h"
#include "Game/base/TraceError.h"
#include "Game/rules/GDefBPKeys.h"
#include "Game/rules/GRulesFacts.h"
#include "Game/rules/GRulesLinks.h"

namespace {

// Every class starts with these targeting values. The USTA and ASTA classes take the all-zero
// station retreat part, and every other class takes the built-in one.
constexpr TargetingPart kBuiltInTargeting = {0, 1, 0, 2, 10};
constexpr RetreatPart kBuiltInRetreat = {80, 80, 0};
constexpr RetreatPart kBuiltInStationRetreat = {0, 0, 0};

struct PlansInForce {
  PlansInForce() {
    for (int c = 0; c < kUnitClassCount; ++c) {
      targeting[c] = kBuiltInTargeting;
      const bool station = c == UNITCLASS_USTA || c == UNITCLASS_ASTA;
      retreat[c] = station ? kBuiltInStationRetreat : kBuiltInRetreat;
    }
  }
  TargetingPart targeting[kUnitClassCount];
  RetreatPart retreat[kUnitClassCount];
};

PlansInForce& InForce() {
  // The plans are built on the first call, so the built-in values exist before any getter, setter
  // or table reads them.
  static PlansInForce plans;
  return plans;
}

bool ValidClass(int unitClass) {
  if (unitClass >= 0 && unitClass < kUnitClassCount) return true;
  TraceError("Battle plan of an unknown unit class", __FILE__, __LINE__);
  return false;
}

}  // namespace

DefaultBattlePlanTable::DefaultBattlePlanTable() {
  for (int c = 0; c < kUnitClassCount; ++c) {
    targeting[c] = InForce().targeting[c];
    retreat[c] = InForce().retreat[c];
  }
}

// Replaces every class's plans with the built-in ones.
void ResetDefaultBattlePlans() { InForce() = PlansInForce{}; }

// Values of a block past the eleventh class have nowhere to go: they are
// passed over, and a twelfth block's first key tells the player.
void DefaultBattlePlanTable::ReadFile(std::uint16_t chapterId) {
  // The working directory is tried first, then its parent. With neither file, the plans in force
  // stay as they were and nothing is broadcast.
  plat::FILE* fp = OpenDataFile("defBP.dat", "r");
  if (fp == nullptr) fp = OpenDataFile("..\\defBP.dat", "r");
  if (fp == nullptr) {
    RulesShowMessage(kDefBPNotFound);
    return;
  }
  int unitClass = 0;
  ReadKeyValueLines(fp, [&](std::string_view key, std::string_view value) {
    const DefBPKey* k = FindDefBPKey(key);
    // Keys not in the key table are skipped. Each value is cut to a byte (300 becomes 44) and
    // stored under the current class, and the block's last key moves on to the next class. Keys
    // the file leaves out keep the values the table copied at construction.
    if (k == nullptr) return;
    if (unitClass >= kUnitClassCount) {
      if (key == kDefBPFirstKey) RulesShowMessage(kDefBPCorrupted);
      return;
    }
    DefBPValue(*this, unitClass, *k) = static_cast<std::uint8_t>(ParseInt(value));
    if (key == kDefBPLastKey) ++unitClass;
  });
  plat::fclose(fp);
  // Only after the whole file is read does the table replace the plans in force; it is then
  // broadcast with chapterId.
  for (int c = 0; c < kUnitClassCount; ++c) {
    InForce().targeting[c] = targeting[c];
    InForce().retreat[c] = retreat[c];
  }
  Broadcast(chapterId);
}

PacketImage<100> BuildDefaultPlansPacket(std::uint16_t chapterId, const DefaultBattlePlanTable& table) {
  PacketImage<100> p(PKT_DEFAULT_BATTLE_PLANS);
  p.Put(8, chapterId);
  for (int c = 0; c < kUnitClassCount; ++c) {
    // Each class's targeting part starts at 10 + 5 * class and its retreat part at 65 + 3 * class,
    // after the chapter id at 8. For class 2 they start at 20 and 71.
    p.PutBytes(10 + 5 * c, table.targeting[c]);
    p.PutBytes(65 + 3 * c, table.retreat[c]);
  }
  return p;
}

void DefaultBattlePlanTable::Broadcast(std::uint16_t chapterId) const {
  auto packet = BuildDefaultPlansPacket(chapterId, *this);
  PacketSink().BroadcastUnsequenced(-1, packet.bytes);
}

const std::uint8_t* GetDefaultTargetingPlan(int unitClass) {
  // Returns a pointer into the static plans, so the caller sees later setter calls. The result is
  // null for an unknown class.
  return ValidClass(unitClass) ? InForce().targeting[unitClass].data() : nullptr;
}

const std::uint8_t* GetDefaultRetreatPlan(int unitClass) {
  return ValidClass(unitClass) ? InForce().retreat[unitClass].data() : nullptr;
}

void SetDefaultTargetingPlan(int unitClass, const TargetingPart& part) {
  if (ValidClass(unitClass)) InForce().targeting[unitClass] = part;
}

void SetDefaultRetreatPlan(int unitClass, const RetreatPart& part) {
  if (ValidClass(unitClass)) InForce().retreat[unitClass] = part;
}

void SendDefaultBattlePlans() {
  DefaultBattlePlanTable plans;
  // A cancelled dialog changes nothing. Otherwise the edited snapshot is put in force, sent with
  // the local chapter id, and then written to file.
  if (!ClientShell().RunDefaultBattlePlanDialog(plans)) return;
  for (int c = 0; c < kUnitClassCount; ++c) {
    SetDefaultTargetingPlan(c, plans.targeting[c]);
    SetDefaultRetreatPlan(c, plans.retreat[c]);
  }
  auto packet = BuildDefaultPlansPacket(RulesFacts().LocalChapterId(), plans);
  RulesSendToAll(packet.bytes);
  WriteDefaultBattlePlanFile();
}
