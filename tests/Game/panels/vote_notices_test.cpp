// The notices that put "the" before a chapter's name, over the program's
// string table: a name that brings its own "The" is not given a second.
#include <gtest/gtest.h>

#include <string>

#include "Game/model/GNotify.h"
#include "Game/model/GNotifyCodes.h"
#include "Game/panels/CVNotify.h"
#include "tests/Game/panels/panel_screen.h"

namespace {

using panels_test::kLocal;
using VoteNotices = panels_test::PanelScreen;

TEST_F(VoteNotices, AChapterNamedWithTheReadsWithOneTheAndOtherNamesAsBefore) {
  CVNotify notices(g_ddraw, screen, window, nullptr, &dirty, nullptr, kLocal);
  CGNotificationList& list = *g_gameData->notifications;
  g_gameData->guildList->GetChapter(12)->SetName("The Navigators");  // slot 4 of the local guild
  g_gameData->guildList->GetChapter(11)->SetName("Theban Guard");    // slot 3
  list.Add(kLocal, notify::kVoteEvent, notify::kBackingGiven, "", "", 4, 0, 0);
  list.Add(kLocal, notify::kVoteEvent, notify::kDeclaredRenegade, "", "", 0, 12, 0);
  list.Add(kLocal, notify::kTradeEvent, notify::kMineralsSold, "", "", 5, 0, (12u << 16) | 3);
  list.Add(kLocal, notify::kVoteEvent, notify::kRenegadeVoteCast, "", "", 3, 0, 0);
  EXPECT_EQ(notices.FormatEntry(0).text, "The Navigators is backing you for imperatorship");
  EXPECT_EQ(notices.FormatEntry(1).text, "The Navigators chapter is now considered renegade");
  EXPECT_EQ(notices.FormatEntry(2).text, "You sold 5 Metals from Rock 3 to the Navigators");
  EXPECT_EQ(notices.FormatEntry(3).text, "The Theban Guard has voted that you be declared renegade");
}

}  // namespace
