// Ways through the screen flow inside the front end of a real application on
// the headless backend, over a stand-in library; each screen is answered as
// it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/app/CClntApp.h"
#include "Game/app/CDlgBase.h"
#include "Game/app/CMessageBoxes.h"
#include "Game/app/GameLife.h"
#include "Game/base/GInstData.h"
#include "Game/frontend/FrontEndControls.h"
#include "Game/frontend/ScreenFlow.h"
#include "Game/net/NetSession.h"
#include "Game/net/SessionPackets.h"
#include "Game/save/EmailTurn.h"
#include "Game/save/SaveGame.h"
#include "Game/save/ServerSave.h"
#include "media/CDDraw.h"
#include "media/CImageButton.h"
#include "media/CSprite.h"
#include "platform/core/clock.h"
#include "platform/core/registry.h"
#include "platform/dialog/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/keys.h"
#include "tests/Game/app/shell_fixture.h"
#include "tests/Game/net/fake_multi.h"
#include "tests/support/scratch_drive.h"

namespace {

using namespace plat;

// A library that lists one saved game being continued, named `name`, whose
// host never answers.
class SavedGameOffered : public nettest::FakeMulti {
 public:
  explicit SavedGameOffered(std::string name) : name_(std::move(name)) {}
  int EnumSessions(HvMSessionCallback callback, void* context, std::uint32_t) override {
    ++listings;
    HvMSession_Struct session;
    session.SetText(HvMSession_Struct::kName, HvMSession_Struct::kNameWidth, name_);
    session.SetText(HvMSession_Struct::kDescription, HvMSession_Struct::kDescriptionWidth, "s");
    session.SetU32(HvMSession_Struct::kSessionId, 5);
    callback(&session, context);
    return 0;
  }
  int CloseSession() override {
    leftAfterListing.push_back(listings);
    return 0;
  }

  int listings = 0;
  // For each time the session was left, how many times it had been listed.
  std::vector<int> leftAfterListing;

 private:
  std::string name_;
};

// A click at (x, y), or with `key` that key.
struct Press {
  int x = 0, y = 0;
  UINT key = 0;
};
// The presses of a screen, one each time it opens; the last one repeats.
using Answers = std::map<std::string, std::vector<Press>>;

struct ScreenFlowRun : shelltest::ShellFixture {
  quentest::ScratchDrive drive;
  std::string top;           // the dialog open last
  HWND topWindow = nullptr;  // and its window
  std::map<std::string, std::size_t> seen;
  DWORD started = 0, firstBoxAt = 0;

  // Runs the flow from `start` in a new application, `prepare` first and
  // `idle` at every wait; it must end by quitting.
  void Flow(int start, const Answers& answers, const std::function<void(CClntApp&)>& prepare,
            const std::function<void()>& idle = {}) {
    shell.screenFlow = [&](CClntApp& app, int) {
      prepare(app);
      SetIdleHook([&] {
        backend->Service();
        if (idle) idle();
        Answer(answers);
      });
      started = timeGetTime();
      EXPECT_EQ(RunScreenFlow(app, start), 0);
      SetIdleHook([this] { backend->Service(); });
      return 0;
    };
    // Every start but the first finds its settings file; the first plays the intro.
    if (drive.Read("UserInfo.dat").empty()) drive.Write("UserInfo.dat", "PlayerName: Quenbar_Player\n");
    CreateClntApp(program, SW_SHOW, "");
  }
  void Answer(const Answers& answers) {
    // A dialog that ends gives the activation back to the main window first.
    const HWND active = GetActiveWindow();
    const auto open = OpenDialogTemplates();
    if (!active || active == g_mainWnd || open.empty()) return;
    const std::string now = open.back();
    if (now == top && active == topWindow) return;
    top = now;
    topWindow = active;
    const std::size_t times = seen[now]++;
    if (now == "IDD_OK_DLG" && times == 0) firstBoxAt = timeGetTime();
    const auto it = answers.find(now);
    if (it == answers.end() || it->second.empty()) return;
    const Press& p = it->second[std::min(times, it->second.size() - 1)];
    if (p.key)
      backend->PressKey(p.key, 5);
    else
      backend->Click(p.x, p.y, input::Button::Left, 10);
  }
  // The program the front end starts by the DOS name `name`: a shell script.
  void InstallProgram(const std::string& name, const std::string& script) {
    const std::string file = name + ".sh";
    drive.Write(file, "#!/bin/sh\n" + script);
    std::filesystem::permissions(drive.Host(file), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string path = drive.Host(file).string();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QuenbarPlatform\\Programs", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
  }
  // Loads the saved game listed first from Single Player, which refuses it
  // as damaged: told before any server starts, and the list comes back.
  void ExpectRefusedOnTheLoadList() {
    Flow(2,
         {{"IDD_SINGLE", {{637, 97}, {0, 0, VK_ESCAPE}}},
          {"IDD_LOAD", {{568, 358}, {700, 400}}},  // load; then cancel
          {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
          {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
         [](CClntApp&) { g_session->multi = std::make_unique<nettest::FakeMulti>(); });
    EXPECT_EQ(seen["IDD_OK_DLG"], 1u) << "told";
    EXPECT_EQ(seen["IDD_LOAD"], 2u);
  }
  // Joins the listed saved game `name`; the file is asked for and refused,
  // and the way leads back to the title.
  // The host's silence is timed on `contact`, the virtual clock unless given.
  void JoinSavedGame(const std::string& name, IContactClock& contact = ProgramContactClock()) {
    Flow(9,
         {{"IDD_CREATEJOIN", {{585, 462}, {777, 290}}},  // join; then the title
          {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
          {"IDD_SERVICE", {{0, 0, VK_ESCAPE}}},
          {"IDD_GUILDCHAPTER", {{0, 0, VK_ESCAPE}}},
          {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
         [&](CClntApp& app) {
           g_session->multi = std::make_unique<SavedGameOffered>(name);
           g_session->contactClock = &contact;
           app.ChooseConnection(1);
         });
  }
};

// However the player leaves the waiting room, the others learn it: the
// chapter (6) is given up and the player is no longer ready.
void ExpectLeavingTold(ScreenFlowRun& t, Press leave) {
  std::vector<nettest::Sent> sent;
  nettest::FakeMulti* library = nullptr;
  t.Flow(
      21, {{"IDD_WAIT", {leave}}, {"IDD_SERVICE", {{0, 0, VK_ESCAPE}}}, {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        auto fake = std::make_unique<nettest::FakeMulti>();
        library = fake.get();
        library->players = {HvMPlayerInfo{77, false, true, "Me", "Me"}, HvMPlayerInfo{78, false, false, "You", "You"}};
        g_session->player.id = 77;
        g_session->multi = std::move(fake);
        app.ChooseChapter(6, app.ChaptersPerGuild());
        app.ChooseToHost();
      },
      [&] { sent = library->sent; });
  std::vector<std::vector<std::uint8_t>> leaves, ready;
  for (const auto& p : sent) {
    if (p.bytes.size() == 48 && p.bytes[0] == 3) leaves.push_back(p.bytes);
    if (p.bytes.size() == 16 && p.bytes[0] == 32) ready.push_back(p.bytes);
  }
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0][8], 106);
  EXPECT_EQ(leaves[0][10], 6);
  ASSERT_EQ(ready.size(), 2u);  // ready on opening, not ready on leaving
  EXPECT_EQ(ready[0][12], 1);
  EXPECT_EQ(ready[1][12], 0);
}

TEST_F(ScreenFlowRun, LeavingTheWaitingRoomByItsButtonTellsTheOthers) { ExpectLeavingTold(*this, {609, 74}); }

TEST_F(ScreenFlowRun, LeavingTheWaitingRoomByEscapeTellsTheOthers) { ExpectLeavingTold(*this, {0, 0, VK_ESCAPE}); }

// The host's Start, lit once the other player is ready, is clicked as a third
// player comes into the session: the click starts nothing, says why, and
// leaves Start out and drawn so.
TEST_F(ScreenFlowRun, AClickOnStartThatCannotStartTheGameSaysWhyAndStartGoesOut) {
  nettest::FakeMulti* library = nullptr;
  std::string expected, told, drawn;
  HWND room = nullptr;
  DWORD clickedAt = 0;
  bool litWhenTold = true, startSent = false;
  Flow(
      21,
      {{"IDD_WAIT", {{200, 300}, {0, 0, VK_ESCAPE}}},
       {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
       {"IDD_SERVICE", {{0, 0, VK_ESCAPE}}},
       {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        expected = app.Text("FEWANRDY");
        auto fake = std::make_unique<nettest::FakeMulti>();
        library = fake.get();
        library->players = {HvMPlayerInfo{77, false, true, "Me", "Me"}, HvMPlayerInfo{78, false, false, "You", "You"}};
        const auto ready = ReadyPacket{78, 1}.Build();
        library->inbox.push_back({HVM_MSG_PACKET, {ready.bytes.begin(), ready.bytes.end()}, 0});
        g_session->player.id = 77;
        g_session->multi = std::move(fake);
        g_session->StartReceiving();
        app.ChooseChapter(6, app.ChaptersPerGuild());
        app.ChooseToHost();
      },
      [&] {
        startSent = std::any_of(library->sent.begin(), library->sent.end(),
                                [](const nettest::Sent& p) { return p.bytes.size() == 12 && p.bytes[0] == 0; });
        const HWND box = GetActiveWindow();
        const auto open = OpenDialogTemplates();
        if (room && told.empty() && !open.empty() && open.back() == "IDD_OK_DLG") {
          told = static_cast<COkDlg*>(reinterpret_cast<CDlgBase*>(GetWindowLongPtr(box, GWLP_USERDATA)))->m_text;
          const HWND start = GetDlgItem(room, 3052);
          litWhenTold = IsWindowEnabled(start) != FALSE;
          drawn = reinterpret_cast<CImageButton*>(GetWindowLongPtr(start, GWLP_USERDATA))->sprite->imageName;
        }
        // Told nothing within a minute: the room is left, and the run ends.
        if (clickedAt != 0 && told.empty() && timeGetTime() - clickedAt > 60000) {
          backend->Click(609, 74);
          clickedAt = 0;
        }
        if (room || top != "IDD_WAIT" || !IsWindowEnabled(GetDlgItem(topWindow, 3052))) return;
        room = topWindow;
        library->players.push_back(HvMPlayerInfo{79, false, false, "Late", "Late"});
        backend->Click(609, 146);
        clickedAt = timeGetTime();
      });
  EXPECT_EQ(told, expected);
  EXPECT_FALSE(litWhenTold);
  EXPECT_NE(drawn.find("strgmegr.ima"), std::string::npos) << drawn;
  EXPECT_FALSE(startSent);
}

// A saved game's host that does not say within 10 s whether it sends the game
// means the file is needed here; without it the player hears so once, and
// the connection type comes back.
TEST_F(ScreenFlowRun, ASavedGameWhoseHostDoesNotAnswerNeedsItsFileAfterTenSeconds) {
  JoinSavedGame("old.clt");
  EXPECT_EQ(seen["IDD_OK_DLG"], 1u);
  EXPECT_GE(firstBoxAt - started, 10000u);
  EXPECT_LT(firstBoxAt - started, 12000u);
}

// The 10 s are the host's time, not this program's: a contact clock that has
// run past them ends the wait however little the program's own clock moved.
TEST_F(ScreenFlowRun, TheHostsSilenceIsTimedOnTheContactClock) {
  struct Racing : IContactClock {
    DWORD ms = 0;
    DWORD Now() override { return ms += 2500; }
    void Pause(DWORD) override {}
  } contact;
  JoinSavedGame("old.clt", contact);
  EXPECT_EQ(seen["IDD_OK_DLG"], 1u);
  EXPECT_GE(contact.ms, 10000u);
  EXPECT_LT(firstBoxAt - started, 5000u);
}

// The host names the file: one outside the save folder is not looked for.
TEST_F(ScreenFlowRun, ASavedGameNamedWithAPathIsNotLookedForOutsideTheSaveFolder) {
  drive.Write("old.clt", "a saved game");
  drive.Write("SAVE/x", "");
  JoinSavedGame("SAVE\\..\\old.clt");
  EXPECT_EQ(seen["IDD_OK_DLG"], 1u);
}

// A saved copy, "ours.clt", of the game saved as 1 by chapter 13 of a guild
// of `perGuild` at turn 0; its game data names `played` and `playedTurn`.
void WriteSavedCopy(const quentest::ScratchDrive& drive, std::uint8_t played = 13, std::uint8_t perGuild = 8,
                    std::uint8_t playedTurn = 0) {
  std::vector<std::uint8_t> copy = {2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9};
  for (const char c : std::string("ours.svr")) copy.push_back(static_cast<std::uint8_t>(c));
  copy.insert(copy.end(), {0, 13, 0, perGuild});  // the name's end, chapter 13, chapters a guild
  // The game data's first fields name them too: version, turn, validity
  // byte, chapters a guild; its chapter follows 96 bytes of settings.
  copy.insert(copy.end(), {1, 0, 0, playedTurn, 0, 0xFE, perGuild});
  copy.insert(copy.end(), 96, 0);
  copy.insert(copy.end(), {played, 0});
  drive.Write("ours.clt", std::string(copy.begin(), copy.end()));
}

nettest::FakeMulti::Message HostPacket(std::uint16_t type, std::uint16_t chapter) {
  std::vector<std::uint8_t> p(type == 3 ? 48 : type == 53 ? 68 : 12, 0);
  ByteWriter w(p);
  w.WriteAt<std::uint16_t>(0, type);
  w.WriteAt<std::uint16_t>(8, chapter);
  return nettest::FakeMulti::Message{HVM_MSG_PACKET, p, 78};
}

// The chapters claimed, plain or by a copy (with its save identifier).
std::vector<std::uint16_t> ChaptersClaimed(const std::vector<nettest::Sent>& sent) {
  std::vector<std::uint16_t> claimed;
  for (const auto& p : sent)
    if ((p.bytes.size() == 48 || p.bytes.size() == 52) && p.bytes[0] == 3) claimed.push_back(p.bytes[8]);
  return claimed;
}

// A saved game joined is played as the chapter this player's copy was saved
// by: that one alone is claimed, as the copy of its game, and when another
// player holds it the player is told so, leaves the session and the session
// list comes back.
TEST_F(ScreenFlowRun, AJoinedSavedGameClaimsTheChapterOfItsCopyAlone) {
  WriteSavedCopy(drive);
  SavedGameOffered* library = nullptr;
  std::vector<nettest::Sent> sent;
  std::vector<int> left;
  Flow(
      9,
      {{"IDD_CREATEJOIN", {{585, 462}, {777, 290}}},  // join; then the title
       {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
       {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        auto fake = std::make_unique<SavedGameOffered>("ours.clt");
        library = fake.get();
        library->players = {HvMPlayerInfo{77, false, true, "Me", "Me"},
                            HvMPlayerInfo{78, false, false, "Host", "Host"}};
        // The host sends no game (24: 0) to the join, its settings (53) and
        // the same 24 to the chapter's screen, then refuses chapter 13.
        library->inbox = {HostPacket(24, 0), HostPacket(53, 0), HostPacket(24, 0), HostPacket(3, 13)};
        g_session->player.id = 77;
        g_session->multi = std::move(fake);
        app.ChooseConnection(1);
      },
      [&] {
        sent = library->sent;
        left = library->leftAfterListing;
      });
  EXPECT_EQ(ChaptersClaimed(sent), std::vector<std::uint16_t>{13});
  const auto claim =
      std::find_if(sent.begin(), sent.end(), [](const nettest::Sent& p) { return p.bytes.size() == 52; });
  ASSERT_NE(claim, sent.end()) << "claimed as a copy";
  EXPECT_EQ(claim->bytes[48], 1) << "the copy's save identifier";
  EXPECT_EQ(seen["IDD_OK_DLG"], 1u) << "told";
  EXPECT_EQ(seen["IDD_CREATEJOIN"], 2u);
  EXPECT_EQ(seen["IDD_GUILDCHAPTER"], 0u) << "no screen to choose another";
  EXPECT_EQ(std::count(left.begin(), left.end(), 1), 1) << "left before the list came back";
}

// A saved game hosted again tells the server, first, the chapters a guild of
// its file and its save identifier, which the others' copies are held to.
TEST_F(ScreenFlowRun, AHostedSavedGameAnnouncesItsFilesChaptersAndIdentifier) {
  // Its Start loads it: it is hosted only whole, with its server half.
  CreateGame(13, 6);
  ASSERT_TRUE(WriteSaveFileAs(g_instData.GetSavePath(), "ours.clt", 1));
  DestroyGame();
  ServerSave half;
  half.identifier = 1;
  half.kept.set(13);
  std::vector<std::uint8_t> server;
  ASSERT_TRUE(WriteServerSave(half, server));
  drive.Write("ours.svr", std::string(server.begin(), server.end()));
  nettest::FakeMulti* library = nullptr;
  std::vector<nettest::Sent> sent;
  Flow(
      9,
      {{"IDD_CREATEJOIN", {{211, 495}, {777, 290}}},  // load a game; then the title
       {"IDD_LOAD", {{568, 358}}},
       {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
       {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        auto fake = std::make_unique<nettest::FakeMulti>();
        library = fake.get();
        library->inbox = {HostPacket(53, 0), HostPacket(24, 0), HostPacket(3, 13)};
        g_session->multi = std::move(fake);
        app.ChooseConnection(1);
      },
      [&] { sent = library->sent; });
  ASSERT_FALSE(sent.empty());
  const std::vector<std::uint8_t>& first = sent.front().bytes;
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[0], 23);
  EXPECT_EQ(first[8], 106);
  EXPECT_EQ(first[12], 1);
}

// A single-player saved game whose chapter the local server refuses is told,
// and the single-player screen comes back, the quick start's way in as well.
TEST_F(ScreenFlowRun, ASinglePlayerSavedGameRefusedItsChapterLeadsBackToTheSinglePlayerScreen) {
  WriteSavedCopy(drive);
  nettest::FakeMulti* library = nullptr;
  std::vector<nettest::Sent> sent;
  Flow(
      14, {{"IDD_OK_DLG", {{0, 0, VK_RETURN}}}, {"IDD_SINGLE", {{0, 0, VK_ESCAPE}}}, {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        auto fake = std::make_unique<nettest::FakeMulti>();
        library = fake.get();
        library->inbox = {HostPacket(53, 0), HostPacket(24, 0), HostPacket(3, 13)};
        g_session->multi = std::move(fake);
        app.ChooseSinglePlayer();
        app.ChooseGameFile("", "ours.clt", false);
      },
      [&] { sent = library->sent; });
  EXPECT_EQ(ChaptersClaimed(sent), std::vector<std::uint16_t>{13});
  EXPECT_EQ(seen["IDD_OK_DLG"], 1u) << "told";
  EXPECT_EQ(seen["IDD_SINGLE"], 1u);
}

// The quick start's last save refused once its game began (by the server,
// say) is told, and the quick start plays the scenario: none is installed
// here, so it says the game cannot start, on the single-player screen.
TEST_F(ScreenFlowRun, AQuickStartsRefusedLastSaveIsForgottenForTheScenario) {
  Flow(1, {{"IDD_OK_DLG", {{0, 0, VK_RETURN}}}, {"IDD_SINGLE", {{0, 0, VK_ESCAPE}}}, {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
       [](CClntApp& app) {
         app.ChooseGameFile(g_instData.GetSavePath(), "last.clt", false);
         app.AwaitFrontEndLoad(true);
         app.RefuseFrontEndLoad("INVALIDF");
       });
  EXPECT_EQ(seen["IDD_OK_DLG"], 2u) << "the refusal, then the scenario's absence";
  EXPECT_EQ(seen["IDD_SINGLE"], 1u);
}

// A saved game whose header and game data name two chapters (a byte changed
// by hand) is damaged.
TEST_F(ScreenFlowRun, ASavedGameNamingTwoChaptersIsRefusedOnTheLoadList) {
  WriteSavedCopy(drive, 12);
  ExpectRefusedOnTheLoadList();
}

// Played, its game data's turn would be one the server never comes to.
TEST_F(ScreenFlowRun, ASavedGameNamingTwoTurnsIsRefusedOnTheLoadList) {
  WriteSavedCopy(drive, 13, 8, 3);
  ExpectRefusedOnTheLoadList();
}

// An e-mail game's name its files cannot carry is told at Create with what
// is wrong with it (the text of `told`), and the screen stays with the name
// to be mended: no server is asked to make it.
void ExpectEmailNameTold(ScreenFlowRun& run, const std::string& typed, const char* told) {
  std::string kept, shown, expected;
  run.Flow(
      4,
      {{"IDD_EMAIL", {{516, 77}, {0, 0, VK_ESCAPE}}},  // create; then back
       {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
       {"IDD_CONFIG", {{0, 0, VK_ESCAPE}}},
       {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
      [&](CClntApp& app) {
        expected = app.Text(told);
        g_session->multi = std::make_unique<nettest::FakeMulti>();
      },
      [&] {
        const auto open = OpenDialogTemplates();
        const HWND screen = GetActiveWindow();
        if (!open.empty() && open.back() == "IDD_OK_DLG" && screen && screen != g_mainWnd && shown.empty())
          shown = static_cast<COkDlg*>(reinterpret_cast<CDlgBase*>(GetWindowLongPtr(screen, GWLP_USERDATA)))->m_text;
        if (open.empty() || open.back() != "IDD_EMAIL") return;
        if (run.seen["IDD_EMAIL"] == 0) SetDlgItemText(screen, IDC_EMAIL_NAME, typed.c_str());
        char text[300] = {};
        GetDlgItemText(screen, IDC_EMAIL_NAME, text, sizeof text);
        if (run.seen["IDD_OK_DLG"] == 1) kept = text;
      });
  EXPECT_EQ(run.seen["IDD_OK_DLG"], 1u) << "told";
  EXPECT_EQ(run.seen["IDD_CONFIG"], 0u);
  EXPECT_EQ(kept, typed);
  EXPECT_EQ(shown, expected);
}

TEST_F(ScreenFlowRun, AnEmailGameNameWithAPathCharacterIsToldAndKept) {
  ExpectEmailNameTold(*this, "Our:Game", "SVNMCHAR");
}

TEST_F(ScreenFlowRun, AnEmailGameNamedDotIsToldAndKept) { ExpectEmailNameTold(*this, ".", "SVNMDOTS"); }

TEST_F(ScreenFlowRun, AnEmailGameNamedTwoDotsIsToldAndKept) { ExpectEmailNameTold(*this, "..", "SVNMDOTS"); }

// Longer than the names of the game's files can hold (which was made with the
// start values, its settings file unwritten, and nothing told).
TEST_F(ScreenFlowRun, AnEmailGameNameTooLongForItsFilesIsToldAndKept) {
  ExpectEmailNameTold(*this, std::string(kMaxEmailGameName + 8, 'n'), "SVNMLONG");
}

// An e-mail game whose set-up cannot be written for its server (the
// settings file's name taken by a folder) is told and not created: the
// server would make it of its start values, not of what the screen showed.
TEST_F(ScreenFlowRun, AnEmailGameWhoseSetUpCannotBeWrittenIsToldAndNotCreated) {
  drive.Write("EMail_Game-eminfo.dat/kept", "a folder's");
  InstallProgram("QuenSrvr.exe", "touch '" + drive.Host("server ran").string() + "'\nexit 1\n");
  Flow(4,
       {{"IDD_EMAIL", {{516, 77}, {0, 0, VK_ESCAPE}}},  // create; then back
        {"IDD_CONFIG", {{400, 555}}},                   // start
        {"IDD_OK_DLG", {{0, 0, VK_RETURN}}},
        {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},
       [](CClntApp&) { g_session->multi = std::make_unique<nettest::FakeMulti>(); });
  EXPECT_FALSE(std::filesystem::exists(drive.Host("server ran")));
  EXPECT_GE(seen["IDD_OK_DLG"], 1u) << "told";
}

// A progress window left open goes whichever way the configuration leads.
TEST_F(ScreenFlowRun, TheConfigurationClosesAnOpenProgressWindowOnEveryWayOut) {
  int closed = 0;
  Flow(11, {{"IDD_CONFIG", {{20, 290}}}, {"IDD_MAIN", {{0, 0, VK_ESCAPE}}}},  // previous, then quit
       [&](CClntApp&) { shell.closeProgress = [&closed] { ++closed; }; });
  EXPECT_GE(closed, 1);
}

// A full-screen display is given up while the tutorial's launcher runs, so
// that its window can be seen, and taken back when the title returns.
TEST_F(ScreenFlowRun, TheTutorialsLauncherRunsWithTheScreenGivenUp) {
  InstallProgram("launcher.exe", "sleep 0.3\n");
  bool gaveUp = false, exclusiveAfter = false;
  Flow(
      1, {{"IDD_MAIN", {{314, 374}, {0, 0, VK_ESCAPE}}}},  // tutorial, then quit
      [](CClntApp&) {
        g_ddraw->fullScreen = 1;
        g_ddraw->directDraw->SetCooperativeLevel(g_ddraw->window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
      },
      [&] {
        gaveUp = gaveUp || !backend->Exclusive();
        exclusiveAfter = backend->Exclusive();
        // The windowed display it was made as goes as such.
        if (seen["IDD_MAIN"] == 2) g_ddraw->fullScreen = 0;
      });
  EXPECT_TRUE(gaveUp);
  EXPECT_TRUE(exclusiveAfter);
}

}  // namespace
