/*
 * Runs the e-mail game screen, with buttons to create, play or process an e-mail game, back and
 * main, and a name field that opens showing "EMail Game". CEmailDlg writes into the caller's
 * string only when create is accepted. RunEmailDlg clears that string first, so every other result
 * leaves it empty. EmailGameName turns the typed text into the game's name, and EmailCreateCommand
 * wraps that name into the create command.
 */
#include "Game/frontend/CEmailDlg.h"

#include <array>

#include "Game/app/CClntApp.h"
#include "Game/app/NameField.h"
#include "Game/frontend/CFrontEndScreen.h"
#include "Game/frontend/FrontEndControls.h"
#include "Game/frontend/ScreenHistory.h"
#include "Game/save/EmailTurn.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/edit.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

constexpr int kNameEdit = IDC_EMAIL_NAME;
// Longer than any name the game's files can hold, so that a name too long
// is told, not cut unseen.
constexpr int kNameLimit = 259;
// The build fails unless the field's limit exceeds the longest name the game files allow.
static_assert(kNameLimit > static_cast<int>(kMaxEmailGameName));
constexpr const char* kShownName = "EMail Game";

constexpr std::array<ScreenButton, 5> kButtons{{
    {3080, 397, 26, 239, 102, "createup.ima", "create.ima", "FEEMCRTE", kResultCreateEmail},
    {3081, 159, 26, 237, 71, "playup.ima", "play.ima", "FEEMPLAY", kResultPlayEmail},
    {3082, 159, 96, 237, 71, "prcessup.ima", "prcess.ima", "FEEMPRCS", kResultProcessEmail},
    {3083, 0, 190, 46, 198, "prvus5up.ima", "previus5.ima", "FEEMPREV", kScreenBack},
    {3084, 754, 190, 46, 198, "mnscr5up.ima", "mainscr5.ima", "FEEMMAIN", kScreenTitle},
}};

class CEmailDlg : public CFrontEndScreen {
 public:
  CEmailDlg(CClntApp& app, std::string& gameName)
      : CFrontEndScreen(app, "bkgnd7.ima", kButtons, kScreenBack), m_gameName(gameName) {}

  LRESULT OnInitDialog(HWND window) override {
    CFrontEndScreen::OnInitDialog(window);
    MoveWindow(GetDlgItem(window, kNameEdit), 521, 127, 111, 21, FALSE);
    // The field takes at most kNameLimit characters; the read buffer in Accept has one byte more
    // for the terminator.
    SendDlgItemMessage(window, kNameEdit, EM_LIMITTEXT, kNameLimit, 0);
    SetDlgItemText(window, kNameEdit, kShownName);
    return 0;
  }

 protected:
  // Only EN_CHANGE from the name field is handled here and returns 1; any other command returns 0.
  LRESULT OnOtherCommand(WPARAM wParam, LPARAM, HWND window) override {
    if (LOWORD(wParam) != kNameEdit || HIWORD(wParam) != EN_CHANGE) return 0;
    KeepFieldName(window, kNameEdit, kShownName);
    return 1;
  }
  bool Accept(HWND window, const ScreenButton& b) override {
    if (b.result == kResultCreateEmail) {
      char name[kNameLimit + 1] = {};
      GetDlgItemText(window, kNameEdit, name, sizeof name);
      // The server would refuse to make files of it, saying nothing the
      // player sees: it is told here, the screen kept with the name.
      if (const NameFault fault = CheckEmailGameName(name); name[0] != '\0' && fault != NameFault::kNone) {
        // Returning false keeps the screen open with the typed name, before any click or pressed
        // image.
        RefuseFieldName(m_app, window, kNameEdit, fault);
        return false;
      }
      m_gameName = name;
    }
    return true;
  }

 private:
  std::string& m_gameName;
};

}  // namespace

std::int16_t RunEmailDlg(CClntApp& app, std::string& gameName) {
  // Cleared here so that a result other than create leaves it empty.
  gameName.clear();
  CEmailDlg dialog(app, gameName);
  return dialog.Run("IDD_EMAIL");
}

// Spaces become underscores and "-0" is appended: "my game" gives "my_game-0".
std::string EmailGameName(const std::string& typed) {
  std::string name = typed;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name + "-0";
}

// For example, "my_game-0" gives "-En:my_game-0 HVSCS".
std::string EmailCreateCommand(const std::string& gameName) { return "-En:" + gameName + " HVSCS"; }
