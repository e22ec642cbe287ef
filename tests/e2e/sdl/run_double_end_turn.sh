#!/bin/sh
# END TURN double-clicked in a real window, as a player's mouse does it, 40,
# 150 and 400 ms apart: within the double-click time each ends one turn, the
# second click neither ending the next turn nor sent for it.
#   run_double_end_turn.sh QUENBAR INSTALL_FOLDER USERINFO
quenbar=$1 install=$2 userinfo=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/own_display.sh"
work=$(mktemp -d)
game=
trap 'kill $game $xvfb 2>/dev/null; cd "$install" && rm -f turn_?.bin SAVE/autosave.* SAVE/asavebak.*; rm -rf "$work"' EXIT
own_display 800x600 || { echo "no virtual display answered"; exit 1; }
export SDL_AUDIODRIVER=dummy QUENBAR_SCRIPT_GRACE=0
unset SDL_VIDEODRIVER
cp "$userinfo" "$install/UserInfo.dat"
cd "$install" || exit 1
rm -f turn_?.bin
"$quenbar" --windowed --script "$here/double_end_turn.txt" >"$work/log" 2>&1 &
game=$!

# The turn counter of a written game data block (a u32 after its version byte).
turn_of() { od -An -tu4 -j1 -N4 "$1" | tr -d ' '; }
# Until the program has written the block after double click $1.
written() {
  await "[ -s turn_$1.bin ] || ! kill -0 $game 2>/dev/null" 1800
  [ -s "turn_$1.bin" ] || { echo "no game data after double click $1:"; cat "$work/log"; exit 1; }
}

written 0
first=$(turn_of turn_0.bin)
done_clicks=0
for spacing in 40 150 400; do
  xdotool mousemove 751 578 click --repeat 2 --delay $spacing 1
  done_clicks=$((done_clicks + 1))
  # The mark: once the program sees the mouse here, it has taken both clicks.
  xdotool mousemove 400 $((300 + done_clicks))
  written $done_clicks
  turn=$(turn_of turn_$done_clicks.bin)
  echo "clicks $spacing ms apart: turn $turn"
  [ "$turn" = $((first + done_clicks)) ] || { echo "turn $first became $turn after $done_clicks double clicks"; exit 1; }
done
await '! kill -0 $game 2>/dev/null' 300 || { echo "the program did not end with its script"; exit 1; }
wait $game
status=$?
game=
if [ $status -ne 0 ] || grep -q "script line\|Sanitizer\|runtime error" "$work/log"; then
  echo "the run ended with $status:"; cat "$work/log"; exit 1
fi
# A second click that ended a turn was sent before the program quit, and the
# server resolves it before it hears the player leave.
resolved=$(awk '/server starts for a session/ { n = 0 } / resolved$/ { n++ } END { print n + 0 }' SAVE/QuenSrvr.log)
[ "$resolved" = 3 ] || { echo "the server resolved $resolved turns for 3 double clicks"; exit 1; }
echo "each double click on END TURN ended one turn"
