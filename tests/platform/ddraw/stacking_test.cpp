// Windows are drawn in their stacking order: what is drawn on the screen
// through the primary surface, which no window clips, has the windows above
// the one that drew drawn again there.
#include "platform/dialog/ownerdraw.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "tests/platform/ddraw/dd_fixture.h"

namespace ddtest {
namespace {

IDirectDrawSurface* g_primary = nullptr;
int g_buttonPaints = 0;

void FillOnScreen(HWND over) {  // null: the whole screen
  RECT r{};
  GetWindowRect(over, &r);
  DDBLTFX fx;
  fx.dwFillColor = 0x1234;
  g_primary->Blt(over ? &r : nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

// As the game's boxes do: its background (WM_USER) and its button's picture
// drawn on the screen itself.
LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    FillOnScreen(hwnd);
  } else if (msg == WM_DRAWITEM) {
    FillOnScreen(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem);
  } else {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return 1;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
  ++g_buttonPaints;
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  DRAWITEMSTRUCT item{};
  item.hwndItem = hwnd;
  SendMessage(GetParent(hwnd), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EndPaint(hwnd, &ps);
  return 0;
}

bool Pending(HWND w) { return GetUpdateRect(w, nullptr, FALSE) != FALSE; }

class StackingTest : public DisplayTest {};

TEST_F(StackingTest, WhatIsDrawnUnderABoxDrawsTheBoxAndItsButtonAgain) {
  HWND game = PlainWindow(0, 0, 800, 600, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND control = PlainWindow(700, 550, 90, 40, WS_CHILD | WS_VISIBLE, game);
  HWND box = quentest::PlainWindow("StackBox", 263, 229, 275, 143, WS_POPUP | WS_VISIBLE, nullptr, BoxProc);
  HWND button = quentest::PlainWindow("StackButton", 103, 108, 71, 35, WS_CHILD | WS_VISIBLE, box, ButtonProc);
  g_primary = Primary();
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  clipper->SetHWnd(0, game);
  g_primary->SetClipper(clipper);
  clipper->Release();
  backend_->RunUntilIdle();
  // The game screen drawn whole by the game's loop: the game's window drew,
  // under the box; its own control its clipper left alone.
  FillOnScreen(nullptr);
  EXPECT_TRUE(Pending(box) && Pending(button));
  EXPECT_FALSE(Pending(game) || Pending(control));
  backend_->RunUntilIdle();
  // The box draws its background again, as when it is activated: its button
  // is drawn again, once (what it draws for the button asks for no more).
  g_buttonPaints = 0;
  SendMessage(box, WM_USER, 0, 0);
  EXPECT_TRUE(Pending(button));
  EXPECT_FALSE(Pending(box));
  backend_->RunUntilIdle();
  EXPECT_EQ(g_buttonPaints, 1);
  g_primary->Release();
}

}  // namespace
}  // namespace ddtest
