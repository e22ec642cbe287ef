// An e-mail game between two players, played through files alone: the
// server library creates the game and resolves each turn from the players'
// turn files; each player's client reads its input file, replays it into the
// game model, sends its moves into its turn file and keeps its state in its
// e-mail client file between turns.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Game/base/Packets.h"
#include "Game/model/GChapter.h"
#include "Game/model/GGameData.h"
#include "Game/net/EmailGamePacket.h"
#include "Game/net/NetDispatcher.h"
#include "Game/net/NetSession.h"
#include "Game/net/SessionSink.h"
#include "Game/save/EmailTurn.h"
#include "Game/save/SaveGame.h"
#include "hvmulti/HvMulti.h"
#include "platform/core/bytes.h"
#include "server/email/SrvEmail.h"
#include "tests/Game/model/root/root_fixture.h"
#include "tests/server/srv_packets.h"
#include "tests/support/recording_shell.h"

namespace {

bool FileExists(const std::string& path) {
  plat::FILE* fp = plat::fopen(path.c_str(), "rb");
  if (fp != nullptr) plat::fclose(fp);
  return fp != nullptr;
}

// The program reads the e-mail input of the session it plays.
struct EmailShell : quentest::RecordingShell {
  CNetSession* session = nullptr;
  bool NextEmailPacket(std::span<std::uint8_t> buffer, std::uint32_t* length) override {
    return session != nullptr && ReadEmailPacket(*session, buffer, length) == 0;
  }
};

// The game's sends go to the session each turn attaches, and the session's
// turn-file packets into that player's turn file while a turn is played
// (nowhere otherwise).
struct EmailSink : CSessionSink {
  CNetSession* session = nullptr;
  void WriteEmailPacket(std::span<const std::uint8_t> packet, int) override {
    if (session != nullptr) {
      EXPECT_TRUE(::WriteEmailPacket(*session, packet.data(), static_cast<std::uint32_t>(packet.size())));
    }
  }
};

class EmailGame : public root_test::RootGame {
 protected:
  EmailGame() {
    folder = box.Host("").string() + "/";
    log.Open(folder + "server.log");
    // The server plays by the installation's rules, which the root wrote at C:\.
    box.SetValue("Release", "PATH", "C:\\");
    RegisterPacketSink(&sink);
  }
  ~EmailGame() override {
    RegisterPacketSink(nullptr);
    AttachSessionLinks(nullptr);
    delete g_gameData;
  }

  // One player's turn `turn`: the client starts, reads its input, plays `move`
  // (if any), keeps its state and ends the turn, unless the program is
  // `killed` before. The model's turn afterwards.
  std::uint32_t PlayTurn(std::uint16_t chapter, std::uint32_t turn, const std::function<void(CNetSession&)>& move = {},
                         bool killed = false) {
    CNetSession session(std::make_unique<CHvMulti>());
    sink.session = &session;
    session.game.emailMode = 1;
    char name[32];
    std::snprintf(name, sizeof name, "duel-%u.s%02u", turn, static_cast<unsigned>(chapter));
    session.game.emailGameName = name;
    shell.session = &session;
    playerName = "Player " + std::to_string(chapter);
    EXPECT_EQ(ReadEmailInputFile(session, chapter), chapter);
    // The first input starts the game: the program makes its model for it.
    if (session.game.emailHeader == kEmailSkipReload) g_gameData = new CGameData(chapter, 8);
    AttachSessionLinks(&session);
    EXPECT_TRUE(ProcessEmailTurn(session));
    const std::uint32_t played = g_gameData->turn;
    if (move) move(session);
    // The end of turn names the next turn's state after the input file cut at its last '-'.
    char next[32];
    std::snprintf(next, sizeof next, "duel-%u-%02u.ecl", played + 1, static_cast<unsigned>(chapter));
    if (!killed) {
      EXPECT_TRUE(WriteEmailClientFile(next, session.game.emailGame));
      EXPECT_TRUE(FinishEmailTurn(session));
    }
    AttachSessionLinks(nullptr);
    shell.session = nullptr;
    sink.session = nullptr;
    delete g_gameData;
    return played;
  }

  std::string ServerLog() const {
    std::ifstream in(folder + "server.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string folder;
  EmailShell shell;
  EmailSink sink;
  std::string& playerName = shell.playerName;
  SrvLog log;
};

TEST_F(EmailGame, TwoPlayersPlayThreeTurnsThroughTurnFilesOnly) {
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  const auto rename = [](CNetSession& session) {
    auto p = Pkt<48>(PKT_CHAPTER_NAME).U16(8, 9).Text(16, 32, "Nine Wolves");
    session.Send(kAllPlayersSlot, p.image.bytes.data(), 48);
  };
  for (std::uint32_t turn = 0; turn < 3; ++turn) {
    EXPECT_EQ(PlayTurn(9, turn, turn == 0 ? rename : std::function<void(CNetSession&)>{}), turn);
    // The turn file: the turn played, then what was sent, in order and unnumbered.
    const std::string file = box.Read("duel-" + std::to_string(turn) + ".c09");
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(rules_test::FieldAt<std::uint32_t>(bytes, 0), turn);
    std::vector<std::uint16_t> types;
    for (std::size_t at = 4; at + 4 <= bytes.size();) {
      const std::uint32_t n = rules_test::FieldAt<std::uint32_t>(bytes, at);
      ASSERT_LE(at + 4 + n, bytes.size());
      types.push_back(rules_test::Word(bytes, at + 4));
      EXPECT_EQ(rules_test::FieldAt<std::uint32_t>(bytes, at + 8), 0u);
      at += 4 + n;
    }
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), turn == 0 ? PKT_CHAPTER_NAME : PKT_PLAYER_NAME);
    EXPECT_EQ(PlayTurn(17, turn), turn);
    ASSERT_TRUE(ProcessEmailTurn(folder, "duel.esv", log));
    EXPECT_NE(ServerLog().find("turn " + std::to_string(turn) + " processed with 2 turn files"), std::string::npos)
        << ServerLog();
  }
  // The fourth turn's input carries what the others did: the rename reached the other player.
  std::string seen;
  EXPECT_EQ(PlayTurn(17, 3, [&](CNetSession&) { seen = g_gameData->guildList->GetChapter(9)->GetName(); }), 3u);
  EXPECT_EQ(seen, "Nine Wolves");
}

// A file named as a turn file of the turn but for no chapter of the game
// (written by a game that was no e-mail game) is passed over and named in
// the server's log, as is a chapter's holding its turn alone (a turn begun
// and never played).
TEST_F(EmailGame, ATurnFileOfNoChapterOfTheGameOrWithoutOrdersIsSkippedAndNamed) {
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  PlayTurn(9, 0);
  box.Write("duel-0.c55", box.Read("duel-0.c09"));
  box.Write("duel-0.c17", std::string(4, '\0'));
  ASSERT_TRUE(ProcessEmailTurn(folder, "duel.esv", log));
  EXPECT_NE(ServerLog().find("duel-0.c55: skipped"), std::string::npos) << ServerLog();
  EXPECT_NE(ServerLog().find("duel-0.c17: holds no orders"), std::string::npos) << ServerLog();
  EXPECT_NE(ServerLog().find("turn 0 processed with 1 turn files"), std::string::npos) << ServerLog();
}

// A game created under an earlier game's name replaces it: the earlier
// game's input, turn and client files go, another game's stay.
TEST_F(EmailGame, ACreationUnderAnEarlierGamesNameRemovesThatGamesPlayerFiles) {
  for (const char* name : {"duel-2.s07", "duel-0.c03", "duel-5-0.s01", "duel-0-07.ecl", "other-0.s01"})
    box.Write(name, "earlier");
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  EXPECT_FALSE(std::filesystem::exists(box.Host("duel-2.s07")));
  EXPECT_FALSE(std::filesystem::exists(box.Host("duel-0.c03")));
  EXPECT_FALSE(std::filesystem::exists(box.Host("duel-0-07.ecl")));
  EXPECT_TRUE(std::filesystem::exists(box.Host("duel-0.s00")));
  for (const char* name : {"duel-5-0.s01", "other-0.s01"}) EXPECT_EQ(box.Read(name), "earlier") << name;
  for (const auto& entry : std::filesystem::directory_iterator(box.Host("")))
    EXPECT_NE(entry.path().filename().string().rfind("duel.earlier", 0), 0u) << "left aside: " << entry.path();
}

// A new game under an earlier game's name, from the same seed even, is
// another game: the creation takes the earlier game's client saves aside with
// its other files, and one a player's machine kept of a chapter that did not
// play the new game's first turn is told, not played as the new game's.
TEST_F(EmailGame, AClientSaveOfAnEarlierGameOfTheNameIsNotPlayed) {
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  PlayTurn(9, 0);
  const std::string earlier = box.Read("duel-1-09.ecl");
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  EXPECT_FALSE(std::filesystem::exists(box.Host("duel-1-09.ecl")));
  ASSERT_TRUE(ProcessEmailTurn(folder, "duel.esv", log));
  box.Write("duel-1-09.ecl", earlier);
  CNetSession session(std::make_unique<CHvMulti>());
  session.game.emailMode = 1;
  session.game.emailGameName = "duel-1.s09";
  shell.session = &session;
  EXPECT_EQ(ReadEmailInputFile(session, 9), 9);
  EXPECT_FALSE(ProcessEmailTurn(session));
  EXPECT_EQ(shell.boxes, std::vector<std::string>{"EMAILOTH duel-1-09.ecl"});
  shell.session = nullptr;
}

// A creation refused because a file of the new game cannot be written (its
// name taken by a folder) costs the earlier game of its name nothing: every
// file of it is back as it was, and none of the new game's is left.
TEST_F(EmailGame, ARefusedCreationLeavesTheEarlierGameOfItsNameWhole) {
  for (const char* blocked : {"duel.esv", "duel-0.s20"}) {
    std::vector<std::string> earlier = {"duel-2.s07", "duel-0.c03", "duel-0.s00"};
    if (std::string(blocked) != "duel.esv") earlier.push_back("duel.esv");
    for (const std::string& name : earlier) box.Write(name, "earlier");
    box.Write(std::string(blocked) + "/kept", "a folder's");
    EXPECT_FALSE(CreateEmailGame(folder, "duel", 11, log)) << blocked;
    for (const std::string& name : earlier) EXPECT_EQ(box.Read(name), "earlier") << blocked << ": " << name;
    EXPECT_FALSE(std::filesystem::exists(box.Host("duel-0.s01"))) << blocked;
    for (const std::string& name : earlier) std::filesystem::remove(box.Host(name));
    std::filesystem::remove_all(box.Host(blocked));
  }
}

// A turn the program left before it was ended, killed with what it had
// written, is not the chapter's turn: the host takes only the turn ended.
TEST_F(EmailGame, ATurnLeftBeforeItWasEndedIsNotTaken) {
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  PlayTurn(9, 0, {}, true);
  PlayTurn(17, 0);
  ASSERT_TRUE(ProcessEmailTurn(folder, "duel.esv", log));
  EXPECT_NE(ServerLog().find("turn 0 processed with 1 turn files"), std::string::npos) << ServerLog();
}

// The players' world is named from the installation's names file, as a
// session's is.
TEST_F(EmailGame, TheAsteroidsTakeTheirNamesFromTheInstallation) {
  box.Write("astnames.dat", std::string("Bruntis\nZelirpith\n"));
  ASSERT_TRUE(CreateEmailGame(folder, "duel", 11, log));
  std::string first, second;
  PlayTurn(9, 0, [&](CNetSession&) {
    first = g_gameData->solarDB.GetAsteroid(0)->GetName();
    second = g_gameData->solarDB.GetAsteroid(1)->GetName();
  });
  EXPECT_EQ(first, "Bruntis");
  EXPECT_EQ(second, "Zelirpith");
}

TEST_F(EmailGame, AnInputFileWithoutItsHeaderOrAGameToReplayIntoIsClosed) {
  const auto write = [](const std::string& name, std::span<const std::uint8_t> bytes) {
    plat::FILE* fp = plat::fopen(EmailInputFileName(name).c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    if (!bytes.empty()) plat::fwrite(bytes.data(), 1, bytes.size(), fp);
    plat::fclose(fp);
  };
  CNetSession session(std::make_unique<CHvMulti>());
  for (const std::size_t size : {0, 3}) {
    session.game.emailGameName = "empty-" + std::to_string(size) + ".s09";
    write(session.game.emailGameName, std::vector<std::uint8_t>(size, 0x11));
    EXPECT_EQ(ReadEmailInputFile(session, 9), 9);
    EXPECT_EQ(session.game.emailInput, nullptr) << size;
    EXPECT_EQ(session.game.emailHeader, 0u);
  }

  // A later turn whose saved state is missing: the input is given up with
  // the turn, and the turn file it began with it.
  session.game.emailGameName = "lost-5.s09";
  const std::array<std::uint8_t, 4> turnFour{4, 0, 0, 0};
  write(session.game.emailGameName, turnFour);
  EXPECT_EQ(ReadEmailInputFile(session, 9), 9);
  ASSERT_NE(session.game.emailInput, nullptr);
  EXPECT_FALSE(ProcessEmailTurn(session));
  EXPECT_EQ(session.game.emailInput, nullptr);
  EXPECT_FALSE(FileExists(EmailTurnFileName(session.game.emailGameName, 9)));

  // Its saved state another chapter's (a file renamed): told, not played as that chapter.
  g_gameData = new CGameData(17, 8);
  ASSERT_TRUE(WriteEmailClientFile(EmailClientFileName(session.game.emailGameName, 9).c_str(), kNoEmailGame));
  delete g_gameData;
  g_gameData = nullptr;
  write(session.game.emailGameName, turnFour);
  EXPECT_EQ(ReadEmailInputFile(session, 9), 9);
  const std::size_t told = shell.boxes.size();
  EXPECT_FALSE(ProcessEmailTurn(session));
  EXPECT_EQ(shell.boxes.size(), told + 1);
  EXPECT_EQ(shell.boxes.back(), "EMAILCSE");
}

// A first input whose record is cut short, or that brings no world at all,
// a later one damaged after its good records, and inputs of another turn
// than their names': the player is told, no turn is played and no turn file
// is left, where an input that ends cleanly plays on.
TEST_F(EmailGame, ADamagedInputOrOneWithoutAWorldIsToldAndNotPlayed) {
  ASSERT_TRUE(CreateEmailGame(folder, "torn", 5, log));
  const std::vector<std::string>& boxes = shell.boxes;
  const std::string good = box.Read("torn-0.s09");
  const auto play = [&](const std::string& name, const std::string& bytes) {
    plat::FILE* fp = plat::fopen(EmailInputFileName(name).c_str(), "wb");
    EXPECT_NE(fp, nullptr);
    plat::fwrite(bytes.data(), 1, bytes.size(), fp);
    plat::fclose(fp);
    CNetSession session(std::make_unique<CHvMulti>());
    session.game.emailMode = 1;
    session.game.emailGameName = name;
    shell.session = &session;
    EXPECT_EQ(ReadEmailInputFile(session, 9), 9);
    delete g_gameData;
    g_gameData = new CGameData(9, 8);
    AttachSessionLinks(&session);
    const bool played = ProcessEmailTurn(session);
    EXPECT_EQ(session.game.emailInput, nullptr) << name;
    // Only a turn played can be ended into its turn file.
    EXPECT_EQ(FinishEmailTurn(session), played) << name;
    EXPECT_EQ(FileExists(EmailTurnFileName(name, 9)), played) << name;
    AttachSessionLinks(nullptr);
    shell.session = nullptr;
    return played;
  };
  // The header and the turn alone: no world to play in.
  EXPECT_FALSE(play("bare-0.s09", good.substr(0, 8)));
  EXPECT_EQ(boxes, std::vector<std::string>{"EMAILERR"});
  // The whole start, then a record longer than any packet.
  const std::string tooLong("\xFF\xFF\x00\x00\x0D\x00", 6);
  EXPECT_FALSE(play("long-0.s09", good + tooLong));
  // The start cut inside its last record.
  EXPECT_FALSE(play("cut-0.s09", good.substr(0, good.size() - 3)));
  // A start stamped with another turn than its name's, and a later input
  // closing another turn than the one before its name's.
  std::string stamped = good;
  stamped[4] = 7;
  EXPECT_FALSE(play("stamped-0.s09", stamped));
  EXPECT_FALSE(play("late-2.s09", std::string("\x02\0\0\0", 4)));
  EXPECT_EQ(boxes, std::vector<std::string>(5, "EMAILERR"));
  EXPECT_TRUE(play("whole-0.s09", good));
  EXPECT_EQ(boxes.size(), 5u);
  EXPECT_NE(g_gameData->solarDB.GetAsteroid(0), nullptr);
}

}  // namespace
