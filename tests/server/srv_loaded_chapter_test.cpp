// A saved game is played as the chapter that saved it, whichever chapter the
// loading player held before: its orders, its name and its turns are taken
// for that chapter, and never for one another player holds.
#include <gtest/gtest.h>

#include "Game/model/GUnit.h"
#include "Game/net/SessionPackets.h"
#include "tests/server/srv_game_fixture.h"

namespace {

constexpr std::uint32_t kId = 0x10007;
constexpr std::uint16_t kPerGuild = 6;

std::vector<std::uint8_t> Load(std::uint16_t chapter) {
  return Pkt<276>(PKT_LOAD_GAME).Text(8, 256, "own.svr").U32(264, kId).U16(268, chapter);
}
// The name a player's client gives its chapter as its copy, of the game
// `copy`, is loaded.
std::vector<std::uint8_t> Named(std::uint16_t chapter, std::uint32_t copy = kId) {
  return Pkt<kCopyNameSize>(PKT_PLAYER_NAME)
      .U16(8, chapter)
      .Text(10, 30, "Verdant Tide")
      .U32(CopyNamePacket::kCopyAt, copy);
}

struct SrvLoadedChapter : SrvGameCase<77>, testing::WithParamInterface<std::uint16_t> {
  // The file of a game its player played as `chapter`, saved by it.
  void SaveAs(std::uint16_t chapter) { SaveAs({{7, chapter}}); }
  // ... and of a game played by `seats`, saved by the first.
  void SaveAs(Seats seats) {
    RecordingOutbox saverOut;
    SrvGame saver(saverOut, log, nullptr, 77, Folder());
    StartTestGame(saver, seats, kPerGuild);
    ASSERT_TRUE(saver.Receive(seats.begin()->first, Pkt<272>(PKT_SAVE_GAME).Text(8, 256, "own.svr").U32(264, kId)));
  }
  bool LoadedAnswer(std::uint32_t player) const {
    const auto replies = out.Of(player, PKT_LOAD_REPLY);
    return !replies.empty() && ReadU32(replies.back(), 8) == 1;
  }
  // The player was told that it leaves the game.
  bool SentAway(std::uint32_t player) const {
    const auto removals = out.Of(player, PKT_REMOVE_PLAYER);
    return removals.size() == 1 && ReadU32(removals[0], 8) == player;
  }
};

}  // namespace

// From the title (the front end claims the file's chapter) and in play from
// a game of chapter 0: either way the loader plays the file's chapter.
TEST_P(SrvLoadedChapter, TheLoaderPlaysTheChapterItsCopyWasSavedBy) {
  const std::uint16_t own = GetParam();
  SaveAs(own);
  for (const std::uint16_t heldBefore : {own, std::uint16_t{0}}) {
    SCOPED_TRACE(heldBefore);
    out.sent.clear();
    SrvGame loader(out, log, nullptr, 5, Folder());
    StartTestGame(loader, {{7, heldBefore}}, kPerGuild);
    ASSERT_TRUE(loader.Receive(7, Load(own)));
    EXPECT_TRUE(LoadedAnswer(7));
    EXPECT_EQ(loader.Holder(own), 7u);
    if (own != heldBefore) {
      EXPECT_EQ(loader.Holder(heldBefore), 0u) << "computer-held from then on";
    }
    EXPECT_TRUE(loader.Receive(7, Named(own)));
    const std::uint16_t home = loader.World().Chapter(own)->homeAsteroid;
    CGUnit* ship = loader.World().pieces->GetUnitAt(home, own, 0);
    ASSERT_NE(ship, nullptr);
    const std::uint32_t shipId = ship->id;
    ASSERT_TRUE(loader.Receive(7, Bytes(BuildOrderPacket(shipId, MoveAway(*ship, home), kInsertReplace))));
    ASSERT_TRUE(loader.Receive(7, Pkt<16>(PKT_END_TURN).U32(8, loader.World().turn)));
    std::uint16_t at = home;
    ASSERT_NE(loader.World().pieces->FindUnit(shipId, &at), nullptr);
    EXPECT_NE(at, home) << "the ship left home";
  }
}

INSTANTIATE_TEST_SUITE_P(Chapters, SrvLoadedChapter, testing::Values(0, 8, 13, 37));

// The chapter another player holds is not given, nor one the file's game
// lacks: the load is refused, the game and the seats as they were.
TEST_F(SrvLoadedChapter, NoLoadGivesAChapterAnotherHoldsOrTheGameLacks) {
  SaveAs(8);
  SrvGame loader(out, log, nullptr, 5, Folder());
  StartTestGame(loader, {{7, 0}, {9, 8}}, kPerGuild);
  EXPECT_FALSE(loader.Receive(7, Load(8)));
  EXPECT_FALSE(loader.Receive(7, Load(kPerGuild)));
  EXPECT_FALSE(LoadedAnswer(7));
  EXPECT_EQ(loader.Holder(0), 7u);
  EXPECT_EQ(loader.Holder(8), 9u);
  EXPECT_EQ(loader.World().seed, 5u);
}

// The others' copies load with the loader's game: each player takes the
// chapter its copy names, once, when no other player holds it; a copy of the
// loader's chapter sends its player away.
TEST_F(SrvLoadedChapter, TheOthersTakeTheChaptersTheirCopiesName) {
  SaveAs({{7, 0}, {9, 13}});
  SrvGame loader(out, log, nullptr, 5, Folder());
  StartTestGame(loader, {{7, 0}, {9, 8}}, kPerGuild);
  ASSERT_TRUE(loader.Receive(7, Load(0)));
  EXPECT_TRUE(loader.Receive(9, Named(13)));
  EXPECT_EQ(loader.Holder(13), 9u);
  EXPECT_EQ(loader.Holder(8), 0u);
  EXPECT_FALSE(loader.Receive(9, Named(8))) << "once a load";
  EXPECT_FALSE(SentAway(9));
  ASSERT_TRUE(loader.Receive(7, Load(0)));
  EXPECT_FALSE(loader.Receive(9, Named(0))) << "the loader's";
  EXPECT_EQ(loader.Holder(0), 7u);
  EXPECT_EQ(loader.Holder(13), 0u);
  EXPECT_TRUE(SentAway(9));
}

// Whatever chapter it names, its own or a free one (both kept copies of the
// file), a copy of another game than the one loaded, or one that does not
// say which game it is of, is not played: its player leaves the game and its
// chapter is the computer's.
TEST_F(SrvLoadedChapter, NoCopyOfAnotherGameIsSeatedAfterALoad) {
  SaveAs({{7, 0}, {9, 8}, {11, 13}});
  const auto unsaid = Pkt<kPlayerNameSize>(PKT_PLAYER_NAME).U16(8, 8).Text(10, 30, "Verdant Tide");
  for (const auto& named : {Named(8, kId + 1), Named(13, kId + 1), std::vector<std::uint8_t>(unsaid)}) {
    SCOPED_TRACE(ReadU16(named, 8));
    out.sent.clear();
    SrvGame loader(out, log, nullptr, 5, Folder());
    StartTestGame(loader, {{7, 0}, {9, 8}}, kPerGuild);
    ASSERT_TRUE(loader.Receive(7, Load(0)));
    EXPECT_FALSE(loader.Receive(9, named));
    EXPECT_TRUE(SentAway(9));
    EXPECT_EQ(loader.Holder(8), 0u);
    EXPECT_EQ(loader.Holder(13), 0u);
  }
}

// A player whose name after a load is too short to show its copy, or who
// sends none within a minute, ends no turn meanwhile: it leaves the game,
// told why, and the turn the loader has ended goes on without it.
TEST_F(SrvLoadedChapter, APlayerWhoShowsNoCopyAfterALoadLeavesTheGame) {
  SaveAs({{7, 0}, {9, 8}});
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    out.sent.clear();
    SrvGame loader(out, log, nullptr, 5, Folder());
    StartTestGame(loader, {{7, 0}, {9, 8}}, kPerGuild);
    loader.Tick(1'000);
    ASSERT_TRUE(loader.Receive(7, Load(0)));
    const std::uint32_t turn = loader.World().turn;
    ASSERT_TRUE(loader.Receive(7, Pkt<16>(PKT_END_TURN).U32(8, turn)));
    EXPECT_FALSE(loader.Receive(9, Pkt<16>(PKT_END_TURN).U32(8, turn)));
    EXPECT_EQ(loader.World().turn, turn);
    if (silent) {
      loader.Tick(60'999);
      EXPECT_FALSE(SentAway(9));
      loader.Tick(61'000);
    } else {
      loader.Receive(9, Pkt<10>(PKT_PLAYER_NAME).U16(8, 8));
    }
    EXPECT_TRUE(SentAway(9));
    const auto removals = out.Of(9, PKT_REMOVE_PLAYER);
    EXPECT_TRUE(!removals.empty() && ReadU32(removals[0], SentAwayPacket::kUnshownAt) == 1)
        << "told that its copy was not shown, not that it is of a chapter it cannot play";
    EXPECT_EQ(loader.Holder(8), 0u);
    EXPECT_EQ(loader.World().turn, turn + 1);
  }
}

// A copy that names a third player's chapter (16), or one the loaded game
// lacks: its player is told and leaves the game, and the turn the others
// have ended goes on without it.
struct SrvLoadedCopy : SrvLoadedChapter {};

TEST_P(SrvLoadedCopy, APlayerWhoseCopyNamesAChapterItCannotHaveLeavesTheGame) {
  const std::uint16_t copy = GetParam();
  SaveAs({{7, 0}, {11, 16}});
  SrvGame loader(out, log, nullptr, 5, Folder());
  StartTestGame(loader, {{7, 0}, {9, 8}, {11, 16}}, kPerGuild);
  ASSERT_TRUE(loader.Receive(7, Load(0)));
  ASSERT_TRUE(loader.Receive(11, Named(16)));
  const std::uint32_t turn = loader.World().turn;
  for (const std::uint32_t player : {7u, 11u}) ASSERT_TRUE(loader.Receive(player, Pkt<16>(PKT_END_TURN).U32(8, turn)));
  loader.Receive(9, Named(copy));
  EXPECT_TRUE(SentAway(9));
  EXPECT_FALSE(SentAway(11));
  EXPECT_EQ(loader.Holder(8), 0u) << "computer-held";
  EXPECT_EQ(loader.Holder(16), 11u);
  EXPECT_EQ(loader.World().turn, turn + 1);
}

// So does a copy naming a free chapter of the game that none of the file's
// players kept a copy as (9: its header and game data both changed by hand).
INSTANTIATE_TEST_SUITE_P(Chapters, SrvLoadedCopy, testing::Values(16, kPerGuild, 9));

// The loader's copy of such a chapter is refused too, the game and the seats
// as they were; one of a chapter kept loads.
TEST_F(SrvLoadedChapter, NoLoadGivesAChapterNoPlayerKeptACopyAs) {
  SaveAs({{7, 0}, {9, 13}});
  SrvGame loader(out, log, nullptr, 5, Folder());
  StartTestGame(loader, {{7, 0}}, kPerGuild);
  EXPECT_FALSE(loader.Receive(7, Load(9)));
  EXPECT_FALSE(LoadedAnswer(7));
  EXPECT_EQ(loader.Holder(0), 7u);
  EXPECT_EQ(loader.World().seed, 5u);
  EXPECT_TRUE(loader.Receive(7, Load(13)));
  EXPECT_EQ(loader.Holder(13), 7u);
}
