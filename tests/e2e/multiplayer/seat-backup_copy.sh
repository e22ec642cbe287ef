# Sourced by the runner once the host's save has been written on the server:
# the save becomes the host's autosave, both halves named as an autosave's
# are, as for a player who missed the turn since. The joining player holds
# that very autosave as its backup, and a later one (another save
# identifier) as its autosave. The host's own half takes its place once the
# server's answer is in (at most 30 s).
for wait in $(seq 300); do [ -f SAVE/seat.clt ] && break; sleep 0.1; done
# The header's server file name: its length at byte 13, then "seat.svr".
{ head -c 13 SAVE/seat.clt && printf '\015autosave.svr\000' && tail -c +24 SAVE/seat.clt; } >SAVE/autosave.clt
rm SAVE/seat.clt
mv SAVE/seat.svr SAVE/autosave.svr
cp SAVE/autosave.clt SAVEJOIN/asavebak.clt
cp SAVE/autosave.clt SAVEJOIN/autosave.clt
printf '\001\002\003\004' | dd of=SAVEJOIN/autosave.clt bs=1 seek=1 conv=notrunc 2>/dev/null
