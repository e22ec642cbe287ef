# The host plays in a window of a display of its own, which another program
# destroys (no window manager refuses it; see host_ends.sh).
. "$here/../sdl/own_display.sh"
. "$here/host_ends.sh"
own_display 800x600 || { echo "no virtual display answered"; exit 1; }
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
host_options=--windowed
host_code=6
end_it() { xdotool windowclose "$(xdotool search --name '^Quenbar$')"; }
after_host() { kill "$xvfb" 2>/dev/null; }
