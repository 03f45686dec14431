#!/usr/bin/env bash
# The window host's wait for a display that never answers, timed here where
# the window test only checks what happens: the time to give up, beside the
# wait's limit, and the time from a SIGTERM during the wait to the end.
#
#   display_wait.sh KALMO_BINARY
#
# Prints one line a figure: kalmo FIGURE VALUE.
set -euo pipefail

kalmo=$1
SIGNAL_AFTER_S=0.5   # well inside the wait

say() { printf 'display wait: %s\n' "$*" >&2; }
now_ns() { date +%s%N; }

# A display that takes connections and never answers: an abstract X socket
# held by a small server, on the first free display number from 90.
python3 - "$$" <<'PY' &
import socket, sys, time
for number in range(90, 200):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.bind("\0/tmp/.X11-unix/X%d" % number)
    except OSError:
        continue
    s.listen(16)
    print(number, file=open("/tmp/kalmo-display-wait-%s" % sys.argv[1], "w"), flush=True)
    held = []
    s.settimeout(60)
    try:
        while True:
            held.append(s.accept()[0])
    except OSError:
        sys.exit(0)
sys.exit(1)
PY
server=$!
number_file=/tmp/kalmo-display-wait-$$
trap 'kill "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
[ -s "$number_file" ] || { say "no silent display could be made"; exit 0; }
display=:$(cat "$number_file")

run() { DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$kalmo" 2>/dev/null; }

say "a display that never answers"
start=$(now_ns)
run || true
end=$(now_ns)
awk -v a="$start" -v b="$end" 'BEGIN { printf "kalmo display_gives_up_ms %.1f\n", (b - a) / 1e6 }'

say "SIGTERM during the wait"
run &
pid=$!
sleep "$SIGNAL_AFTER_S"
sent=$(now_ns)
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
end=$(now_ns)
awk -v a="$sent" -v b="$end" 'BEGIN { printf "kalmo display_signal_end_ms %.1f\n", (b - a) / 1e6 }'
