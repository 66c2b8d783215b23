#!/usr/bin/env python3
"""A long run of the demo under faults.

Runs the demo headless from its bundle in the sanitized build, with fixed-step frames and a
seeded random input script (taps, drags, the back and menu keys, typed text, soft restarts and
memory warnings). Soft restarts come also during a scene transition, during the news download
that every start begins, and during a login, and each is followed a few frames later by another,
while the loads that every start begins (textures, a model, a skin) are under way. The demo
server is killed and started again now and then, sometimes staying away for a while. The client
writes a line of statistics every --stats-every seconds of game time, and one right after each
memory warning; the run fails on a sanitizer report, a script error, a reconnect that never
came, a counter that counted wrong, no news downloaded, a login that never completed, or a trend
after the first 5 minutes: in the heap in use, in resident memory outside the heap after a
memory warning, or in a count.

    scripts/soak.py BUILD_DIR --minutes 30 [--seed N] [--out DIR] [--stats-every S] [--short]
                    [--wrapper "heaptrack -o FILE"]
    scripts/soak.py --check STATS_CSV [--short]

--short is the quick version `make test` runs: counts fail only when they grow at every sample.
--check judges the stats of a recorded run by the same rules and prints the same table; it ends
with status 1 when they fail. The seed is printed first, so a failing run can be replayed exactly
with --seed. The inputs go to vostel in a file (--input), so a profiler that records the command
line can wrap the run.
"""

import argparse
import csv
import http.server
import math
import os
import random
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

DT = 1.0 / 60.0
WIDTH, HEIGHT = 960, 640
# Window pixels, origin top left.
PLAY_ITEM = (480, 390)
QUIT_ITEM = (480, 470)
# The account and buy items open the account SDK's windows, which hold every input until they
# close: random input stays away from them, and the one login follows its own steps.
ACCOUNT_ITEMS = ((130, 390), (130, 470))
BACK_ITEM = (90, 44)
# The login window over the title, as the account server's demo accounts fill it: its password
# tab, name and password fields, login button, the real-name form's skip, the notice's close
# and the chooser's first row; once logged in, the floating button on the right edge.
PASSWORD_TAB = (480, 183)
NAME_FIELD = (480, 255)
PASSWORD_FIELD = (480, 310)
LOGIN_BUTTON = (480, 407)
SKIP_REAL_NAME = (408, 427)
CLOSE_NOTICE = (480, 450)
FIRST_SUB_ACCOUNT = (480, 262)
FLOATING_BUTTON = (945, 75)
# The fade to the play scene and the slide back to the title last 24 frames.
TRANSITION_FRAMES = 24
# The news page trickles out over about 3 seconds, so a restart soon after a start meets
# its download under way.
NEWS_CHUNKS = 32
NEWS_CHUNK_BYTES = 8192
NEWS_CHUNK_SECONDS = 0.1
# Every start loads the level's pictures, the gem's model and its skin in the background; they
# are under way for a frame or two, so a restart this few frames after another meets them.
LOADS_FRAMES = 3
# Seconds the demo waits before it tries a lost server again.
RETRY_SECONDS = 3
# The growth rules judge the samples after the first SETTLE_SECONDS (start-up, first scenes,
# caches filling) and need at least TREND_SECONDS and TREND_SAMPLES of them, WARNED_SAMPLES of
# them right after a memory warning.
SETTLE_SECONDS = 300
TREND_SECONDS = 600
TREND_SAMPLES = 8
WARNED_SAMPLES = 4
# A series fails when the line through its samples after minute 5 climbs over that span by
# more than the larger of its figure in FLOORS (at least so much, and at least this share of
# its median) and CHANCE_MARGIN times the climb that CHANCE_SHARE of DEALS random deals of its
# scatter about the line to the same times stay under. The figures come from the noise of
# recorded runs (doc/soak.md).
DEALS = 400
CHANCE_SHARE = 0.99
CHANCE_MARGIN = 1.5
FLOORS = {"heap_kib": (1024, 0.0), "outside_heap_kib": (12288, 0.0), "lua_kib": (128, 0.03)}
COUNT_FLOOR = (4, 0.02)
COUNT_COLUMNS = ["lua_kib", "script_refs", "textures", "scheduled", "listeners", "rmi_sessions", "live_refs"]
ERROR_COUNT = re.compile(r"^script errors: (\d+)$")
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def near_quit(x, y):
    # Quit ends the game, which would end the soak; the account windows and the user centre
    # would hold every later input.
    return (any(abs(x - item[0]) < 130 and abs(y - item[1]) < 40 for item in (QUIT_ITEM,) + ACCOUNT_ITEMS)
            or (abs(x - FLOATING_BUTTON[0]) < 50 and abs(y - FLOATING_BUTTON[1]) < 50))


def tap(frame, point):
    return ["--tap", "%d:%d,%d" % (frame, point[0], point[1])]


def restart_inputs(frame, kind, rng):
    """The inputs of one soft restart at `frame` and the frames they need to themselves.

    transition: the title's play item or the play scene's back item just before, whichever
    scene shows, so that the fade to the play scene or the slide to the title is under way;
    download: a second restart soon after, while the start's news download runs; login: the
    login window's password login sent, then the restart, then the login finished in the
    window that outlives it. Every kind's restart is followed one to LOADS_FRAMES frames later
    by another, which meets the loads the game's start began under way."""
    if kind == "transition":
        first, second = (BACK_ITEM, PLAY_ITEM) if rng.random() < 0.5 else (PLAY_ITEM, BACK_ITEM)
        inputs = tap(frame - 40, first) + tap(frame - TRANSITION_FRAMES // 2, second)
        inputs, span = inputs + ["--event", "%d:restart" % frame], (frame - 45, frame + 5)
    elif kind == "download":
        inputs, span = ["--event", "%d:restart" % frame, "--event", "%d:restart" % (frame + 90)], (frame, frame + 95)
    elif kind == "login":
        start = frame - 100
        inputs = (tap(start - 60, BACK_ITEM) + tap(start, ACCOUNT_ITEMS[0]) + tap(start + 40, PASSWORD_TAB)
                  + tap(start + 60, NAME_FIELD) + ["--text", "%d:player1" % (start + 65)]
                  + tap(start + 75, PASSWORD_FIELD) + ["--text", "%d:demo1234" % (start + 80)]
                  + tap(start + 90, LOGIN_BUTTON) + ["--event", "%d:restart" % frame]
                  + tap(start + 270, SKIP_REAL_NAME) + tap(start + 360, CLOSE_NOTICE)
                  + tap(start + 460, FIRST_SUB_ACCOUNT))
        span = (start - 65, start + 500)
    else:
        inputs, span = ["--event", "%d:restart" % frame], (frame, frame)
    loads = frame + rng.randint(1, LOADS_FRAMES)
    return inputs + ["--event", "%d:restart" % loads], (span[0], max(span[1], loads))


def input_script(rng, frames, short):
    """The command-line options of the run's inputs, one game event every so often."""
    options = []
    # Soft restarts and memory warnings, at fixed game times in the short run. Restarts come
    # in kinds, each kind in turn, the login once (a player logged in stays logged in) and
    # first: what the first login sets up for good (the account SDK's windows, its TLS
    # session) is then in place before the growth rules judge, after minute 5.
    restarts = []
    if short:
        restarts = [(int(70 / DT), "transition"), (int(85 / DT), "download")]
    else:
        kinds = ["transition", "download", "login", "plain"]
        rng.shuffle(kinds)
        kinds.remove("login")
        kinds.insert(0, "login")
        at = rng.uniform(120, 300)
        while at < frames * DT - 60:
            restarts.append((int(at / DT), kinds[len(restarts) % len(kinds)]))
            at += rng.uniform(180, 300)
        for index in range(len(restarts)):
            if restarts[index][1] == "login" and index >= len(kinds):
                restarts[index] = (restarts[index][0], "transition")
    reserved = []
    for at, kind in restarts:
        inputs, span = restart_inputs(at, kind, rng)
        options += inputs
        reserved.append(span)
    if short:
        options += ["--event", "%d:memwarn" % int(30 / DT)]
    else:
        at = rng.uniform(60, 180)
        while at < frames * DT:
            options += ["--event", "%d:memwarn" % int(at / DT)]
            at += rng.uniform(60, 180)

    def free(frame):
        return not any(low - 130 <= frame <= high for low, high in reserved)

    frame = 60
    while frame < frames - 30:
        kind = rng.random()
        if not free(frame):
            pass
        elif kind < 0.30:
            x, y = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
            if not near_quit(x, y):
                options += ["--tap", "%d:%.0f,%.0f" % (frame, x, y)]
        elif kind < 0.50:
            options += ["--tap", "%d:%d,%d" % ((frame,) + PLAY_ITEM)]
        elif kind < 0.60:
            options += ["--tap", "%d:%d,%d" % ((frame,) + BACK_ITEM)]
        elif kind < 0.75:
            points = [rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT), rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)]
            if not near_quit(points[0], points[1]) and not near_quit(points[2], points[3]):
                options += ["--drag", "%d:%.0f,%.0f,%.0f,%.0f" % tuple([frame] + points)]
        elif kind < 0.85:
            options += ["--key", "%d:%s" % (frame, rng.choice(["back", "menu"]))]
        else:
            options += ["--text", "%d:%s" % (frame, rng.choice(["hello", "coins", "你好", "x"]))]
        frame += rng.randint(20, 120)
    return options


class Server:
    """The demo server on a fixed port with its total in a state file; started again at will."""

    def __init__(self, build, port, out):
        self.binary = os.path.join(build, "demo", "demo_server")
        self.port = port
        self.state = os.path.join(out, "server-total.txt")
        self.log = open(os.path.join(out, "server.log"), "w")
        self.process = None
        self.copier = None
        self.lifetimes = []  # [start, end or None] in wall seconds

    def start(self):
        for _ in range(50):  # the port can linger a moment after a kill
            self.process = subprocess.Popen([self.binary, "--port", str(self.port), "--state", self.state],
                                            stdout=subprocess.PIPE, stderr=self.log, text=True)
            line = self.process.stdout.readline()
            if line.startswith("demo server listening on "):
                self.copier = threading.Thread(target=self._copy, args=(self.process,), daemon=True)
                self.copier.start()
                self.lifetimes.append([time.monotonic(), None])
                return
            self.process.wait()
            time.sleep(0.2)
        raise RuntimeError("the demo server did not start on port %d" % self.port)

    def _copy(self, process):
        for line in process.stdout:
            self.log.write(line)
            self.log.flush()

    def stop(self, hard=False):
        if self.process is None:
            return
        # Its life ends with the signal: a stopping server closes its sessions before it exits.
        self.lifetimes[-1][1] = time.monotonic()
        self.process.send_signal(signal.SIGKILL if hard else signal.SIGTERM)
        self.process.wait()
        self.copier.join()  # every line the server wrote is in the log
        self.process = None

    def total(self):
        try:
            with open(self.state) as f:
                return int(f.read().strip() or 0)
        except FileNotFoundError:
            return 0


class NewsServer:
    """The news page over HTTP on 127.0.0.1, sent slowly; counts the downloads it began."""

    def __init__(self):
        owner = self
        self.requests = 0

        class Handler(http.server.BaseHTTPRequestHandler):
            def headers_only(self):
                if self.path != "/news":
                    self.send_error(404)
                    return False
                self.send_response(200)
                self.send_header("Content-Length", str(NEWS_CHUNKS * NEWS_CHUNK_BYTES))
                self.end_headers()
                return True

            # The downloader asks for the size first.
            def do_HEAD(self):
                self.headers_only()

            def do_GET(self):
                owner.requests += 1
                if not self.headers_only():
                    return
                try:
                    for _ in range(NEWS_CHUNKS):
                        self.wfile.write(b"n" * NEWS_CHUNK_BYTES)
                        self.wfile.flush()
                        time.sleep(NEWS_CHUNK_SECONDS)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # a restart ended the download

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/news" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class AccountServer:
    """The fake account server with the demo accounts, its settings written into the data root."""

    def __init__(self, build, data):
        script = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "demo", "tools",
                              "account_server.py")
        self.process = subprocess.Popen([sys.executable, script, build, data], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("account server on "):
            self.process.kill()
            self.process.wait()
            raise RuntimeError("the account server did not start: %r" % line)

    def stop(self):
        self.process.stdin.close()
        self.process.stdout.close()
        self.process.wait(timeout=30)


class Client:
    """vostel with its output read line by line and stamped with the wall time of arrival."""

    def __init__(self, build, out, options, env, wrapper=()):
        self.stderr = open(os.path.join(out, "vostel.stderr"), "w")
        self.lines = []
        self.stats_seconds = 0.0
        self.stats_path = options[options.index("--stats") + 1]
        self.process = subprocess.Popen(list(wrapper) + [os.path.join(build, "vostel")] + options,
                                        stdout=subprocess.PIPE, stderr=self.stderr, env=env, text=True,
                                        errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def game_seconds(self):
        """The game time of the last statistics line."""
        try:
            with open(self.stats_path) as f:
                rows = list(csv.DictReader(f))
            if rows:
                self.stats_seconds = float(rows[-1]["seconds"])
        except (OSError, ValueError, KeyError):
            pass
        return self.stats_seconds


def read_rows(path):
    """The stats lines of a run; a line cut short by a killed vostel is left out."""
    rows = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            try:
                for key in list(row):
                    if key not in ("refs_by_class", "event"):
                        row[key] = float(row[key])
                row["classes"] = dict((name, int(count)) for name, count in
                                      (item.rsplit("=", 1) for item in row["refs_by_class"].split(";") if item))
            except (TypeError, ValueError, AttributeError, KeyError):
                continue
            rows.append(row)
    return rows


def least_minutes(every_seconds):
    """The shortest run the growth rules can judge with a sample every so many seconds."""
    return (SETTLE_SECONDS + max(TREND_SECONDS, TREND_SAMPLES * every_seconds)) / 60


def percentile(values, share):
    """The value below which `share` of the values lie, between the two nearest samples."""
    ordered = sorted(values)
    at = share * (len(ordered) - 1)
    low = int(at)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (at - low)


def growth_along(times, pairs, values):
    """The growth over the span of the line whose slope is the median of the slopes between
    every two samples: a single sample cannot move it, and in a count that jumps between two
    levels (the scene a sample met) the pairs of one level agree on it."""
    slopes = sorted((values[j] - values[i]) / gap for i, j, gap in pairs)
    middle = len(slopes) // 2
    slope = slopes[middle] if len(slopes) % 2 else (slopes[middle - 1] + slopes[middle]) / 2
    return slope * (times[-1] - times[0])


def judge_series(name, points):
    """A table line (name, median, growth, late growth, limit, verdict) and whether it grew.

    How far a line through a few samples climbs by chance depends on how the series moves
    (a count that swings, one that jumps between two scenes' levels, one that holds still):
    the limit is the larger of the kind's figure in FLOORS and CHANCE_MARGIN times the growth
    that CHANCE_SHARE of DEALS random deals of what is left of the samples once the line is
    taken off, to the same times, stay under. A steady growth is far past it: only its own
    order sorts them by time. A leak also keeps growing, where a cache that fills, a step
    that stays or an allocator that settles levels off: the line through the second half of
    the samples, stretched over the whole span, must pass the limit as well."""
    times = [t for t, _ in points]
    values = [v for _, v in points]
    level = percentile(values, 0.5)
    floor_abs, floor_share = FLOORS.get(name, COUNT_FLOOR)
    figure = max(floor_abs, floor_share * abs(level))
    if min(values) == max(values) or times[-1] == times[0]:
        return (name, level, 0.0, 0.0, figure, "ok"), False

    def pairs_of(first):
        return [(i, j, times[j] - times[i]) for i in range(first, len(times)) for j in range(i + 1, len(times))
                if times[j] > times[i]]

    pairs = pairs_of(0)
    span = times[-1] - times[0]
    growth = growth_along(times, pairs, values)
    # What is left of each sample once the line is taken off, dealt to the times at random.
    slope = growth / span
    left = [v - slope * t for t, v in points]
    rng = random.Random(len(values))
    dealt = []
    for _ in range(DEALS):
        rng.shuffle(left)
        dealt.append(growth_along(times, pairs, left))
    limit = max(figure, CHANCE_MARGIN * percentile(dealt, CHANCE_SHARE))
    half = next(i for i, t in enumerate(times) if t >= times[0] + span / 2)
    late = [(i - half, j - half, gap) for i, j, gap in pairs_of(half)]
    late_growth = growth_along(times[half:], late, values[half:]) * span / (times[-1] - times[half]) if late else 0.0
    grew = growth > limit and late_growth > limit
    return (name, level, growth, late_growth, limit, "grew" if grew else "ok"), grew


def check_counts(rows, short):
    """Table lines and the failures of the growth rules."""
    if not rows:
        return [], ["no stats were written"]
    names = ["resident_kib", "heap_kib"] + COUNT_COLUMNS
    classes = sorted(set(name for row in rows for name in row["classes"]))

    def value(row, name):
        return row[name] if name in row else row["classes"].get(name, 0)

    if short:
        failures = []
        table = []
        for name in names + classes:
            values = [value(row, name) for row in rows]
            rising = len(values) >= 3 and all(b > a for a, b in zip(values[1:], values[2:]))
            if rising and name not in ("resident_kib", "heap_kib", "lua_kib"):
                failures.append("%s grows at every sample: %s" % (name, values))
            if name in names:
                table.append((name, values[0], max(values), values[-1], "rising" if rising else "ok"))
        return table, failures

    end = rows[-1]["seconds"]
    if end < SETTLE_SECONDS:
        return [], ["the stats end at game minute %.1f, before minute %d: no growth rule can judge them" %
                    (end / 60, SETTLE_SECONDS // 60)]
    judged = [row for row in rows if row["seconds"] >= SETTLE_SECONDS]
    every = percentile([b["seconds"] - a["seconds"] for a, b in zip(rows, rows[1:]) if not b["event"]] or [60], 0.5)
    if end - judged[0]["seconds"] < TREND_SECONDS or len(judged) < TREND_SAMPLES:
        return [], ["%.1f game minutes are too few for the growth rules: they need at least %g (%d to settle, "
                    "then %d minutes and %d samples to see a trend)" %
                    (end / 60, least_minutes(every), SETTLE_SECONDS // 60, TREND_SECONDS // 60, TREND_SAMPLES)]

    # A sample taken during a scene transition holds both scenes (their cameras, listeners,
    # labels, textures): the rules skip it, a leak shows at the samples around it all the same.
    settled = [row for row in judged
               if not any(name.startswith("gx::Transition") and count for name, count in row["classes"].items())]
    heap_known = all(row["heap_kib"] >= 0 for row in rows)
    table = []
    failures = []

    def grew(line):
        unit = " KiB" if line[0].endswith("_kib") else ""
        return "%s grew by %.0f%s after minute %d and by %.0f%s over the second half stretched to the whole, " \
               "past its limit of %.0f%s" % (line[0], line[2], unit, SETTLE_SECONDS // 60, line[3], unit, line[4], unit)

    # Resident memory also holds free heap the allocator keeps, which a memory warning gives
    # back: it is judged at the samples right after a warning, less the heap in use, so what
    # grows there is memory outside the heap (thread stacks, mapped files, the GL driver's) or
    # heap the allocator could not give back.
    warned = [row for row in judged if row["event"] == "memwarn"]
    if len(warned) < WARNED_SAMPLES:
        failures.append("%d memory warnings after minute %d: resident memory needs %d" %
                        (len(warned), SETTLE_SECONDS // 60, WARNED_SAMPLES))
    else:
        outside = [(row["seconds"], row["resident_kib"] - (row["heap_kib"] if heap_known else 0)) for row in warned]
        line, rose = judge_series("outside_heap_kib", outside)
        table.append(line)
        if rose:
            failures.append("resident memory outside the heap after a memory warning (%s)" % grew(line))
    for name in names[1:] + classes:
        if name == "heap_kib" and not heap_known:
            continue
        line, rose = judge_series(name, [(row["seconds"], value(row, name)) for row in settled])
        if rose:
            failures.append(grew(line))
        if rose or name in names:
            table.append(line)
    return table, failures


def print_table(table, short):
    header = ("count", "first", "max", "last", "") if short else ("count", "median after 5 min", "growth after 5 min",
                                                                  "second half x2", "limit", "")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in table:
        cells = [row[0]] + ["" if v is None else "%.0f" % v for v in row[1:-1]] + [row[-1]]
        print("| " + " | ".join(cells) + " |")


def finish(status, rows, short, failures, what, summary=None, plot_path=None):
    """Prints the growth rules' table and the verdict, how vostel ended first among the
    failures; 0 when the run passed, 1 when not."""
    table, count_failures = check_counts(rows, short)
    failures = ([ended(status)] if status else []) + failures + count_failures
    if summary:
        print(summary)
    print_table(table, short)
    if rows and plot_path:
        plot(rows, plot_path)
    if failures:
        print("soak: FAILED (%s)" % what)
        for failure in failures:
            print("  " + failure)
        return 1
    print("soak: passed (%s)" % what)
    return 0


def ended(status):
    if status < 0:
        try:
            return "vostel was killed by signal %d (%s)" % (-status, signal.Signals(-status).name)
        except ValueError:
            return "vostel was killed by signal %d" % -status
    return "vostel ended with status %d" % status


def plot(rows, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("soak: no matplotlib (scripts/install-deps.sh --soak); no plot written")
        return
    minutes = [row["seconds"] / 60 for row in rows]
    figure, (memory, counts) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    memory.plot(minutes, [row["resident_kib"] / 1024 for row in rows], label="resident MiB")
    warned = [row for row in rows if row["event"] == "memwarn"]
    memory.plot([row["seconds"] / 60 for row in warned], [row["resident_kib"] / 1024 for row in warned], "v",
                label="resident after a memory warning")
    memory.plot(minutes, [row["heap_kib"] / 1024 for row in rows], label="heap in use MiB")
    memory.plot([row["seconds"] / 60 for row in warned], [(row["resident_kib"] - row["heap_kib"]) / 1024
                                                          for row in warned], "^",
                label="resident outside the heap after a warning")
    memory.plot(minutes, [row["lua_kib"] / 1024 for row in rows], label="Lua MiB")
    memory.set_ylabel("MiB")
    memory.legend()
    for name in COUNT_COLUMNS[1:]:
        counts.plot(minutes, [row[name] for row in rows], label=name)
    counts.set_yscale("symlog")
    counts.set_xlabel("game minutes")
    counts.legend(fontsize="small", ncol=3)
    figure.tight_layout()
    figure.savefig(path, dpi=80)
    print("soak: plot written to %s" % path)


def check(path, short):
    """Judges the stats of a recorded run by the growth rules: 0 when they pass, 1 when not."""
    try:
        rows = read_rows(path)
    except OSError as error:
        print("soak: cannot read %s: %s" % (path, error.strerror))
        return 1
    summary = "soak: %.1f game minutes, %d samples" % (rows[-1]["seconds"] / 60, len(rows)) if rows else None
    return finish(0, rows, short, [], path, summary)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--out")
    parser.add_argument("--stats-every", type=float, default=60)
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--wrapper", default="", help="a command that runs vostel, such as a heap profiler")
    parser.add_argument("--check", metavar="STATS_CSV", help="judge a recorded run's stats by the growth rules")
    args = parser.parse_args()
    if args.check:
        return check(args.check, args.short)
    if args.build is None:
        parser.error("a build directory, or --check STATS_CSV")
    if not args.short and args.minutes < least_minutes(args.stats_every):
        parser.error("--minutes %g is too few for the growth rules: with a sample every %g s they need at least %g "
                     "(--short judges a shorter run by its own rule)" %
                     (args.minutes, args.stats_every, least_minutes(args.stats_every)))

    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print("soak: seed %d (replay with --seed %d)" % (seed, seed), flush=True)
    rng = random.Random(seed)
    out = os.path.abspath(args.out or os.path.join(args.build, "soak"))
    os.makedirs(out, exist_ok=True)
    build = os.path.abspath(args.build)
    frames = int(args.minutes * 60 / DT)
    stats = os.path.join(out, "soak.csv")
    # Every run starts as a fresh install: a data root kept from an earlier run holds its saved
    # login and settings, which change what the same inputs meet, so a seed would not replay.
    data = os.path.join(out, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    for leftover in ("server-total.txt", "soak.csv"):
        if os.path.exists(os.path.join(out, leftover)):
            os.remove(os.path.join(out, leftover))

    port = free_port()
    server = Server(build, port, out)
    server.start()
    news = NewsServer()
    script = input_script(rng, frames, args.short)
    logs_in = "%d,%d" % (FIRST_SUB_ACCOUNT[0], FIRST_SUB_ACCOUNT[1]) in " ".join(script)
    accounts = AccountServer(build, data) if logs_in else None
    # A small quarantine keeps the sanitizer's own memory from hiding the program's growth.
    env = dict(os.environ, ASAN_OPTIONS="quarantine_size_mb=16:" + os.environ.get("ASAN_OPTIONS", ""),
               VOSTEL_BUNDLE_DIR=os.path.join(build, "demo", "bundle"), VOSTEL_DATA_ROOT=data,
               DEMO_SERVER="127.0.0.1:%d" % port, DEMO_NEWS=news.url)
    env.pop("VOSTEL_CHANNEL_ANSWERS", None)
    inputs = os.path.join(out, "input.txt")
    with open(inputs, "w") as f:
        f.write("".join("%s %s\n" % (option, value) for option, value in zip(script[::2], script[1::2])))
    options = ["--headless", "--samples", "0", "--frames", str(frames), "--stats", stats, "--stats-every",
               str(args.stats_every), "--input", inputs]
    started = time.monotonic()
    client = Client(build, out, options, env, shlex.split(args.wrapper))

    # The server goes away about every two minutes of game time (once in the short run), for
    # a few seconds or, now and then, for half a minute.
    next_drop = 45 if args.short else rng.uniform(90, 150)
    while client.process.poll() is None:
        time.sleep(0.5)
        if client.game_seconds() < next_drop or server.process is None:
            continue
        time.sleep(rng.uniform(0, 5))
        server.stop(hard=rng.random() < 0.5)
        away = rng.uniform(20, 40) if rng.random() < 0.3 else rng.uniform(2, 8)
        print("soak: server dropped at game second %.0f for %.0f s" % (client.stats_seconds, away), flush=True)
        deadline = time.monotonic() + away
        while time.monotonic() < deadline and client.process.poll() is None:
            time.sleep(0.2)
        server.start()
        next_drop = 10 ** 9 if args.short else client.game_seconds() + rng.uniform(90, 150)
    status = client.process.wait()
    client.reader.join()
    client.stderr.close()
    server.stop()
    news.stop()
    if accounts:
        accounts.stop()
    print("soak: %s" % (ended(status) if status else "vostel ended normally"), flush=True)

    failures = []
    with open(os.path.join(out, "vostel.stderr"), errors="replace") as f:
        errors = f.read()
    with open(os.path.join(out, "vostel.log"), "w") as f:
        f.write("\n".join(line for _, line in client.lines) + "\n")
    for mark in SANITIZER_MARKS:
        if mark in errors:
            failures.append("sanitizer report (%s) in vostel.stderr" % mark)
    # vostel's last line counts the script errors it saw, those the demo's handler reported and
    # those the engine wrote itself; a run cut short has no such line, and its error lines count.
    script_errors = [line for _, line in client.lines if "script error: " in line]
    counts = [int(m.group(1)) for _, line in client.lines for m in [ERROR_COUNT.match(line)] if m]
    count = counts[-1] if counts else len(script_errors)
    if count:
        failures.append("%d script errors, the first: %s" % (count, script_errors[0] if script_errors else "?"))
    elif not counts and status == 0:
        failures.append("vostel ended without its script error count")

    # Restarts met the news download under way, and the runs they started fetched it again.
    if not any(line.endswith("news downloaded") for _, line in client.lines):
        failures.append("no start downloaded the news (%d requests)" % news.requests)
    # The login sent before a restart ends in the window that outlived it.
    if logs_in and not any("US_LOGIN_CALLBACK" in line for _, line in client.lines):
        failures.append("the login begun before a restart never completed")

    # Every server life long enough for a retry saw the client connect again.
    connected = [at for at, line in client.lines if line.endswith("server connected")]
    last_line = client.lines[-1][0] if client.lines else 0.0
    # The server's lives and the client's lines about it on one clock, for a failure below.
    with open(os.path.join(out, "timeline.txt"), "w") as f:
        events = [(start, "server up") for start, _ in server.lifetimes]
        events += [(end, "server down") for _, end in server.lifetimes if end is not None]
        events += [(at, line) for at, line in client.lines if "server " in line or "coin collected" in line]
        for at, line in sorted(events, key=lambda event: event[0]):
            f.write("%9.1f %s\n" % (at - started, line))
    for start, end in server.lifetimes:
        window_end = min(end or last_line, last_line)
        if window_end - start > 4 * RETRY_SECONDS + 10 and not any(start <= at <= window_end for at in connected):
            failures.append("no reconnect in a server life of %.0f s (from %.0f s after vostel started; "
                            "timeline.txt)" % (window_end - start, start - started))
    # A session that drops while its server runs is the client's or the server's fault.
    for at, line in client.lines:
        if "server closed" in line and any(start + 1 < at < (end or at + 1) - 1 for start, end in server.lifetimes):
            failures.append("the session closed while the server was up: %s" % line)

    # The counter: nothing the server added is lost, and it never holds more than the client
    # collected. A server killed between storing a total and logging it holds one coin more
    # than its log shows, so the stored total may exceed the logged sum, never the collected.
    with open(os.path.join(out, "server.log")) as f:
        added = sum(int(m.group(1)) for m in re.finditer(r"^collect (\d+) -> \d+$", f.read(), re.M))
    collected = sum(1 for _, line in client.lines if "coin collected" in line)
    if server.total() < added:
        failures.append("the server holds %d coins but added %d" % (server.total(), added))
    if server.total() > collected:
        failures.append("the server counted %d coins of the %d collected" % (server.total(), collected))

    try:
        rows = read_rows(stats)
    except OSError:
        rows = []
    summary = "soak: %.0f game minutes, %d server lives, %d reconnects, %d coins collected, %d counted" % (
        rows[-1]["seconds"] / 60 if rows else 0, len(server.lifetimes), len(connected), collected, server.total())
    return finish(status, rows, args.short, failures, "seed %d" % seed, summary, os.path.join(out, "soak.png"))


if __name__ == "__main__":
    sys.exit(main())
