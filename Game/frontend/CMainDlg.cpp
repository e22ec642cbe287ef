/*
 * Runs the main front-end screen: nine art buttons that each lead to another screen or result, and
 * two edit fields for the player's name and nickname. On opening, the fields are placed, capped
 * and filled from the network connection's current names. While the player types, KeepFieldName
 * guards each field using the name it opened with. When a button that leads on to a game is
 * pressed, both fields are copied into the connection being edited.
 */
#include "Game/frontend/CMainDlg.h"

#include <array>
#include <string>

#include "Game/app/CClntApp.h"
#include "Game/app/NameField.h"
#include "Game/frontend/CFrontEndScreen.h"
#include "Game/frontend/CSingleDlg.h"
#include "Game/frontend/FrontEndControls.h"
#include "Game/frontend/ScreenHistory.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/edit.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

constexpr int kNameEdit = IDC_MAIN_NAME;
constexpr int kNicknameEdit = IDC_MAIN_NICKNAME;
constexpr int kNameLimit = 51;
constexpr int kNicknameLimit = 31;

// Each entry gives the button's id, four layout numbers, its two images, a text key and the result
// the screen ends with; 2906 and 2908 end with results rather than screens.
constexpr std::array<ScreenButton, 9> kMainButtons{{
    {2901, 59, 276, 165, 56, "snglplup.ima", "snglplyr.ima", "FEMSSING", kScreenSingle},
    {2902, 232, 276, 165, 56, "mltiplup.ima", "mltiplyr.ima", "FEMSMULT", kScreenConnection},
    {2903, 404, 276, 165, 56, "plyonlup.ima", "plyonlne.ima", "FEMSONLN", kScreenSessions},
    {2904, 576, 276, 165, 56, "emailup.ima", "email.ima", "FEMSEMAL", kScreenEmail},
    {2905, 59, 346, 165, 56, "quikstup.ima", "quikstrt.ima", "FEMSQUIK", kScreenQuickStarted},
    {2906, 232, 346, 165, 56, "tutorlup.ima", "tutorial.ima", "FEMSTUTO", kResultTutorial},
    {2907, 404, 346, 165, 56, "prfncsup.ima", "prfrnces.ima", "FEMSPREF", kScreenPrefs},
    {2908, 576, 346, 165, 56, "rplyinup.ima", "rplyintr.ima", "FEMSRPLY", kResultIntro},
    {2909, 318, 416, 165, 56, "quitup.ima", "quit.ima", "FEMSQUIT", kScreenQuit},
}};

class CMainDlg : public CFrontEndScreen {
 public:
  // Escape leaves the program, as the quit button does.
  explicit CMainDlg(CClntApp& app) : CFrontEndScreen(app, "Main.ima", kMainButtons, kScreenQuit) {}

  LRESULT OnInitDialog(HWND window) override {
    CFrontEndScreen::OnInitDialog(window);
    MoveWindow(GetDlgItem(window, kNameEdit), 164, 242, 134, 20, FALSE);
    MoveWindow(GetDlgItem(window, kNicknameEdit), 503, 242, 138, 20, FALSE);
    // The caps leave room for the NUL when Accept reads the fields back into buffers of kNameLimit
    // + 1 and kNicknameLimit + 1 bytes.
    SendDlgItemMessage(window, kNameEdit, EM_LIMITTEXT, kNameLimit, 0);
    SendDlgItemMessage(window, kNicknameEdit, EM_LIMITTEXT, kNicknameLimit, 0);
    // The copies are taken before the fields are set, because setting a single-line edit's text
    // raises EN_CHANGE, which reaches OnOtherCommand and uses them.
    m_nickname = m_app.Network().connection.nickname;
    m_name = m_app.Network().connection.playerName;
    SetDlgItemText(window, kNicknameEdit, m_nickname.c_str());
    SetDlgItemText(window, kNameEdit, m_name.c_str());
    return 0;
  }

 protected:
  LRESULT OnOtherCommand(WPARAM wParam, LPARAM, HWND window) override {
    const int edit = LOWORD(wParam);
    // Anything but a text change in one of the two name fields is left unhandled by returning 0.
    if (HIWORD(wParam) != EN_CHANGE || (edit != kNameEdit && edit != kNicknameEdit)) return 0;
    // The title opens with the name selected, so a Space meant for the intro
    // just ended would leave a name of one blank.
    KeepFieldName(window, edit, edit == kNameEdit ? m_name : m_nickname);
    return 1;
  }
  bool Accept(HWND window, const ScreenButton& b) override {
    // The names typed count only for the buttons that lead on to a game.
    if (b.result != kResultTutorial && b.result != kScreenPrefs && b.result != kResultIntro) {
      GetDlgItemText(window, kNameEdit, m_app.ConnectionToEdit().playerName, kNameLimit + 1);
      GetDlgItemText(window, kNicknameEdit, m_app.ConnectionToEdit().nickname, kNicknameLimit + 1);
    }
    return true;
  }
  // Quick start and quit close without a sound; every other result plays the closing sound.
  const char* ClosingSound(std::int16_t result) const override {
    return result == kScreenQuickStarted || result == kScreenQuit ? nullptr : "shut1.wav";
  }

 private:
  // The names the fields opened with: what they get back when emptied.
  std::string m_name, m_nickname;
};

}  // namespace

std::int16_t RunMainDlg(CClntApp& app) {
  CMainDlg dialog(app);
  return dialog.Run("IDD_MAIN");
}
