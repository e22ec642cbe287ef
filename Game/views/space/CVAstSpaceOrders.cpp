// The asteroid-space view's clicks and orders, unit filters and unit labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Game/app/AppGlobals.h"
#include "Game/base/GIDString.h"
#include "Game/base/TraceError.h"
#include "Game/model/GAsteroid.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/model/GGuild.h"
#include "Game/model/GLocalChapter.h"
#include "Game/model/GUnit.h"
#include "Game/model/GUnitModules.h"
#include "Game/model/GUnitOrder.h"
#include "Game/net/NetSession.h"
#include "Game/net/OrderMenuPackets.h"
#include "Game/panels/CVData.h"
#include "Game/rules/GHullDB.h"
#include "Game/rules/GUnitTem.h"
#include "Game/views/frame/OrderFeedback.h"
#include "Game/views/frame/Voices.h"
#include "Game/views/space/CVAstSpace.h"
#include "Game/views/world/CDispLine.h"
#include "Game/views/world/CVDispObj.h"
#include "Game/views/world/CVSgWorld.h"
#include "Game/views/world/DisplayList.h"
#include "media/CImageButton.h"
#include "platform/core/clock.h"
#include "platform/user/input.h"
#include "platform/user/keys.h"
#include "platform/user/queue.h"
#include "platform/user/system.h"

using namespace plat;
using namespace orders;

namespace {

// Marker index for filter halos; kSelectedMarker is the index for selection marks. Both are passed
// to MarkObject and UnmarkObject.
constexpr std::uint16_t kFilterMarker = 4;
constexpr std::uint16_t kSelectedMarker = 0;
// The refuelling range from the asteroid, squared; twice that without a drive.
constexpr std::uint32_t kRefuelRange = 1440000;
constexpr std::uint32_t kRefuelRangeNoDrive = 2880000;

// Blocks the thread for the whole double-click interval, then peeks without removing for a
// double-click message in the view window. A true result means a second click is queued, so
// single-click handlers leave the action to OnLButtonDblClk.
bool DoubleClickFollows() {
  Sleep(GetDoubleClickTime());
  MSG msg;
  return PeekMessage(&msg, SharedScreen().viewWnd, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_NOREMOVE) != 0;
}

// Both display kinds are picked and targeted as units throughout this file.
bool IsUnitKind(std::uint16_t kind) { return kind == DISP_UNIT || kind == DISP_PICKABLE_5; }

// Null when there is no game data or no guild list.
CGChapter* ChapterOf(std::uint32_t chapter) {
  return g_gameData && g_gameData->guildList ? g_gameData->guildList->GetChapter(chapter) : nullptr;
}

// False when there is no local chapter. The guild and chapter slot are narrowed to 8 and 16 bits
// for the alliance test.
bool Allied(const CGUnit* unit) {
  const CGChapter* local = g_gameData ? g_gameData->GetLocalChapter() : nullptr;
  return local && local->IsAlliedWith(static_cast<std::uint8_t>(unit->GetGuild()),
                                      static_cast<std::uint16_t>(unit->GetChapterSlot())) != 0;
}

// A unit with no design counts as scanned; otherwise the design's visible flag decides.
bool DesignScanned(const CGUnit* unit) { return !unit->design || unit->design->visible != 0; }

// Any chapter other than the local one counts as foreign, allied chapters included.
bool Foreign(const CGUnit* unit) { return unit->GetChapter() != LocalChapterId(); }

}  // namespace

// --- clicks ---

int CVAstSpace::OnLButtonDown(int x, int y, WPARAM keys) {
  // Updates the cursor only while the info panel is hidden, and always returns 1, so every path
  // that uses it reports the click as handled.
  auto cursor = [this] {
    if (!SharedScreen().infoPanelVisible) UpdateCursor();
    return 1;
  };
  if (CVGeneric::OnLButtonDown(x, y, keys)) return cursor();
  // Clicks right of x 637 and below y 98 belong to the data panel. If the panel takes the click
  // while exactly one unit is selected, that unit is deselected. The click is reported handled
  // either way.
  if (x > 637 && y > 98) {
    if (SharedScreen().dataPanel && SharedScreen().dataPanel->OnClick(x, y, 0) && SelectionCount() == 1) {
      std::uint16_t kind = 0;
      std::uint32_t id = 0;
      if (g_gameData->GetSelectionAt(0, &kind, &id, nullptr) && kind == SEL_UNIT) {
        RefreshDataPanel(0);
        g_gameData->RemoveFromSelection(SEL_UNIT, id);
        UnmarkObject(ObjectOfUnit(id), kSelectedMarker);
        UpdateCursor();
      }
    }
    return 1;
  }
  // While a height line is active, the next click completes the height target instead of picking.
  if (targetLineActive) {
    FinishHeightTarget(x, y);
    return cursor();
  }
  if (!displayList || !g_gameData) return cursor();
  DisplayPickHit hit;
  // Picking happens only inside the viewport (x 29..614, y 98..465); a click outside it finds
  // nothing.
  CVDispObj* object = x > 28 && x < 615 && y > 97 && y < 466 ? displayList->Pick(x, y, &hit) : nullptr;
  if (!object) return cursor();
  const std::uint16_t kind = object->GetType();
  CGUnit* unit = IsUnitKind(kind) ? FindUnitNear(currentAsteroid, object->key.id) : nullptr;
  // Shift-click toggles a unit in or out of the selection. A missing or foreign unit returns 0,
  // leaving the click unhandled.
  if (ShiftHeld() && IsUnitKind(kind)) {
    if (!unit || Foreign(unit)) return 0;
    if (g_gameData->IsSelected(SEL_UNIT, unit->id)) {
      RefreshDataPanel(0);
      g_gameData->RemoveFromSelection(SEL_UNIT, unit->id);
      UnmarkObject(object, kSelectedMarker);
      UpdateCursor();
    } else {
      SelectPickedObject(hit.point, object);
    }
    return 1;
  }
  const bool noCommand = SharedScreen().commandMode == kNoCommandMode;
  if (noCommand && unit && !Foreign(unit)) {
    SelectPickedObject(hit.point, object);
    return 1;
  }
  // Mode 26, or no command with units already selected, makes the click a target. Own units never
  // get here with no command, because the branch above selects them.
  if (SharedScreen().commandMode == ORDER_TYPE_26 || (noCommand && SelectionCount() > 0)) {
    TargetPickedObject(hit.point, object);
    return 1;
  }
  // The remaining case is no command and nothing selected. Clicks on own units or non-units do
  // nothing. For an unscanned foreign unit, a following double-click picks "NOTSCAND" instead of
  // "CNTORDEN". For a scanned one, a pending double-click returns silently so OnLButtonDblClk can
  // open its design.
  if (noCommand) {
    if (!unit || !Foreign(unit)) return 1;
    if (!DesignScanned(unit)) {
      if (Allied(unit)) {
        PlayVoice(kVoiceAllied);
        return 1;
      }
      PlayVoice(kVoiceEnemy);
      Tell(*this, DoubleClickFollows() ? "NOTSCAND" : "CNTORDEN");
      return 1;
    }
    if (DoubleClickFollows()) return 1;
    if (Allied(unit))
      PlayVoice(kVoiceAllied);
    else
      Tell(*this, "CNTORDEN", kVoiceEnemy);
    return 1;
  }
  // With a command pending, a click on the grid does nothing.
  if (kind == DISP_GRID) return 1;
  ExecuteOrderOnObject(hit.point, object);
  return 1;
}

int CVAstSpace::OnLButtonDblClk(int x, int y) {
  // The object is picked before the base handler runs.
  CVDispObj* object = PickAt(x, y);
  if (CVGeneric::OnLButtonDblClk(x, y)) return 0;
  if (!object) {
    // A double-click on empty space below y 74 and left of x 637 opens the solar view.
    if (y > 74 && x < 637) {
      GoToView(VIEW_SOLAR, static_cast<LPARAM>(-1));
      return 1;
    }
    return 0;
  }
  const std::uint16_t kind = object->GetType();
  if (kind == DISP_ASTEROID) {
    // The asteroid id goes in the low half with 0xFFFF above it (asteroid 7 gives 0xFFFF0007).
    // This is the same form the refuel case tests on commandUnitId.
    GoToView(VIEW_TERRAIN, static_cast<LPARAM>(object->key.id | 0xFFFF0000u));
    return 1;
  }
  if (IsUnitKind(kind)) {
    CGUnit* unit = FindUnitNear(currentAsteroid, object->key.id);
    // An unscanned foreign unit's design cannot be opened; own units and scanned foreign units go
    // to the design view.
    if (!unit || (Foreign(unit) && !DesignScanned(unit))) return 0;
    UpdateSelectionDisplay(1);
    GoToView(VIEW_DESIGN, static_cast<LPARAM>(unit->id));
    return 1;
  }
  return 0;
}

int CVAstSpace::CanOrderUnit(CGUnit* unit) {
  // The target marker is cleared even when the unit turns out not to be orderable.
  ClearOrderTargetMarker(nullptr);
  if (!unit) {
    TraceError("CVAstSpace - no unit to order", __FILE__, __LINE__);
    return 0;
  }
  if (!unit->IsOperational()) {
    Tell(*this, "CNTORDDY");
    return 0;
  }
  // 255 is also the value ToggleFilter and OnSelectChapter write when leaving the guild (4) and
  // chapter (5) options.
  SharedScreen().pendingOrderOption = 255;
  targetLineActive = 0;
  return 1;
}

int CVAstSpace::SelectObject(int kind, std::uint32_t id) {
  CVDispObj* object = displayList ? displayList->Find(static_cast<std::uint16_t>(kind), id) : nullptr;
  // Falls back to the CVB3DView version when the object is not in this view's display list;
  // PickTarget and ExecuteOrderMode below do the same.
  return object ? SelectPickedObject(nullptr, object) : CVB3DView::SelectObject(kind, id);
}

int CVAstSpace::PickTarget(int kind, std::uint32_t id) {
  CVDispObj* object = displayList ? displayList->Find(static_cast<std::uint16_t>(kind), id) : nullptr;
  return object ? TargetPickedObject(nullptr, object) : CVB3DView::PickTarget(kind, id);
}

int CVAstSpace::ExecuteOrderMode(int kind, std::uint32_t id) {
  CVDispObj* object = displayList ? displayList->Find(static_cast<std::uint16_t>(kind), id) : nullptr;
  return object ? ExecuteOrderOnObject(nullptr, object) : CVB3DView::ExecuteOrderMode(kind, id);
}

int CVAstSpace::SelectPickedObject(const double* /*point*/, CVDispObj* object) {
  if (!object || !g_gameData) return 0;
  const std::uint16_t kind = object->GetType();
  if (kind == DISP_ASTEROID) {
    // A single click on an asteroid reports that no ship is selected; a double-click is left to
    // open the terrain view.
    if (!DoubleClickFollows()) {
      Tell(*this, "NOSHPSEL", kVoiceNoShip);
      UpdateSelectionDisplay(1);
    }
    return 1;
  }
  if (kind == DISP_GRID) {
    Tell(*this, "NOSHPSEL", kVoiceNoShip);
    UpdateSelectionDisplay(1);
    return 1;
  }
  if (!IsUnitKind(kind)) {
    UpdateSelectionDisplay(1);
    TraceError("CVAstSpace - selecting an object of no known kind", __FILE__, __LINE__);
    return 0;
  }
  const std::uint32_t id = object->key.id;
  // Clicking a selected unit again deselects it.
  if (g_gameData->IsSelected(SEL_UNIT, id)) {
    g_gameData->RemoveFromSelection(SEL_UNIT, id);
    UnmarkObject(object, kSelectedMarker);
    UpdateCursor();
    RefreshDataPanel(0);
    return 1;
  }
  CGUnit* unit = g_gameData->pieces.FindUnitAt(currentAsteroid, id);
  if (!unit || !unit->IsOperational()) {
    Tell(*this, "CNTORDDY");
    UpdateCursor();
    return 0;
  }
  if (Foreign(unit)) {
    if (Allied(unit))
      PlayVoice(kVoiceAllied);
    else
      Tell(*this, "CNTORDEN", kVoiceEnemy);
    UpdateCursor();
    return 0;
  }
  const UnitOrder* first = unit->GetOrder(0);
  // A unit whose first order is a stun cannot be selected.
  if (first && first->type == ORDER_STUNNED) {
    Tell(*this, "NOORDSTN", 0, kShortTextSize);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  // Without Shift the previous selection display is reset and the data panel shows the new unit;
  // with Shift the unit joins the existing selection.
  if (!ShiftHeld()) UpdateSelectionDisplay(1);
  g_gameData->AddToSelection(SEL_UNIT, id, currentAsteroid);
  if (!ShiftHeld()) RefreshDataPanel(1);
  ShowUnitHover(id, 0xFFFF);
  MarkObject(object, kSelectedMarker, LocalChapterId());
  UpdateCursor();
  return 1;
}

int CVAstSpace::TargetPickedObject(const double* point, CVDispObj* object) {
  if (!object || !g_gameData) return 0;
  const std::uint16_t kind = object->GetType();
  // With no command, or mode 26, the order comes from the target: a move to an asteroid, or a
  // go-to for a unit.
  const bool generic = SharedScreen().commandMode == kNoCommandMode || SharedScreen().commandMode == ORDER_TYPE_26;
  if (kind == DISP_GRID) {
    // A grid click starts height targeting only with a pick point; PickTarget passes null and so
    // does nothing on the grid.
    if (point) StartHeightTarget(point, object);
    return 1;
  }
  if (kind == DISP_ASTEROID) {
    if (IssueOrder(generic ? ORDER_MOVE_TO_ASTEROID : SharedScreen().commandMode, DISP_ASTEROID, object->key.id, 0))
      Tell(*this, "TRGTAQRD", kVoiceAsteroidTarget);
    else
      Tell(*this, "INVLDTGT", kVoiceInvalid);
    UpdateSelectionDisplay(1);
  } else if (IsUnitKind(kind)) {
    const std::uint32_t id = object->key.id;
    CGUnit* target = FindUnitNear(currentAsteroid, id);
    const int voice = target && !Foreign(target) ? kVoiceOwnTarget : kVoiceOtherTarget;
    // A selected unit is deselected instead of targeted when Shift is held or it is the only
    // selection.
    if (g_gameData->IsSelected(SEL_UNIT, id) && (ShiftHeld() || SelectionCount() <= 1)) {
      RefreshDataPanel(0);
      g_gameData->RemoveFromSelection(SEL_UNIT, id);
      UnmarkObject(object, kSelectedMarker);
      UpdateCursor();
    } else {
      int ok = 0;
      // An explicit command plays its voice before issuing, whatever the outcome; the generic
      // go-to plays it only on success.
      if (!generic) {
        PlayVoice(voice);
        ok = IssueOrder(SharedScreen().commandMode, kind, id, 0);
      } else {
        ok = IssueOrder(ORDER_GO_TO_UNIT, kind, id, 0);
        if (ok) PlayVoice(voice);
      }
      if (ok)
        Tell(*this, "TRGTAQRD");
      else
        Tell(*this, "INVLDTGT", kVoiceInvalid);
      UpdateSelectionDisplay(1);
    }
  } else {
    TraceError("CVAstSpace - a target of no known kind", __FILE__, __LINE__);
  }
  // The mode is reset for asteroids, units and unknown kinds, but not for the grid, which keeps
  // the mode until FinishHeightTarget.
  ResetMode();
  return 1;
}

// --- the height target ---

void CVAstSpace::StartHeightTarget(const double point[3], CVDispObj* grid) {
  // Only the horizontal coordinates of the pick are kept; the height comes later from the cursor.
  gridPoint[0] = point[0];
  gridPoint[2] = point[2];
  PlayVoice(kVoiceHeight);
  // The buffer starts zeroed, so the status line is empty when no text index exists.
  char text[kTextSize + 1] = {};
  if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText("SETHEGHT", text, kTextSize);
  SetStatusText(text, 0xFFFF);
  targetLineActive = 1;
  // The line is created once and reused by later height targets.
  if (!targetLine && displayList) targetLine = displayList->CreateLine(nullptr, 0xFFFF, 0);
  if (!targetLine) return;
  targetLine->SetVisible(1, 0);
  // The line's base sits 0.01 above the grid height, or above the grid object's own y when one is
  // given.
  double base[3] = {point[0], GridHeight() + 0.01, point[2]};
  if (grid) {
    double at[3];
    grid->GetPosition(at);
    base[1] = at[1] + 0.01;
  }
  targetLine->SetPosition(base);
}

namespace {

// The height the cursor ray points at over the grid point, or false outside the viewport.
bool CursorHeight(const double gridPoint[3], int x, int y, double* height) {
  float ray[3];
  if (!g_sgWorld || !g_sgWorld->ScreenToWorld(x, y, ray)) return false;
  double c[3];
  g_sgWorld->GetCameraPosition(c);
  // The height is the ray's y times the camera's distance to the grid point, plus the camera's y.
  // For example, a camera at y 10, distance 20 and ray y -0.25 give 5.
  const double d =
      std::sqrt((gridPoint[0] - c[0]) * (gridPoint[0] - c[0]) + (gridPoint[1] - c[1]) * (gridPoint[1] - c[1]) +
                (gridPoint[2] - c[2]) * (gridPoint[2] - c[2]));
  *height = ray[1] * d + c[1];
  return std::isfinite(*height);
}

}  // namespace

void CVAstSpace::TrackHeightTarget(int x, int y) {
  if (!targetLine) {
    TraceError("CVAstSpace - no height line", __FILE__, __LINE__);
    return;
  }
  double h = 0.0;
  if (!CursorHeight(gridPoint, x, y, &h)) return;
  // The height is clamped to the band and then made relative to the grid. With the grid at 2 and a
  // clamped height of 6, h is 4, the middle is placed at 4.01, and the line spans 2.01 to 6.01.
  h = std::clamp(h, kHeightLow, kHeightHigh) - GridHeight();
  // The line's model stands on its middle: that goes half way, so the line
  // rises from the picked point to the height rather than straddling it.
  const double middle[3] = {gridPoint[0], GridHeight() + 0.01 + h / 2, gridPoint[2]};
  targetLine->SetPosition(middle);
  targetLine->SetLength(static_cast<float>(h), 0);
}

void CVAstSpace::FinishHeightTarget(int x, int y) {
  double h = 0.0;
  // If the cursor is outside the viewport nothing changes and targeting stays active, so the next
  // click tries again.
  if (!CursorHeight(gridPoint, x, y, &h) || !g_gameData) return;
  // The height is kept within the band the preview shows, so the packed
  // coordinate never wraps.
  const double point[3] = {gridPoint[0], std::clamp(h, kHeightLow, kHeightHigh), gridPoint[2]};
  Location target;
  WorldToLocation(point, &target);
  // The insert mode is read once and used for every unit in the selection.
  const std::uint8_t insert = InsertMode();
  for (std::uint32_t i = 0; i < g_gameData->GetSelectionCount(); ++i) {
    std::uint16_t kind = 0;
    std::uint32_t id = 0;
    if (!g_gameData->GetSelectionAt(i, &kind, &id, nullptr) || kind != SEL_UNIT) continue;
    CGUnit* unit = FindUnitNear(currentAsteroid, id);
    // Foreign units in the selection are skipped, and no unit gets its own feedback.
    if (!unit || Foreign(unit)) continue;
    unit->OrderToLocation(ORDER_MOVE_TO_LOCATION, &target, insert);
  }
  UpdateSelectionDisplay(1);
  ResetMode();
  // Targeting ends only after every order has been given.
  targetLineActive = 0;
  if (targetLine) targetLine->SetVisible(0, 0);
  Tell(*this, "TRGTAQRD");
}

// --- the pending order command ---

int CVAstSpace::ExecuteOrderOnObject(const double* /*point*/, CVDispObj* object) {
  if (!object || !g_gameData) return 0;
  const std::uint16_t kind = object->GetType();
  const std::uint32_t id = object->key.id;
  const std::uint32_t mode = SharedScreen().commandMode;
  CGUnit* target = IsUnitKind(kind) ? FindUnitNear(currentAsteroid, id) : nullptr;
  // Only modes 5, 9, 11, 12 and 34 accept a foreign unit as target.
  if (target && Foreign(target) && mode != 5 && mode != 9 && mode != 11 && mode != 12 && mode != 34) {
    Tell(*this, "INVLDTGT", kVoiceInvalid);
    return 0;
  }
  ClearOrderTargetMarker(nullptr);
  // Reports the refusal and refreshes the selection, but leaves the mode set; the caller gets 0.
  auto refuse = [&](const char* text, int voice) {
    Tell(*this, text, voice);
    UpdateSelectionDisplay(1);
    return 0;
  };
  // Maps the display kind to the go-to kind used by CVGeneric::ExecuteOrderMode, or -1 when the
  // kind is neither a unit nor an asteroid.
  const int genericKind = IsUnitKind(kind) ? GOTO_UNIT : kind == DISP_ASTEROID ? GOTO_ASTEROID : -1;
  switch (mode) {
    case ORDER_RECHARGE_FROM_ASTEROID: {
      // Only a command given from this asteroid refuels here.
      if ((SharedScreen().commandUnitId >> 16) != 0xFFFF ||
          (SharedScreen().commandUnitId & 0xFFFF) != currentAsteroid) {
        // On a mismatch the mode is dropped without any message.
        ResetMode();
        return 0;
      }
      if (!target) return refuse("INVLDTGT", kVoiceInvalid);
      CGUnit* ship = g_gameData->pieces.FindUnitAt(currentAsteroid, target->id);
      // A ship with a drive uses the normal range; one with zero local-space speed gets the
      // doubled range.
      const std::uint32_t range = ship && ship->GetLocalSpaceSpeed() != 0 ? kRefuelRange : kRefuelRangeNoDrive;
      if (!ship || !ship->IsAsteroidInRange(ORDER_RECHARGE_FROM_ASTEROID, currentAsteroid, range))
        return refuse("NOINRNGE", 0);
      RefuelAtAsteroidPacket packet{ship->id, currentAsteroid};
      auto image = packet.Build();
      // The packet is sent only when a session exists, but the message and voice follow either
      // way.
      if (g_session) g_session->Send(kAllPlayersSlot, image.bytes.data(), kRefuelAtAsteroidSize);
      Tell(*this, "RECHARG5", kVoiceRefuel);
      UpdateSelectionDisplay(1);
      ResetMode();
      return 1;
    }
    case ORDER_REPAIR_UNIT: {
      if (!target) return refuse("INVLDTGT", kVoiceInvalid);
      // The repairer is the unit the command was given from, found through commandUnitId.
      CGUnit* commander = FindUnitNear(currentAsteroid, SharedScreen().commandUnitId);
      if (!commander || commander->GetConstructionCapacity() <= 0) return refuse("REPAIR_1", kVoiceRepairerCannot);
      if (IssueOrder(ORDER_REPAIR_UNIT, kind, id, 0))
        Tell(*this, "REPAIR_3", kVoiceRepair);
      else
        Tell(*this, "INVLDTGT", kVoiceInvalid);
      UpdateSelectionDisplay(1);
      ResetMode();
      return 1;
    }
    // Mode 31 is handled the same way as the mental attack.
    case 31:
    case ORDER_MENTAL_ATTACK: {
      if (!target) return refuse("INVLDTGT", kVoiceInvalid);
      // A target in solar space is refused.
      if (target->location.asteroid == SolarSpace()) {
        Tell(*this, "CANTINTC", kVoiceSolarSpace);
        return 0;
      }
      if (!Foreign(target)) {
        Tell(*this, "NOTFRDSP", kVoiceAllied);
        return 0;
      }
      // A selected target under the same Shift or single-selection rule just updates the cursor;
      // unlike TargetPickedObject, nothing is deselected.
      if (g_gameData->IsSelected(SEL_UNIT, id) && (ShiftHeld() || SelectionCount() <= 1)) {
        UpdateCursor();
        return 0;
      }
      if (OrderMoveToLocation(mode, GOTO_UNIT, id, 0))
        Tell(*this, "TRGTAQRD", kVoiceOtherTarget);
      else
        Tell(*this, "INVLDTGT", kVoiceInvalid);
      UpdateSelectionDisplay(1);
      ResetMode();
      return 1;
    }
    case ORDER_BUILD_SHIP:
      // The comma expression runs ResetMode after the refusal and adds 0, so this returns 0 with
      // the mode reset.
      return refuse("INVLDTGT", kVoiceInvalid) + (ResetMode(), 0);
    case ORDER_TRANSFER_POWER:
    case ORDER_RECHARGE_FROM_UNIT:
    case ORDER_SCRAP_UNIT:
    case ORDER_DECOMMISSION:
    case ORDER_SCAN_ASTEROID:
    case ORDER_SCAN_SHIP:
    case ORDER_MODIFY_SHIP:
    case ORDER_GET_REPAIRED:
    case ORDER_REBUILD_UNIT:
    case ORDER_DELAYED_MOVE:
    case ORDER_BOMBARD:
      // The rows this view shares with the other views.
      if (genericKind < 0) return refuse("INVLDTGT", kVoiceInvalid);
      return CVGeneric::ExecuteOrderMode(genericKind, id);
    // Any mode not listed gets the not-implemented text, a mode reset and a handled result.
    default:
      UpdateSelectionDisplay(1);
      Tell(*this, "NOTIMPYT");
      ResetMode();
      return 1;
  }
}

// --- filters ---

void CVAstSpace::ToggleFilter(int i) {
  Tell(*this, "PROSCCMD");
  Render(-1);
  // Shift held at the time of the toggle inverts the whole new filter.
  filterInverted = ShiftHeld() ? 1 : 0;
  // Old halos must be cleared before the mask changes, because ClearFilterHighlights does nothing
  // once filterMask is 0.
  ClearFilterHighlights();
  bool sameButton = false;
  if (filterMask) {
    const int old = FilterIndex(filterMask);
    // An unknown old mask leaves everything as it was and returns without flushing.
    if (old < 0) return;
    // Leaving a chapter pick (option 5) forgets the half-built chapter. Either guild option
    // returns the data panel to its normal content.
    if (SharedScreen().pendingOrderOption == 5) filterChapter = 255;
    if (SharedScreen().pendingOrderOption == 4 || SharedScreen().pendingOrderOption == 5) {
      SharedScreen().pendingOrderOption = 255;
      RefreshDataPanel(1);
    }
    ToggleFilterButton(old);
    sameButton = old == i;
  }
  // Pressing the same button, or an index outside 0..5, clears the filter. For example, i 2 with
  // mask 0x04 clears it, while i 2 with mask 0x01 sets 0x04.
  if (i < 0 || i >= 6 || sameButton) {
    filterMask = 0;
  } else {
    filterMask = static_cast<std::uint16_t>(1u << i);
    ToggleFilterButton(i);
  }
  // The chapter filter (0x10) opens the guild list. While no chapter is chosen (255), it stops
  // before the filter text and halos, waiting for OnSelectGuild and OnSelectChapter.
  if (filterMask == 0x10) {
    if (SharedScreen().dataPanel) SharedScreen().dataPanel->ShowGuildList();
    SharedScreen().pendingOrderOption = 4;
    Tell(*this, "SELCTGLD");
    if (filterChapter == 255) {
      FlushScreen();
      return;
    }
  }
  FlushScreen();
  ShowFilterText();
  ApplyFilterHighlights();
}

void CVAstSpace::ToggleFilterButton(int i) {
  CImageButton* b = filterButtons[static_cast<std::size_t>(i)];
  if (!b) return;
  b->Toggle();
  // A click redraws its own button, but the F key and the button a new
  // filter replaces are drawn only here; hidden under the info panel, none is.
  if (!SharedScreen().infoPanelVisible) DrawButton(b);
}

void CVAstSpace::ShowGuildMenu() {
  // Steps to the next filter in a cycle of seven states. For example, mask 0x04 gives n 3, next 4
  // and ToggleFilter(3), which sets 0x08. From 0x20, n is 6 and next wraps to 0, so
  // ToggleFilter(-1) clears the filter.
  int n = filterMask ? FilterIndex(filterMask) + 1 : 0;
  if (n < 0) n = 0;
  int next = n + 1;
  if (next > 6) next = 0;
  ToggleFilter(next - 1);
}

void CVAstSpace::OnSelectGuild(int guild) {
  ClearFilterHighlights();
  // filterChapter becomes guild * 8 plus the slot later added by OnSelectChapter. Guild 3 and slot
  // 2 give 26, which PassesFilter compares with GetChapter().
  filterChapter = static_cast<std::uint16_t>(guild * 8);
  if (SharedScreen().dataPanel) SharedScreen().dataPanel->ShowGuildMembers(guild);
  SharedScreen().pendingOrderOption = 5;
  Tell(*this, "SELCTCHP");
}

void CVAstSpace::OnSelectChapter(std::uint32_t slot) {
  filterChapter = static_cast<std::uint16_t>(filterChapter + slot);
  ShowFilterText();
  ApplyFilterHighlights();
  SharedScreen().pendingOrderOption = 255;
  RefreshDataPanel(1);
}

int CVAstSpace::PassesFilter(std::uint32_t unitId) {
  return PassesFilter(g_gameData ? g_gameData->pieces.FindUnitAt(currentAsteroid, unitId) : nullptr);
}

// Bits are tested in the order 0x08, 0x20, 0x01, 0x06, 0x10, and the first one set decides. With
// no filter the result is 0 and inversion does not apply.
int CVAstSpace::PassesFilter(const CGUnit* unit) {
  if (!unit || !unit->IsOperational()) return 0;
  const std::uint32_t local = LocalChapterId();
  const bool inverted = filterInverted == 1;
  bool pass = false;
  // Foreign units whose design is not scanned.
  if (filterMask & 0x08) {
    pass = unit->GetChapter() != local && !DesignScanned(unit);
  } else if (filterMask & 0x20) {
    // Every operational unit passes, or none when inverted.
    return inverted ? 0 : 1;
  } else if (filterMask & 0x01) {
    pass = unit->GetChapter() == local;
  } else if (filterMask & 0x06) {
    const CGChapter* chapter = ChapterOf(unit->GetChapter());
    const bool sameGuild =
        g_gameData && unit->GetGuild() == static_cast<std::uint32_t>(g_gameData->GetLocalGuildIndex());
    // A chapter in an interregnum camp has broken with the guild as surely as
    // a renegade has.
    const bool rebel = chapter && (chapter->renegade != 0 || chapter->camp != 0);
    // Only chapters of the local guild: 0x04 keeps the rebel ones and 0x02 the loyal ones.
    pass = sameGuild && chapter && ((filterMask & 0x04) ? rebel : !rebel);
  } else if (filterMask & 0x10) {
    const bool same = unit->GetChapter() == filterChapter;
    return (inverted ? !same : same) ? 1 : 0;
  } else {
    return 0;
  }
  return (inverted ? !pass : pass) ? 1 : 0;
}

void CVAstSpace::ApplyFilterHighlights() {
  // Halos are not drawn while labels are on.
  if (!filterMask || labelsOn || !displayList || !g_gameData) return;
  for (CVDispNode* n = displayList->head; n; n = n->next) {
    CVDispObj* object = n->object;
    // Selected units keep their selection mark.
    if (object->GetType() != DISP_UNIT || g_gameData->IsSelected(SEL_UNIT, object->key.id)) continue;
    // The third argument is the id's top six bits, where selection marks pass LocalChapterId().
    if (PassesFilter(object->key.id)) MarkObject(object, kFilterMarker, object->key.id >> 26);
  }
}

void CVAstSpace::ClearFilterHighlights() {
  if (!filterMask || labelsOn || !displayList) return;
  // Only unit objects that carry a halo are unmarked.
  for (CVDispNode* n = displayList->head; n; n = n->next)
    if (n->object->GetType() == DISP_UNIT && n->object->HasHalo()) UnmarkObject(n->object, kFilterMarker);
}

void CVAstSpace::HandleObjectPick(CVDispObj* object) {
  if (!object) {
    TraceError("CVAstSpace - no object to restore", __FILE__, __LINE__);
    return;
  }
  if (object->GetType() != DISP_UNIT || !g_gameData) return;
  // A selection mark takes precedence over a filter halo.
  if (g_gameData->IsSelected(SEL_UNIT, object->key.id))
    MarkObject(object, kSelectedMarker, LocalChapterId());
  else if (!labelsOn && PassesFilter(object->key.id))
    MarkObject(object, kFilterMarker, object->key.id >> 26);
}

void CVAstSpace::ShowFilterText() { ShowUnitFilterText(filterMask, filterInverted == 1, filterChapter, kStatusTime); }

void CVAstSpace::ToggleUnitHalos() {
  // The order matters: labelsOn must be 0 before ApplyFilterHighlights and still 0 when
  // ClearFilterHighlights runs, or both return early.
  if (labelsOn) {
    labelsOn = 0;
    ApplyFilterHighlights();
  } else {
    ClearFilterHighlights();
    labelsOn = 1;
  }
  if (g_sgWorld) g_sgWorld->redraw = 1;
}

// --- labels ---

void CVAstSpace::DrawStatusText() {
  // Labels are drawn before the base status text.
  DrawUnitLabels();
  CVGeneric::DrawStatusText();
}

void CVAstSpace::DrawUnitLabels() {
  if (!labelsOn || SharedScreen().infoPanelVisible || !displayList || !g_gameData) return;
  bool allOnScreen = true;
  CGUnit* selected = nullptr;
  CGUnit* battleTarget = nullptr;
  CGUnit* attackTarget = nullptr;
  bool looked = false;
  const std::uint32_t local = LocalChapterId();
  for (CVDispNode* n = displayList->head; n; n = n->next) {
    CVDispObj* object = n->object;
    if (object->GetType() != DISP_UNIT) continue;
    // One search of the cell: the operational units lead it, so this is the
    // unit the filter would find by its id.
    CGUnit* unit = g_gameData->pieces.FindOperationalUnitAt(currentAsteroid, object->key.id);
    // Missing and non-operational units are skipped. With no filter set PassesFilter returns 0, so
    // no label is drawn at all.
    if (!PassesFilter(unit)) continue;
    int sx = 0, sy = 0;
    object->GetScreenPosition(&sx, &sy);
    // An x of 0x7FFF means the object has no screen position.
    if (sx == 0x7FFF) {
      allOnScreen = false;
      continue;
    }
    // A label near or past the viewport edge is still drawn, but the lamp then shows frame 4
    // instead of 8.
    if (sx > kViewportWidth || sy >= kViewportHeight || sx <= 0 || sy <= 0) allOnScreen = false;
    std::uint32_t full = 0, bright = 0;
    GetColorPair(unit->GetGuild(), &full, &bright);
    const bool own = unit->GetChapter() == local;
    const char* name = unit->GetName();
    // The text width is taken as 8 pixels per character.
    DrawViewportText(name, sx, sy, static_cast<int>(std::strlen(name)) * 8, own ? full : bright, 0, 0, 0);
    // Hull and life-support damage are percents, as the server counts them.
    int w = static_cast<int>(unit->GetDamagePercent());
    // The bar shows the worst of the three damages, capped at 100. Damage 30, hull 55 and life
    // support 10 draw a bar of 45.
    w = std::max({w, static_cast<int>(unit->GetHullDamage()), static_cast<int>(unit->GetLifeSupportDamage())});
    w = std::min(w, 100);
    DrawPercentBar(100 - w, sx + 2, sy + 7, 0xFFD7D7, 0x0000B4);
    if (own) {
      const int maxPower = unit->GetMaxPower();
      // Own units get a power bar: 30 of 120 gives 25, and a maximum of 0 gives 0.
      const int v = maxPower > 0 ? static_cast<int>(unit->GetPower() * 100.0 / maxPower) : 0;
      DrawPercentBar(v, sx + 2, sy + 10, 0x00B400, 0x0000B4);
    } else if (SelectionCount() == 1) {
      // The selected unit and its targets are looked up once per draw, at the first foreign unit.
      if (!looked) {
        looked = true;
        std::uint16_t kind = 0;
        std::uint32_t id = 0;
        if (g_gameData->GetSelectionAt(0, &kind, &id, nullptr) && kind == SEL_UNIT)
          selected = g_gameData->pieces.FindUnitAt(currentAsteroid, id);
        if (selected) {
          const UnitOrder* first = selected->GetOrder(0);
          if (first && (first->type == ORDER_ATTACK_UNIT || first->type == ORDER_MENTAL_ATTACK))
            attackTarget = first->target;
          // The unit its own plan would fire at from where it is headed (with
          // Ctrl) or where it is.
          const Location planned = PlannedLocation(*selected);
          std::uint32_t d = 0;
          battleTarget = g_gameData->pieces.FindBattleTarget(&planned, selected, &d, selected->targeting.data());
        }
      }
      if (selected) DrawWeaponRanges(selected, unit, sx + 2, sy + 10, battleTarget, attackTarget);
    }
  }
  if (allOnScreen)
    ShowLampFrame8();
  else
    ShowLampFrame4();
}

Location CVAstSpace::PlannedLocation(const CGUnit& unit) const {
  const UnitOrder* first = unit.GetOrder(0);
  // Only with Ctrl held, and only when the first order moves to a location on this asteroid, is
  // that destination used.
  if (CtrlHeld() && first && first->type == ORDER_MOVE_TO_LOCATION && first->GetLocation().asteroid == currentAsteroid)
    return first->GetLocation();
  return unit.location;
}

void CVAstSpace::DrawWeaponRanges(CGUnit* u, CGUnit* t, int x, int y, CGUnit* b, CGUnit* a) {
  // Nothing is drawn for a unit with no attack strength or no design.
  if (!u || !t || u->GetAttackStrength() == 0 || !u->design) return;
  const Location planned = PlannedLocation(*u);
  const std::uint32_t d = GetLocationDistanceSq(&planned, &t->location);
  // An attack target on another asteroid is ignored.
  if (a && a->location.asteroid != currentAsteroid) a = nullptr;
  const bool chosen = t == a || t == b;
  // Each of the 20 slots that holds a weapon draws a 6-pixel dash, and x advances only for those
  // slots.
  for (int slot = 0; slot < 20; ++slot) {
    if (!IsWeapon(SlotModule(u->design, slot))) continue;
    WeaponDashCase c;
    c.outOfMaxRange = u->GetWeaponMaxRangeSq(slot) < d;
    c.destroyed = u->GetSlotDamagePercent(slot) >= 100;
    c.unpowered = u->GetFiringLevel(slot) == 0 || static_cast<std::int32_t>(u->GetModulePowerUse(
                                                      10, static_cast<std::uint16_t>(slot), 0)) > u->GetPower();
    c.withinEffective = d <= u->GetWeaponEffectiveRangeSq(slot);
    // A dash counts as a hit only for the chosen target, and only when the hit chance reaches
    // targeting[4].
    bool hit = chosen && u->GetHitChanceAgainst(slot, t) >= u->targeting[4];
    // For the battle target while an attack target exists, the hit is dropped if the attack target
    // is within this weapon's range. It is also dropped outside effective range unless
    // targeting[3] is 2.
    if (hit && a && t == b) {
      if (GetLocationRangeSq(&planned, &a->location) <= u->GetWeaponRangeSq(slot)) hit = false;
      if (!c.withinEffective && u->targeting[3] != 2) hit = false;
    }
    // Dashes are bright only for the chosen target, and only when one of the four conditions
    // holds.
    c.bright = chosen && (c.outOfMaxRange || c.destroyed || c.unpowered || hit);
    DrawViewportLine(x, y, x + 6, y, WeaponDashColour(c), 2);
    x += 6;
  }
}
