#!/bin/sh
# Two games in one run of the program, the second begun as the program's
# first game is, whatever the first left: a game left by Abort, then an
# e-mail turn ended (abort_then_email.txt; the game saved first); an e-mail
# turn, then that save loaded and its next turn played (email_then_saved.txt);
# an e-mail turn, then a new game to its first turn (email_then_new.txt).
# Each e-mail turn's file must end with its end of turn, and no game after it
# may write into it or beside it. Each run is bounded in time; a failure
# shows the run's log.
# Usage: run_second_games.sh QUENBAR WORKDIR USERINFO
here=$(cd "$(dirname "$0")" && pwd)
. "$here/email_run.sh"
# The save remembers itself in the registry file for the quick start: the
# file is put back as it was, with the saves, for the runs after this one.
registry=${QUENBAR_CONFIG_DIR:?}/registry.reg
cp "$registry" "$log.registry" || exit 1
trap 'mv "$log.registry" "$registry"; rm -f "$log" SAVE/second.* SAVE/autosave.* SAVE/asavebak.*' EXIT
rm -f EMAIL/EMail_Game-* EMAIL/EMail_Game.esv SAVE/second.* SAVE/autosave.* SAVE/asavebak.*
turn=EMAIL/EMail_Game-0.c00
# The last record of the turn file: 16 bytes of packet 1, the end of turn.
ended_turn() {
  size=$(stat -c %s $turn 2>/dev/null) || fail "no turn file $turn after $1:"
  [ "$size" -ge 24 ] || fail "$turn holds $size bytes after $1:"
  length=$(od -An -tu4 -j$((size - 20)) -N4 $turn | tr -d ' ')
  type=$(od -An -tu2 -j$((size - 16)) -N2 $turn | tr -d ' ')
  [ "$length $type" = "16 1" ] || fail "$turn ends with a record of $length bytes, packet $type, after $1:"
  strays=$(ls EMAIL | grep '^EMail_Game-0\.c' | grep -v '^EMail_Game-0\.c00$')
  [ -z "$strays" ] || fail "stray turn files after $1: $strays"
}

run create_game.txt
newest EMAIL/EMail_Game-0.s00
run abort_then_email.txt
ended_turn abort_then_email.txt
newest SAVE/second.clt
run email_then_saved.txt
ended_turn email_then_saved.txt
run email_then_new.txt
ended_turn email_then_new.txt
