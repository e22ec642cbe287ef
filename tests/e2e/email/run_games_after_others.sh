#!/bin/sh
# Each game takes its configuration from its own file or screen, not from the
# game before it in the run: the eighth chapter's first turn of an e-mail game
# of eight chapters a guild, played first (first_chapter8_turn.txt), holds the
# same game data when played after an e-mail game of one chapter a guild was
# created (games_after_others.txt), and the new game after it chooses its
# chapter, though the turn's settings were saved in play. The first game's
# input file is kept under another game's name: a creation replaces every
# player's file of an earlier game of its own name.
# Usage: run_games_after_others.sh QUENBAR WORKDIR USERINFO
here=$(cd "$(dirname "$0")" && pwd)
. "$here/email_run.sh"
trap 'rm -f "$log" EMAIL/EMail_Game-* EMAIL/EMail_Game.esv EMAIL/Eight_A_Guild-* chapter8_*.bin' EXIT
rm -f EMAIL/EMail_Game-* EMAIL/EMail_Game.esv EMAIL/Eight_A_Guild-*
run create_game.txt
mv EMAIL/EMail_Game-0.s07 EMAIL/Eight_A_Guild-0.s07 || exit 1
newest EMAIL/Eight_A_Guild-0.s07
run first_chapter8_turn.txt 120
sed -e 's/^NumberOfChapters: .*/NumberOfChapters: 1/' -e 's/^NumberOfAsteroids: .*/NumberOfAsteroids: 40/' \
  "$userinfo" >UserInfo.dat || exit 1
run games_after_others.txt 180
cmp -s chapter8_first.bin chapter8_after_creation.bin ||
  fail "the game data of the turn after the creation ($(stat -c %s chapter8_after_creation.bin) bytes) is not the first game's ($(stat -c %s chapter8_first.bin) bytes):"
