// Windows are drawn in their stacking order: what is drawn on the screen
// through the primary surface, which no window clips, has every window above
// the one that drew drawn again there.
#include "platform/dialog/ownerdraw.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "tests/platform/ddraw/dd_fixture.h"

namespace ddtest {
namespace {

constexpr UINT kDrawBox = WM_USER;         // the box draws its background
constexpr UINT kDrawScreen = WM_USER + 1;  // the box's command draws the game screen whole

IDirectDrawSurface* g_primary = nullptr;
int g_buttonPaints = 0;

void FillOnScreen(const RECT* area) {
  DDBLTFX fx;
  fx.dwFillColor = 0x1234;
  g_primary->Blt(area, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

// Draws on the screen itself, as the game's boxes do, its button through
// owner drawing.
LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT r{};
  switch (msg) {
    case kDrawBox:
      GetWindowRect(hwnd, &r);
      FillOnScreen(&r);
      return 0;
    case kDrawScreen:
      FillOnScreen(nullptr);
      return 0;
    case WM_DRAWITEM:
      GetWindowRect(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem, &r);
      FillOnScreen(&r);
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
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

// The game's window with a control of its own, its primary surface clipped
// to it, and a box above it with a button; all drawn.
class StackingTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    game_ = PlainWindow(0, 0, 800, 600, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    control_ = PlainWindow(700, 550, 90, 40, WS_CHILD | WS_VISIBLE, game_);
    box_ = quentest::PlainWindow("StackBox", 263, 229, 275, 143, WS_POPUP | WS_VISIBLE, nullptr, BoxProc);
    button_ = quentest::PlainWindow("StackButton", 103, 108, 71, 35, WS_CHILD | WS_VISIBLE, box_, ButtonProc);
    g_primary = Primary();
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
    clipper->SetHWnd(0, game_);
    g_primary->SetClipper(clipper);
    clipper->Release();
    backend_->RunUntilIdle();
    g_buttonPaints = 0;
  }
  void TearDown() override {
    g_primary->Release();
    DisplayTest::TearDown();
  }
  static bool Pending(HWND w) { return GetUpdateRect(w, nullptr, FALSE) != FALSE; }

  HWND game_ = nullptr, control_ = nullptr, box_ = nullptr, button_ = nullptr;
};

TEST_F(StackingTest, TheGameScreenDrawnWholeDrawsTheBoxAndItsButtonAgain) {
  // From the game's loop, and from a command of the box: either way it is the
  // game's window that drew, beneath the box.
  for (const bool fromTheBox : {false, true}) {
    if (fromTheBox)
      SendMessage(box_, kDrawScreen, 0, 0);
    else
      FillOnScreen(nullptr);
    EXPECT_TRUE(Pending(box_)) << fromTheBox;
    EXPECT_TRUE(Pending(button_)) << fromTheBox;
    // Neither the window that drew nor its control, which its clipper spared.
    EXPECT_FALSE(Pending(game_)) << fromTheBox;
    EXPECT_FALSE(Pending(control_)) << fromTheBox;
    backend_->RunUntilIdle();
  }
}

TEST_F(StackingTest, ABoxDrawingItsBackgroundAgainDrawsItsButtonAgainOnce) {
  SendMessage(box_, kDrawBox, 0, 0);  // as a box does when it is activated
  EXPECT_TRUE(Pending(button_));
  EXPECT_FALSE(Pending(box_));
  EXPECT_FALSE(Pending(game_));
  // The button's own drawing, done by the box for it, asks for nothing more.
  backend_->RunUntilIdle();
  EXPECT_EQ(g_buttonPaints, 1);
  EXPECT_FALSE(Pending(button_));
}

}  // namespace
}  // namespace ddtest
