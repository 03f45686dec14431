#!/usr/bin/env bash
# Desktop figures on the X display in $DISPLAY (bench/run starts a virtual one
# with no window manager): for Kalmo and each peer editor, the time from start
# to its first mapped window (median of several starts), CPU over idle
# seconds, CPU while an arrow key auto-repeats, and peak resident memory.
#
#   desktop.sh FIRST_MAP_TOOL KALMO_BINARY [BARE_WINDOW_BINARY]
#
# The bare SDL2 window (bench/bare_window.cpp) is the reference of the first
# window's time.
#
# Prints one line a figure: PROGRAM FIGURE VALUE.
set -euo pipefail

first_map=$1
kalmo=$2
bare=${3:-}
STARTS=${BENCH_STARTS:-5}           # starts timed for each program
IDLE_S=${BENCH_IDLE_S:-10}          # idle seconds measured
REPEAT_S=${BENCH_REPEAT_S:-5}       # seconds measured while a key repeats
SETTLE_S=2                          # after the first window, before measuring
REPEAT_WARMUP_S=1                   # past the auto-repeat delay
MAP_TIMEOUT_MS=20000

say() { printf 'desktop: %s\n' "$*" >&2; }

# CPU time of all the process's threads in nanoseconds.
cpu_ns() {
    local pid=$1 total=0 t ns
    for t in /proc/"$pid"/task/*/schedstat; do
        read -r ns _ < "$t" 2>/dev/null || continue
        total=$((total + ns))
    done
    echo "$total"
}

# Percent of one core used between two readings over SECONDS.
percent() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { printf "%.2f", (b - a) / (s * 1e7) }'; }

stop() {
    local pid=$1
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

# start NAME COMMAND...: starts the program, waits for its first window;
# sets PID and MAP_MS.
start() {
    local out
    out=$("$first_map" "$MAP_TIMEOUT_MS" "$@" 2>/dev/null) || true
    PID=${out%% *}
    MAP_MS=$(echo "$out" | awk '{print $2}')
}

# measure NAME WINDOW_NAME_PATTERN COMMAND...
measure() {
    local name=$1 pattern=$2
    shift 2
    if ! command -v "$1" >/dev/null && [ ! -x "$1" ]; then
        say "$name: $1 not found, skipped"
        return 0
    fi
    local maps=()
    for _ in $(seq "$STARTS"); do
        start "$@"
        [ -n "$PID" ] && stop "$PID"
        [ "$MAP_MS" != "-1" ] && [ -n "$MAP_MS" ] && maps+=("$MAP_MS")
        sleep 0.5
    done
    if [ ${#maps[@]} -gt 0 ]; then
        echo "$name map_ms $(printf '%s\n' "${maps[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')"
    fi

    start "$@"
    if [ -z "$PID" ] || [ "$MAP_MS" = "-1" ]; then
        say "$name: no window"
        [ -n "$PID" ] && stop "$PID"
        return 0
    fi
    sleep "$SETTLE_S"
    local a b
    a=$(cpu_ns "$PID")
    sleep "$IDLE_S"
    b=$(cpu_ns "$PID")
    echo "$name idle_cpu_percent $(percent "$a" "$b" "$IDLE_S")"

    # The key goes to the program's main window.
    local window
    window=$(xdotool search --all --onlyvisible --pid "$PID" --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$window" ]; then
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool mousemove --window "$window" 20 20 2>/dev/null || true
    fi
    sleep 0.2
    xdotool keydown Right
    sleep "$REPEAT_WARMUP_S"
    a=$(cpu_ns "$PID")
    sleep "$REPEAT_S"
    b=$(cpu_ns "$PID")
    xdotool keyup Right
    echo "$name repeat_cpu_percent $(percent "$a" "$b" "$REPEAT_S")"
    sleep 0.5
    echo "$name peak_rss_kb $(awk '/^VmHWM/ {print $2}' /proc/"$PID"/status)"
    stop "$PID"
}

xset r on 2>/dev/null || true
say "auto-repeat: $(xset q 2>/dev/null | awk '/auto repeat delay/ {print $4 " ms, " $7 "/s"}')"
export SDL_AUDIODRIVER=dummy
measure kalmo '^Kalmo$' "$kalmo" --scale 1
[ -n "$bare" ] && measure bare '^bare SDL2 window$' "$bare"
measure gbdfed '^gbdfed - ' gbdfed
measure fontforge '^Untitled' fontforge -new
