# Sourced by the runner once the host's save has been written on the server:
# the joining player's file of the save's name is of another game, the
# host's save under another save identifier. The host's own half takes its
# place once the server's answer is in (at most 30 s).
for wait in $(seq 300); do [ -f SAVE/seat.clt ] && break; sleep 0.1; done
cp SAVE/seat.clt SAVEJOIN/seat.clt
printf '\001\002\003\004' | dd of=SAVEJOIN/seat.clt bs=1 seek=1 conv=notrunc 2>/dev/null
