# Sourced: start_display WIDTHxHEIGHT starts an Xvfb of its own on a display
# number the server picks itself (no race with another test starting one at
# the same moment, as xvfb-run -a has), exports DISPLAY and sets display_pid.
# stop_display ends it.
start_display() {
    local fifo number
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
    display_pid=$!
    # The server writes its display number once it takes connections.
    read -r -t 60 number <"$fifo"
    rm -f "$fifo"
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
}

stop_display() {
    [ -n "${display_pid:-}" ] && kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null
    display_pid=""
}
