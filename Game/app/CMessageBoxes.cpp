/*
 * Modal message boxes drawn with a guild's art. COkDlg shows a text and one button; CYesNoDlg
 * shows a text and two buttons and reports which was pressed. Each constructor copies the text and
 * runs DoModal, so the box is shown and closed before the constructor returns, and m_result keeps
 * what DoModal gave. OnInitDialog takes the guild's module, places the window and buttons at fixed
 * coordinates and loads the images. OnPaint writes the text into the background sprite before the
 * base paints it, OnDrawItem draws each owner-drawn button plain or lit, and OnCommand plays a
 * click and ends the dialog.
 */
#include "Game/app/CMessageBoxes.h"

#include <cstdio>
#include <string>
#include <utility>

#include "Game/app/AppGlobals.h"
#include "Game/app/GameLife.h"
#include "Game/base/GInstData.h"
#include "media/CSndPlay.h"
#include "media/CSprite.h"
#include "platform/dialog/dialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/resource/module.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

// Right and bottom are written as left plus width and top plus height, so PlaceBox's subtractions
// give back a box 275 x 143 pixels at (263, 229).
constexpr RECT kBoxRect{263, 229, 263 + 275, 229 + 143};
constexpr int kButtonWidth = 71;
constexpr int kButtonHeight = 35;
// The y of every button in the box. It is used both to place the controls and as the position
// passed to their images.
constexpr int kButtonTop = 108;

// snprintf always ends the copy with a terminator and cuts what does not fit; a null text becomes
// an empty one.
void CopyCut(char* dst, std::size_t size, const char* text) { std::snprintf(dst, size, "%s", text ? text : ""); }

// The guild's art directory in front of an image name.
std::string GuildImage(std::uint32_t guild, const char* name) {
  // The name is appended directly, with no separator added between the directory and the name.
  return std::string(g_instData.GetGuildPath(static_cast<int>(guild))) + name;
}

// During a game the game's "guild.dll" of `guild`; otherwise the one of
// `fileGuild` loaded from its art directory (owned by the box).
std::pair<HMODULE, bool> BoxModule(std::uint32_t guild, std::uint32_t fileGuild) {
  // The bool tells TakeModule whether the box owns the module. A game's module is never owned; one
  // loaded here is owned even when LoadLibrary failed and returned null.
  if (GameExists()) return {GameGuildModule(static_cast<int>(guild)), false};
  char path[260];
  g_instData.BuildPath(path, "guild.dll", INSTPATH_GUILD_ART, static_cast<int>(fileGuild));
  return {LoadLibrary(path), true};
}

void PlaceBox(HWND window) {
  // MoveWindow takes a width and a height, hence the subtractions; TRUE repaints the window.
  MoveWindow(window, kBoxRect.left, kBoxRect.top, kBoxRect.right - kBoxRect.left, kBoxRect.bottom - kBoxRect.top, TRUE);
}

void PlaceButton(HWND window, int id, int x) {
  // A template without the control is left as it is.
  if (HWND b = GetDlgItem(window, id)) MoveWindow(b, x, kButtonTop, kButtonWidth, kButtonHeight, TRUE);
}

// White, centred and word-wrapped in the dialog font, into the background.
void DrawBoxText(CSprite* background, HFONT font, const char* text, RECT rect) {
  // The text goes into the sprite's surface, not the window, so it appears when the base paints
  // the background.
  if (!background) return;
  HDC dc = background->GetDC();
  if (!dc) return;
  // The font is selected only when one is given; the previous font is put back before the DC is
  // released.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawText(dc, text, -1, &rect, DT_CENTER | DT_WORDBREAK);
  if (old) SelectObject(dc, old);
  background->ReleaseDC(dc);
}

void PlayClick() {
  if (g_sndPlay) g_sndPlay->PlayEffect("click", 1.0f, 0.0f, 0);
}

// Menu items are excluded because their CtlID does not name a control.
bool IsButton(const DRAWITEMSTRUCT* item, UINT id) { return item && item->CtlType != ODT_MENU && item->CtlID == id; }

}  // namespace

COkDlg::COkDlg(CDDraw* display, HWND parent, HINSTANCE instance, const char* text, std::uint32_t guild)
    : CDlgBase(display, parent, instance, kBoxHelpId, nullptr), m_guild(guild) {
  CopyCut(m_text, sizeof m_text, text);
  m_result = DoModal("IDD_OK_DLG");
}

COkDlg::~COkDlg() {
  m_button.reset();
  m_buttonLit.reset();
}

LRESULT COkDlg::OnInitDialog(HWND window) {
  CDlgBase::OnInitDialog(window);
  // The base's front-end module is not this box's: its images are the guild's.
  const auto [module, own] = BoxModule(m_guild, m_guild);
  TakeModule(module, own);
  PlaceBox(window);
  // 103 centres the 71-pixel button in the 275-pixel box: (275 - 71) / 2 = 102.
  PlaceButton(window, 1, 103);
  m_background = LoadImage(GuildImage(m_guild, "okdlg.ima").c_str(), kBoxRect.left, kBoxRect.top);
  m_button = LoadImage(GuildImage(m_guild, "okdlgbtn.ima").c_str(), 103, kButtonTop);
  m_buttonLit = LoadImage(GuildImage(m_guild, "okdlglit.ima").c_str(), 103, kButtonTop);
  // The box draws its message; its window carries it too, so that what reads
  // windows rather than pictures (a scripted run's wait for a text) finds it
  // as it finds a system box's.
  SetWindowText(window, m_text);
  return 0;
}

LRESULT COkDlg::OnPaint(HWND window) {
  // Drawn on each paint and before the base's paint, so the text is in the sprite whenever it is
  // blitted.
  DrawBoxText(m_background.get(), m_font, m_text, RECT{55, 25, 220, 120});
  CDlgBase::OnPaint(window);
  return 1;
}

LRESULT COkDlg::OnDrawItem(DRAWITEMSTRUCT* item, HWND) {
  if (!IsButton(item, 1)) return 0;
  // While the button is held down, ODS_SELECTED is set and the lit image is shown.
  DrawOverControl((item->itemState & ODS_SELECTED) ? m_buttonLit.get() : m_button.get(), item->hwndItem);
  return 1;
}

LRESULT COkDlg::OnCommand(WPARAM wParam, LPARAM, HWND window) {
  // Only the OK button's id 1 is handled; any other command returns 0, left to the default
  // handling.
  if (LOWORD(wParam) != 1) return 0;
  PlayClick();
  // 0 is the value this box's DoModal returns into m_result.
  EndDialog(window, 0);
  return 1;
}

CYesNoDlg::CYesNoDlg(CDDraw* display, HWND parent, HINSTANCE instance, const char* text, std::uint32_t guild,
                     std::uint32_t* answer)
    : CDlgBase(display, parent, instance, kBoxHelpId, nullptr), m_guild(guild), m_answer(answer) {
  CopyCut(m_text, sizeof m_text, text);
  m_result = DoModal("IDD_YESNO_DLG");
}

CYesNoDlg::~CYesNoDlg() {
  m_yes.reset();
  m_no.reset();
  m_yesLit.reset();
  m_noLit.reset();
}

LRESULT CYesNoDlg::OnInitDialog(HWND window) {
  CDlgBase::OnInitDialog(window);
  // Outside a game the module is guild 0's whatever the box's guild.
  const auto [module, own] = BoxModule(m_guild, 0);
  TakeModule(module, own);
  m_background = LoadImage(GuildImage(m_guild, "yesnodlg.ima").c_str(), kBoxRect.left, kBoxRect.top);
  PlaceBox(window);
  // The buttons sit symmetrically: Yes 47 pixels from the left edge, and No at 157 leaves 275 -
  // 157 - 71 = 47 on the right.
  PlaceButton(window, 1, 47);
  PlaceButton(window, 2, 157);
  m_yes = LoadImage(GuildImage(m_guild, "yesbtn.ima").c_str(), 47, kButtonTop);
  m_no = LoadImage(GuildImage(m_guild, "nobtn.ima").c_str(), 157, kButtonTop);
  m_yesLit = LoadImage(GuildImage(m_guild, "ysbtnlit.ima").c_str(), 47, kButtonTop);
  m_noLit = LoadImage(GuildImage(m_guild, "nobtnlit.ima").c_str(), 157, kButtonTop);
  return 0;
}

LRESULT CYesNoDlg::OnPaint(HWND window) {
  DrawBoxText(m_background.get(), m_font, m_text, RECT{53, 25, 222, 120});
  CDlgBase::OnPaint(window);
  return 1;
}

LRESULT CYesNoDlg::OnDrawItem(DRAWITEMSTRUCT* item, HWND) {
  // Computed once for both buttons; a null item counts as not pressed, and IsButton then rejects
  // it.
  const bool pressed = item && (item->itemState & ODS_SELECTED);
  if (IsButton(item, 1)) {
    DrawOverControl(pressed ? m_yesLit.get() : m_yes.get(), item->hwndItem);
    return 1;
  }
  if (IsButton(item, 2)) {
    DrawOverControl(pressed ? m_noLit.get() : m_no.get(), item->hwndItem);
    return 1;
  }
  return 0;
}

LRESULT CYesNoDlg::OnCommand(WPARAM wParam, LPARAM, HWND window) {
  const WORD id = LOWORD(wParam);
  if (id != 1 && id != 2) return 0;
  PlayClick();
  // Button 1 (Yes) gives 1 and button 2 gives 0; the same value goes through m_answer, when one
  // was given, and to EndDialog.
  const std::uint32_t yes = id == 1 ? 1 : 0;
  if (m_answer) *m_answer = yes;
  EndDialog(window, yes);
  return 1;
}
