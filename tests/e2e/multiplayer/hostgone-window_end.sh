# The host plays in a window of a display of its own, which another program
# destroys (no window manager refuses it; see host_ends.sh).
. "$here/host_ends.sh"
host_in_window
end_it() { xdotool windowclose "$(xdotool search --name '^Quenbar$')"; }
