/*
 * Implements the shared front-end screen. The constructor borrows the application's backdrop
 * sprite and the destructor gives it back. OnInitDialog loads the background image into that
 * sprite, places the window and creates the button table. A pressed button goes through Accept,
 * Press and Leave, which store its result for Run to return; the cancel command instead ends the
 * screen with the escape result. DrawListLine and DrawScreenText first restore the background, or
 * black, under their area and then draw text in a font created and deleted on each call.
 */
#include "Game/frontend/CFrontEndScreen.h"

#include <algorithm>
#include <string>

#include "Game/app/AppGlobals.h"
#include "Game/app/CClntApp.h"
#include "Game/app/FittedText.h"
#include "Game/base/GInstData.h"
#include "media/CSprite.h"
#include "platform/core/clock.h"
#include "platform/dialog/dialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/window.h"

using namespace plat;

namespace {
// The dialog's cancel command, which has IDCANCEL's value.
constexpr int kIdCancel = 2;
}  // namespace

std::string FrontEndArt(const char* name) { return std::string(g_instData.GetFrontEndArtPath()) + name; }

// m_result starts as the escape result, so a dialog that ends without Leave or SetResult returns
// it.
CFrontEndScreen::CFrontEndScreen(CClntApp& app, const char* background, std::span<const ScreenButton> buttons,
                                 std::int16_t escapeResult)
    : CButtonTableDlg(g_ddraw, g_mainWnd, app.m_instance, 0, buttons),
      m_app(app),
      m_backgroundName(background),
      m_escapeResult(escapeResult),
      m_result(escapeResult) {
  // The backdrop may be null; every use below checks for it first.
  m_background = app.TakeBackdrop();
}

CFrontEndScreen::~CFrontEndScreen() {
  // The flow keeps the backdrop from screen to screen.
  if (m_background) m_app.ReturnBackdrop(std::move(m_background));
}

std::int16_t CFrontEndScreen::Run(const char* templateName) {
  // DoModal's own return value is ignored: the result is whatever m_result holds when the dialog
  // ends.
  DoModal(templateName);
  return m_result;
}

LRESULT CFrontEndScreen::OnInitDialog(HWND window) {
  CDlgBase::OnInitDialog(window);
  // The background image is loaded only when there is both a sprite and a module to load it from.
  if (m_background && BackgroundModule()) {
    m_background->SetImageName(BackgroundPath().c_str());
    m_background->LoadImage(BackgroundModule());
  }
  // Place gives the width and height in right and bottom, which match MoveWindow's width and
  // height parameters.
  const RECT place = Place();
  MoveWindow(window, place.left, place.top, place.right, place.bottom, FALSE);
  CreateButtons(window);
  return 0;
}

void CFrontEndScreen::Press(HWND window, std::size_t index) {
  const ScreenButton& b = Entry(index);
  // A refusing Accept returns before the click sound, the pressed image or the end of the screen.
  if (!Accept(window, b)) return;
  PlayClick();
  ToggleButton(index);
  Leave(window, b.result);
}

void CFrontEndScreen::Leave(HWND window, std::int16_t result) {
  m_result = result;
  // Keeps the pressed image on screen for 100 ms before the closing sound and the end of the
  // dialog.
  Sleep(100);
  if (const char* sound = ClosingSound(m_result)) PlayEffect(sound);
  EndDialog(window, m_result);
}

// The button index is ignored: every button image comes from the front-end art path.
std::string CFrontEndScreen::ImagePath(std::size_t, const char* name) const { return FrontEndArt(name); }

std::string CFrontEndScreen::BackgroundPath() const { return FrontEndArt(m_backgroundName); }

void CFrontEndScreen::DrawListLine(const DRAWITEMSTRUCT& item, POINT place, std::string_view text, COLORREF selected,
                                   COLORREF normal, bool parts) {
  constexpr int kLineHeight = 15;
  constexpr int kIndent = 10;
  if (m_background) {
    // The background lies under the window, which need not fill the screen.
    RECT window{};
    GetWindowRect(GetParent(item.hwndItem), &window);
    const RECT& r = item.rcItem;
    // The area is the item's rectangle offset by `place` into window coordinates, and the screen
    // rectangle adds the window's position on the screen. For example, an item top of 15, place.y
    // of 200 and window top of 50 give 215 and 265.
    RECT area{r.left + place.x, r.top + place.y, r.right + place.x, r.bottom + place.y};
    RECT screen{area.left + window.left, area.top + window.top, area.right + window.left, area.bottom + window.top};
    m_background->BltToPrimary(&screen, &area);
  }
  const HFONT font = CreateFont(kLineHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  const HGDIOBJ old = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, (item.itemState & ODS_SELECTED) ? selected : normal);
  std::size_t start = 0;
  // Without `parts` there is a single row, since start then passes the text's length. With parts,
  // "A^B" draws "A" and then "B". A trailing '^' still draws an empty row, because start may equal
  // the length.
  for (int row = 0; row < 3 && start <= text.size(); ++row) {
    // find returns npos when no '^' follows, and min clamps that to the end of the text.
    const std::size_t end = parts ? std::min(text.find('^', start), text.size()) : text.size();
    const int indent = row == 0 ? 0 : kIndent;
    RECT line{item.rcItem.left + indent, item.rcItem.top + row * kLineHeight, item.rcItem.right,
              item.rcItem.top + (row + 1) * kLineHeight};
    // The line's room ends before a scroll bar: a longer text is cut visibly.
    const std::string shown = FitTextToWidth(item.hDC, text.substr(start, end - start), line.right - line.left);
    DrawText(item.hDC, shown.data(), static_cast<int>(shown.size()), &line, DT_LEFT | DT_SINGLELINE);
    start = end + 1;
  }
  SelectObject(item.hDC, old);
  DeleteObject(font);
}

void CFrontEndScreen::DrawScreenText(HWND window, const RECT& area, std::string_view text, int height, int weight,
                                     COLORREF colour, UINT format, bool black) {
  const HDC dc = GetDC(window);
  if (!dc) return;
  if (black) {
    // The black fill replaces the restored background entirely.
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else if (m_background) {
    RECT screen{};
    GetWindowRect(window, &screen);
    RECT dest{area.left + screen.left, area.top + screen.top, area.right + screen.left, area.bottom + screen.top};
    // The cursor is hidden only while the background is blitted to the primary surface.
    ShowCursor(FALSE);
    m_background->BltToPrimary(&dest, &area);
    ShowCursor(TRUE);
  }
  const HFONT font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT r = area;
  DrawText(dc, text.data(), static_cast<int>(text.size()), &r, format | DT_NOCLIP);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
}

LRESULT CFrontEndScreen::TransparentControl(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  // The hollow brush returned as the control's background brush leaves the backdrop visible behind
  // the control's text.
  return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

LRESULT CFrontEndScreen::OnCommand(WPARAM wParam, LPARAM lParam, HWND window) {
  // The cancel command ends the screen at once, without the click, the delay or the closing sound
  // that Leave gives.
  if (LOWORD(wParam) == kIdCancel) {
    m_result = m_escapeResult;
    EndDialog(window, m_result);
    return 1;
  }
  return CButtonTableDlg::OnCommand(wParam, lParam, window);
}
