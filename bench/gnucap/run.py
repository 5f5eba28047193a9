#!/usr/bin/env python3
"""Runs every matched deck pair through our whole road (build/bin/halvard run
DECK) and through gnucap, interleaved (ours, gnucap, ours saving every node,
ours, gnucap ...), and prints the median wall time and peak memory of each
side with their ratios (both sides writing the same nodes), our figures when
we write every node, the time steps both took, and whether the waveforms
agree. The ring and the LC line are first tightened on each side until it
is within its bound of a tight run, and timed there.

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
PERIOD_TOLERANCE = 0.01  # ring, relative, between the sides and to the tight run
SKIPPED_PERIODS = 3  # the ring's start-up, before the period settles
RING_TIGHT = (1e-6, 4000)  # reltol and points a period of the ring's reference run (ours)
# The ring at equal accuracy: both sides tightened alike, the print step (which
# bounds both sides' steps) a rung at a time, until each side's period is
# within PERIOD_TOLERANCE of the tight run; its time there is its figure.
RING_LADDER = (400, 800, 1600, 3200)  # points a period
# The adder's sums once settled, at the other side's printed points: reltol
# times the supply, as far as the other side wanders about the rails there.
ADDER_TOLERANCE = 5e-3
ADDER_SETTLE = 60e-9  # after a phase's edges, when its sums are checked
# The LC line: both sides tightened alike, a step of this ladder at a time
# (reltol first, then the step bound), until each lands within LC_ACCURACY of
# the reference's swing at every point it wrote; its time there is its figure.
LC_REFERENCE = (1e-5, 2e-12)  # ours
LC_PEER_AGREEMENT = 0.1  # V, the other side's run at the reference settings
LC_ACCURACY = 0.01
LC_LADDER = ((1e-3, 10e-12), (1e-4, 10e-12), (1e-5, 10e-12), (1e-5, 5e-12), (1e-5, 2e-12))
# The decks run as a user would, at default settings: each side's own
# truncation error is what the bound allows for (V).
TOLERANCES = {"opamp": 2e-4, "bridge": 5e-3, "pwlmesh": 1e-4, "rlc": 1e-6, "diffpair": 1e-4, "startup": 1e-6}
# The op-amp from 20 us on: the other side's first steps are its 100 ns print
# step, and its trapezoidal rule rings there (the output some 2 mV about its
# operating point, dying out over 20 us); ours starts at 1 ns and does not.
SETTLE = {"opamp": 20e-6}
SWEEP_AGREEMENT = 1e-8  # AC and DC points, relative: the other side prints ten digits
EDGE_AGREEMENT = 0.01  # the inverters' crossings, of their delay from the input's edge
EDGE_FLOOR = 0.1e-9  # s, the delay the first stages' crossings are measured against
ALL_TARGET = 0.8  # ours writing every node against the other side's time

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


def their_column(cell):
    """A printed column's name as ours: v(x) is x, vr(x) and vi(x) are x.re
    and x.im."""
    cell = cell.lower()
    for head, tail in (("v(", ""), ("vr(", ".re"), ("vi(", ".im")):
        if cell.startswith(head) and cell.endswith(")"): return cell[len(head):-1] + tail
    return cell


def read_theirs(path):
    """Printed columns by node name, the time column, and the step counts."""
    times, columns, names, steps = [], {}, None, None
    with open(path) as f:
        for line in f:
            cells = line.split()
            if not cells: continue
            if cells[0].startswith("#") and names is None:
                names = [their_column(c) for c in cells[1:]]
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


# The words of our chart titles by analysis, which name its CSV.
CHART_WORDS = {"tran": "Transient", "ac": "AC", "dc": "DC", "op": "Operating"}


def read_ours(folder, name, kind="tran"):
    """Our viewer's CSV of the analysis: the first column is the sweep
    whatever its name, the node columns found by name."""
    csvs = [f for f in os.listdir(folder) if f.startswith(name + "_") and f.endswith(".csv") and
            CHART_WORDS[kind] in f]
    if len(csvs) != 1: raise RuntimeError(f"{folder}: expected one {kind} CSV, found {csvs}")
    with open(os.path.join(folder, csvs[0]), newline="") as f:
        rows = csv.reader(f)
        header = [h.strip().lower() for h in next(rows)]
        data = [[float(c) for c in row] for row in rows if row]
    times = [r[0] for r in data]
    index = {h: i for i, h in enumerate(header) if i > 0}
    # A node of a number is headed V(1).
    column = lambda node: index.get(node.lower(), index.get(f"v({node.lower()})"))
    return times, lambda node: [r[column(node)] for r in data] if column(node) is not None else None


def read_our_steps(folder, name):
    try:
        with open(os.path.join(folder, name + ".sim")) as f: text = f.read()
    except OSError:
        return None
    acc = re.search(r"Accepted timepoints\s*=\s*(\d+)", text)
    rej = re.search(r"Rejected timepoints\s*=\s*(\d+)", text)
    return (int(acc.group(1)), int(rej.group(1))) if acc and rej else None


def read_our_causes(folder, name):
    """Our run's step control: the transient iterations and where the Newton
    iterations and the rejected time points went (per cause and device kind),
    as its statistics list them."""
    try:
        with open(os.path.join(folder, name + ".sim")) as f: text = f.read()
    except OSError:
        return None
    iterations = re.search(r"Transient iterations\s*=\s*(\d+)", text)
    causes = {key: m.group(1) for key in ("Newton iterations", "Rejected timepoints")
              for m in [re.search(key + r" by cause: (.*)", text)] if m}
    return {"iterations": int(iterations.group(1)) if iterations else None, **causes}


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
    family = deck["family"]
    if family == "adder": return check_adder(deck, ours_times, our_column, their_times, their_columns)
    if family == "inverters": return check_edges(deck, ours_times, our_column, their_times, their_columns)
    if deck["kind"] != "tran": return check_points(deck, ours_times, our_column, their_times, their_columns)
    worst, where = 0.0, ""
    settle = SETTLE.get(family, 0.0)
    for node in deck["printed"]:
        ours, theirs = our_column(node), their_columns.get(node.lower())
        if ours is None or theirs is None: return False, f"{node} missing"
        for t, v in zip(their_times, theirs):
            if t < settle: continue
            d = abs(at(ours_times, ours, t) - v)
            if d > worst: worst, where = d, f"{node} at {t:.4g} s"
    tolerance = TOLERANCES.get(family, VOLTAGE_TOLERANCE)
    return worst <= tolerance, f"max |dv| {worst:.2e} V ({where})" if where else "max |dv| 0"


def check_points(deck, ours_x, our_column, their_x, their_columns):
    """A sweep (AC, DC, an operating point): both sides at the same points,
    each printed column within its bound (AC by its real and imaginary
    parts)."""
    if len(ours_x) != len(their_x): return False, f"{len(ours_x)} points against {len(their_x)}"
    # An operating point has no sweep (the other side prints its temperature).
    worst_x = max((abs(a - b) / max(abs(b), 1e-300) for a, b in zip(ours_x, their_x)), default=0.0)
    if deck["kind"] != "op" and worst_x > SWEEP_AGREEMENT:
        return False, f"sweep points apart by {worst_x:.1e} (relative)"
    parts = (".re", ".im") if deck["kind"] == "ac" else ("", )
    worst, where = 0.0, ""
    for node in deck["printed"]:
        for part in parts:
            ours, theirs = our_column(node + part), their_columns.get((node + part).lower())
            if ours is None or theirs is None: return False, f"{node}{part} missing"
            for x, a, b in zip(their_x, ours, theirs):
                if abs(a - b) > worst: worst, where = abs(a - b), f"{node}{part} at {x:.4g}"
    tolerance = TOLERANCES[deck["family"]]
    return worst <= tolerance, f"{len(their_x)} points, max |dv| {worst:.2e} V ({where})" if where else "max |dv| 0"


def crossings(times, values, level):
    """Times where the waveform crosses level, either way, by straight lines."""
    found = []
    for k in range(1, len(times)):
        a, b = values[k - 1] - level, values[k] - level
        if (a < 0) != (b < 0):
            found.append(times[k - 1] + a * (times[k] - times[k - 1]) / (a - b))
    return found


def check_edges(deck, ours_times, our_column, their_times, their_columns):
    """The inverters: where both sides' waveforms sit between edges they are
    the same logic level, so what is compared is when each node crosses
    mid-supply: the same number of times on both sides, each crossing
    within EDGE_AGREEMENT of the other side's relative to its delay from the
    input's edge (n0 of the other side, which both drive alike)."""
    worst, where, edges = 0.0, "", 0
    source = crossings(their_times, their_columns["n0"], 2.5)
    for node in deck["printed"]:
        ours, theirs = our_column(node), their_columns.get(node.lower())
        if ours is None or theirs is None: return False, f"{node} missing"
        a, b = crossings(ours_times, ours, 2.5), crossings(their_times, theirs, 2.5)
        if len(a) != len(b): return False, f"{node} crosses {len(a)} times against {len(b)}"
        if len(b) > len(source): return False, f"{node} crosses more often than the input"
        # Each edge of the input runs down the chains: a node's k-th crossing
        # is the input's k-th.
        for ta, tb, edge in zip(a, b, source):
            e = abs(ta - tb) / max(tb - edge, EDGE_FLOOR)
            edges += 1
            if e > worst: worst, where = e, f"{node} at {tb:.4g} s"
    return worst <= EDGE_AGREEMENT, f"{edges} edges, worst {worst:.2%} of its delay ({where})"


def adder_sum(column_at, bits):
    """The adder's result read as logic levels."""
    return sum(1 << i for i in range(bits) if column_at(f"s{i}") > 2.5) + ((1 << bits) if column_at(f"c{bits}") > 2.5 else 0)


def check_adder(deck, ours_times, our_column, their_times, their_columns):
    """The sums agree within ADDER_TOLERANCE once settled in every phase, and
    both sides read the right sum at each phase's end."""
    bits, phases = deck["size"], write_decks.ADDER_PHASES
    ours = {n: our_column(n) for n in deck["printed"]}
    if None in ours.values() or any(n.lower() not in their_columns for n in ours): return False, "a sum missing"
    worst, where, wrong = 0.0, "", []
    for k, (a, b, c) in enumerate(phases):
        start, end = write_decks.adder_phase_start(k), write_decks.adder_phase_start(k + 1)
        settled = [i for i, t in enumerate(their_times) if start + (ADDER_SETTLE if k else 0) <= t < end]
        for node, values in ours.items():
            theirs = their_columns[node.lower()]
            for i in settled:
                d = abs(at(ours_times, values, their_times[i]) - theirs[i])
                if d > worst: worst, where = d, f"{node} at {their_times[i]:.4g} s"
        last = settled[-1]
        for side, value in (("ours", lambda n: at(ours_times, ours[n], their_times[last])),
                            ("gnucap", lambda n: their_columns[n][last])):
            if adder_sum(value, bits) != a + b + c: wrong.append(f"{side} phase {k}")
    text = f"settled sums max |dv| {worst:.2e} V ({where}); " + (
        "sums wrong: " + ", ".join(wrong) if wrong else f"{len(phases)} sums right")
    return worst <= ADDER_TOLERANCE and not wrong, text




def time_sides(deck, halvard, reps, sides=("ours", "gnucap", "all")):
    """Median wall time and peak memory of each side over reps interleaved
    runs, or (None, text) for the first run that failed."""
    commands = {"ours": ([halvard, "run", deck["ours"]], deck["ours"]),
                "gnucap": (["gnucap", "-b", deck["theirs"]], deck["theirs"]),
                "all": ([halvard, "run", deck["all"]], deck["all"])}
    runs = {side: {"wall": [], "rss": []} for side in sides}
    for _ in range(reps):
        for side in sides:
            cmd, deckfile = commands[side]
            wall, rss, rc = run_child(cmd, os.path.dirname(deckfile), deckfile + ".out")
            if rc != 0: return None, f"{side} exited {rc}, see {deckfile}.out"
            runs[side]["wall"].append(wall)
            runs[side]["rss"].append(rss)
    return {side: (statistics.median(r["wall"]), statistics.median(r["rss"]) / 1024) for side, r in runs.items()}, ""


def timed_row(row, timing):
    (ours_s, ours_mib), (theirs_s, theirs_mib), (all_s, all_mib) = timing["ours"], timing["gnucap"], timing["all"]
    row.update(ours_s=ours_s, theirs_s=theirs_s, ours_mib=ours_mib, theirs_mib=theirs_mib, all_s=all_s,
               all_mib=all_mib)
    return row


def run_deck(deck, halvard, reps):
    """The row of one deck; a run that fails ends the deck's runs and is shown
    in the row."""
    folder, name = deck["folder"], deck["name"]
    row = {"name": name, "ours_steps": None, "theirs_steps": None}
    timing, failure = time_sides(deck, halvard, reps)
    if not timing: return {**row, "passed": False, "check": failure}
    timed_row(row, timing)
    row["ours_steps"] = read_our_steps(folder, name)
    row["ours_causes"] = read_our_causes(folder, name)
    their_times, their_columns, row["theirs_steps"] = read_theirs(deck["theirs"] + ".out")
    try:
        ours_times, our_column = read_ours(folder, name, deck["kind"])
        row["passed"], row["check"] = check(deck, ours_times, our_column, their_times, their_columns)
    except (RuntimeError, ValueError) as e:
        row["passed"], row["check"] = False, str(e)
    return row


def side_waveforms(deck, side):
    """Times and columns by node of one side's run of a deck."""
    if side == "ours": return read_ours(deck["folder"], deck["name"], deck.get("kind", "tran"))
    times, columns, _ = read_theirs(deck["theirs"] + ".out")
    return times, lambda node: columns.get(node.lower())


def lc_error(reference, run, nodes):
    """Largest distance of a run from the reference at the run's own points
    (the reference, at 2 ps, read through its cubic)."""
    (ref_times, ref_column), (times, column) = reference, run
    worst = 0.0
    for node in nodes:
        ref, values = ref_column(node), column(node)
        if ref is None or values is None: raise RuntimeError(f"{node} missing")
        for t, v in zip(times, values):
            if ref_times[0] <= t <= ref_times[-1]: worst = max(worst, abs(at(ref_times, ref, t) - v))
    return worst


def lc_settings(reltol, step):
    return f"{reltol:g}/{step * 1e12:g}p"


def tightened(row, rungs, halvard, reps):
    """Each side tightened along rungs, (deck pair, error(deck, side), within(error),
    label) of each in turn, until its error is within; then both sides timed
    (and ours writing every node) at the rung so found. Answers the row and,
    by side, (label, error) of its rung or None."""
    found = {}  # side: (deck, label, error)
    for deck, error, within, label in rungs():
        for side in ("ours", "gnucap"):
            if side in found: continue
            timing, failure = time_sides(deck, halvard, 1, (side, ))
            if not timing: return {**row, "check": failure}, None
            e = error(deck, side)
            if within(e): found[side] = (deck, label, e)
        if len(found) == 2: break
    if len(found) < 2: return row, {side: found[side][1:] if side in found else None for side in ("ours", "gnucap")}
    ours_deck, their_deck = found["ours"][0], found["gnucap"][0]
    timing, failure = time_sides({"ours": ours_deck["ours"], "theirs": their_deck["theirs"], "all": ours_deck["all"]},
                                 halvard, reps)
    if not timing: return {**row, "check": failure}, None
    timed_row(row, timing)
    row["ours_steps"] = read_our_steps(ours_deck["folder"], ours_deck["name"])
    row["ours_causes"] = read_our_causes(ours_deck["folder"], ours_deck["name"])
    row["theirs_steps"] = read_theirs(their_deck["theirs"] + ".out")[2]
    return row, {side: found[side][1:] for side in found}


def run_lc_deck(work, size, halvard, reps):
    """The LC line at equal accuracy: the reference, the other side's run at
    the same settings checked against it, then each side tightened along
    LC_LADDER until within LC_ACCURACY; the row times each side there."""
    row = {"name": f"lcline{size}", "ours_steps": None, "theirs_steps": None, "passed": False}
    reference = write_decks.write_pair(work, "lcline", size, *LC_REFERENCE, tag="_ref")
    for side, key, cmd in (("ours", "ours", [halvard, "run"]), ("gnucap", "theirs", ["gnucap", "-b"])):
        _, _, rc = run_child(cmd + [reference[key]], reference["folder"], reference[key] + ".out")
        if rc != 0: return {**row, "check": f"reference run of {side} exited {rc}"}
    nodes = reference["printed"]
    ours_ref = side_waveforms(reference, "ours")
    swing = max(max(v) for v in map(ours_ref[1], nodes)) - min(min(v) for v in map(ours_ref[1], nodes))
    peer = lc_error(ours_ref, side_waveforms(reference, "gnucap"), nodes)
    bound = LC_ACCURACY * swing

    def rungs():
        for k, (reltol, step) in enumerate(LC_LADDER):
            yield (write_decks.write_pair(work, "lcline", size, reltol, step, tag=f"_{k}"),
                   lambda deck, side: lc_error(ours_ref, side_waveforms(deck, side), nodes),
                   lambda e: e <= bound, lc_settings(reltol, step))

    row, found = tightened(row, rungs, halvard, reps)
    if found is None: return row
    text = f"tight runs {peer:.3f} V apart; 1% = {bound:.3f} V: "
    text += "; ".join(f"{side} at {found[side][0]} {found[side][1]:.3f} V" if found.get(side) else
                      f"{side} never within" for side in ("ours", "gnucap"))
    row["check"] = text
    row["passed"] = "ours_s" in row and peer <= LC_PEER_AGREEMENT
    return row


def ring_period(deck, side):
    times, column = side_waveforms(deck, side)
    values = column("n1")
    return rising_period(times, values, 2.5) if values else None


def run_ring_deck(work, size, halvard, reps):
    """The ring at equal accuracy: our tight run gives the period, then each
    side tightened along RING_LADDER until its period is within
    PERIOD_TOLERANCE of it; the row times each side there, and the two
    periods must agree within it too."""
    row = {"name": f"ring{size}", "ours_steps": None, "theirs_steps": None, "passed": False}
    reltol, points = RING_TIGHT
    tight = write_decks.write_pair(work, "ring", size, reltol=reltol, steps_per_period=points, tag="_tight")
    _, _, rc = run_child([halvard, "run", tight["ours"]], tight["folder"], tight["ours"] + ".out")
    if rc != 0: return {**row, "check": f"tight run exited {rc}"}
    reference = ring_period(tight, "ours")
    if not reference: return {**row, "check": "tight run: no oscillation"}
    periods = {}

    def off(deck, side):
        periods[side] = ring_period(deck, side)
        return periods[side] / reference - 1 if periods[side] else float("inf")

    def rungs():
        for points in RING_LADDER:
            yield (write_decks.write_pair(work, "ring", size, steps_per_period=points, tag=f"_{points}"), off,
                   lambda e: abs(e) <= PERIOD_TOLERANCE, f"{points} points a period")

    row, found = tightened(row, rungs, halvard, reps)
    if found is None: return row
    text = f"tight {reference * 1e9:.4g} ns: " + "; ".join(
        f"{side} {found[side][1]:+.2%} at {found[side][0]}" if found.get(side) else f"{side} never within"
        for side in ("ours", "gnucap"))
    if len(found) == 2:
        p_ours, p_theirs = (reference * (1 + found[side][1]) for side in ("ours", "gnucap"))
        rel = p_ours / p_theirs - 1
        text = f"period {p_ours * 1e9:.4g} ns vs {p_theirs * 1e9:.4g} ns ({rel:+.2%}); " + text
        row["passed"] = "ours_s" in row and abs(rel) <= PERIOD_TOLERANCE
    row["check"] = text
    return row


def steps_text(steps):
    return f"{steps[0]}/{steps[1]}" if steps else "?"


def print_table(rows, reps):
    print(f"\nmedian of {reps} interleaved runs, whole process; both sides write the same nodes, 'all' is ours"
          f" writing every node, 'all x' its time over gnucap's ('>' over the {ALL_TARGET}x target); the ring and"
          " the LC line are timed at equal accuracy; steps are accepted/rejected\n")
    head = ("deck", "ours s", "gnucap s", "time x", "ours MiB", "gnucap MiB", "mem x", "all s", "all x", "all MiB",
            "ours steps", "gnucap steps", "waveforms")

    def cells(r):
        if "ours_s" not in r: return (r["name"], *["-"] * (len(head) - 2), "FAILED: " + r["check"])
        all_x = r["all_s"] / r["theirs_s"]
        return (r["name"], f"{r['ours_s']:.3f}", f"{r['theirs_s']:.3f}", f"{r['ours_s'] / r['theirs_s']:.2f}",
                f"{r['ours_mib']:.1f}", f"{r['theirs_mib']:.1f}", f"{r['ours_mib'] / r['theirs_mib']:.2f}",
                f"{r['all_s']:.3f}", f"{all_x:.2f}" + (">" if all_x > ALL_TARGET else " "), f"{r['all_mib']:.1f}",
                steps_text(r["ours_steps"]), steps_text(r["theirs_steps"]),
                ("ok: " if r["passed"] else "DIFFER: ") + r["check"])

    table = [head] + [cells(r) for r in rows]
    widths = [max(len(row[c]) for row in table) for c in range(len(head))]
    for k, row in enumerate(table):
        print("  ".join(cell.ljust(w) if c in (0, len(head) - 1) else cell.rjust(w)
                        for c, (cell, w) in enumerate(zip(row, widths))).rstrip())
        if k == 0: print("  ".join("-" * w for w in widths))
    timed = [r for r in rows if "ours_s" in r]
    within = sum(r["all_s"] / r["theirs_s"] <= ALL_TARGET for r in timed)
    print(f"\nwriting every node: {within} of {len(timed)} decks at or below {ALL_TARGET}x gnucap's time")
    print_step_control(timed)


def print_step_control(rows):
    """Where our Newton iterations and rejected steps went, beside the time."""
    lines = []
    for r in rows:
        causes, steps = r.get("ours_causes"), r.get("ours_steps")
        if not causes or not steps: continue
        accepted, rejected = steps
        text = f"{r['name']}: {r['ours_s']:.3f} s ({r['ours_s'] / r['theirs_s']:.2f}x), rejected {rejected} of"
        text += f" {accepted + rejected} steps ({rejected / max(accepted + rejected, 1):.1%})"
        if causes.get("iterations"): text += f", {causes['iterations'] / max(accepted + rejected, 1):.2f} iterations a step"
        lines.append(text)
        for key in ("Newton iterations", "Rejected timepoints"):
            if key in causes: lines.append(f"    {key.lower()}: {causes[key]}")
    if lines: print("\nour step control:\n" + "\n".join(lines))


# The families timed at equal accuracy, each side at the settings that
# bring it within its bound of a tight run.
TIGHTENED = {"lcline": run_lc_deck, "ring": run_ring_deck}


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
            if family in TIGHTENED:
                rows.append(TIGHTENED[family](work, size, halvard, args.reps))
            else:
                rows.append(run_deck(write_decks.write_pair(work, family, size), halvard, args.reps))
            print(f"{rows[-1]['name']}: {rows[-1]['check']}", file=sys.stderr, flush=True)
    finally:
        if not args.work: shutil.rmtree(work, ignore_errors=True)
    print_table(rows, args.reps)
    return 0 if all(r["passed"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
