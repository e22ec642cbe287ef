# The host plays in a window of a display of its own, whose X server ends
# (see host_ends.sh).
. "$here/host_ends.sh"
host_in_window
end_it() { kill "$xvfb"; }
