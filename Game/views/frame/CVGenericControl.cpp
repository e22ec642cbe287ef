// The control panel: 27 image buttons with tooltips at the bottom right,
// their owner drawing and their commands (Game/model/GControlIds.h).
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Game/app/AppGlobals.h"
#include "Game/app/AppMessages.h"
#include "Game/app/CMessageBoxes.h"
#include "Game/base/GIDString.h"
#include "Game/base/GInstData.h"
#include "Game/base/Packets.h"
#include "Game/model/GChapter.h"
#include "Game/model/GControlIds.h"
#include "Game/model/GGameData.h"
#include "Game/model/GLocalChapter.h"
#include "Game/net/NetSession.h"
#include "Game/net/SessionPackets.h"
#include "Game/panels/CInfoPanel.h"
#include "Game/panels/CVNotify.h"
#include "Game/views/frame/CVGeneric.h"
#include "Game/views/frame/LocalGuildArt.h"
#include "media/CDDraw.h"
#include "media/CImageButton.h"
#include "media/CSndPlay.h"
#include "media/CSprite.h"
#include "platform/core/bytes.h"
#include "platform/core/clock.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/shapes.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

// One control button as it is created: tooltip text ID, place and size,
// colour key (none: kNoColourKey), help topic and the picture stem
// ("<stem>up.ima"/"<stem>dn.ima" unless both names are given).
struct ButtonSpec {
  // The control id given to Create. ControlButton finds it in this table and returns the button at
  // the same index of the screen's controlButtons, so this table's order is that array's order.
  std::uint32_t id;
  // A text ID looked up in the game's text index. Without game data or an index, the button gets
  // an empty tip.
  const char* tooltip;
  int x, y, width, height;
  DWORD colourKey;
  DWORD help;
  const char* normal;
  const char* pressed;
};

// Colour 0 is black as a COLORREF, so black pixels of these pictures stay transparent.
constexpr DWORD kBlackKey = 0;
// In creation order; the first five show at start.
constexpr std::array<ButtonSpec, kControlButtonCount> kButtons{{
    {control::kInfo, "INFOVIEW", 698, 549, 31, 31, kBlackKey, 239, "infbtnup", "infbtndn"},
    {control::kSwitchView, "DESNVIEW", 637, 566, 76, 24, kBlackKey, 240, "switvwup", "switvwdn"},
    {control::kEndTurn, "END_TURN", 713, 566, 76, 24, kBlackKey, 241, "endtrnup", "endtrndn"},
    {control::kOptions, "VGVINGMO", 713, 542, 76, 24, kBlackKey, 242, "optionsu", "optionsd"},
    {control::kSettings, "VGVSTTNG", 637, 542, 76, 24, kBlackKey, 243, "vargopup", "vargopdn"},
    {control::kVotes, "VOTESCRN", 714, 494, 26, 24, kNoColourKey, 244, "votbtnup", "votbtndn"},
    {control::kTrade, "TRADSCRN", 688, 494, 25, 24, kNoColourKey, 245, "trdbtnup", "trdbtndn"},
    // The ship-list button's two pictures are the other way round.
    {control::kShipList, "SHIPLIST", 637, 494, 25, 24, kNoColourKey, 246, "slbtndn", "slbtnup"},
    {control::kAsteroidList, "ASTDLIST", 663, 494, 26, 24, kNoColourKey, 247, "albtnup", "albtndn"},
    {control::kResearch, "RSCHPROG", 765, 494, 26, 24, kNoColourKey, 248, "rchbtnup", "rchbtndn"},
    {control::kGameStatus, "GAMESTAT", 739, 494, 25, 24, kNoColourKey, 249, "stsbtnup", "stsbtndn"},
    {control::kChatLog, "CHAT_LOG", 663, 518, 26, 24, kNoColourKey, 250, "chtbtnup", "chtbtndn"},
    {control::kHistory, "GAMEHIST", 765, 518, 26, 24, kNoColourKey, 251, "hstbtnup", "hstbtndn"},
    {control::kCombatLog, "COMBTLOG", 688, 518, 25, 24, kNoColourKey, 252, "crpbtnup", "crpbtndn"},
    {control::kGameSettings, "GAMESTNG", 714, 518, 26, 24, kNoColourKey, 253, "prmbtnup", "prmbtndn"},
    {control::kPlayerNotes, "PLYRNOTE", 739, 518, 25, 24, kNoColourKey, 254, "pntbtnup", "pntbtndn"},
    {control::kHelp, "GAMEHELP", 637, 518, 25, 24, kNoColourKey, 255, "hlpbtnup", "hlpbtndn"},
    {control::kReplayPlay, "PLAY____", 637, 542, 76, 24, kBlackKey, 256, "plybtnup", "plybtndn"},
    {control::kReplayPause, "PAUSE___", 637, 542, 76, 24, kBlackKey, 257, "psbtnup", "psbtndn"},
    {control::kReplayAdvance, "ADVREPLY", 713, 542, 76, 24, kBlackKey, 258, "advbtnup", "advbtndn"},
    {control::kReplayRestart, "RSETTOBG", 637, 566, 76, 24, kBlackKey, 259, "rstbtnup", "rstbtndn"},
    {control::kReplayExit, "EXITRPLY", 713, 566, 76, 24, kBlackKey, 260, "extbtnup", "extbtndn"},
    {control::kFutureRun, "VSFVRUN_", 637, 542, 76, 24, kBlackKey, 256, "plybtnup", "plybtndn"},
    {control::kFuturePause, "VSFVPAUS", 637, 542, 76, 24, kBlackKey, 257, "psbtnup", "psbtndn"},
    {control::kFutureForward, "VSFVFRWD", 713, 542, 76, 24, kBlackKey, 258, "advbtnup", "advbtndn"},
    {control::kFutureRestart, "VSFVRSTR", 637, 566, 76, 24, kBlackKey, 259, "rstbtnup", "rstbtndn"},
    {control::kFutureBack, "VSFVBACK", 713, 566, 76, 24, kBlackKey, 260, "revbtnup", "revbtndn"},
}};
// Only the first five entries stay visible after creation: info, switch view, end turn, options
// and settings. CreateControlPanel hides the windows of all the others.
constexpr int kShownAtStart = 5;
// The notification panel's scroll buttons repeat while held, this often.
constexpr DWORD kScrollRepeatMs = 50;
// A held scroll button is let go after this long in any case.
constexpr DWORD kScrollRepeatLimitMs = 60000;

// Without game data the turn reads as 0. The screen's endTurnSentTurn starts at 0xFFFFFFFF, so END
// TURN then never shows as given.
std::uint32_t GameTurn() { return g_gameData ? g_gameData->turn : 0; }

// A guild picture of the composition surface's set (nothing when absent).
CSprite* LoadGuildSprite(const char* name, DWORD colourKey) {
  const std::string path = LocalGuildArt(name);
  // A sprite object is made even when the file is missing. The caller owns it, and a missing
  // picture shows only as a null surface, which CreateControlPanel checks for the frame.
  auto* sprite = new CSprite(SharedScreen().viewDDraw, colourKey, LocalGuildArtModule(), path.c_str(), 0, 0, 0);
  return sprite;
}

void PlayClick() {
  // Silent when no sound player exists.
  if (g_sndPlay) g_sndPlay->PlayEffect("Click", 1.0f, 0.0f, 0);
}

bool Overlap(const CImageButton& a, const CImageButton& b) {
  // The rectangles are right- and bottom-exclusive, so buttons that only touch do not overlap. For
  // example, info (698..729, 549..580) and end turn (713..789, 566..590) overlap, since 698 < 789,
  // 713 < 729, 549 < 590 and 566 < 580.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Draws a button's current face onto the composition surface and flushes.
void DrawButtonFace(CImageButton* button) {
  // Takes a null button, which the replay cases can pass when a button was never made.
  if (!button || !button->sprite) return;
  DrawViewSprite(button->sprite.get(), button->x, button->y, nullptr);
  CVGeneric::KeepInfoButtonOver(*button);
  // While the flush is suspended this does nothing, and the face waits in the dirty rectangle.
  FlushScreen();
}

}  // namespace

// The wait lets program time pass and the input arrive (Sleep and
// PeekMessage service the display's input), so a scripted run goes on, and a
// lost button-up cannot hold the game.
void RepeatNotificationScroll(HWND button, int direction) {
  const DWORD start = timeGetTime();
  MSG msg;
  // The loop body runs before the first test, so even a quick click scrolls one line.
  do {
    PlayClick();
    if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->ScrollOneLine(direction, 0);
    Sleep(kScrollRepeatMs);
  } while (!PeekMessage(&msg, button, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) &&
           timeGetTime() - start < kScrollRepeatLimitMs);
}

// Draws nothing without a screen, while the flush is held, or for a hidden window. The button
// window's origin (0, 0) takes the surface's pixels at the button's screen place.
void CVGeneric::ShowInButtonWindow(const CImageButton& button) {
  if (!button.window || !SharedScreen().screenSprite || SharedScreen().flushSuspended ||
      !IsWindowVisible(button.window))
    return;
  HDC screen = SharedScreen().screenSprite->GetDC();
  if (!screen) return;
  if (HDC dc = GetDC(button.window)) {
    BitBlt(dc, 0, 0, button.width, button.height, screen, button.x, button.y, SRCCOPY);
    ReleaseDC(button.window, dc);
  }
  // The surface's DC is released even when the window's DC could not be had.
  SharedScreen().screenSprite->ReleaseDC(screen);
}

// The round info button sits over the corners of the four below it and
// stays on top of them.
void CVGeneric::KeepInfoButtonOver(const CImageButton& button) {
  CImageButton* info = ControlButton(control::kInfo);
  // Skips the info button itself, a hidden info button, and any button it does not overlap. By
  // Overlap, the four buttons it covers are switch view, end turn, options and settings.
  if (info && info != &button && info->sprite && IsWindowVisible(info->window) && Overlap(*info, button))
    DrawViewSprite(info->sprite.get(), info->x, info->y, nullptr);
}

// A linear search of the 27 entries. It gives null before the panel exists and for ids outside the
// table, such as the notification panel's buttons.
CImageButton* CVGeneric::ControlButton(std::uint32_t id) {
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (kButtons[i].id == id) return SharedScreen().controlButtons[i];
  return nullptr;
}

void CVGeneric::CreateControlPanel() {
  // The tooltip window comes first, because each button's Create is handed it.
  SharedScreen().tooltipWnd =
      CreateWindowEx(0, "tooltips_class32", "", 1, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                     SharedScreen().viewWnd, nullptr, SharedScreen().viewInstance, nullptr);
  SharedScreen().blackBrush = CreateSolidBrush(RGB(0, 0, 0));
  SharedScreen().viewDDraw = g_ddraw;
  // Without a display object nothing else is made: no sprites and no buttons, so every
  // ControlButton lookup then gives null.
  if (!SharedScreen().viewDDraw) return;
  SharedScreen().screenSprite = LoadGuildSprite("frame.ima", kNoColourKey);
  if (!SharedScreen().screenSprite->surface) {
    // Without its picture the screen is a black one of its size, so the game still shows.
    delete SharedScreen().screenSprite;
    const std::string path = LocalGuildArt("frame.ima");
    SharedScreen().screenSprite = new CSprite(SharedScreen().viewDDraw, path.c_str(), LocalGuildArtModule(),
                                              kNoColourKey, kScreenWidth, kScreenHeight, 0, 0, 0);
  }
  char empty[16];
  // The empty goto slot's picture follows the local chapter id's low three bits. For example, id
  // 10 gives 10 & 7 = 2 and "chap2s.ima". The longest name, "chap7s.ima", fits the 16-byte buffer.
  const int slot = LocalChapterId(0) & 7;
  std::snprintf(empty, sizeof empty, "chap%ds.ima", slot);
  SharedScreen().emptyGotoSprite = LoadGuildSprite(empty, kNoColourKey);
  SharedScreen().gotoTabSprite = LoadGuildSprite("gtgotosu.ima", kNoColourKey);
  SharedScreen().gotoTabCurrentSprite = LoadGuildSprite("gtgotosd.ima", kNoColourKey);
  SharedScreen().turnLampOnSprite = LoadGuildSprite("plrdneon.ima", kBlackKey);
  SharedScreen().turnLampOffSprite = LoadGuildSprite("plrdneof.ima", kBlackKey);
  // All 100 goto slots become kind 100 (empty) with id 0.
  SharedScreen().gotoSlots.fill(GotoEntry{});
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonSpec& entry = kButtons[i];
    char tip[256] = {};
    if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText(entry.tooltip, tip, sizeof tip);
    auto* button = new CImageButton();
    button->Create(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                   SharedScreen().tooltipWnd, tip, static_cast<int>(entry.id), entry.x, entry.y, entry.width,
                   entry.height, entry.colourKey, entry.help, LocalGuildArtModule());
    // Both faces come from the stems. This is why the ship list's swapped stems show its pictures
    // the other way round.
    const std::string normal = LocalGuildArt((std::string(entry.normal) + ".ima").c_str());
    const std::string pressed = LocalGuildArt((std::string(entry.pressed) + ".ima").c_str());
    button->SetImages(normal.c_str(), pressed.c_str());
    // The button is still made and stored, so later views only need to show its window.
    if (static_cast<int>(i) >= kShownAtStart) ShowWindow(button->window, SW_HIDE);
    SharedScreen().controlButtons[i] = button;
  }
}

void CVGeneric::RouteDrawItem(DRAWITEMSTRUCT* item, int viewSpecific) {
  // Notices whose action includes a selection change are dropped. The face is drawn on the other
  // actions, which read the pressed state from itemState.
  if (!item || (item->itemAction & ODA_SELECT) != 0) return;
  if (viewSpecific)
    OnDrawItem(item);
  else
    DrawControlButton(item);
}

void CVGeneric::DrawControlButton(DRAWITEMSTRUCT* item) {
  if (!item) return;
  const std::uint32_t id = item->CtlID;
  CImageButton* button = ControlButton(id);
  // Ids not on the control panel, such as the scroll and filter buttons, are looked up on the
  // notification panel.
  if (!button && SharedScreen().notifyPanel) button = SharedScreen().notifyPanel->GetControlButton(id);
  if (!button || !button->sprite) return;
  // A disabled button shows its disabled face even while pressed.
  const char* face = button->disabled                        ? button->disabledImage
                     : (item->itemState & ODS_SELECTED) != 0 ? button->pressedImage
                                                             : button->normalImage;
  button->sprite->SetImageName(face);
  // The chosen picture is loaded again on every draw, so the sprite always holds the face just
  // named.
  button->sprite->LoadImage(nullptr);
  DrawButtonFace(button);
  // A pressed scroll button blocks here until its button-up arrives or a minute passes. The
  // difference of the two ids gives the direction.
  if ((id == control::kScrollUp || id == control::kScrollDown) && (item->itemState & ODS_SELECTED) != 0)
    RepeatNotificationScroll(button->window, static_cast<int>(id - control::kScrollUp));
  // Focus goes back to the main window so that keys reach the view and not the button.
  SetFocus(SharedScreen().viewWnd);
}

void CVGeneric::ShowEndTurnState() {
  CImageButton* button = ControlButton(control::kEndTurn);
  if (!button) return;
  // For example, END TURN given on turn 5 stores 5. When turn 6 arrives the test is false, and a
  // button still showing pressed is toggled back to normal.
  const bool given = SharedScreen().endTurnSentTurn == GameTurn();
  // Toggling swaps the faces: the pressed one is shown while normalShown is 0.
  if ((button->normalShown == 0) != given) button->Toggle();
  DrawButtonFace(button);
}

void CVGeneric::RedrawEndTurnButton() { ShowEndTurnState(); }

void CVGeneric::ClearControlArea() {
  if (!SharedScreen().screenSprite) return;
  if (HDC dc = SharedScreen().screenSprite->GetDC()) {
    // Blacks out the control area on the composition surface. The buttons shown there must be
    // drawn again afterwards.
    FillRect(dc, &kControlArea, SharedScreen().blackBrush);
    SharedScreen().screenSprite->ReleaseDC(dc);
  }
  AddDirtyRect(kControlArea);
}

void CVGeneric::HideControlButtons() {
  // Hides all 27 windows, including the replay and future-view buttons.
  for (CImageButton* button : SharedScreen().controlButtons)
    if (button) ShowWindow(button->window, SW_HIDE);
}

void CVGeneric::SelectInfoPanel(std::uint32_t id, int redraw) {
  if (!SharedScreen().infoPanel) return;
  // Panel ids map to types by their offset from kFirstPanel. SetType's return value is the type
  // shown before.
  const std::uint8_t previous = SharedScreen().infoPanel->SetType(static_cast<std::uint8_t>(id - control::kFirstPanel));
  CImageButton* now = ControlButton(id);
  CImageButton* before = ControlButton(control::kFirstPanel + previous);
  if (now) now->Toggle();
  // When the panel picked is the one already shown, now and before are the same button, and its
  // two toggles cancel.
  if (before) before->Toggle();
  if (!redraw) return;
  // Draws only to the composition surface and its dirty rectangle. The command path follows with
  // Invalidate.
  if (now && now->sprite) DrawViewSprite(now->sprite.get(), now->x, now->y, nullptr);
  if (before && before->sprite) DrawViewSprite(before->sprite.get(), before->x, before->y, nullptr);
}

void CVGeneric::UpdateSwitchViewButton(std::uint32_t id) {
  ClosePopupMenu();
  CImageButton* button = ControlButton(control::kSwitchView);
  // Outside the design view the button takes the return faces, and only its own id leads to the
  // design view. In the design view any id restores the switch faces and goes back to the view
  // recorded before.
  if (SharedScreen().viewType != VIEW_DESIGN) {
    if (button) {
      const std::string up = LocalGuildArt("retrvwup.ima"), down = LocalGuildArt("retrvwdn.ima");
      button->SetImages(up.c_str(), down.c_str());
    }
    if (id == control::kSwitchView) GoToView(VIEW_DESIGN, -1);
  } else {
    if (button) {
      const std::string up = LocalGuildArt("switvwup.ima"), down = LocalGuildArt("switvwdn.ima");
      button->SetImages(up.c_str(), down.c_str());
    }
    GoToView(SharedScreen().previousViewType, -1);
  }
  SetFocus(SharedScreen().viewWnd);
}

LRESULT CVGeneric::OnControlCommand(std::uint32_t id) {
  // A menu left without a choice is let go by the next click, and a button's
  // click is one: held on, it would keep the 3D views from drawing what the
  // button changes (the info panel above all).
  ClosePopupMenu();
  switch (id) {
    case control::kSwitchView:
      // A busy view swallows the press, but it still counts as handled.
      if (!IsBusy()) UpdateSwitchViewButton(control::kSwitchView);
      return 1;
    case control::kFilterUnits:
    case control::kFilterTrade:
    case control::kFilterDiplomacy:
    case control::kFilterGame:
    case control::kFilterChat:
    case control::kFilterVotes:
      if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->ToggleCategoryFilter(id);
      // The notification panel draws on the composition surface, so the flush is what brings the
      // change to the display.
      FlushScreen();
      SetFocus(SharedScreen().viewWnd);
      return 1;
    case control::kEndTurn: {
      if (IsBusy()) return 1;
      // A game that is over has no server left to resolve a turn: the press
      // would seem dead and the player stuck, so they are told the way out.
      if (g_session && g_session->GameEnded()) {
        char text[256] = {};
        if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText("GAMEDONE", text, sizeof text);
        COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, text,
                   static_cast<std::uint32_t>(LocalGuild()));
        return 1;
      }
      // END TURN is given at most once per turn.
      if (SharedScreen().endTurnSentTurn == GameTurn()) return 1;
      // Two presses within the double-click time are one player's double
      // click: a single-player turn is over and shown sooner than that, and
      // the second press would end the next turn before its results were seen.
      const std::uint32_t now = timeGetTime();
      const std::optional<std::uint32_t> given = SharedScreen().endTurnGivenAt;
      // For example, with a double-click time of 500 ms, given at 10000 and pressed again at
      // 10300: 300 <= 500, so the second press is dropped even if the turn already moved on.
      if (given && now - *given <= GetDoubleClickTime()) return 1;
      // The local chapter's automatic transfers go out before the end-turn message is posted.
      if (CGChapter* local = g_gameData ? g_gameData->GetLocalChapter() : nullptr) local->SendAutoTransfers();
      SharedScreen().endTurnSentTurn = GameTurn();
      // Turn and time are stored before the post, so a second press arriving before the message is
      // handled is already refused.
      SharedScreen().endTurnGivenAt = now;
      PostMessage(SharedScreen().viewWnd, WM_APP_EMAIL_END_TURN, LocalChapterId(0), 0);
      ShowEndTurnState();
      return 1;
    }
    case control::kInfo:
      if (IsBusy()) return 1;
      ToggleInfoPanel();
      if (CImageButton* info = ControlButton(control::kInfo)) {
        // The panel and the button face are switched together, one toggle each per press.
        info->Toggle();
        DrawButtonFace(info);
      }
      // Opening or closing the info panel ends a replay, switching back.
      if (SharedScreen().replayMode) LeaveReplayMode(1);
      SetFocus(SharedScreen().viewWnd);
      return 1;
    case control::kOptions:
      // In an e-mail game the options dialog is replaced by this notice.
      if (g_session && g_session->game.emailMode) {
        COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance,
                   "When playing an EMail game, press the END TURN button to save your turn and exit the game.",
                   static_cast<std::uint32_t>(LocalGuild()));
      } else {
        RunInGameOptions();
      }
      return 1;
    case control::kSettings:
      RunInGameSettings();
      return 1;
    case control::kReplayPlay: {
      // replayMode 2 marks playback. Pause sets it back to 1 from 2 or 3.
      SharedScreen().replayMode = 2;
      CImageButton* pause = ControlButton(control::kReplayPause);
      // Play and pause share one place (637, 542), so exactly one of them is shown.
      if (pause) ShowWindow(pause->window, SW_SHOW);
      if (CImageButton* play = ControlButton(control::kReplayPlay)) ShowWindow(play->window, SW_HIDE);
      DrawButtonFace(pause);
      OnReplayPlay();
      return 1;
    }
    case control::kReplayExit:
      LeaveReplayMode(1);
      return 1;
    case control::kReplayAdvance:
      OnReplayAdvance();
      return 1;
    case control::kReplayRestart:
      OnReplayRestart();
      return 1;
    case control::kReplayPause: {
      // Other replay modes, 0 among them, are left as they are.
      if (SharedScreen().replayMode == 2 || SharedScreen().replayMode == 3) SharedScreen().replayMode = 1;
      CImageButton* play = ControlButton(control::kReplayPlay);
      if (play) ShowWindow(play->window, SW_SHOW);
      if (CImageButton* pause = ControlButton(control::kReplayPause)) ShowWindow(pause->window, SW_HIDE);
      DrawButtonFace(play);
      OnReplayPause();
      return 1;
    }
    case control::kScrollUp:
    case control::kScrollDown:
      if (SharedScreen().notifyPanel)
        SharedScreen().notifyPanel->ScrollOneLine(static_cast<int>(id - control::kScrollUp), 0);
      SetFocus(SharedScreen().viewWnd);
      return 1;
    case control::kSingleKind:
      if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->FilterSelectedKind();
      SetFocus(SharedScreen().viewWnd);
      return 1;
    case control::kShowAll:
      if (SharedScreen().notifyPanel) SharedScreen().notifyPanel->ToggleShowAll();
      FlushScreen();
      SetFocus(SharedScreen().viewWnd);
      return 1;
    default:
      if (id >= control::kFirstPanel && id <= control::kLastPanel) {
        SelectInfoPanel(id, 1);
        // The whole view is redrawn so that the info panel shows its new type.
        Invalidate();
        return 1;
      }
      // 0 tells the caller that the id was not a control command.
      return 0;
  }
}

void CVGeneric::ShowHelpTopic(std::uint32_t topic, int x, int y) {
  ::ShowHelpTopic(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, topic, x, y);
}

void CVGeneric::RunInGameOptions() {
  RunInGameOptionsDialog(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, this);
}

void CVGeneric::RunInGameSettings() {
  RunInGameSettingsDialog(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, this);
}

void AskRestartGame() {
  char text[256] = {};
  // Without a text index the question text stays empty.
  if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText("RESTARTG", text, sizeof text);
  std::uint32_t yes = 0;
  {
    CYesNoDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, text,
                  static_cast<std::uint32_t>(LocalGuild()), &yes);
  }
  // A no, or no session, ends the request silently.
  if (!yes || !g_session) return;
  // A game that is over has no server left to make it again: the request
  // would go unanswered, the button seemingly dead.
  if (g_session->GameEnded()) {
    // The buffer of the question is reused for the refusal text.
    if (g_gameData && g_gameData->textIndex) g_gameData->textIndex->GetText("REDENIED", text, sizeof text);
    COkDlg box(SharedScreen().viewDDraw, SharedScreen().viewWnd, SharedScreen().viewInstance, text,
               static_cast<std::uint32_t>(LocalGuild()));
    return;
  }
  // The restart question names the local chapter. It goes to every player through kAllPlayersSlot.
  auto packet = QuestionPacket{true, static_cast<std::uint16_t>(LocalChapterId(0))}.BuildRestart();
  g_session->Send(kAllPlayersSlot, packet.bytes.data(), packet.bytes.size());
}
