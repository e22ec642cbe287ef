// A load the player asks for, with the server on this machine, is checked
// before anyone is asked as the server would load it: the server's half
// beside the player's is whole, of the same game, and keeps a copy of the
// chapter the player's half was saved by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/save/GameLoader.h"
#include "Game/save/ServerSave.h"
#include "tests/Game/save/save_fixture.h"

namespace {

using save_test::SaveFixture;

TEST_F(SaveFixture, ARequestedLoadNeedsTheServersHalfOfItsGameWhole) {
  StartGame(10);
  ASSERT_TRUE(SaveOwn("mine"));
  sent.clear();
  SaveHeader header;
  ASSERT_TRUE(ReadSaveHeader("mine.clt", &header, true));
  ServerSave half;
  half.identifier = header.identifier;
  half.kept.set(header.chapter);
  auto besideIt = [&](std::size_t cutTo = SIZE_MAX) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(WriteServerSave(half, bytes));
    bytes.resize(std::min(bytes.size(), cutTo));
    box.Write("mine.svr", std::string(bytes.begin(), bytes.end()));
    return CGameLoader::ForRequest("mine.clt", LoadPlace::SaveDirectory).ReadsWhole(true);
  };
  EXPECT_TRUE(besideIt());
  EXPECT_FALSE(besideIt(100)) << "cut short";
  half.kept.reset();
  EXPECT_FALSE(besideIt()) << "no copy kept of the chapter";
  half.kept.set(header.chapter);
  half.identifier += 1 << 16;
  EXPECT_FALSE(besideIt()) << "of another game, or another turn";
  EXPECT_TRUE(sent.empty());
}

}  // namespace
