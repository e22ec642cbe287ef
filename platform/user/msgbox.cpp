/*
 * Shows a modal message box with OK, or OK and Cancel, drawn by hand through GDI calls rather than
 * built from child controls. MessageBox lays the box out from the measured text, copies the screen
 * pixels it will cover, and creates a topmost popup whose procedure reaches the Box on
 * MessageBox's stack through GWLP_USERDATA. It then runs its own message loop inside a modal run
 * until a button, a key or a close request sets a result or the window goes away. Afterwards the
 * run is ended, the saved pixels are written back and the box pointer is cleared before the window
 * is destroyed. A WM_QUIT taken by the loop is posted again.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/screen.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keys.h"
#include "platform/user/messages.h"
#include "platform/user/modal.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "platform/user/system.h"
#include "platform/user/window.h"
#include "platform/user/window_impl.h"

namespace plat {

namespace {

constexpr char kBoxClass[] = "QuenSystemMessageBox";
constexpr int kFontHeight = 13;
// All sizes are in pixels; kMaxTextWidth is the width at which the text wraps, both when measured
// and when drawn.
constexpr int kMargin = 14;
constexpr int kCaptionHeight = 20;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kMinWidth = 200;
constexpr int kMaxTextWidth = 460;

// State of one box. It lives on MessageBox's stack for the whole loop and BoxProc finds it through
// GWLP_USERDATA, so the window must not reach it once MessageBox clears that slot.
struct Box {
  std::string text;
  std::string caption;
  bool okCancel = false;
  // Zero while the box runs; IDOK or IDCANCEL here ends the loop in MessageBox.
  int result = 0;
  // IDOK or IDCANCEL while the mouse went down on that button, else 0; it makes the button draw
  // sunken.
  int pressed = 0;  // button held down
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  RECT rect;                // on the screen
  RECT ok, cancel;          // client coordinates
  RECT textRect;            // client coordinates, the text wrapped inside
  // Two bytes per pixel, rows packed one after another without the screen's pitch.
  std::vector<BYTE> saved;  // the screen under the box

  // The answer for Escape, a close request, or a box that ends with no result: Cancel when the box
  // has it, else OK.
  int EscapeAnswer() const { return okCancel ? IDCANCEL : IDOK; }
};

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // A brush is made and deleted for each fill, so nothing stays selected or leaks between draws.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A raised (or, pressed, sunken) edge one pixel wide.
void Bevel(HDC dc, const RECT& r, bool sunken) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  // Raised means light top and left edges and dark bottom and right edges; sunken swaps the two
  // colours.
  const COLORREF tl = sunken ? dark : light, br = sunken ? light : dark;
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

void DrawButton(HDC dc, const Box& b, const RECT& r, const char* label, int id) {
  // A one-pixel black frame just outside the button, then the face inside it.
  Fill(dc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, RGB(0, 0, 0));
  Fill(dc, r, GetSysColor(COLOR_BTNFACE));
  const bool down = b.pressed == id;
  Bevel(dc, r, down);
  // A held button's label moves one pixel right and down, so it looks pushed in.
  const int shift = down ? 1 : 0;
  RECT face{r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawText(dc, label, -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Paints the whole box through a window DC rather than BeginPaint, so it can be called at any
// time: on WM_PAINT, on mouse presses and after every message of MessageBox's loop.
void Draw(const Box& b) {
  HDC dc = GetDC(b.hwnd);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, b.font);
  SetBkMode(dc, TRANSPARENT);
  // Client coordinates start at 0,0 and span the box's own size, taken from its screen rectangle.
  const RECT all{0, 0, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top};
  Fill(dc, all, RGB(0, 0, 0));
  const RECT inner{1, 1, all.right - 1, all.bottom - 1};
  Fill(dc, inner, GetSysColor(COLOR_BTNFACE));
  Bevel(dc, inner, false);
  // The caption bar sits two pixels inside the bevel: inner.top is 1, so the bar spans y 3 to 23,
  // and Layout's text top of 3 + kCaptionHeight + kMargin = 37 leaves the margin below it.
  RECT caption{inner.left + 2, inner.top + 2, inner.right - 2, inner.top + 2 + kCaptionHeight};
  Fill(dc, caption, GetSysColor(COLOR_ACTIVECAPTION));
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  RECT captionText{caption.left + 4, caption.top, caption.right, caption.bottom};
  DrawText(dc, b.caption.c_str(), -1, &captionText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // DrawText takes a non-const rectangle while b is const, so it gets a copy.
  RECT text = b.textRect;
  DrawText(dc, b.text.c_str(), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  DrawButton(dc, b, b.ok, "OK", IDOK);
  if (b.okCancel) DrawButton(dc, b, b.cancel, "Cancel", IDCANCEL);
  SelectObject(dc, oldFont);
  ReleaseDC(b.hwnd, dc);
}

// lParam holds client coordinates; Cancel is tested only in an OK/Cancel box, and 0 means no
// button was hit.
int HitButton(const Box& b, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (user_impl::Contains(b.ok, p)) return IDOK;
  if (b.okCancel && user_impl::Contains(b.cancel, p)) return IDCANCEL;
  return 0;
}

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* b = reinterpret_cast<Box*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // WM_CREATE carries the Box pointer passed as CreateWindowEx's last argument; it is stored
  // before any other message needs it.
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return 0;
  }
  // Before WM_CREATE and after MessageBox clears the slot there is no Box, so every message goes
  // to the default procedure.
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Draw(*b);
      // Validating stops the window from being picked for WM_PAINT again right away.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero reports the background as erased; Draw fills every pixel itself.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      b->pressed = HitButton(*b, lParam);
      // Capture keeps the release coming here even when the mouse leaves the box before it is let
      // go.
      if (b->pressed) SetCapture(hwnd);
      Draw(*b);
      return 0;
    case WM_LBUTTONUP: {
      const int hit = HitButton(*b, lParam);
      if (GetCapture() == hwnd) ReleaseCapture();
      // A click counts only when press and release land on the same button; a release elsewhere
      // just lifts the button.
      if (hit && hit == b->pressed) b->result = hit;
      b->pressed = 0;
      Draw(*b);
      return 0;
    }
    case WM_KEYDOWN:
      // Enter answers OK in both kinds of box.
      if (wParam == VK_RETURN) b->result = IDOK;
      if (wParam == VK_ESCAPE) b->result = b->EscapeAnswer();
      return 0;
    case WM_CLOSE:
      // The close request does not destroy the window; it sets the Escape answer and MessageBox's
      // loop tears the box down.
      b->result = b->EscapeAnswer();
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Measures the text wrapped at kMaxTextWidth with the box's font, then sizes the box to the widest
// of text, caption and buttons and centres it on the screen. Example: text 300 wide and 26 high, a
// short caption, OK only: width = max(200, 328, 103) = 328, height = 3+20+14+26+14+23+14 = 114, OK
// at x (328-75)/2 = 126, y 114-14-23 = 77.
void Layout(Box& b) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, b.font);
  RECT text{0, 0, kMaxTextWidth, 0};
  DrawText(dc, b.text.c_str(), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SIZE captionSize{};
  GetTextExtentPoint32(dc, b.caption.c_str(), static_cast<int>(b.caption.size()), &captionSize);
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  // The caption text starts four pixels into a bar already inset from the frame, so eight more
  // pixels keep it clear of both sides.
  const int textWidth = std::max<int>(captionSize.cx + 8, text.right);
  const int buttons = b.okCancel ? 2 * kButtonWidth + kButtonGap : kButtonWidth;
  const int width = std::max({kMinWidth, textWidth + 2 * kMargin, buttons + 2 * kMargin});
  // The 3 is where the caption bar starts: one pixel of black frame and two of inset inside the
  // bevel.
  const int height = 3 + kCaptionHeight + kMargin + text.bottom + kMargin + kButtonHeight + kMargin;
  const int x = (Screen::kWidth - width) / 2, y = (Screen::kHeight - height) / 2;
  b.rect = RECT{x, y, x + width, y + height};
  const int top = 3 + kCaptionHeight + kMargin;
  // The text rectangle keeps the full wrap width rather than the measured one, so drawing breaks
  // the lines exactly where measuring did.
  b.textRect = RECT{kMargin, top, kMargin + kMaxTextWidth, top + text.bottom};
  const int bx = (width - buttons) / 2, by = height - kMargin - kButtonHeight;
  b.ok = RECT{bx, by, bx + kButtonWidth, by + kButtonHeight};
  // Cancel's rectangle is set for every box but is drawn and hit-tested only in an OK/Cancel box.
  b.cancel = RECT{bx + kButtonWidth + kButtonGap, by, bx + 2 * kButtonWidth + kButtonGap, by + kButtonHeight};
}

// Copies each row of the box's rectangle out of the screen buffer, whose rows lie Screen::kPitch
// bytes apart, at two bytes per pixel.
void SaveUnder(Box& b) {
  const Screen& s = GetScreen();
  const RECT& r = b.rect;
  const std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * 2;
  b.saved.resize(rowBytes * static_cast<std::size_t>(r.bottom - r.top));
  for (LONG y = r.top; y < r.bottom; ++y)
    std::memcpy(b.saved.data() + static_cast<std::size_t>(y - r.top) * rowBytes,
                s.pixels.data() + static_cast<std::size_t>(y) * Screen::kPitch + static_cast<std::size_t>(r.left) * 2,
                rowBytes);
}

void RestoreUnder(const Box& b) {
  Screen& s = GetScreen();
  const RECT& r = b.rect;
  const std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * 2;
  // Restoring is skipped when the saved copy does not match the rectangle's size, as when nothing
  // was saved.
  if (b.saved.size() != rowBytes * static_cast<std::size_t>(r.bottom - r.top)) return;
  for (LONG y = r.top; y < r.bottom; ++y)
    std::memcpy(s.pixels.data() + static_cast<std::size_t>(y) * Screen::kPitch + static_cast<std::size_t>(r.left) * 2,
                b.saved.data() + static_cast<std::size_t>(y - r.top) * rowBytes, rowBytes);
}

}  // namespace

// Returns the text only for a live window whose procedure is BoxProc, so another window's user
// data is never read as a Box; empty once the pointer has been cleared.
std::string MessageBoxText(HWND hwnd) {
  if (!IsWindow(hwnd) || GetWindowLongPtr(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&BoxProc)) return {};
  const Box* b = reinterpret_cast<const Box*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  return b ? b->text : std::string();
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  const UINT kind = type & MB_TYPEMASK;
  // Only MB_OK and MB_OKCANCEL are drawn; any other kind returns 0 and shows nothing.
  if (kind != MB_OK && kind != MB_OKCANCEL) return 0;
  WNDCLASSEX probe;
  // The class is registered on the first call and found by later ones.
  if (!GetClassInfoEx(nullptr, kBoxClass, &probe)) {
    WNDCLASSEX wc;
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = kBoxClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    if (!RegisterClassEx(&wc)) return 0;
  }
  Box box;
  box.text = text ? text : "";
  // A null caption shows "Error".
  box.caption = caption ? caption : "Error";
  box.okCancel = kind == MB_OKCANCEL;
  box.font = CreateFont(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "MS Sans Serif");
  Layout(box);

  // The box is owned by the owner's top-level window, which keeps it stacked above that window and
  // destroys it with that window.
  HWND ownerTop = (owner && IsWindow(owner)) ? user_impl::TopLevelOf(owner) : nullptr;
  // Saved before the window exists, so the copy holds only what lay under the box.
  SaveUnder(box);
  HWND hwnd =
      CreateWindowEx(WS_EX_TOPMOST, kBoxClass, box.caption.c_str(), WS_POPUP, box.rect.left, box.rect.top,
                     box.rect.right - box.rect.left, box.rect.bottom - box.rect.top, ownerTop, nullptr, nullptr, &box);
  box.hwnd = hwnd;
  bool quit = false;
  int quitCode = 0;
  if (hwnd) {
    // The run begins before the box is shown, so every other top-level window is already disabled
    // when it appears.
    BeginModal(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    Draw(box);
    MSG msg;
    while (box.result == 0 && IsWindow(hwnd)) {
      // GetMessage returns 0 on WM_QUIT; its code is kept and posted again after cleanup, so the
      // caller's own loop still ends.
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      // Timers of the windows below may draw over the screen: stay on top.
      if (box.result == 0 && IsWindow(hwnd)) Draw(box);
    }
  }
  // With a null window, or one whose destruction already ended its run, this finds no run and does
  // nothing.
  EndModal(hwnd);
  // The pixels under the box go back once the other windows are enabled again.
  RestoreUnder(box);
  if (IsWindow(hwnd)) {
    // Nothing may reach the box object once this function returns.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  // The font is deleted only after the window that drew with it is gone.
  DeleteObject(box.font);
  if (quit) PostQuitMessage(quitCode);
  // A box destroyed from outside, or ended by WM_QUIT, has no result and answers as Escape would.
  return box.result ? box.result : box.EscapeAnswer();
}

}  // namespace plat
