/*
 * Passes game notices on to whichever screen objects exist at the time. Each method checks for
 * g_currentView, a CVGeneric cast of it, or a panel held by SharedScreen(), and does nothing when
 * that target is missing. The turn-lamp count and the end-turn marker are kept in SharedScreen(),
 * so they can still be read when no view is active. Help libraries leave CreateHelpLibrary as an
 * opaque pointer, and the caller must hand that pointer back to ReleaseHelpLibrary to destroy it.
 */
#include "Game/views/frame/CViewNotices.h"

#include "Game/app/AppGlobals.h"
#include "Game/model/GAsteroid.h"
#include "Game/model/GGameData.h"
#include "Game/panels/CInfoPanel.h"
#include "Game/panels/CVNotify.h"
#include "Game/views/frame/CHelpLibrary.h"
#include "Game/views/frame/CVGeneric.h"
#include "Game/views/frame/ViewApplication.h"
#include "platform/user/system.h"

namespace {

// The info panel type value that InfoPanelShowsChat treats as the chat panel.
constexpr std::uint8_t kChatPanel = 6;

// dynamic_cast gives null both when there is no view and when the view is not a CVGeneric, so
// callers skip the notice in either case.
CVGeneric* CurrentView() { return dynamic_cast<CVGeneric*>(g_currentView); }

}  // namespace

void* CViewNotices::CreateHelpLibrary() { return new CHelpLibrary(); }

void CViewNotices::ReleaseHelpLibrary(void* library) { delete static_cast<CHelpLibrary*>(library); }

void CViewNotices::ControlCommand(std::uint32_t id) {
  if (g_currentView) g_currentView->OnControlCommand(id);
}

void CViewNotices::SetTurnLampCount(std::uint16_t count) {
  // With no CVGeneric view the count is written straight to the shared screen, where TurnLampCount
  // reads it back; with a view, the view's own setter receives it instead.
  if (CVGeneric* view = CurrentView())
    view->SetTurnLampCount(count);
  else
    SharedScreen().turnLampCount = count;
}

std::uint16_t CViewNotices::TurnLampCount() { return SharedScreen().turnLampCount; }

void CViewNotices::TurnLampPacket(std::span<const std::uint8_t> packet) {
  if (CVGeneric* view = CurrentView()) view->OnTurnLampPacket(packet);
}

void CViewNotices::InfoPanelOwnerChanged() {
  // Writes 0xFFFF into the panel's ownerChangeMark; nothing is written when there is no info
  // panel.
  if (SharedScreen().infoPanel) SharedScreen().infoPanel->ownerChangeMark = 0xFFFF;
}

bool CViewNotices::InfoPanelShowsChat() {
  // True only when all three hold: the panel is shown, it exists, and its type is kChatPanel.
  return SharedScreen().infoPanelVisible && SharedScreen().infoPanel && SharedScreen().infoPanel->type == kChatPanel;
}

void CViewNotices::ChatLight(int on, int sound) {
  if (CVGeneric* view = CurrentView()) view->SetChatLight(on, sound);
  // The screen is flushed even when no CVGeneric view took the light change.
  FlushScreen();
}

void CViewNotices::InvalidateView() {
  if (g_currentView) g_currentView->Invalidate();
}

void CViewNotices::GameOverDialogs(std::span<const std::uint8_t> packet) {
  // The winner's film leaves the screen flushing: the view's next flush would
  // cover the summary and the high scores while they are open.
  ::SuspendScreenFlush(1);
  ShowGameOverDialogs(packet);
  ::SuspendScreenFlush(0);
  // A full redraw is requested once flushing is back on, after the dialogs have closed.
  AskFullRedraw();
}

void CViewNotices::AsteroidNotice(CGAsteroid* a, CGAsteroid* b) {
  // Both asteroids must be non-null; the view receives only their ids.
  if (CVGeneric* view = CurrentView(); view && a && b) view->OnAsteroidNotice(a->id, b->id);
}

void CViewNotices::NotificationPanelNewLine() {
  // Needs both a current view and a notify panel; the panel scrolls one line and is then
  // refreshed.
  if (!g_currentView || !SharedScreen().notifyPanel) return;
  SharedScreen().notifyPanel->ScrollOneLine(1, 1);
  SharedScreen().notifyPanel->Refresh();
}

void CViewNotices::SelectionFull() { plat::MessageBeep(plat::MB_ICONEXCLAMATION); }

void CViewNotices::ScrollNotificationsToTop() {
  if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->ScrollToTop();
}

void CViewNotices::ClearNotificationLines() {
  if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->ResetLines();
}

void CViewNotices::ForgetGame() {
  CVGeneric::ForgetEarlierGame();
  // g_collisionToggle is cleared along with the view's memory of the earlier game.
  g_collisionToggle = 0;
}

// The turn is stored unsigned, so a negative value set through SetTurnMarker comes back unchanged
// after the round trip through the casts.
std::int32_t CViewNotices::TurnMarker() { return static_cast<std::int32_t>(SharedScreen().endTurnSentTurn); }

void CViewNotices::SetTurnMarker(std::int32_t turn) {
  SharedScreen().endTurnSentTurn = static_cast<std::uint32_t>(turn);
}

void CViewNotices::SaveSharedState(plat::FILE* file) { CVGeneric::SaveSharedState(file); }

void CViewNotices::LoadSharedState(plat::FILE* file) { CVGeneric::LoadSharedState(file); }

void CViewNotices::SuspendScreenFlush(int suspend) { ::SuspendScreenFlush(suspend); }
bool CViewNotices::ScreenFlushSuspended() { return ::ScreenFlushSuspended(); }

void CViewNotices::ShowHelp(CDDraw* display, plat::HWND parent, plat::HINSTANCE instance, std::uint32_t topic) {
  ShowHelpTopic(display, parent, instance, topic, 0, 0);
}

void CViewNotices::RunOptions(CDDraw* display, plat::HWND window, plat::HINSTANCE instance, IGameView* view) {
  RunInGameOptionsDialog(display, window, instance, view);
}

// The game's help library answers every help request of the game screen;
// before a game has one (the guild screen's Guild Information), the help
// texts are opened for the one topic.
void ShowHelpTopic(CDDraw* display, plat::HWND parent, plat::HINSTANCE instance, std::uint32_t topic, int x, int y) {
  if (const auto* help = g_gameData ? static_cast<const CHelpLibrary*>(g_gameData->helpLibrary) : nullptr) {
    help->ShowTopic(display, parent, instance, topic, x, y, 0);
    return;
  }
  // A library built on the stack serves this single call and is destroyed on return.
  const CHelpLibrary frontEndHelp;
  frontEndHelp.ShowTopic(display, parent, instance, topic, x, y, 0);
}

void CViewNotices::ZoneAtvsReturned() {
  if (CVGeneric* view = CurrentView()) view->OnZoneAtvsReturned();
}
