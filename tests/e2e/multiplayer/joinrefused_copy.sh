# Sourced by the runner before the joining player comes. In the background,
# once the server's half of the joining player's save and both players'
# copies are written, the server's half is cut to 100 bytes, the copies whole
# (the host is asked as one who has the game); SAVE/joinrefused.cut then
# tells the joining player (at most 4 minutes).
(
  for wait in $(seq 2400); do
    [ -f SAVE/joinrefused.svr ] && [ -f SAVE/joinrefused.clt ] && [ -f SAVEJOIN/joinrefused.clt ] && break
    sleep 0.1
  done
  [ -f SAVE/joinrefused.svr ] && [ -f SAVE/joinrefused.clt ] && [ -f SAVEJOIN/joinrefused.clt ] || exit 0
  head -c 100 SAVE/joinrefused.svr >SAVE/joinrefused.part && mv SAVE/joinrefused.part SAVE/joinrefused.svr &&
    : >SAVE/joinrefused.cut
) &
