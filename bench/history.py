#!/usr/bin/env python3
"""The undo history's depth and memory on a font of 3,000 glyphs: 2,000
steps (a dot set and cleared by turns) against as many keys that change
nothing, each run's peak resident memory from the kernel (ru_maxrss of a
process of its own); and the depth, as the undos after which more change
nothing.

    bench/history.py KALMO OUT_DIR    prints history_* lines
"""
import os
import resource
import subprocess
import sys

GLYPHS = 3000
STEPS = 2000
FIRST = 0x20
DEPTH_TRIED = 1000  # the depth the editor promises at least


def run(kalmo, out, keys):
    subprocess.run([kalmo, "--headless", "--keys", keys, "--", "big.hex"], cwd=out, check=True,
                   stdout=subprocess.DEVNULL)


def toggles(n):
    return '"d"; "' + "".join("z" if i % 2 == 0 else "x" for i in range(n)) + '"'


def peak_rss_kib(kalmo, out, keys):
    """In a fresh interpreter, so that ru_maxrss of its children is this run's."""
    code = ("import resource, subprocess, sys; "
            "subprocess.run(sys.argv[1:], cwd=%r, check=True, stdout=subprocess.DEVNULL); "
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)" % out)
    r = subprocess.run([sys.executable, "-c", code, kalmo, "--headless", "--keys", keys, "--", "big.hex"],
                       check=True, capture_output=True, text=True)
    return int(r.stdout.strip())


def snap_after(kalmo, out, keys, name):
    path = os.path.join(out, name)
    run(kalmo, out, keys + f"; snap {path}")
    with open(path, "rb") as f:
        return f.read()


def depth(kalmo, out):
    """DEPTH_TRIED + 1 steps, then DEPTH_TRIED undos: the state after the first
    step; one undo more changes nothing. The depth when both hold, else 0."""
    steps = toggles(DEPTH_TRIED + 1)
    undo = lambda n: "; ".join(["ctrl+z"] * n)
    first = snap_after(kalmo, out, toggles(1), "first.snap")
    back = snap_after(kalmo, out, steps + "; " + undo(DEPTH_TRIED), "back.snap")
    beyond = snap_after(kalmo, out, steps + "; " + undo(DEPTH_TRIED + 1), "beyond.snap")
    return DEPTH_TRIED if back == first and beyond == first else 0


def main():
    kalmo, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "big.hex"), "w") as f:
        for code in range(FIRST, FIRST + GLYPHS):
            f.write(f"{code:04X}:{(code * 2654435761) & 0xFFFFFFFF:016X}\n")
    none = peak_rss_kib(kalmo, out, '"d"; "' + "q" * STEPS + '"')
    many = peak_rss_kib(kalmo, out, toggles(STEPS))
    print(f"history_glyphs {GLYPHS}")
    print(f"history_steps {STEPS}")
    print(f"history_depth {depth(kalmo, out)}")
    print(f"history_peak_rss_none_kib {none}")
    print(f"history_peak_rss_steps_kib {many}")
    print(f"history_peak_rss_increase_kib {many - none}")


if __name__ == "__main__":
    main()
