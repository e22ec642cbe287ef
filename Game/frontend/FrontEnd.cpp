#include "Game/frontend/FrontEnd.h"

#include <memory>
#include <utility>

#include "Game/app/AppGlobals.h"
#include "Game/app/CClntApp.h"
#include "Game/frontend/CDLoadDlg.h"
#include "Game/frontend/CInitializingDlg.h"
#include "Game/save/GameLoader.h"

namespace {

// RequestLoad's answer for a file that cannot be read.
constexpr int kLoadUnreadable = 3;

// The one progress window the application keeps open.
std::unique_ptr<CInitializingDlg>& OpenProgress() {
  static std::unique_ptr<CInitializingDlg> progress;
  return progress;
}

}  // namespace

void OpenProgressWindow(const char* text, int animation) {
  auto& progress = OpenProgress();
  if (progress) {
    progress->SetTexts(text, "");
    progress->SetAnimation(animation);
    return;
  }
  progress =
      std::make_unique<CInitializingDlg>(g_ddraw, g_mainWnd, g_app ? g_app->m_instance : nullptr, text, "", animation);
}

void CloseProgressWindow() { OpenProgress().reset(); }

int AnswerLoadRequest(std::uint32_t loadMode) {
  if (!g_app) return 2;
  // A game the front end chose (quick start, the single-player load) is
  // loaded as it was chosen: the player is not asked a second time.
  // The server's half of a game hosted here lies beside the player's.
  const bool serverHalfHere = g_app->Role().singlePlayer || g_app->Role().host;
  if (g_app->LoadedGame()) {
    const AppLoad& chosen = g_app->Load();
    const int sent = RequestLoad(
        chosen.fileName, chosen.scenario ? LoadPlace::ScenarioDirectory : LoadPlace::SaveDirectory, serverHalfHere);
    // A single-player game is refused where it was chosen, as when the
    // server refuses it.
    if (sent == kLoadUnreadable) {
      g_app->AwaitFrontEndLoad(g_app->Role().singlePlayer != 0);
      if (!g_app->RefuseFrontEndLoad("INVALIDF")) g_app->ShowTextBox("INVALIDF");
    }
    return sent == 1 ? 1 : 2;
  }
  // The file asked for last in this game, kept with the game's records.
  AppAskedLoad& asked = g_app->AskedLoad();
  const bool failed = asked.unreadable || g_app->RetryingLoad();
  LoadChoice choice;
  if (failed) {
    if (asked.mode != 0) choice.mode = asked.mode;
    choice.directory = std::move(asked.directory);
    choice.fileName = std::move(asked.fileName);
  } else {
    choice.mode = loadMode == LOAD_SAVED_ONLY ? LOAD_SAVED_ONLY : LOAD_SAVED_GAMES;
  }
  asked = {};
  choice.inGame = GameExists();
  if (RunLoadDlg(*g_app, choice) != 1) return 2;
  asked = {choice.mode, choice.directory, choice.fileName, false};
  const LoadPlace place = choice.mode == LOAD_SCENARIOS ? LoadPlace::ScenarioDirectory : LoadPlace::SaveDirectory;
  const int sent = RequestLoad(choice.fileName.c_str(), place, serverHalfHere);
  if (sent == kLoadUnreadable) {
    g_app->ShowTextBox("INVALIDF");
    asked.unreadable = true;
    return 0;
  }
  return sent == 1 ? 1 : 2;
}
