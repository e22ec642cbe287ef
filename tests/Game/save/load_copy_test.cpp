// Another player's load names one game (its save identifier): this player's
// copy of the name loads only when it is of that game, and the autosave's
// backup stands in for the autosave as the server's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Game/base/Packets.h"
#include "Game/save/GameLoader.h"
#include "tests/Game/save/save_fixture.h"

namespace {

using save_test::SaveFixture;

std::vector<std::uint8_t> LoadPacket(const char* name, std::uint32_t game) {
  std::vector<std::uint8_t> packet(kLoadPacketSize, 0);
  plat::ByteWriter w(packet);
  w.WriteAt<std::uint16_t>(0, PKT_LOAD_GAME);
  std::copy_n(name, std::strlen(name), packet.begin() + 8);
  w.WriteAt<std::uint32_t>(264, game);
  return packet;
}

TEST_F(SaveFixture, AnotherPlayersLoadTakesOnlyTheCopyOfItsGame) {
  StartGame(10);
  ASSERT_TRUE(AutoSave(77));  // the backup's: turn 22
  g_gameData->turn = 30;
  ASSERT_TRUE(AutoSave(78));  // the autosave's: turn 30
  g_gameData->turn = 40;
  EXPECT_FALSE(LoadFromLoadPacket(LoadPacket("autosave.svr", 79)));
  EXPECT_EQ(g_gameData->turn, 40u) << "the running game stands";
  ASSERT_TRUE(LoadFromLoadPacket(LoadPacket("autosave.svr", 77)));
  EXPECT_EQ(g_gameData->turn, 22u);
  ASSERT_TRUE(LoadFromLoadPacket(LoadPacket("autosave.svr", 78)));
  EXPECT_EQ(g_gameData->turn, 30u);
  // Only the autosave has a backup.
  std::filesystem::copy_file(box.Host("asavebak.clt"), box.Host("kept.clt"));
  EXPECT_FALSE(LoadFromLoadPacket(LoadPacket("kept.svr", 78)));
  EXPECT_EQ(g_gameData->turn, 30u);
}

}  // namespace
