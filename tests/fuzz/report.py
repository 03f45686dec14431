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
    "load_ceiling": "Load of files of 128 MiB and just past it, made by a generator from a few bytes (a file "
                    "past the ceiling is refused whole, the canvas and the font's name kept)",
    "info": "kalmo-convert --info's reading of arbitrary bytes, glyphs of any cell (one line of error, or a "
            "font described; a reading slower than its size is a timeout)",
    "script": "the script language's parser on arbitrary text, in both forms; a file's lines parsed one at a "
              "time must give what the whole text gives",
    "gunzip": "the browser build's gzip reader against zlib on arbitrary deflate data (zlib's bytes, or "
              "refused where zlib refuses)",
    **{f"read_{f}": f"the {f} font reader (read, written and read again is the same font)"
       for f in ("psf", "bdf", "png", "hex", "draw", "fnt", "raw", "pcf")},
}


def result(log_path):
    """(inputs run, input events, their CPU seconds, whether it found anything, what) over every
    round of a target's log: a round that found something ends without its
    "Done" line, so its last status line counts."""
    text = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
    rounds = re.split(r"^(?=INFO: Seed: )", text, flags=re.M)
    runs = 0
    for r in rounds:
        done = re.findall(r"^Done (\d+) runs in", r, re.M)
        status = re.findall(r"^#(\d+)\s", r, re.M)
        runs += int(done[-1]) if done else (int(status[-1]) if status else 0)
    events = sum(int(n) for n in re.findall(r"^fuzz_\w+ events: (\d+) in", text, re.M))
    cpu = sum(float(c) for c in re.findall(r"^fuzz_\w+ events: .*; ([\d.]+) s of CPU", text, re.M))
    what = sorted(set(re.sub(r"\s*\(.*\)", "", m).strip() for m in re.findall(r"^SUMMARY: (?:libFuzzer: )?(.*)$", text, re.M) +
                      re.findall(r"^==\d+== ERROR: libFuzzer: (.*)$", text, re.M)))
    found = bool(what) or not re.search(r"^Done \d+ runs", text, re.M)
    return runs, events, cpu, found, what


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
    rows, found_any, total, total_events, total_cpu = [], False, 0, 0, 0.0
    for t in targets:
        runs, events, cpu, found, what = result(f"{prefix}{t}/last.log")
        found_any |= found
        total += runs
        total_events += events
        total_cpu += cpu
        found_text = "; ".join(what) if what else ("FOUND — see the target log" if found else "nothing")
        rows.append(f"| `fuzz_{t}` | {WHAT.get(t, t)} | {runs:,} | {f'{events:,}' if events else ''} | {found_text} |")
    date = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    doc = "\n".join([
        "## Fuzzing", "",
        f"Last `./dev fuzz {seconds}` ({date}, {os.cpu_count()} CPUs): every target ran {seconds} s at once, each",
        "a process of its own at the lowest priority (`nice -n 19`), from its seed corpus in tests/fuzz/corpus,",
        "built with clang's libFuzzer and the address and undefined behaviour sanitizers, with the input",
        "lengths and the memory ceiling of tests/fuzz/CMakeLists.txt. A target that found something went on",
        "with the time left; what it found is in build-check/tests/fuzz/found_NAME. `./dev test` also runs",
        "each target for a fixed number of inputs.", "",
        f"The whole program's input events: {total_events:,} ({total_events / float(seconds):,.0f} a second"
        + (f"; {total_events / total_cpu:,.0f} a second of its own CPU time, which is what one core gives it"
           if total_cpu else "") + ").", "",
        "| Target | What it drives | Inputs run | Input events | Found |", "|---|---|---|---|---|", *rows, ""])
    replace_section("docs/benchmarks.md", doc)
    readme = "\n".join([
        "## Fuzzing", "",
        f"`./dev fuzz {seconds}` ran {len(targets)} targets (the whole program, the configuration reader, Load,",
        f"the script parser, each font format's reader) for {seconds} s each under the sanitizers: {total:,} inputs, "
        f"{total_events:,} input events of the whole program, "
        + ("something found (see docs/benchmarks.md)." if found_any else "nothing found."),
        "Per target in [docs/benchmarks.md](docs/benchmarks.md).", ""])
    replace_section("README.md", readme)


if __name__ == "__main__":
    main()
