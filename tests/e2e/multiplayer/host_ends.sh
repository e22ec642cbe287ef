# Sourced by the NAME_end.sh of the runs whose host's program is ended from
# outside (not run): once the other player's picture of its options is there
# (its cue that it sits in play with a dialog open), end_host, which run_pair
# starts beside the host ($host being the host's timeout), hands the host's
# program to the case's end_it, then waits for the host to end and runs the
# case's after_host (nothing by default). A case sets host_code, the host's
# exit code.
host_cue=hg_join_options.png
after_host() { :; }
end_host() {
  for wait in $(seq 1800); do
    [ -f "$host_cue" ] && break
    kill -0 "$host" 2>/dev/null || break
    sleep 0.1
  done
  [ -f "$host_cue" ] && end_it "$(pgrep -P "$host")"
  while kill -0 "$host" 2>/dev/null; do sleep 0.1; done
  after_host
}
end_host=end_host

# For the cases whose host plays in a window of a display of its own and
# ends as one whose window or display went (6); the display goes with it.
host_in_window() {
  . "$here/../sdl/own_display.sh"
  own_display 800x600 || { echo "no virtual display answered"; exit 1; }
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  host_options=--windowed
  host_code=6
  after_host() { kill "$xvfb" 2>/dev/null; }
}
