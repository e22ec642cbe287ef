#!/bin/sh
# Full screen on a desktop larger than the game's 800 x 600: under Xvfb with no
# window manager, the picture must fill the display (scaled whole, its shape
# kept) and a click must land where the button is drawn. Usage:
#   run_fullscreen.sh QUENBAR INSTALL_FOLDER USERINFO WIDTH HEIGHT QUITS
# The program is started QUITS times in a row, and each time the Quit button
# (400, 444 on the 800 x 600 screen) is clicked where it is shown on the
# display once the title shows it and the program has followed the mouse
# there; the program must end by itself with 0 and no sanitizer report every
# time (the leak check at the end of a full-screen run once failed by chance
# of where memory fell). Ends 0 only then. A run that misses the quit keeps
# the program's output and a capture of the display in the installation
# folder (fs_missed_quit.log, fs_missed_quit.png).
quenbar=$1 install=$2 userinfo=$3 width=$4 height=$5 quits=$6
[ "$quits" -ge 1 ] 2>/dev/null || { echo "usage: run_fullscreen.sh QUENBAR INSTALL_FOLDER USERINFO WIDTH HEIGHT QUITS"; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../sdl/own_display.sh"
work=$(mktemp -d)
game=
trap 'kill $xvfb $game 2>/dev/null; rm -f "$install/fs_title.png" "$install/fs_ready.png"; rm -rf "$work"' EXIT
own_display "${width}x${height}" || { echo "no virtual display answered"; exit 1; }
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
cp "$userinfo" "$install/UserInfo.dat"
cd "$install" || exit 1
# The script's first capture tells that the title is up with its buttons
# drawn, its second that the program took the mouse's move onto Quit; the
# program then waits for the click.
printf 'wait dialog IDD_MAIN 120000 real\ncapture fs_title.png\nwait pointer 400 444 120000 real\ncapture fs_ready.png\n' \
  >"$work/title.txt"
# Where the picture lies: as large as fits, centred.
scale=$(echo "$width $height" | awk '{ s = $1 / 800; if ($2 / 600 < s) s = $2 / 600; print s }')
left=$(echo "$width $scale" | awk '{ print int(($1 - 800 * $2) / 2) }')
top=$(echo "$height $scale" | awk '{ print int(($1 - 600 * $2) / 2) }')
x=$(echo "$left $scale" | awk '{ print int($1 + 400 * $2) }')
y=$(echo "$top $scale" | awk '{ print int($1 + 444 * $2) }')
# The display shows the title to the picture's bottom right corner, not the
# black outside it (each look at a large display takes a second or more on a
# loaded machine). A display still wholly black reads as gray.
corner_shown() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  corner=$(convert "$work/shot.png" -format "%[pixel:p{$((width - left - 5)),$((height - top - 5))}]" info:)
  case "$corner" in *"black"*|"srgb(0,0,0)"|"gray(0)") return 1 ;; esac
}

# What a missed quit leaves to read: the display, where the program was, its
# output so far.
missed_quit() {
  import -window root "$install/fs_missed_quit.png" 2>/dev/null &&
    echo "the display is kept in $install/fs_missed_quit.png"
  if command -v gdb >/dev/null; then
    gdb -batch -p "$game" -ex 'thread apply all bt' 2>/dev/null | grep '^#\|^Thread' | head -80
  fi
  cp "$work/log" "$install/fs_missed_quit.log"
  echo "the program's output (kept in $install/fs_missed_quit.log):"
  cat "$work/log"
}

run=1
while [ "$run" -le "$quits" ]; do
  rm -f fs_title.png fs_ready.png
  QUENBAR_SCRIPT_GRACE=600000 "$quenbar" --fullscreen --script "$work/title.txt" >"$work/log" 2>&1 &
  game=$!
  await '[ -f fs_title.png ] || ! kill -0 $game 2>/dev/null' 1800
  [ -f fs_title.png ] || { echo "run $run: the title never came up"; cat "$work/log"; exit 1; }
  await corner_shown 300 || { echo "run $run: the picture does not fill the display: $corner at its corner"; exit 1; }
  # A move onto the spot the pointer already rests on tells the program
  # nothing: each try comes from beside it.
  await 'xdotool mousemove $((x + 3)) "$y" mousemove "$x" "$y"; [ -f fs_ready.png ]' 300 ||
    { echo "run $run: the program never followed the mouse to $x $y"; missed_quit; exit 1; }
  xdotool click 1
  await '! kill -0 $game 2>/dev/null' 100 ||
    { echo "run $run: a click on Quit at $x $y did not end the program"; missed_quit; exit 1; }
  wait $game
  status=$? game=
  # Quit from the title, the run ends cleanly: 0, with no sanitizer report.
  if [ $status -ne 0 ] || grep -q "Sanitizer\|runtime error" "$work/log"; then
    echo "run $run: after the click on Quit the program ended with $status:"; cat "$work/log"; exit 1
  fi
  run=$((run + 1))
done
echo "quit by a click at $x $y on a ${width} x ${height} display, $quits times"
