#!/usr/bin/env python3
"""Writes the figures of a `./dev fuzz` run into the "## Fuzzing" sections of
docs/benchmarks.md and README.md (replacing the sections of the last run).

usage: tests/fuzz/report.py SECONDS WORK_DIR_PREFIX TARGET..."""
import datetime
import os
import re
import sys

WHAT = {
    "program": "the whole program, input made from the bytes (every key, SHIFT and CTRL, both buttons, "
               "motion of any size, with and without a mouse), the editor's invariants checked between batches",
    "config": "the configuration reader on arbitrary file contents",
    "load": "Load on arbitrary files (a failed load must leave the canvas as it was)",
    "script": "the script language's parser on arbitrary text, in both forms; a file's lines parsed one at a "
              "time must give what the whole text gives",
    **{f"read_{f}": f"the {f} font reader (read, written and read again is the same font)"
       for f in ("psf", "bdf", "png", "hex", "draw", "fnt", "raw")},
}


def result(log_path):
    text = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
    runs = re.findall(r"^Done (\d+) runs in (\d+) second", text, re.M)
    found = re.search(r"^(==\d+==ERROR|SUMMARY|ERROR: libFuzzer)", text, re.M)
    return (int(runs[-1][0]) if runs else 0), bool(found) or not runs


def replace_section(path, section):
    text = open(path).read()
    m = re.search(r"^## Fuzzing\n", text, re.M)
    if m:
        rest = text[m.end():]
        nxt = re.search(r"^## ", rest, re.M)
        text = text[:m.start()] + section + ("\n" + rest[nxt.start():] if nxt else "")
    else:
        text = text.rstrip("\n") + "\n\n" + section
    open(path, "w").write(text)


def main():
    seconds, prefix, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    rows, found_any = [], False
    for t in targets:
        runs, found = result(f"{prefix}{t}/last.log")
        found_any |= found
        rows.append(f"| `fuzz_{t}` | {WHAT.get(t, t)} | {runs:,} | {'FOUND — see the target log' if found else 'nothing'} |")
    date = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    doc = "\n".join([
        "## Fuzzing", "",
        f"Last `./dev fuzz {seconds}` ({date}, {os.cpu_count()} CPUs): each target ran {seconds} s from its",
        "seed corpus in tests/fuzz/corpus, built with clang's libFuzzer and the address and undefined",
        "behaviour sanitizers. `./dev test` also runs each target for a fixed number of inputs.", "",
        "| Target | What it drives | Inputs run | Found |", "|---|---|---|---|", *rows, ""])
    replace_section("docs/benchmarks.md", doc)
    total = sum(result(f"{prefix}{t}/last.log")[0] for t in targets)
    readme = "\n".join([
        "## Fuzzing", "",
        f"`./dev fuzz {seconds}` ran {len(targets)} targets (the whole program, the configuration reader, Load,",
        f"the script parser, each font format's reader) for {seconds} s each under the sanitizers: {total:,} inputs, "
        + ("something found (see docs/benchmarks.md)." if found_any else "nothing found."),
        "Per target in [docs/benchmarks.md](docs/benchmarks.md).", ""])
    replace_section("README.md", readme)


if __name__ == "__main__":
    main()
