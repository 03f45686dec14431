#!/usr/bin/env python3
"""Turns the results of bench/run into docs/benchmarks.md and the Performance
section at the end of README.md. Every figure is shown beside the reference
measured in the same run, and as a ratio to it."""
import argparse
import datetime
import json
import os
import platform
import re
import subprocess

CANVAS_DOTS = 128 * 48

DRAWING = [
    ("cv_redraw", "`cv_redraw` of the default font (clear, grid, labels, dots, pointer)"),
    ("cv_paint_all", "`cv_paint_all` of a full canvas (all 6144 dots set)"),
    ("undo_every_dot", "undo or redo of a step that changed all 6144 dots (`cv_undo`, `cv_redo`)"),
    ("undo_one_dot", "undo or redo of a step that changed one dot"),
    ("dot_undo/65536", "a dot set as a step and its undo, on a font of 65,536 glyphs"),
    ("load/8x16", "a Load of a console font of 512 glyphs of 8x16 (`ff_read_font_bytes`)"),
    ("page/8x16", "PgDn and PgUp on a font of 512 glyphs of 8x16, each view drawn afresh"),
    ("dot_undo/8x16", "a dot set as a step and its undo, on a font of 512 glyphs of 8x16"),
    ("header_band", "header band redrawn (`ui_header`, title and prompt)"),
    ("pointer_one_dot", "pointer moved one dot (`cv_move_cursor_by`)"),
    ("pull_down_main", "main pull-down opened and closed (save-under, draw, restore)"),
    ("pull_down_edit", "Edit pull-down opened and closed"),
]
PRESENTING = [
    ("present_full/1", "whole picture converted to window pixels, scale 1"),
    ("present_full/2", "whole picture converted to window pixels, scale 2"),
    ("present_16_rows", "16 changed rows converted (a pointer move), scale 1"),
    ("present_unchanged", "present with nothing changed (planes compared)"),
]
POLLS = [
    ("poll_test_host", "`in_poll` finding nothing, in-process test host"),
    ("poll_window_host/manual_time", "`in_poll` finding nothing, window host (SDL events and present check)"),
]
PEERS = [("kalmo", "Kalmo"), ("gbdfed", "gbdfed"), ("fontforge", "FontForge")]
# The reference of the desktop figures: a bare SDL2 window of Kalmo's size.
BARE = ("bare", "bare SDL2 window")


BANNER_DELAY_S = 1.0  # the start-up banner's host_delay (src/shell/startup.cpp)
DISPLAY_WAIT_S = 10.0  # the window host's wait for a display ("has not answered within 10 s")


def load_micro(path):
    """Median real time (ns) and label of each benchmark, by run name."""
    if not os.path.exists(path):
        return {}, {}, {}
    with open(path) as f:
        data = json.load(f)
    times, labels = {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times[b["run_name"]] = b["real_time"] * scale
        if b.get("label"):
            labels[b["run_name"]] = b["label"]
    return times, labels, data.get("context", {})


def ref_name(name):
    parts = [p for p in name.split("/") if p != "manual_time"]
    return "/".join([parts[0], "ref"] + parts[1:])


def fmt_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.1f} ns"


def fmt_ratio(r):
    if r >= 100:
        return f"{r:.0f}×"
    if r >= 10:
        return f"{r:.1f}×"
    if r >= 0.1:
        return f"{r:.2f}×"
    return f"{r:.4f}× (1/{1 / r:.0f})"


def micro_rows(rows, times, labels):
    out, ratios = [], {}
    for name, text in rows:
        ref = ref_name(name)
        if name not in times or ref not in times:
            continue
        r = times[name] / times[ref]
        ratios[name] = r
        out.append(f"| {text} | {fmt_time(times[name])} | {labels.get(ref, '')} | "
                   f"{fmt_time(times[ref])} | {fmt_ratio(r)} |")
    return out, ratios


def read_pairs(path):
    values = {}
    slow = {}
    if not os.path.exists(path):
        return values, slow
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            key, _, rest = line.partition(" ")
            if key.endswith("_slow"):
                slow.setdefault(key, []).append(rest)
            else:
                values[key] = rest
    return values, slow


def read_desktop(path):
    figures = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    figures[(parts[0], parts[1])] = float(parts[2])
    return figures


def sh(*cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def machine(build_dir):
    model, mem = "", ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal"):
                mem = f"{int(line.split()[1]) / 1024 / 1024:.1f} GiB"
                break
    os_name = ""
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as f:
            m = re.search(r'^PRETTY_NAME="?([^"\n]*)', f.read(), re.M)
            os_name = m.group(1) if m else ""
    compiler = ""
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            m = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", f.read(), re.M)
        if m:
            compiler = sh(m.group(1), "--version").splitlines()[0] if sh(m.group(1), "--version") else ""
    commit = sh("git", "rev-parse", "--short", "HEAD")
    if sh("git", "status", "--porcelain", "--untracked-files=no"):
        commit += " (with local changes)"
    return [
        ("Date", datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")),
        ("CPU", f"{model}, {os.cpu_count()} logical CPUs (nproc {sh('nproc')})"),
        ("Memory", mem),
        ("System", f"{os_name}, Linux {platform.release()}"),
        ("Compiler", compiler),
        ("Load average at the end", " ".join(f"{x:.2f}" for x in os.getloadavg())),
        ("Commit", commit),
    ]


def read_formats(path):
    """The lines of bench/formats.py: per font, and the batch."""
    fonts, batch = [], {}
    if not os.path.exists(path):
        return fonts, batch
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            pairs = dict(zip(words[2::2], words[3::2]))
            if words[0] == "font":
                fonts.append((words[1], {k: float(v) for k, v in pairs.items()}))
            elif words[0] == "batch":
                batch = {"fonts": int(words[2]), **{k: float(v) for k, v in dict(zip(words[3::2], words[4::2])).items()}}
    return fonts, batch


def formats_section(fonts, batch):
    """The Font formats section of the document, and the README's line."""
    if not fonts and not batch:
        return [], []
    doc = ["", "## Font formats", "",
           "`kalmo-convert f.bdf f.psf` beside `bdf2psf f.bdf standard.equivalents ascii.set 256 f.psf`",
           "(console-setup) on the same BDF of each 8x8 console font, and beside `/bin/true`, a process",
           "that does nothing: wall time from the start of the process to its end (process start",
           "included, `bench/formats.py`), the median of interleaved runs. The goals: at least 10x",
           "faster than bdf2psf for every font, and within 2x of `/bin/true`.", "",
           "| Font | kalmo-convert | bdf2psf | /bin/true | bdf2psf / kalmo-convert | kalmo-convert / true |",
           "|---|---|---|---|---|---|"]
    worst_peer, worst_true = None, None
    for name, v in fonts:
        ours, true, peer = v["ours_ms"], v["true_ms"], v.get("bdf2psf_ms")
        ratio_peer = peer / ours if peer else None
        ratio_true = ours / true
        worst_peer = ratio_peer if worst_peer is None or (ratio_peer and ratio_peer < worst_peer) else worst_peer
        worst_true = ratio_true if worst_true is None or ratio_true > worst_true else worst_true
        doc.append(f"| {name} | {ours:.2f} ms | {f'{peer:.2f} ms' if peer else 'n/a'} | {true:.2f} ms | "
                   f"{f'{ratio_peer:.1f}x' if ratio_peer else 'n/a'} | {ratio_true:.2f}x |")
    readme = []
    if fonts:
        readme.append(f"- BDF to PSF of the {len(fonts)} 8x8 console fonts: at worst "
                      f"{worst_peer:.1f}x as fast as bdf2psf and {worst_true:.2f}x the time of `/bin/true`"
                      " (process start included).")
    if batch:
        doc += ["", f"All {batch['fonts']} fonts of /usr/share/consolefonts through `kalmo-convert --info` in "
                f"{batch['info_s']:.2f} s and each converted to BDF in {batch['bdf_s']:.2f} s: "
                f"{batch['ok']:.0f} converted, {batch['refused']:.0f} refused with one line (glyphs larger "
                f"than 8x8), {batch['crashed']:.0f} crashed, {batch['hung']:.0f} hung."]
        readme.append(f"- All {batch['fonts']} console fonts through `--info` in {batch['info_s']:.2f} s and to BDF "
                      f"in {batch['bdf_s']:.2f} s ({batch['refused']:.0f} refused as larger than 8x8); "
                      f"{batch['crashed']:.0f} crashed, {batch['hung']:.0f} hung.")
    return doc, readme


def browser_section(web):
    """The In the browser section of the document, and the README's line."""
    if "web_replay_s" not in web:
        return [], []
    lines = int(web["web_lines"])
    page_s, native_s = float(web["web_replay_s"]), float(web["native_wall_s"])
    kb = lambda key: f"{int(web[key]) / 1024:.1f} KB"
    same = int(web.get("web_replay_pixels_differing", "-1"))
    doc = ["", "## In the browser", "",
           "The browser host in a headless Chromium (`bench/web_replay.mjs`), in the same run as the",
           "native headless host. The session is the end-to-end one: each line's input is dispatched to",
           "the page's own keyboard and mouse handlers, and the next line follows once the editor waits",
           "for the page again (as the headless host takes a line once the program is idle). Its last",
           "screen " + ("equals the native host's pixel for pixel." if same == 0 else
                        f"differs from the native host's in {same} pixels."), "",
           "| Figure | Page | Reference | Reference figure | Ratio |", "|---|---|---|---|---|",
           f"| {lines}-line session | {page_s:.2f} s | native headless host, whole run | {native_s:.3f} s | "
           f"{fmt_ratio(page_s / native_s)} |",
           f"| load to the first frame (the banner), cold | {float(web['web_cold_banner_ms']):.0f} ms | warm "
           f"(cached) | {float(web['web_warm_banner_ms']):.0f} ms | {fmt_ratio(float(web['web_cold_banner_ms']) / float(web['web_warm_banner_ms']))} |",
           f"| load to the main screen (after the banner's second), cold | {float(web['web_cold_main_ms']):.0f} ms | warm "
           f"| {float(web['web_warm_main_ms']):.0f} ms | {fmt_ratio(float(web['web_cold_main_ms']) / float(web['web_warm_main_ms']))} |",
           f"| kalmo.wasm | {kb('web_kalmo_wasm_bytes')} | gzipped | {kb('web_kalmo_wasm_gzip_bytes')} | "
           f"{fmt_ratio(int(web['web_kalmo_wasm_gzip_bytes']) / int(web['web_kalmo_wasm_bytes']))} |",
           f"| kalmo.js | {kb('web_kalmo_js_bytes')} | gzipped | {kb('web_kalmo_js_gzip_bytes')} | "
           f"{fmt_ratio(int(web['web_kalmo_js_gzip_bytes']) / int(web['web_kalmo_js_bytes']))} |"]
    readme = [f"- In a headless Chromium the {lines}-line session takes {page_s:.1f} s "
              f"({fmt_ratio(page_s / native_s)} the native headless host's {native_s:.2f} s); the page shows its "
              f"first frame {float(web['web_cold_banner_ms']):.0f} ms after navigation cold, "
              f"{float(web['web_warm_banner_ms']):.0f} ms warm; {kb('web_kalmo_wasm_gzip_bytes')} of wasm and "
              f"{kb('web_kalmo_js_gzip_bytes')} of JavaScript gzipped."]
    return doc, readme


def history_section(h):
    """The Undo history section of the document, and the README's line."""
    if "history_peak_rss_increase_kib" not in h:
        return [], []
    glyphs, steps, depth = h["history_glyphs"], h["history_steps"], h["history_depth"]
    rise = int(h["history_peak_rss_increase_kib"])
    doc = ["", "## Undo history", "",
           f"A font of {glyphs} glyphs, {steps} steps (a dot set and cleared by turns) against as many keys",
           "that change nothing; peak resident memory of each run (the kernel's ru_maxrss).", "",
           "| | |", "|---|---|",
           f"| depth (steps undo takes back) | {depth} |",
           f"| peak memory without steps | {int(h['history_peak_rss_none_kib']) / 1024:.1f} MiB |",
           f"| peak memory with {steps} steps | {int(h['history_peak_rss_steps_kib']) / 1024:.1f} MiB |",
           f"| rise | {rise} KiB (bound: 8 MiB) |"]
    readme = [f"- Undo keeps {depth} steps; {steps} steps on a {glyphs}-glyph font raise the peak memory by "
              f"{rise / 1024:.2f} MiB (bound 8 MiB)."]
    return doc, readme


KILLS_SECTION = "## Kills during a save into the file itself"


def kept_section(path, title):
    """The section `title` of the document as it stands, up to the next one."""
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        old = f.read()
    m = re.search(r"^" + re.escape(title) + r"\n", old, re.M)
    if not m:
        return ""
    rest = old[m.end():]
    nxt = re.search(r"^## ", rest, re.M)
    return (title + "\n" + (rest[:nxt.start()] if nxt else rest)).rstrip("\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--results", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--lines", type=int, required=True)
    ap.add_argument("--requested", type=int, required=True)
    ap.add_argument("--runs", type=int, required=True)
    ap.add_argument("--repetitions", type=int, required=True)
    a = ap.parse_args()

    draw_t, draw_l, context = load_micro(os.path.join(a.results, "draw.json"))
    pres = load_micro(os.path.join(a.results, "present.json"))
    pres_t, pres_l = (pres[0], pres[1]) if pres[0] else ({}, {})
    times = {**draw_t, **pres_t}
    labels = {**draw_l, **pres_l}
    e2e, _ = read_pairs(os.path.join(a.results, "e2e.txt"))
    slow = []
    with open(os.path.join(a.results, "e2e.txt")) as f:
        for line in f:
            if line.startswith("replay_slow "):
                us, number, text = line.rstrip("\n").split(" ", 3)[1:]
                slow.append((float(us), int(number), text))
    desk = read_desktop(os.path.join(a.results, "desktop.txt"))

    doc = ["# Benchmarks", ""]
    doc += [
        "Figures of the last `./dev bench` run. Absolute times drift on shared machines, so every",
        "figure stands beside a reference measured in the same run, and the ratio is what to compare",
        "between runs. Micro-benchmarks are the median of "
        f"{a.repetitions} repetitions, interleaved at random with the others;",
        f"end-to-end times are the median of {a.runs} runs.",
        "",
        "## Machine",
        "",
        "| | |",
        "|---|---|",
    ]
    doc += [f"| {k} | {v} |" for k, v in machine(a.build_dir)]
    if context.get("library_build_type") == "debug":
        doc += ["", "(Google Benchmark reports the Debian library as a debug build; that concerns only",
                "the library's own bookkeeping, not the code measured, which is a Release build.)"]

    rows, draw_r = micro_rows(DRAWING, times, labels)
    doc += ["", "## Drawing", "",
            "In-process on the test host, after the start-up sequence (default font on the canvas, canvas",
            "display drawn, pointer on the cursor). The reference is memset or memcpy of the plane bytes",
            "the drawing covers, so the ratio says how far the byte-wise drawing is from memory speed.", "",
            "| Figure | Time | Reference | Reference time | Ratio |", "|---|---|---|---|---|"] + rows

    rows, pres_r = micro_rows(PRESENTING, times, labels)
    poll_rows, poll_r = micro_rows(POLLS, times, labels)
    doc += ["", "## Presenting", "",
            "The window host's conversion of the three planes into the window's 32-bit pixels, on SDL's",
            "in-memory video driver (no display, so only the conversion and the comparison with what the",
            "window shows are timed), against memcpy of the same pixel buffer. Then the cost of a poll",
            "that finds nothing, against one memcpy of the 96000 plane bytes (a ratio of 1/100 means a",
            "hundred polls cost one copy of the screen). The window host's poll is timed over the seven",
            "empty polls before it goes to sleep in SDL's wait for events; an idle editor sleeps there",
            "until the next event (a Ctrl+C included).", "",
            "| Figure | Time | Reference | Reference time | Ratio |", "|---|---|---|---|---|"]
    doc += rows + poll_rows

    doc += ["", "## End to end", ""]
    lines = int(e2e.get("lines", a.lines))
    if "session_wall_s" in e2e:
        sw, ew = float(e2e["session_wall_s"]), float(e2e["empty_wall_s"])
        rl, el = float(e2e["replay_lines_per_second"]), float(e2e["empty_replay_lines_per_second"])
        med, p99, top = (float(e2e["replay_median_us"]), float(e2e["replay_p99_us"]),
                         float(e2e["replay_slowest_us"]))
        doc += [
            f"A generated session of {lines} lines (`bench/gen_script.py {a.requested} 1`): cursor motion by",
            "arrow keys and mouse, dot edits by key and click, left and Shift drags, every pull-down, all",
            "six area operations chosen by letter, by pull-down item and by hot key (confirmed, placed",
            "and cancelled), the mouse speed dialog, and File menu commands that redraw the canvas (Load",
            "cancelled at the name, Initialize). The reference is a script of as many lines the editor",
            "ignores (`tab`): the headless host's own cost of a line (four idle polls and taking the line).",
            "",
            "| Figure | Value | Reference | Ratio |", "|---|---|---|---|",
            f"| `kalmo --headless --script` (wall time, start and end included) | {sw * 1000:.1f} ms, "
            f"{lines / sw:,.0f} lines/s | {ew * 1000:.1f} ms, {lines / ew:,.0f} lines/s | {fmt_ratio(sw / ew)} |",
            f"| the same, in-process, timed line by line | {rl:,.0f} lines/s | {el:,.0f} lines/s | "
            f"{fmt_ratio(el / rl)} |",
            f"| median line | {med:.2f} µs | {float(e2e['empty_replay_median_us']):.2f} µs | "
            f"{fmt_ratio(med / float(e2e['empty_replay_median_us']))} |",
            f"| 99th percentile line | {p99:.2f} µs | median line {med:.2f} µs | {fmt_ratio(p99 / med)} |",
            f"| slowest line | {top:.1f} µs | median line {med:.2f} µs | {fmt_ratio(top / med)} |",
            f"| the reference run, start and end included | {ew * 1000:.1f} ms | the start-up banner's delay, "
            f"which the headless host does not wait: {BANNER_DELAY_S * 1000:.0f} ms | {fmt_ratio(ew / BANNER_DELAY_S)} |",
            "", "The slowest lines of the timed run, with the line before each:", "",
            "| Time | Line | Text | Line before |", "|---|---|---|---|",
        ]
        script = []
        session = os.path.join(a.results, "session.kms")
        if os.path.exists(session):
            with open(session) as f:
                script = f.read().split("\n")
        for us, n, t in slow:
            before = script[n - 2] if 2 <= n <= len(script) + 1 else ""
            doc.append(f"| {us:.1f} µs | {n} | `{t}` | `{before}` |")

    doc += ["", "## Desktop", ""]
    if desk:
        def cell(prog, key, fmt):
            v = desk.get((prog, key))
            return fmt(v) if v is not None else "n/a"

        def map_ratio(prog):
            v, bare = desk.get((prog, "map_ms")), desk.get((BARE[0], "map_ms"))
            return f"{v / bare:.2f}×" if v is not None and bare else "n/a"
        doc += [
            "Under Xvfb (1280×1024×24, no window manager, X auto-repeat on at the server's default delay",
            "and rate), each program started fresh: `kalmo --scale 1` (SDL_AUDIODRIVER=dummy), `gbdfed`,",
            "`fontforge -new` (Debian packages) and the reference, a bare SDL2 window of Kalmo's size",
            "opened the way the window host opens its own (bench/bare_window.cpp: the window's surface",
            "filled and shown, then a wait for events), measured in the same run. Time to the first mapped",
            "window is the median of several starts, from fork to the MapNotify on the root window",
            "(FontForge's first window is its splash). CPU is the sum of the threads' run time from",
            "/proc/PID/task/*/schedstat. The arrow key is held with `xdotool keydown Right` on the",
            "program's main window, measured from one second after the key went down. Peak resident",
            "memory is VmHWM at the end.", "",
            "| Figure | " + " | ".join(n for _, n in PEERS + [BARE]) + " |",
            "|---|" + "---|" * (len(PEERS) + 1),
            "| time to first mapped window | " + " | ".join(
                cell(p, "map_ms", lambda v: f"{v:.1f} ms") for p, _ in PEERS + [BARE]) + " |",
            "| the same as a ratio to the bare SDL2 window | " + " | ".join(
                map_ratio(p) for p, _ in PEERS + [BARE]) + " |",
            "| CPU over idle seconds (% of one core) | " + " | ".join(
                cell(p, "idle_cpu_percent", lambda v: f"{v:.2f}%") for p, _ in PEERS + [BARE]) + " |",
            "| CPU while an arrow key auto-repeats | " + " | ".join(
                cell(p, "repeat_cpu_percent", lambda v: f"{v:.2f}%") for p, _ in PEERS + [BARE]) + " |",
            "| peak resident memory | " + " | ".join(
                cell(p, "peak_rss_kb", lambda v: f"{v / 1024:.1f} MB") for p, _ in PEERS + [BARE]) + " |",
        ]
    else:
        doc += ["Not measured in this run (BENCH_DESKTOP=0, or no X11 development files)."]
    display = read_desktop(os.path.join(a.results, "display.txt"))
    if display:
        gives_up = display.get(("kalmo", "display_gives_up_ms"))
        signal_end = display.get(("kalmo", "display_signal_end_ms"))
        limit_ms = DISPLAY_WAIT_S * 1000
        doc += [
            "", "A display that takes the connection and never answers (bench/display_wait.sh: an abstract",
            "X socket held by a server that never replies), beside the window host's wait for it:", "",
            "| Figure | Time | Reference | Ratio |", "|---|---|---|---|",
            f"| giving up on the display, from the start | {gives_up:.0f} ms | the wait's limit, "
            f"{limit_ms:.0f} ms | {fmt_ratio(gives_up / limit_ms)} |",
            f"| SIGTERM during the wait, to the end | {signal_end:.1f} ms | the wait's limit, "
            f"{limit_ms:.0f} ms | {fmt_ratio(signal_end / limit_ms)} |",
        ]

    doc += ["", "## Reading the figures", ""]
    notes = []
    if "cv_paint_all" in times:
        per_dot = times["cv_paint_all"] / CANVAS_DOTS
        notes.append(
            f"- **Dot by dot is far from memory speed, by design.** `cv_paint_all` paints every set dot as "
            f"a 3×3 bit pattern plus a preview pixel, read-modify-write in three planes: {per_dot:.0f} ns a "
            f"dot, {fmt_ratio(draw_r['cv_paint_all'])} a memset of the same area. `cv_redraw` is that loop "
            f"over the default font's dots plus the grid drawn line by line; at {fmt_time(times['cv_redraw'])} "
            f"it is far below one display refresh (16.7 ms), and it runs only at start-up, after Load and "
            f"Initialize, and on the return from the command interpreter.")
    if "pointer_one_dot" in times:
        notes.append(
            f"- **Small drawings are bound by calls, not bytes.** Moving the pointer (two 16-row XOR "
            f"sprites, 288 bytes) takes {fmt_time(times['pointer_one_dot'])} and a pull-down opened and "
            f"closed {fmt_time(times.get('pull_down_main', 0))}; memcpy of a few hundred bytes costs next to "
            f"nothing, so these ratios are large while the times stay far below anything a user notices.")
    if "present_full/1" in times:
        px = 640 * 400
        notes.append(
            f"- **Converting the picture.** The whole picture at scale 1 takes "
            f"{fmt_time(times['present_full/1'])} ({times['present_full/1'] / px:.2f} ns a pixel, "
            f"{fmt_ratio(pres_r['present_full/1'])} a memcpy of the window's pixels), at scale 2 "
            f"{fmt_time(times.get('present_full/2', 0))} for four times the pixels. Each pixel is looked up "
            f"from three plane bits, so it stays several times a plain copy. The window host converts only "
            f"the rows that changed ({fmt_time(times.get('present_16_rows', 0))} for a pointer move), so a "
            f"whole picture is converted only when the whole screen changed.")
    if "poll_window_host/manual_time" in times:
        notes.append(
            f"- **Polling.** A poll that finds nothing costs {fmt_time(times['poll_test_host'])} in the "
            f"system itself and {fmt_time(times['poll_window_host/manual_time'])} on the window host, which "
            f"asks SDL for events at every poll and compares the planes with the window at most once a "
            f"refresh interval ({fmt_time(times.get('present_unchanged', 0))} a comparison). After eight "
            f"empty polls in a row the window host sleeps until the next event (a Ctrl+C wakes it too), "
            f"so an idle editor uses no CPU.")
    if "session_wall_s" in e2e:
        notes.append(
            f"- **No slow line.** The slowest lines of the session are those after which the whole canvas "
            f"is drawn again (Esc at Load's name prompt, or Yes to Initialize): {top:.0f} µs, about one "
            f"`cv_redraw` plus the line's own polls; the median line takes {med:.1f} µs. The real "
            f"program's wall time also holds its start and the parsing of the "
            f"whole script before the first line runs: with the ignored lines that is "
            f"{(ew - float(e2e['empty_replay_seconds'])) * 1000:.0f} ms of its {ew * 1000:.0f} ms, which is why "
            f"its ratio differs from the in-process one.")
    if desk:
        notes.append(
            "- **Desktop.** Idle, the editor sleeps in the window host's wait for events. While a key "
            "repeats, each repeat moves the cursor (two sprite draws) and presents the rows that changed; "
            "in between it sleeps again. Before the first window nothing waits for a thread: the "
            "display's 10 s limit is an alarm, the Ctrl+C waker is made before the first wait, and "
            "libpng, zlib and the C++ library are linked into the program, so the start is SDL's own "
            "plus the window hidden until the system shows it"
            + (f": {desk[('kalmo', 'map_ms')] / desk[(BARE[0], 'map_ms')]:.2f}× the bare window's time in this run."
               if desk.get(("kalmo", "map_ms")) and desk.get((BARE[0], "map_ms")) else "."))
    doc += notes
    format_doc, format_readme = formats_section(*read_formats(os.path.join(a.results, "formats.txt")))
    doc += format_doc
    browser_doc, browser_readme = browser_section(read_pairs(os.path.join(a.results, "web.txt"))[0])
    doc += browser_doc
    history_doc, history_readme = history_section(read_pairs(os.path.join(a.results, "history.txt"))[0])
    doc += history_doc
    # The kill campaign writes its own section after this report: the last one stays meanwhile.
    old_kills = kept_section(a.doc, KILLS_SECTION)
    if old_kills:
        doc += ["", old_kills]

    doc += ["", "## Changes the benchmarks led to", "",
            "- The window host compared all 96000 plane bytes with the window at every poll once 4 ms had",
            "  passed since the last change: a poll that found nothing cost 1.96 µs, as much as the",
            "  comparison itself (the system's own poll: 11 ns). It now compares at most once a refresh",
            "  interval whether or not anything changed: 0.13 µs a poll.",
            "- At scale 1 the conversion went through a loop over the scale factor for every pixel and read",
            "  the palette through memory the stores might alias: 1.66 ns a pixel, 15.5× a memcpy. The eight",
            "  pixels of a byte are now stored directly from a local palette: 2.3 times as fast (measured",
            "  against the old code in one run: 540 µs → 230 µs for the whole picture; scale 2 about 15%",
            "  faster).",
            "- A save into the file itself (a file with other hard links) wrote the new bytes over the old",
            "  ones with nothing to go back to: killed while it held the file open for writing (30 kills a",
            "  case of `bench/journal_kills.py`, against that code), it left the file neither old nor new 2",
            "  times of 30 at the same size, 24 growing and 16 shrinking. The old bytes now go to a journal",
            "  on the disk first, which the next read puts back: 0 (see above)."]

    doc += ["", "## Commands", "",
            "    ./dev bench                      # everything: installs what is missing, builds, runs, writes this file",
            f"    bench/run BUILD_DIR              # the same in another build tree (./dev bench uses build-bench)",
            "",
            "What bench/run does, step by step (`BUILD_DIR` is the Release tree with `-DKALMO_BENCH=ON`):", "",
            f"    BUILD_DIR/bench/kalmo_bench_draw --benchmark_repetitions={a.repetitions} --benchmark_enable_random_interleaving=true",
            f"    BUILD_DIR/bench/kalmo_bench_present --benchmark_repetitions={a.repetitions} --benchmark_enable_random_interleaving=true",
            f"    bench/gen_script.py {a.requested} 1 > session.kms",
            "    BUILD_DIR/kalmo --headless --script session.kms --log replay.log      # wall time",
            "    BUILD_DIR/bench/kalmo_bench_replay session.kms 5                       # line by line",
            "    xvfb-run -a -s '-screen 0 1280x1024x24' bench/desktop.sh BUILD_DIR/bench/kalmo_bench_first_map BUILD_DIR/kalmo BUILD_DIR/bench/kalmo_bench_bare_window",
            "    bench/formats.py BUILD_DIR/kalmo-convert WORK_DIR                        # font formats",
            "    bench/history.py BUILD_DIR/kalmo WORK_DIR                                # undo depth and memory",
            "    node bench/web_replay.mjs --site build-web/site --kalmo BUILD_DIR/kalmo --script session.kms",
            "    bench/journal_kills.py BUILD_DIR/kalmo-convert WORK_DIR --kills 300 --doc docs/benchmarks.md   # kills during saves",
            "",
            "Settings: BENCH_LINES (session length), BENCH_RUNS (timed runs of each replay), BENCH_STARTS,",
            "BENCH_IDLE_S and BENCH_REPEAT_S (desktop figures), BENCH_DESKTOP=0 (leave the desktop out),",
            "BENCH_FORMAT_RUNS (timed runs of each conversion), BENCH_KILLS (kills of each case; 0 keeps the last figures).",
            "Raw results stay in BUILD_DIR/bench/results.", ""]
    # The fuzzing figures are written by `./dev fuzz`; keep the last ones.
    if os.path.exists(a.doc):
        with open(a.doc) as f:
            old = f.read()
        m = re.search(r"^## Fuzzing\n", old, re.M)
        if m:
            doc += [old[m.start():].rstrip("\n"), ""]
    with open(a.doc, "w") as f:
        f.write("\n".join(doc))

    # ---- README: the Performance section, kept last ----------------------------------
    head = ["## Performance", ""]
    points = []
    if "cv_redraw" in times:
        points.append(f"- Full canvas redraw {fmt_time(times['cv_redraw'])}; pointer moved one dot "
                      f"{fmt_time(times['pointer_one_dot'])}; a pull-down opened and closed "
                      f"{fmt_time(times['pull_down_main'])}.")
    if "present_full/1" in times:
        points.append(f"- Whole picture into window pixels {fmt_time(times['present_full/1'])} "
                      f"({fmt_ratio(pres_r['present_full/1'])} a memcpy of them); only changed rows are converted.")
    if "session_wall_s" in e2e:
        points.append(f"- A {lines}-line scripted session replays at {lines / sw:,.0f} lines/s on the headless "
                      f"host; the slowest line (a full redraw) takes {top:.0f} µs.")
    if desk:
        def v(p, k, fmt):
            x = desk.get((p, k))
            return fmt(x) if x is not None else "n/a"
        points.append(
            "- Under Xvfb (Kalmo / gbdfed / FontForge): idle CPU "
            + " / ".join(v(p, "idle_cpu_percent", lambda x: f"{x:.2f}%") for p, _ in PEERS)
            + "; while an arrow key repeats "
            + " / ".join(v(p, "repeat_cpu_percent", lambda x: f"{x:.2f}%") for p, _ in PEERS)
            + "; peak memory "
            + " / ".join(v(p, "peak_rss_kb", lambda x: f"{x / 1024:.0f} MB") for p, _ in PEERS)
            + "; first window after "
            + " / ".join(v(p, "map_ms", lambda x: f"{x:.0f} ms") for p, _ in PEERS)
            + " (a bare SDL2 window: " + v(BARE[0], "map_ms", lambda x: f"{x:.0f} ms") + ").")
    points += format_readme
    points += browser_readme
    points += history_readme
    section = head + ["Measured by `./dev bench`; the tables, the references and the machine are in",
                      "[docs/benchmarks.md](docs/benchmarks.md).", ""] + points + [""]
    with open(a.readme) as f:
        text = f.read()
    m = re.search(r"^## Performance\n", text, re.M)
    if m:
        rest = text[m.end():]
        nxt = re.search(r"^## ", rest, re.M)
        tail = rest[nxt.start():] if nxt else ""
        text = text[:m.start()] + "\n".join(section) + ("\n" + tail if tail else "")
    else:
        text = text.rstrip("\n") + "\n\n" + "\n".join(section)
    with open(a.readme, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
