#!/bin/sh
# Two headless players into a started game that both play: each goes through
# the waiting room as in host.txt and join.txt, then on under NAME_host.txt
# and NAME_join.txt (the line numbers of a failed step count from the start
# of the room's script). The run fails, showing both logs, unless both meet
# every wait of their scripts, each capture in CAPTURES (comma-separated)
# equals its copy in GOLDEN, the server's log matches every pattern of
# NAME.log and the server refused no packet. With QUEN_REFRESH_GOLDENS=1 the
# captures are copied into GOLDEN instead (a change of the screen meant).
# The joining player saves into a folder of its own, as on a machine of its
# own: two players autosaving the same files at the same moment would make
# one of them fail.
# A run whose joining player goes through the room otherwise (another chapter
# name, say) has its own NAME_room_join.txt in place of join.txt.
# With JOIN_AFTER, a pattern, the joining player comes into a game already
# in play once the server's log has a matching line; NAME_host.txt and
# NAME_join.txt then hold every step, the front end's included.
# With SHARED_SAVES=1 in the environment, the joining player saves into the
# host's folder, as two players sharing one.
# With NAME_third.txt, a third player comes into the game too, saving into a
# folder of its own (SAVETHIRD): through join.txt's room, taking the chapter
# below the joining player's and leaving the greeting out, then on under
# NAME_third.txt; the host's room waits for both others.
# With NAME_host2.txt and NAME_join2.txt, the two come back for a second game
# once the first has met its scripts, each with the saves the first left it:
# those scripts hold every step, and the joining player comes once the host's
# server has granted the host a chapter. NAME.log is matched against the
# second game's log, and neither server may refuse a packet. With
# NAME_join2_shared.txt in place of NAME_join2.txt, the second game's joining
# player saves into the host's folder, as a second player of one installation.
# A NAME of the form BASE-CASE is a case of the run BASE: each player plays
# BASE's script, then the case's own when it has one (NAME_host.txt,
# NAME_join.txt), the server's log is matched against BASE.log and NAME.log,
# and the files the run leaves are BASE's. With NAME_copy.sh, the runner
# sources it once the joining player's cue is met, before that player comes:
# it makes the copies that player finds in its save folder (SAVEJOIN).
# With NAME_end.sh, the runner sources it first: it ends the host's program
# from outside while the run goes on (see host_ends.sh).
# Usage: run_two_players_game.sh QUENBAR WORKDIR USERINFO NAME GOLDEN CAPTURES [JOIN_AFTER]
set -u
quenbar=$1 workdir=$2 userinfo=$3 name=$4 golden=$5 captures=${6:-} join_after=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
base=${name%%-*}
# cat_case SUFFIX: the run's file, then the case's own, of those there are.
cat_case() {
  if [ "$base" != "$name" ] && [ -f "$here/$base$1" ]; then cat "$here/$base$1" || return; fi
  if [ -f "$here/$name$1" ]; then cat "$here/$name$1"; fi
}
copies=
[ -f "$here/${name}_copy.sh" ] && copies=$here/${name}_copy.sh
if [ -f "$here/${name}_end.sh" ]; then . "$here/${name}_end.sh" || exit 1; fi
logs=$(mktemp -d) || exit 1
cd "$workdir" || exit 1
# The played turns leave autosaves the other runs must not find, and a run
# that saves names its saves after itself.
trap 'rm -rf "$logs" SAVEJOIN SAVETHIRD; rm -f SAVE/autosave.* SAVE/asavebak.* "SAVE/$base".*' EXIT
. "$here/two_players.sh"
. "$here/../compare_captures.sh"
rm -rf SAVEJOIN SAVETHIRD
# own_saves FOLDER: a registry in $logs/FOLDER whose save folder is FOLDER.
own_saves() {
  mkdir "$logs/$1" "$1" &&
    sed "s/QUENBAR\\\\\\\\SAVE\\\\\\\\/QUENBAR\\\\\\\\$1\\\\\\\\/" "$QUENBAR_CONFIG_DIR/registry.reg" >"$logs/$1/registry.reg" &&
    grep -q "$1" "$logs/$1/registry.reg"
}
own_saves SAVEJOIN || exit 1
cp "$userinfo" UserInfo.dat || exit 1
join_config=$logs/SAVEJOIN
[ "${SHARED_SAVES:-}" = 1 ] && join_config=
room_host=$here/host.txt
if [ -f "$here/${name}_third.txt" ]; then
  own_saves SAVETHIRD || exit 1
  third_script=$logs/third.txt third_config=$logs/SAVETHIRD
  # Its room leaves the greeting to the joining player: the host may start
  # on that one's answer, before this room has seen the greeting.
  { sed -e 's/583 185/425 230/' -e '/^wait items 100 400 1 /,/^key RETURN$/d' "$here/join.txt" &&
    cat "$here/${name}_third.txt"; } >"$third_script" || exit 1
  sed 's/^wait items 100 100 2 /wait items 100 100 3 /' "$here/host.txt" >"$logs/room_host.txt" || exit 1
  room_host=$logs/room_host.txt
fi
if [ -n "$join_after" ]; then
  cat_case _host.txt >"$logs/host.txt" || exit 1
  cat_case _join.txt >"$logs/join.txt" || exit 1
else
  { cat "$room_host" && cat_case _host.txt; } >"$logs/host.txt" || exit 1
  room_join=$here/join.txt
  [ -f "$here/${name}_room_join.txt" ] && room_join=$here/${name}_room_join.txt
  { cat "$room_join" && cat_case _join.txt; } >"$logs/join.txt" || exit 1
fi
cat_case .log >"$logs/patterns" || exit 1
old_ifs=$IFS
IFS=,
set -- $captures
IFS=$old_ifs
rm -f "$@"
failed=
# play_pair HOST_SCRIPT JOIN_SCRIPT JOIN_AFTER [JOIN_CONFIG_DIR [BEFORE_JOIN]]:
# one game of the two; sets `failed` when it went wrong.
play_pair() {
  run_pair "$1" "$2" 240 "${4-$join_config}" "$3" "${5:-}"
  pair_ended || failed="a player did not meet its script"
  if grep -q "refused packet" SAVE/QuenSrvr.log; then failed="the server refused a packet"; fi
}
play_pair "$logs/host.txt" "$logs/join.txt" "$join_after" "$join_config" "$copies"
if [ -z "$failed" ] && [ -f "$here/${name}_join2_shared.txt" ]; then
  play_pair "$here/${name}_host2.txt" "$here/${name}_join2_shared.txt" "granted to player" ""
elif [ -z "$failed" ] && [ -f "$here/${name}_host2.txt" ]; then
  play_pair "$here/${name}_host2.txt" "$here/${name}_join2.txt" "granted to player"
fi
while IFS= read -r pattern; do
  [ -z "$pattern" ] || grep -Eq "$pattern" SAVE/QuenSrvr.log || failed="the server's log lacks \"$pattern\""
done <"$logs/patterns"
compare_captures "$golden" "$@"
if [ -n "$failed" ]; then
  echo "$failed"
  show_pair
  exit 1
fi
# Sanitizer reports end up in the logs without changing the exit code.
cat "$logs/host" "$logs/join"
