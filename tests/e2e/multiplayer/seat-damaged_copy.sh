# Sourced by the runner once the host's save has been written on the server:
# the joining player's copy of it is cut short, its header whole (the player
# is asked as one who has the game) and its game unreadable. The host's own
# half takes its place once the server's answer is in (at most 30 s).
for wait in $(seq 300); do [ -f SAVE/seat.clt ] && break; sleep 0.1; done
head -c 4096 SAVE/seat.clt >SAVEJOIN/seat.clt
