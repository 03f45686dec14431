#!/usr/bin/env python3
"""Font format figures for bench/run, side by side in one run:

- BDF -> PSF of each 8x8 console font: kalmo-convert beside bdf2psf on the
  same BDF file, and beside a process that does nothing (/bin/true), each the
  median wall time of RUNS starts (process start included), interleaved;
  each run writes a new file.
- Every font of the console font folder through --info and converted to BDF
  (most are 8x16 and are refused): the batch time, and that no font crashes
  (a status other than 0 or 1, or a signal) or hangs (TIMEOUT_S).

usage: bench/formats.py KALMO_CONVERT WORK_DIR > formats.txt
Prints one line a figure."""
import os
import shutil
import statistics
import subprocess
import sys
import time

FONT_DIR = "/usr/share/consolefonts"
EQUIVALENTS = "/usr/share/bdf2psf/standard.equivalents"
SYMBOLS = "/usr/share/bdf2psf/ascii.set"
RUNS = int(os.environ.get("BENCH_FORMAT_RUNS", "15"))
TIMEOUT_S = 10


def spawn_wall(argv):
    """Wall seconds of one run of argv (posix_spawn, output discarded)."""
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status = os.waitpid(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(null)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{' '.join(argv)} failed")
    return wall


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def is_8x8(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        import gzip
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        return data[3] == 8
    if data[:4] == b"\x72\xb5\x4a\x86":
        return int.from_bytes(data[24:28], "little") == 8 and int.from_bytes(data[28:32], "little") == 8
    return False


def main():
    convert, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    fonts = sorted(os.path.join(FONT_DIR, n) for n in os.listdir(FONT_DIR)) if os.path.isdir(FONT_DIR) else []
    have_bdf2psf = shutil.which("bdf2psf") and os.path.exists(EQUIVALENTS) and os.path.exists(SYMBOLS)
    for path in fonts:
        try:
            if not is_8x8(path):
                continue
        except Exception:
            continue
        name = os.path.basename(path).split(".")[0]
        bdf = os.path.join(work, name + ".bdf")
        subprocess.run([convert, path, bdf], check=True)
        ours, peer, true = [], [], []
        out, peer_out = os.path.join(work, name + ".psf"), os.path.join(work, name + "-peer.psf")
        for _ in range(RUNS):
            # Each run writes a new file, as a conversion usually does.
            remove(out)
            ours.append(spawn_wall([convert, bdf, out]))
            true.append(spawn_wall(["/bin/true"]))
            if have_bdf2psf:
                remove(peer_out)
                peer.append(spawn_wall(["bdf2psf", bdf, EQUIVALENTS, SYMBOLS, "256", peer_out]))
        line = f"font {name} ours_ms {statistics.median(ours) * 1e3:.3f} true_ms {statistics.median(true) * 1e3:.3f}"
        if peer:
            line += f" bdf2psf_ms {statistics.median(peer) * 1e3:.3f}"
        print(line, flush=True)

    counts = {"ok": 0, "refused": 0, "crashed": 0, "hung": 0}
    seconds = {"info": 0.0, "bdf": 0.0}
    for path in fonts:
        for kind, args in (("info", ["--info", path]), ("bdf", [path, os.path.join(work, "batch.bdf")])):
            start = time.perf_counter()
            try:
                r = subprocess.run([convert] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   timeout=TIMEOUT_S)
                status = r.returncode
            except subprocess.TimeoutExpired:
                status = None
            seconds[kind] += time.perf_counter() - start
            if kind != "bdf":
                continue
            if status is None:
                counts["hung"] += 1
            elif status == 0:
                counts["ok"] += 1
            elif status == 1 and r.stderr.count(b"\n") == 1:
                counts["refused"] += 1
            else:
                counts["crashed"] += 1
                print(f"crash {os.path.basename(path)} status {status}", file=sys.stderr)
    print(f"batch fonts {len(fonts)} info_s {seconds['info']:.3f} bdf_s {seconds['bdf']:.3f} "
          + " ".join(f"{k} {v}" for k, v in counts.items()))


if __name__ == "__main__":
    main()
