#!/usr/bin/env python3
"""Runs every matched deck pair through our whole road (build/bin/halvard run
DECK) and through gnucap, interleaved (ours, gnucap, ours saving every node,
ours, gnucap ...), and prints the median wall time and peak memory of each
side with their ratios (both sides writing the same nodes), our figures when
we write every node, the time steps both took, and whether the waveforms
agree.

    run.py [--build DIR] [--reps N] [--work DIR] [FAMILY[:SIZE] ...]
"""
import argparse
import bisect
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache folder beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import write_decks  # noqa: E402

VOLTAGE_TOLERANCE = 1e-5  # ladder and mesh, at the other side's printed points
PERIOD_TOLERANCE = 0.01  # ring, relative
SKIPPED_PERIODS = 3  # the ring's start-up, before the period settles

TIME = "/usr/bin/time"
SCALE = {"f": 1e-15, "p": 1e-12, "n": 1e-9, "u": 1e-6, "m": 1e-3, "k": 1e3, "meg": 1e6, "g": 1e9, "t": 1e12}
NUMBER = re.compile(r"^([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)([a-zA-Z]*)$")


def run_child(cmd, cwd, stdout):
    """Wall time in seconds, peak resident memory in KiB and exit status of
    one whole process. The peak is taken by time(1): a child forked from this
    script would start from the script's own peak."""
    usage = stdout + ".rusage"
    with open(stdout, "wb") as out:
        start = time.perf_counter()
        rc = subprocess.call([TIME, "-f", "%M", "-o", usage] + cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
        wall = time.perf_counter() - start
    with open(usage) as f:
        rss = int(f.read().split()[-1])
    return wall, rss, rc


def number(text):
    m = NUMBER.match(text)
    if not m: return None
    suffix = m.group(2).lower()
    if suffix and suffix not in SCALE: return None
    return float(m.group(1)) * SCALE.get(suffix, 1.0)


def read_theirs(path):
    """Printed columns by node name, the time column, and the step counts."""
    times, columns, names, steps = [], {}, None, None
    with open(path) as f:
        for line in f:
            cells = line.split()
            if not cells: continue
            if cells[0] == "#Time":
                names = [c[2:-1].lower() if c.lower().startswith("v(") else c.lower() for c in cells[1:]]
                columns = {n: [] for n in names}
                continue
            m = re.search(r"transient timesteps: accepted=(\d+), rejected=(\d+)", line)
            if m: steps = (int(m.group(1)), int(m.group(2)))
            if names is None or len(cells) != len(names) + 1: continue
            values = [number(c) for c in cells]
            if None in values: continue
            times.append(values[0])
            for n, v in zip(names, values[1:]):
                columns[n].append(v)
    return times, columns, steps


def read_ours(folder, name):
    """Our viewer's transient CSV: the first column is time whatever its name,
    the node columns found by name."""
    csvs = [f for f in os.listdir(folder) if f.startswith(name + "_") and f.endswith(".csv") and "Transient" in f]
    if len(csvs) != 1: raise RuntimeError(f"{folder}: expected one transient CSV, found {csvs}")
    with open(os.path.join(folder, csvs[0]), newline="") as f:
        rows = csv.reader(f)
        header = [h.strip().lower() for h in next(rows)]
        data = [[float(c) for c in row] for row in rows if row]
    times = [r[0] for r in data]
    index = {h: i for i, h in enumerate(header) if i > 0}
    return times, lambda node: [r[index[node.lower()]] for r in data] if node.lower() in index else None


def read_our_steps(folder, name):
    try:
        with open(os.path.join(folder, name + ".sim")) as f: text = f.read()
    except OSError:
        return None
    acc = re.search(r"Accepted timepoints\s*=\s*(\d+)", text)
    rej = re.search(r"Rejected timepoints\s*=\s*(\d+)", text)
    return (int(acc.group(1)), int(rej.group(1))) if acc and rej else None


def at(times, values, t):
    """Our waveform at time t: the cubic through the four nearest of our
    points (the source is smooth, so nothing bends between them)."""
    i = bisect.bisect_left(times, t)
    if i < len(times) and times[i] == t: return values[i]
    lo = max(0, min(i - 2, len(times) - 4))
    xs, ys = times[lo:lo + 4], values[lo:lo + 4]
    total = 0.0
    for k in range(len(xs)):
        term = ys[k]
        for m in range(len(xs)):
            if m != k: term *= (t - xs[m]) / (xs[k] - xs[m])
        total += term
    return total


def rising_period(times, values, level):
    """Mean period of the rising crossings of level, the start-up skipped."""
    cross = []
    for k in range(1, len(times)):
        if values[k - 1] < level <= values[k]:
            cross.append(times[k - 1] + (level - values[k - 1]) * (times[k] - times[k - 1]) / (values[k] - values[k - 1]))
    cross = cross[SKIPPED_PERIODS:]
    return (cross[-1] - cross[0]) / (len(cross) - 1) if len(cross) > 2 else None


def check(deck, ours_times, our_column, their_times, their_columns):
    """Answers (passed, text) for the waveform agreement."""
    if deck["family"] == "ring":
        ours, theirs = our_column("n1"), their_columns.get("n1")
        if not ours or not theirs: return False, "n1 missing"
        p_ours, p_theirs = rising_period(ours_times, ours, 2.5), rising_period(their_times, theirs, 2.5)
        if not p_ours or not p_theirs: return False, "no oscillation"
        rel = p_ours / p_theirs - 1
        return abs(rel) <= PERIOD_TOLERANCE, f"period {p_ours * 1e9:.4g} ns vs {p_theirs * 1e9:.4g} ns ({rel:+.2%})"
    worst, where = 0.0, ""
    for node in deck["printed"]:
        ours, theirs = our_column(node), their_columns.get(node.lower())
        if ours is None or theirs is None: return False, f"{node} missing"
        for t, v in zip(their_times, theirs):
            d = abs(at(ours_times, ours, t) - v)
            if d > worst: worst, where = d, f"{node} at {t:.4g} s"
    return worst <= VOLTAGE_TOLERANCE, f"max |dv| {worst:.2e} V ({where})" if where else "max |dv| 0"


def run_deck(deck, halvard, reps):
    """The row of one deck; a run that fails ends the deck's runs and is shown
    in the row."""
    folder, name = deck["folder"], deck["name"]
    ours, theirs, every = ({"wall": [], "rss": []} for _ in range(3))
    row = {"name": name, "ours_steps": None, "theirs_steps": None}
    for _ in range(reps):
        for label, side, cmd, deckfile in (("ours", ours, [halvard, "run", deck["ours"]], deck["ours"]),
                                           ("gnucap", theirs, ["gnucap", "-b", deck["theirs"]], deck["theirs"]),
                                           ("ours (every node)", every, [halvard, "run", deck["all"]], deck["all"])):
            wall, rss, rc = run_child(cmd, os.path.dirname(deckfile), deckfile + ".out")
            if rc != 0: return {**row, "passed": False, "check": f"{label} exited {rc}, see {deckfile}.out"}
            side["wall"].append(wall)
            side["rss"].append(rss)
    row.update(ours_s=statistics.median(ours["wall"]), theirs_s=statistics.median(theirs["wall"]),
               ours_mib=statistics.median(ours["rss"]) / 1024, theirs_mib=statistics.median(theirs["rss"]) / 1024,
               all_s=statistics.median(every["wall"]), all_mib=statistics.median(every["rss"]) / 1024,
               ours_steps=read_our_steps(folder, name))
    their_times, their_columns, row["theirs_steps"] = read_theirs(deck["theirs"] + ".out")
    try:
        ours_times, our_column = read_ours(folder, name)
        row["passed"], row["check"] = check(deck, ours_times, our_column, their_times, their_columns)
    except (RuntimeError, ValueError) as e:
        row["passed"], row["check"] = False, str(e)
    return row


def steps_text(steps):
    return f"{steps[0]}/{steps[1]}" if steps else "?"


def print_table(rows, reps):
    print(f"\nmedian of {reps} interleaved runs, whole process; both sides write the same nodes, 'all' is ours"
          " writing every node; steps are accepted/rejected\n")
    head = ("deck", "ours s", "gnucap s", "time x", "ours MiB", "gnucap MiB", "mem x", "all s", "all MiB",
            "ours steps", "gnucap steps", "waveforms")

    def cells(r):
        if "ours_s" not in r: return (r["name"], *["-"] * 10, "FAILED: " + r["check"])
        return (r["name"], f"{r['ours_s']:.3f}", f"{r['theirs_s']:.3f}", f"{r['ours_s'] / r['theirs_s']:.2f}",
                f"{r['ours_mib']:.1f}", f"{r['theirs_mib']:.1f}", f"{r['ours_mib'] / r['theirs_mib']:.2f}",
                f"{r['all_s']:.3f}", f"{r['all_mib']:.1f}",
                steps_text(r["ours_steps"]), steps_text(r["theirs_steps"]),
                ("ok: " if r["passed"] else "DIFFER: ") + r["check"])

    table = [head] + [cells(r) for r in rows]
    widths = [max(len(row[c]) for row in table) for c in range(len(head))]
    for k, row in enumerate(table):
        print("  ".join(cell.ljust(w) if c in (0, len(head) - 1) else cell.rjust(w)
                        for c, (cell, w) in enumerate(zip(row, widths))).rstrip())
        if k == 0: print("  ".join("-" * w for w in widths))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"), help="our build folder")
    parser.add_argument("--reps", type=int, default=3, help="runs of each side per deck")
    parser.add_argument("--work", help="folder for the decks and results (default: a new temporary one, removed)")
    parser.add_argument("decks", nargs="*", help="FAMILY or FAMILY:SIZE (default: all)")
    args = parser.parse_args()
    halvard = os.path.abspath(os.path.join(args.build, "bin", "halvard"))
    if not os.access(halvard, os.X_OK): sys.exit(f"{halvard} not found: build first")
    if not shutil.which("gnucap") or not os.access(TIME, os.X_OK): sys.exit("gnucap or time(1) missing: run setup.sh")
    work = args.work or tempfile.mkdtemp(prefix="gnucap-bench-")
    rows = []
    try:
        for family, size in write_decks.parse_selection(args.decks):
            deck = write_decks.write_pair(work, family, size)
            rows.append(run_deck(deck, halvard, args.reps))
            print(f"{deck['name']}: {rows[-1]['check']}", file=sys.stderr, flush=True)
    finally:
        if not args.work: shutil.rmtree(work, ignore_errors=True)
    print_table(rows, args.reps)
    return 0 if all(r["passed"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
