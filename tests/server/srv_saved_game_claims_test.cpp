// A saved game hosted again: before the start, the players who join claim the
// chapters their own copies name, and only copies of the host's game are
// granted one.
#include <gtest/gtest.h>

#include "Game/net/SessionPackets.h"
#include "tests/server/srv_game_fixture.h"

namespace {

constexpr std::uint32_t kHostsGame = 0x30011;
constexpr std::uint16_t kPerGuild = 6;

// The claim of the chapter a copy of the game `copy` names.
std::vector<std::uint8_t> CopyClaim(std::uint16_t chapter, std::uint32_t copy) {
  return Pkt<kCopyClaimSize>(PKT_CHAPTER_CLAIM).U16(8, chapter).U32(CopyClaimPacket::kCopyAt, copy);
}

struct SrvSavedGameClaims : SrvGameCase<5> {
  void SetUp() override {
    for (std::uint32_t p : {7u, 8u}) game.PlayerJoined(p);
    game.SetHost(7);
    ASSERT_TRUE(game.Receive(
        7,
        Pkt<kSavedGameReportsSize>(PKT_CHAPTER_REPORTS).U16(8, 100 + kPerGuild).U32(kChapterReportsSize, kHostsGame)));
    ASSERT_TRUE(game.Receive(7, CopyClaim(0, kHostsGame)));
    ASSERT_EQ(game.Holder(0), 7u);
  }
  // The last answer to player 8's claim of a copy's chapter.
  CopyClaimPacket Answer() const {
    CopyClaimPacket answer;
    const auto answers = out.Of(8, PKT_CHAPTER_CLAIM);
    if (!answers.empty()) CopyClaimPacket::Parse(answers.back(), &answer);
    return answer;
  }
};

}  // namespace

// A copy saved at a later turn than the host's file (its identifier's high
// half) is told as newer; one of an earlier turn as the older copy it is.
TEST_F(SrvSavedGameClaims, ACopyOfALaterTurnThanTheHostsIsToldAsNewer) {
  ASSERT_TRUE(game.Receive(8, CopyClaim(13, kHostsGame + 0x10000)));
  EXPECT_EQ(Answer().copy, CopyClaimPacket::kNewerCopy);
  ASSERT_TRUE(game.Receive(8, CopyClaim(13, kHostsGame - 0x10000 + 5)));
  EXPECT_EQ(Answer().copy, CopyClaimPacket::kOtherGame);
}

// A copy of another game, or a claim without a copy, is refused, and so is
// a copy naming a chapter the game lacks, the player told that its copy is
// not this game's; a copy of the game naming a chapter the host holds is
// refused as taken, and one naming a free chapter is granted.
TEST_F(SrvSavedGameClaims, OnlyACopyOfTheHostsGameIsGrantedTheChapterItNames) {
  ASSERT_TRUE(game.Receive(8, CopyClaim(13, kHostsGame + 1)));
  EXPECT_EQ(game.Holder(13), 0u);
  EXPECT_EQ(Answer().claim.granted, 0u);
  EXPECT_EQ(Answer().copy, CopyClaimPacket::kOtherGame);

  ASSERT_TRUE(game.Receive(8, Pkt<kChapterClaimSize>(PKT_CHAPTER_CLAIM).U16(8, 13)));
  EXPECT_EQ(game.Holder(13), 0u) << "a player without a copy";

  ASSERT_TRUE(game.Receive(8, CopyClaim(kPerGuild, kHostsGame)));
  EXPECT_EQ(Answer().copy, CopyClaimPacket::kOtherGame) << "a chapter the game lacks";

  ASSERT_TRUE(game.Receive(8, CopyClaim(0, kHostsGame)));
  EXPECT_EQ(Answer().claim.granted, 0u);
  EXPECT_EQ(Answer().copy, 0u) << "taken, not another game";

  ASSERT_TRUE(game.Receive(8, CopyClaim(13, kHostsGame)));
  EXPECT_EQ(game.Holder(13), 8u);
  EXPECT_EQ(Answer().claim.granted, 1u);
}
