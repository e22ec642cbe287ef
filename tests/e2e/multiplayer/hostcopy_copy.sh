# Sourced by the runner before the joining player comes. In the background,
# once both players' copies of the joining player's save are written, the
# host's is cut to 1,000 bytes, its header whole (the host is asked as one
# who has the game) and its game unreadable; SAVE/hostcopy.cut then tells
# the joining player (at most 4 minutes).
(
  for wait in $(seq 2400); do
    [ -f SAVE/hostcopy.clt ] && [ -f SAVEJOIN/hostcopy.clt ] && break
    sleep 0.1
  done
  [ -f SAVE/hostcopy.clt ] && [ -f SAVEJOIN/hostcopy.clt ] || exit 0
  head -c 1000 SAVE/hostcopy.clt >SAVE/hostcopy.part && mv SAVE/hostcopy.part SAVE/hostcopy.clt && : >SAVE/hostcopy.cut
) &
