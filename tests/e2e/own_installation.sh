#!/bin/sh
# Runs a scripted run in an installation and on a session port of its own, so
# that the runs go side by side, of one build, of two builds or of two
# checkouts on one machine:
#   own_installation.sh GAMEDATA RUN FOLDER COMMAND [ARG...]
# RUN (removed first) becomes a copy of the built installation tree GAMEDATA:
# its drives c and d, and its registry file in RUN/config, rewritten to name
# RUN's drives. COMMAND then runs in RUN/FOLDER with QUENBAR_CONFIG_DIR naming
# RUN/config and QUENBAR_SESSION_PORT a port that no other run holds, and this
# script ends with its code. RUN is removed again when the command passed,
# and kept when it failed.
#
# Files no run writes or replaces (the art, 3D data, sounds, movies, help and
# the CD) are hard links to the built ones rather than copies: the copy is
# then made in a moment. A program writing into one of them in place would
# write into the build's installation, so a run that changed one fails.
set -u
gamedata=$1 run=$2 folder=$3
shift 3

rm -rf "$run"
mkdir -p "$run/c/QUENBAR" "$run/config" || exit 1
# Two copies in all, one linking and one copying: a program started is what
# costs here, and the runs lay out an installation each.
installed="$gamedata/c/QUENBAR"
cp -al "$installed/ART" "$installed/3DDATA" "$installed/SOUND" "$installed/MOVIES" "$installed/HELP" \
  "$run/c/QUENBAR/" &&
  find "$installed" -mindepth 1 -maxdepth 1 ! -name ART ! -name 3DDATA ! -name SOUND ! -name MOVIES ! -name HELP \
    -exec cp -a -t "$run/c/QUENBAR/" {} + &&
  cp -al "$gamedata/d" "$run/d" || { echo "own_installation.sh: $gamedata could not be laid out in $run"; exit 1; }
# The drives' folders are named whole in the registry file (a line each).
sed -e "s|^\"C\"=\"$gamedata/c\"\$|\"C\"=\"$run/c\"|" -e "s|^\"D\"=\"$gamedata/d\"\$|\"D\"=\"$run/d\"|" \
  "$gamedata/config/registry.reg" >"$run/config/registry.reg" || exit 1
grep -qx "\"C\"=\"$run/c\"" "$run/config/registry.reg" && grep -qx "\"D\"=\"$run/d\"" "$run/config/registry.reg" ||
  { echo "own_installation.sh: $gamedata/config/registry.reg names no drives C and D to move"; exit 1; }
# A linked file the run wrote into shows a newer modification time.
: >"$run/laid_out"

# The session port: the first of a range below the system's own ports
# (ip_local_port_range) whose lock file no run holds and on which nothing
# listens. The lock is held on descriptor 8 by this script and everything
# the command starts, so a program that outlives its run keeps the port
# from the next run until it ends.
locks=${TMPDIR:-/tmp}/quenbar-session-ports
mkdir -p "$locks" || exit 1
port=27311
while :; do
  if [ "$port" -gt 27810 ]; then
    echo "own_installation.sh: every session port from 27311 to 27810 is held"
    exit 1
  fi
  exec 8>"$locks/$port.lock"
  if flock -n 8; then
    ss -Htuln "sport = :$port" 2>/dev/null | grep -q . || break
    flock -u 8
  fi
  exec 8>&-
  port=$((port + 1))
done
export QUENBAR_SESSION_PORT=$port QUENBAR_CONFIG_DIR="$run/config"

cd "$run/$folder" || exit 1
"$@"
status=$?
changed=$(find "$run/c/QUENBAR/ART" "$run/c/QUENBAR/3DDATA" "$run/c/QUENBAR/SOUND" "$run/c/QUENBAR/MOVIES" \
  "$run/c/QUENBAR/HELP" "$run/d" -type f -links +1 -newer "$run/laid_out" 2>/dev/null)
if [ -n "$changed" ]; then
  echo "the run changed files the build's installation shares with it (it is damaged now):" $changed
  status=1
fi
if [ $status -eq 0 ]; then
  cd / && rm -rf "$run"
else
  echo "(the run's installation is kept in $run)"
fi
exit $status
