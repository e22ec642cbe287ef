# Shared by the e-mail runners (sourced, not run), given their arguments
# QUENBAR WORKDIR USERINFO: the settings file put in place in WORKDIR, a log
# for each run of the program and fail() to show it, run() to play a script
# of this folder within a minute (or the seconds given), and newest() to make
# a file the load list's first. Each player plays alone: nobody needs its
# server once its script has ended.
set -u
quenbar=$1 workdir=$2 userinfo=$3
export QUENBAR_SCRIPT_GRACE=0
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
fail() { echo "$1"; cat "$log"; exit 1; }
cd "$workdir" || exit 1
cp "$userinfo" UserInfo.dat || exit 1
run() {
  timeout -k 5 "${2:-60}" "$quenbar" --headless --script "$here/$1" 2>"$log"
  rc=$?
  grep -q "script line" "$log" && fail "$1 ended with $rc:"
  [ $rc -eq 0 ] || fail "$1 ended with $rc:"
}
# The load list shows the newest first: the file is made the newest, each a
# minute later than the one before, however fast the runs go.
ahead=60
newest() {
  ahead=$((ahead + 60))
  touch -d "@$(($(date +%s) + ahead))" "$1" || exit 1
}
