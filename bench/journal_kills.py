#!/usr/bin/env python3
"""Kills during saves into the file itself: kalmo-convert writes a font over a
hard-linked file of several MB (so it writes into the file, behind its
journal), and SIGKILL ends it at a random moment while it holds the file open
for writing. A read that replays the journal (`kalmo-convert --info`) then
finds the file old, new, or neither; neither must never happen.

Three cases: the same size, grow (213 KB to 15 MB) and shrink (5.8 MB to
2 KB). For each kill the moment is drawn uniformly from the time the writer
holds the file open for writing, as measured in unkilled runs first; the
writer's open is seen in /proc/PID/fdinfo.

    bench/journal_kills.py KALMO_CONVERT WORK_DIR [--kills N] [--doc BENCHMARKS_MD]

Prints kills_* lines; with --doc, writes its section of docs/benchmarks.md.
"""
import argparse
import datetime
import os
import random
import re
import signal
import statistics
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor
import time

SEED = 25
CALIBRATION_RUNS = 5
LINK_NAME = "other-name.hex"  # the second hard link: the file is written in place
SECTION = "## Kills during a save into the file itself"
NEXT_SECTION = "## Changes the benchmarks led to"
SMALL = 20  # --small divides the sizes by this


def hex_font(path, size, seed):
    """A hex font of about `size` bytes: glyphs from 0x20 on, random rows."""
    r = random.Random(seed)
    lines, total, code = [], 0, 0x20
    while total < size:
        line = "%04X:%s\n" % (code, "".join("%02X" % r.randrange(1, 256) for _ in range(8)))
        lines.append(line)
        total += len(line)
        code += 1
    with open(path, "w") as f:
        f.write("".join(lines))


def converted(convert, source, dest):
    """The bytes kalmo-convert writes for `source` as a new hex file."""
    if os.path.exists(dest):
        os.unlink(dest)
    subprocess.run([convert, source, dest], check=True, stderr=subprocess.DEVNULL)
    with open(dest, "rb") as f:
        return f.read()


def put_back(path, data):
    """The old bytes into the file itself, which keeps its second name."""
    with open(path, "r+b") as f:
        f.write(data)
        f.truncate(len(data))


def open_for_writing(pid, target):
    """True while process `pid` has `target` open for writing; None once it is gone."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return None
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != target:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                flags = next(int(line.split()[1], 8) for line in f if line.startswith("flags:"))
            if flags & os.O_ACCMODE in (os.O_WRONLY, os.O_RDWR):
                return True
        except (OSError, ValueError, IndexError, StopIteration):
            pass
    return False


def start_writer(convert, source, target):
    return subprocess.Popen([convert, source, target], cwd=os.path.dirname(target),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for_open(proc, target):
    """Polls until the writer opens the file for writing: the time then, or None
    when it ended first."""
    while True:
        state = open_for_writing(proc.pid, target)
        if state:
            return time.monotonic()
        if state is None or proc.poll() is not None:
            return None


def calibrate(convert, source, target, old):
    """Median seconds for which the writer holds the file open for writing."""
    windows = []
    for _ in range(CALIBRATION_RUNS):
        put_back(target, old)
        proc = start_writer(convert, source, target)
        opened = wait_for_open(proc, target)
        while opened is not None and open_for_writing(proc.pid, target):
            pass
        closed = time.monotonic()
        proc.wait()
        if opened is not None and proc.returncode == 0:
            windows.append(closed - opened)
    if not windows:
        raise SystemExit("journal_kills: the writer never held the file open for writing")
    return statistics.median(windows)


def classify(data, old, new):
    return "old" if data == old else "new" if data == new else "neither"


def run_case(convert, work, case, kills):
    name, old_size, new_size = case
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "font.hex")
    journal = os.path.join(folder, ".font.hex.kalmo-journal")
    hex_font(os.path.join(folder, "old-source.hex"), old_size, SEED)
    source = os.path.join(folder, "new-source.hex")
    # The same size: the same glyph numbers, other rows.
    hex_font(source, new_size, SEED + 1)
    old = converted(convert, os.path.join(folder, "old-source.hex"), os.path.join(folder, "old.hex"))
    new = converted(convert, source, os.path.join(folder, "new.hex"))
    if os.path.exists(target):
        os.unlink(target)
    with open(target, "wb") as f:
        f.write(old)
    link = os.path.join(folder, LINK_NAME)
    if os.path.exists(link):
        os.unlink(link)
    os.link(target, link)
    inode = os.stat(target).st_ino
    window = calibrate(convert, source, target, old)
    r = random.Random(SEED + len(name))
    count = {"old": 0, "new": 0, "neither": 0, "before_old": 0, "before_new": 0, "before_neither": 0,
             "journal_left_by_kill": 0, "restored": 0, "journal_after_read": 0, "link_split": 0,
             "killed_open": 0, "missed": 0, "ended_first": 0, "read_failed": 0}
    done = 0
    with open(os.path.join(folder, "kills.csv"), "w") as log:
        log.write("kill,delay_s,open_at_kill,before,journal,after\n")
        # Until `kills` of them found the file open for writing.
        while count["killed_open"] < kills:
            put_back(target, old)
            proc = start_writer(convert, source, target)
            opened = wait_for_open(proc, target)
            if opened is None:
                proc.wait()
                continue  # it ended before it opened the file: not a kill of a save
            delay = r.uniform(0, window)
            while time.monotonic() - opened < delay:
                pass
            was_open = open_for_writing(proc.pid, target) is True
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            done += 1
            if proc.returncode != -signal.SIGKILL:
                count["ended_first"] += 1
            count["killed_open" if was_open else "missed"] += 1
            with open(target, "rb") as f:
                before = classify(f.read(), old, new)
            count["before_" + before] += 1
            had_journal = os.path.exists(journal)
            count["journal_left_by_kill"] += had_journal
            # The read that replays the journal.
            read = subprocess.run([convert, "--info", target], capture_output=True, text=True)
            if read.returncode != 0:
                count["read_failed"] += 1
            if "restored from its journal" in read.stderr:
                count["restored"] += 1
            with open(target, "rb") as f:
                after = classify(f.read(), old, new)
            count[after] += 1
            count["journal_after_read"] += os.path.exists(journal)
            count["link_split"] += os.stat(link).st_ino != inode or os.stat(target).st_ino != inode
            log.write(f"{done},{delay:.6f},{int(was_open)},{before},{int(had_journal)},{after}\n")
    return name, (len(old), len(new), window, count)


CASES = [  # name, bytes of the old font's source, of the new one's
    ("same", 4_600_000, 4_600_000),
    ("grow", 213_000, 15_000_000),
    ("shrink", 5_800_000, 2_000),
]


def size_text(n):
    return f"{n / 1e6:.1f} MB" if n >= 1e6 else f"{n / 1e3:.0f} KB" if n >= 1e4 else f"{n / 1e3:.1f} KB"


def section(values):
    """The section of docs/benchmarks.md, from the kills_* values."""
    names = [c[0] for c in CASES]
    lines = [SECTION, "",
             f"`bench/journal_kills.py` ({values['kills_date']}): `kalmo-convert NEW.hex font.hex` over a font file",
             "with a second hard link, so that it is written into the file itself behind its journal, killed with",
             "SIGKILL at a moment drawn uniformly from the time the writer holds the file open for writing (the",
             "median of unkilled runs; the open seen in /proc/PID/fdinfo), until "
             f"{values['kills_each']} kills of each case found",
             "the file still open for writing just before the signal. After each kill `kalmo-convert --info",
             "font.hex` reads the file, which first puts back the old bytes of a journal it finds whole; the file",
             "is then the old font, the new one, or neither. \"Left by the kill\" is the file before that read.", "",
             "| Case | Old → new | Open for writing | Kills: file open (all) | Left by the kill: old / new / neither | Journal left | Put back by the read | After the read: old | new | neither |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for name in names:
        k = lambda key: values[f"kills_{name}_{key}"]
        lines.append(f"| {name} | {size_text(int(k('old_bytes')))} → {size_text(int(k('new_bytes')))} "
                     f"| {float(k('window_s')) * 1000:.0f} ms | {k('killed_open')} ({k('kills')}) "
                     f"| {k('before_old')} / {k('before_new')} / {k('before_neither')} | {k('journal_left_by_kill')} "
                     f"| {k('restored')} | {k('old')} | {k('new')} | **{k('neither')}** |")
    total = lambda key: sum(int(values[f"kills_{n}_{key}"]) for n in names)
    lines += ["", f"Neither old nor new after the read: **{total('neither')}** of {total('kills')} kills. "
              f"Journals left after the read: {total('journal_after_read')}; reads that failed: "
              f"{total('read_failed')}; the two names split into two files: {total('link_split')}."]
    if total("neither") == 0:
        lines += ["A file the kill left neither old nor new always had its whole journal beside it, and the read",
                  "put the old bytes back. A kill after the new bytes were whole but before the journal was",
                  "removed leaves it too, and the read takes the save back, as a database does with a",
                  "transaction not committed; a kill while the journal was being written leaves one that is not",
                  "whole, which the read removes, the file not yet touched."]
    return lines


def write_section(doc, values):
    with open(doc) as f:
        text = f.read()
    body = "\n".join(section(values)) + "\n\n"
    m = re.search(r"^" + re.escape(SECTION) + r"\n", text, re.M)
    if m:
        rest = text[m.end():]
        nxt = re.search(r"^## ", rest, re.M)
        text = text[:m.start()] + body + (rest[nxt.start():] if nxt else "")
    else:
        m = re.search(r"^" + re.escape(NEXT_SECTION) + r"\n", text, re.M)
        at = m.start() if m else len(text)
        text = text[:at] + body + text[at:]
    with open(doc, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("convert")
    ap.add_argument("work")
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--doc")
    ap.add_argument("--small", action="store_true", help="files a twentieth of the size (a quick check)")
    a = ap.parse_args()
    cases = [(name, old // SMALL, new // SMALL) for name, old, new in CASES] if a.small else CASES
    convert, work = os.path.abspath(a.convert), os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    # The cases at once, each a process of its own in a folder of its own.
    with ProcessPoolExecutor(len(CASES)) as pool:
        results = dict(pool.map(run_case, [convert] * len(cases), [work] * len(cases), cases,
                                [a.kills] * len(cases)))
    values = {"kills_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
              "kills_each": str(a.kills)}
    for name, (old_bytes, new_bytes, window, count) in results.items():
        values[f"kills_{name}_old_bytes"] = str(old_bytes)
        values[f"kills_{name}_new_bytes"] = str(new_bytes)
        values[f"kills_{name}_window_s"] = f"{window:.6f}"
        values[f"kills_{name}_kills"] = str(count["killed_open"] + count["missed"])
        for key, n in count.items():
            values[f"kills_{name}_{key}"] = str(n)
    for key, value in values.items():
        print(key, value)
    if a.doc:
        write_section(a.doc, values)
    bad = sum(int(values[f"kills_{n}_neither"]) for n, _, _ in CASES)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
