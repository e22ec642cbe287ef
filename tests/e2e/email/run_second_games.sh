#!/bin/sh
# Games one after another in one run of the program (second_games.txt), each
# begun as the program's first was: the e-mail turn's file must end with its
# end of turn (packet 1, 16 bytes), and nothing may be written beside it.
# Usage: run_second_games.sh QUENBAR WORKDIR USERINFO
here=$(cd "$(dirname "$0")" && pwd)
. "$here/email_run.sh"
# The save remembers itself in the registry file for the quick start: the
# file is put back as it was, and the saves go, for the runs after this one.
registry=${QUENBAR_CONFIG_DIR:?}/registry.reg
cp "$registry" "$log.registry" || exit 1
trap 'mv "$log.registry" "$registry"; rm -f "$log" SAVE/second.* SAVE/autosave.* SAVE/asavebak.*' EXIT
rm -f EMAIL/EMail_Game-* EMAIL/EMail_Game.esv SAVE/second.* SAVE/autosave.* SAVE/asavebak.*
run create_game.txt
newest EMAIL/EMail_Game-0.s00
run second_games.txt 120
turn=EMAIL/EMail_Game-0.c00
size=$(stat -c %s $turn) || fail "no turn file $turn:"
last=$(od -An -tu4 -j$((size - 20)) -N4 $turn | tr -d ' ')/$(od -An -tu2 -j$((size - 16)) -N2 $turn | tr -d ' ')
[ "$last" = 16/1 ] || fail "$turn ends with a record of bytes/packet $last:"
strays=$(ls EMAIL | grep -v '^EMail_Game\(\.esv\|-0\.s..\|-0\.c00\|-1-00\.ecl\)$')
[ -z "$strays" ] || fail "files beside the e-mail game's: $strays"
