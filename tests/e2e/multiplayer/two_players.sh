# Shared by the two-player runners (sourced, not run): two headless players at
# once in the installation folder, the host first and the joining player as
# soon as the host's server is in the session. Each is bounded in time.
# Needs: quenbar (the program), logs (a folder for the players' error output).
# With third_script set, a third player plays it, reading its registry from
# third_config, and comes right before the joining player; its error output
# goes to $logs/third.
# With end_host set (host_ends.sh), that function runs beside the host from
# its start, the host starting with host_options in place of --headless and
# judged by the exit code host_code.

# run_pair HOST_SCRIPT JOIN_SCRIPT SECONDS [JOIN_CONFIG_DIR [JOIN_AFTER
# [BEFORE_JOIN]]]: sets host_rc and join_rc; the players' error output goes to
# $logs/host and $logs/join. The joining player reads its registry from
# JOIN_CONFIG_DIR when given (empty: the default), and comes once the
# server's log has a line matching JOIN_AFTER (by default, once the host's
# server is in the session), after the shell file BEFORE_JOIN, when given,
# has been sourced (it makes what the joining player finds).
run_pair() {
  rm -f SAVE/QuenSrvr.log
  # The server of a game just ended may hold the session's port a moment
  # longer; the host could not create its session then (at most 20 s).
  for wait in $(seq 200); do
    ss -Hltn "sport = :${QUENBAR_SESSION_PORT:-47310}" 2>/dev/null | grep -q . || break
    sleep 0.1
  done
  # The host's server is kept after its script's end only while the other
  # players play; they keep nobody's game.
  : >"$logs/joiner_plays"
  QUENBAR_SCRIPT_GRACE_WHILE=$logs/joiner_plays timeout -k 5 "$3" "$quenbar" ${host_options:---headless} \
    --script "$1" 2>"$logs/host" &
  host=$!
  if [ -n "${end_host:-}" ]; then "$end_host" & fi
  # By default the joining player comes once the host's server is in the
  # session, and takes its chapter while the host is still choosing: in the
  # other orders the game has been seen to start with another set-up (other
  # starting stocks). A later cue is waited for at most 60 s.
  for wait in $(seq 600); do
    grep -Eq "${5:-joined the session}" SAVE/QuenSrvr.log 2>/dev/null && break
    sleep 0.1
  done
  [ -z "${6:-}" ] || . "$6"
  if [ -n "${third_script:-}" ]; then
    QUENBAR_CONFIG_DIR=$third_config QUENBAR_SCRIPT_GRACE=0 timeout -k 5 "$3" "$quenbar" --headless \
      --script "$third_script" 2>"$logs/third" &
    third=$!
  fi
  QUENBAR_CONFIG_DIR=${4:-${QUENBAR_CONFIG_DIR:-}} QUENBAR_SCRIPT_GRACE=0 timeout -k 5 "$3" "$quenbar" --headless \
    --script "$2" 2>"$logs/join"
  join_rc=$?
  third_rc=0
  if [ -n "${third_script:-}" ]; then
    wait $third
    third_rc=$?
  fi
  rm -f "$logs/joiner_plays"
  wait $host
  host_rc=$?
}

# All met every wait of their scripts and ended with 0 (a host ended from
# outside with host_code), by themselves or told to quit at their scripts'
# ends.
pair_ended() {
  ! grep -q "script line" "$logs/host" "$logs/join" ${third_script:+"$logs/third"} &&
    [ "$host_rc" -eq "${host_code:-0}" ] &&
    [ "$join_rc" -eq 0 ] && [ "$third_rc" -eq 0 ]
}

show_pair() {
  echo "host ended with $host_rc:"; cat "$logs/host"
  echo "joining player ended with $join_rc:"; cat "$logs/join"
  [ -z "${third_script:-}" ] || { echo "third player ended with $third_rc:"; cat "$logs/third"; }
  echo "the server's log:"; cat SAVE/QuenSrvr.log
}
