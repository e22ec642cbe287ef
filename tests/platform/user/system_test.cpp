/*
 * Tests system colours, system parameters and message boxes on the headless backend. Setting
 * colours or parameters changes what later reads return and, when announced, sends
 * WM_SYSCOLORCHANGE or WM_SETTINGCHANGE to a popup. MessageBox blocks in its own loop, so the
 * checks on a box run from timers and from keys or clicks queued with delays, and captureless
 * timer callbacks share their findings through static locals.
 */
#include "platform/display/screen.h"

#include <string>
#include <tuple>

#include "platform/user/system.h"
#include "tests/platform/user/user_fixture.h"
#include "tests/support/golden.h"

namespace usertest {
namespace {

using namespace plat;

class SystemTest : public UserTest {};

TEST_F(SystemTest, TooltipColoursChangeAndAreAnnounced) {
  HWND w = Popup(0, 0, 10, 10);
  const COLORREF back = GetSysColor(COLOR_INFOBK);
  EXPECT_EQ(back, RGB(255, 255, 225));
  const int which[] = {COLOR_INFOTEXT, COLOR_INFOBK};
  const COLORREF colours[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  Log().clear();
  ASSERT_TRUE(SetSysColors(2, which, colours));
  EXPECT_EQ(GetSysColor(COLOR_INFOTEXT), RGB(1, 2, 3));
  EXPECT_EQ(MessagesOf(w, {WM_SYSCOLORCHANGE}).size(), 1u);
  const int bad[] = {COLOR_INFOBK, 99};
  // Index 99 is no colour, so the whole call fails, its valid COLOR_INFOBK entry included.
  EXPECT_FALSE(SetSysColors(2, bad, colours));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(4, 5, 6));  // nothing changed by the refused call
  EXPECT_EQ(GetSysColor(99), 0u);
}

TEST_F(SystemTest, ScreenSaverAndMenuAnimationSwitches) {
  HWND w = Popup(0, 0, 10, 10);
  BOOL on = FALSE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &on, 0));
  EXPECT_TRUE(on);
  Log().clear();
  // With SPIF_SENDCHANGE the setting reaches the backend's screen saver switch and is announced
  // once.
  ASSERT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE));
  EXPECT_FALSE(backend_->ScreenSaverAllowed());
  EXPECT_EQ(MessagesOf(w, {WM_SETTINGCHANGE}).size(), 1u);
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &on, 0);
  EXPECT_FALSE(on);
  ASSERT_TRUE(SystemParametersInfo(SPI_SETMENUANIMATION, 0, nullptr, 0));
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &on, 0);
  EXPECT_FALSE(on);
  EXPECT_EQ(MessagesOf(w, {WM_SETTINGCHANGE}).size(), 1u);  // no SPIF_SENDCHANGE this time
  // An action the call does not know fails.
  EXPECT_FALSE(SystemParametersInfo(0x4242, 0, &on, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(backend_->Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
}

TEST_F(SystemTest, MessageBoxAnswersAndLeavesTheScreenAsItWas) {
  HWND main = Popup(0, 0, 800, 600);
  backend_->RunUntilIdle();
  const Image before = ScreenImage();
  // Statics because the timer callback below is captureless; the flag is reset so a repeat of the
  // test starts from false.
  static bool ownerWasDisabled = false;
  static Image during;
  static RECT box;
  static std::string shownText, ownerText;
  ownerWasDisabled = false;
  // The check runs inside the box's own loop, at the time the key arrives.
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    ownerWasDisabled = !IsWindowEnabled(GetWindow(GetActiveWindow(), GW_OWNER));
    shownText = MessageBoxText(GetActiveWindow());
    ownerText = MessageBoxText(GetWindow(GetActiveWindow(), GW_OWNER));
    GetWindowRect(GetActiveWindow(), &box);
    during = ScreenImage();
    KillTimer(nullptr, id);
  });
  // The Return arrives at 50 ms, after the 20 ms timer has looked at the box, and answers it.
  backend_->PressKey(VK_RETURN, 50);
  EXPECT_EQ(MessageBox(main, "Can't build window!!", "error", MB_OK), IDOK);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_EQ(shownText, "Can't build window!!");
  EXPECT_EQ(ownerText, "");
  EXPECT_EQ(MessageBoxText(main), "");
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_TRUE(quentest::MatchesGolden(quentest::Crop(during, box),
                                      std::filesystem::path(QUEN_TEST_DATA_DIR) / "golden" / "msgbox.png"));
  // Once closed, the box leaves the screen pixel for pixel as it was before.
  EXPECT_EQ(ScreenImage().rgb, before.rgb);

  // Escape answers Cancel where the box has one.
  backend_->PressKey(VK_ESCAPE, 10);
  EXPECT_EQ(MessageBox(main, "Quit?", "Question", MB_OKCANCEL), IDCANCEL);
  backend_->PressKey(VK_ESCAPE, 10);
  EXPECT_EQ(MessageBox(main, "Only OK", "Note", MB_OK), IDOK);
  // Type 4 is answered 0, with no key queued for it.
  EXPECT_EQ(MessageBox(main, "Yes or no", "Note", 4 /* yes/no */), 0);
}

TEST_F(SystemTest, MessageBoxButtonsAnswerToTheMouse) {
  static HeadlessBackend* backend;
  // Kept in a static so the captureless timer callback can reach the fixture's backend.
  backend = backend_;
  // Once the box is up, aim at its buttons: OK left of the centre, Cancel
  // right of it, in the row along the bottom.
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    RECT r;
    GetWindowRect(GetActiveWindow(), &r);
    // Aimed 25 pixels above the box's bottom and 40 pixels either side of its centre.
    const int y = r.bottom - 25;
    const int centre = (r.left + r.right) / 2;
    // Pressed on Cancel, let go over OK: no answer.
    backend->MoveMouse(centre + 40, y);
    backend->MouseDown(input::Button::Left);
    backend->MoveMouse(centre - 40, y, 10);
    // Releasing away from the pressed button gives no answer, so only the click that follows, on
    // Cancel, ends the box.
    backend->MouseUp(input::Button::Left);
    backend->Click(centre + 40, y, input::Button::Left, 10);
  });
  EXPECT_EQ(MessageBox(nullptr, "Pick one", "Mouse", MB_OKCANCEL), IDCANCEL);
}

TEST_F(SystemTest, QuitInsideAMessageBoxEndsItAndReachesTheOuterLoop) {
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Posted inside the box's loop: the box ends with IDCANCEL and leaves WM_QUIT, code 3, for the
    // outer PeekMessage.
    PostQuitMessage(3);
  });
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OKCANCEL), IDCANCEL);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(std::make_tuple(m.message, m.wParam), std::make_tuple(WM_QUIT, 3u));
}

// Return after what the test queued, or the quit that a box still up at
// 500 ms answers with Cancel.
int BoxAnsweredByReturn(HeadlessBackend* backend, HWND owner) {
  backend->PressKey(VK_RETURN, 20);
  const UINT_PTR quit = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int answer = MessageBox(owner, "Invalid Load File", "Quenbar", MB_OKCANCEL);
  // Killed once the box returns, so the 500 ms timer cannot post a quit into whatever loop runs
  // next.
  KillTimer(nullptr, quit);
  return answer;
}

// As when a load fails: the box over the progress window, clicked beside.
TEST_F(SystemTest, AClickBesideABoxIsLostAndTheBoxKeepsTheKeyboard) {
  HWND main = Popup(0, 0, 800, 600);
  HWND progress = Popup(0, 0, 800, 600, main);
  backend_->RunUntilIdle();
  // The click is queued before the box opens and lands on the progress window while the box is up.
  backend_->Click(20, 20, input::Button::Left, 20);
  EXPECT_EQ(BoxAnsweredByReturn(backend_, main), IDOK);
  EXPECT_TRUE(MessagesOf(progress, {WM_LBUTTONDOWN}).empty());
  EXPECT_TRUE(IsWindowEnabled(progress));
}

TEST_F(SystemTest, AWindowShownOverABoxGoesUnderItAndTakesNoKeys) {
  static HWND main, shown;
  main = Popup(0, 0, 800, 600);
  shown = nullptr;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Created from the timer while the box's loop runs, owned by main as the box is.
    shown = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, main, nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(BoxAnsweredByReturn(backend_, main), IDOK);
  EXPECT_TRUE(MessagesOf(shown, {WM_ACTIVATE}).empty());
  EXPECT_TRUE(IsWindowEnabled(shown));
}

}  // namespace
}  // namespace usertest
