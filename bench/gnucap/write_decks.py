#!/usr/bin/env python3
"""Writes the matched deck pairs of the comparison: for every deck our netlist
(<name>.nsx) and the other simulator's (<name>.ckt), the same circuit and the
same outputs (our .save and its .print name the same nodes), and our netlist
saving every node, its default (all/<name>.nsx).

    write_decks.py OUTDIR [FAMILY:SIZE ...]     (default: every deck of the table)
"""
import os
import sys

# Family, sizes: ladder sections, mesh side, ring stages.
FAMILIES = {"ladder": (250, 1000, 4000), "mesh": (25, 50, 100), "ring": (11, 51, 101)}

# One inverter stage's delay is about 0.31 ns with these models, so a period
# of the ring is about 0.62 ns per stage.
RING_PERIOD_PER_STAGE = 0.62e-9
RING_PERIODS = 20
# The print step bounds both sides' steps. The other side steps onto every
# printed point and its period follows that step: of ring101 it reads 63.2 ns
# at 100 points a period, 61.5 ns at 400, where both sides read 61.2 ns at
# reltol 1e-6 and 4,000 points; ours, bound by its truncation error, reads
# 62.0 ns at 100 or 400.
RING_STEPS_PER_PERIOD = 400

MOS_MODELS = (
    ".model nch nmos level=1 vto=0.8 kp=5e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8",
    ".model pch pmos level=1 vto=-0.8 kp=2e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8",
)


# The ladder's and the mesh's source: three sines in series whose first four
# derivatives vanish at t=0, so the start from the operating point has no
# corner, and none follows (a pulse's 10 ns edges leave both sides'
# truncation errors near 1e-3 V at default tolerances). Both sides step at
# their 1 us print step here; the trapezoidal error grows with the square of
# the frequency, so the fundamental is slow enough that each side lands within
# about 1e-5 V of a 1e-8 s step run: a period over the ladder's run, half a
# period over the mesh's. Peak 0.99 V.
SOURCE_TERMS = ((0.6, 1), (-0.48, 2), (0.12, 3))  # amplitude, harmonic
SOURCE_HZ = {"ladder": 1e3, "mesh": 2.5e3}


def source(family, node):
    nodes = [node] + [f"src{k}" for k in range(1, len(SOURCE_TERMS))] + ["0"]
    return [f"v{k + 1} {nodes[k]} {nodes[k + 1]} sin(0 {amp:g} {harmonic * SOURCE_HZ[family]:g})"
            for k, (amp, harmonic) in enumerate(SOURCE_TERMS)]


# The other side's print line holds about 620 columns; it prints every node
# of a small deck, and of a large one the nodes nearest the source (where the
# waveforms are fastest) and an even sample of the rest.
PRINTED_NODES = 101
NEAREST_NODES = 20


def sample(nodes, probe):
    if len(nodes) <= PRINTED_NODES: return nodes
    stride = len(nodes) / (PRINTED_NODES - NEAREST_NODES)
    picked = nodes[:NEAREST_NODES] + [nodes[int(k * stride)] for k in range(PRINTED_NODES - NEAREST_NODES)]
    picked = list(dict.fromkeys(picked))
    return picked if probe in picked else picked + [probe]


def ladder(sections):
    """RC ladder, 1k and 1n per section, driven at n0; node n<i> after section i."""
    cards = source("ladder", "n0")
    for i in range(1, sections + 1):
        cards += [f"r{i} n{i - 1} n{i} 1k", f"c{i} n{i} 0 1n"]
    nodes = [f"n{i}" for i in range(sections + 1)]
    return f"rc ladder of {sections} sections", cards, nodes, (1e-6, 1e-3), f"n{sections // 2}"


def mesh(side):
    """side x side RC mesh, 1k between neighbours and 1n to ground at every
    node, driven at one corner through 1k."""
    name = lambda r, c: f"m{r}_{c}"
    cards = source("mesh", "in") + [f"rin in {name(0, 0)} 1k"]
    for r in range(side):
        for c in range(side):
            if c + 1 < side: cards.append(f"rh{r}_{c} {name(r, c)} {name(r, c + 1)} 1k")
            if r + 1 < side: cards.append(f"rv{r}_{c} {name(r, c)} {name(r + 1, c)} 1k")
            cards.append(f"c{r}_{c} {name(r, c)} 0 1n")
    nodes = ["in"] + [name(r, c) for r in range(side) for c in range(side)]
    return f"rc mesh {side}x{side}", cards, nodes, (1e-6, 200e-6), name(side // 2, side // 2)


def ring(stages):
    """Ring of level-1 CMOS inverters. The other simulator reads no initial
    conditions, so both sides start from the operating point with a current
    into the first node that is released at t=0. The current is more than the
    last stage can sink: it pins the first node above the supply, which breaks
    the loop's gain at the operating point."""
    # The supply is not named after its node: the other side would print both.
    cards = ["vsup vdd 0 dc 5", "iknock 0 n1 pulse(2m 0 0 1n 1n 1 2)"]
    for i in range(1, stages + 1):
        nxt = i % stages + 1
        cards += [f"mn{i} n{nxt} n{i} 0 0 nch l=2u w=4u", f"mp{i} n{nxt} n{i} vdd vdd pch l=2u w=10u",
                  f"c{i} n{nxt} 0 20f"]
    cards += list(MOS_MODELS)
    period = RING_PERIOD_PER_STAGE * stages
    nodes = ["vdd"] + [f"n{i}" for i in range(1, stages + 1)]
    return f"ring of {stages} cmos inverters", cards, nodes, (period / RING_STEPS_PER_PERIOD, period * RING_PERIODS), "n1"


BUILDERS = {"ladder": ladder, "mesh": mesh, "ring": ring}


def continued(head, items, width=100):
    """A card split over '+' lines, for the long print list."""
    lines, line = [], head
    for item in items:
        if len(line) + len(item) + 1 > width:
            lines.append(line)
            line = "+"
        line += " " + item
    lines.append(line)
    return lines


def write_pair(outdir, family, size):
    """Writes OUTDIR/<family><size>/<family><size>.nsx and .ckt (a folder per
    deck, since our side writes its results beside the deck). Answers the deck
    description the runner needs."""
    title, cards, nodes, (step, stop), probe = BUILDERS[family](size)
    printed = sample(nodes, probe)
    name = f"{family}{size}"
    folder = os.path.join(outdir, name)
    os.makedirs(folder, exist_ok=True)
    tran = f".tran {step:.4g} {stop:.4g}"
    probes = [f"v({n})" for n in printed]
    every = [title] + cards + [".options acct", tran, ".end"]
    ours = [title] + cards + [".options acct"] + continued(".save", probes) + [tran, ".end"]
    theirs = ([title] + cards + [".options numdgt=10"] + continued(".print tran", probes) +
              [tran, ".status notime", ".end"])
    os.makedirs(os.path.join(folder, "all"), exist_ok=True)
    paths = {}
    for key, path, lines in (("ours", name + ".nsx", ours), ("theirs", name + ".ckt", theirs),
                             ("all", os.path.join("all", name + ".nsx"), every)):
        paths[key] = os.path.join(folder, path)
        with open(paths[key], "w") as f:
            f.write("\n".join(lines) + "\n")
    return {"name": name, "family": family, "size": size, "folder": folder, "ours": paths["ours"],
            "theirs": paths["theirs"], "all": paths["all"], "printed": printed, "probe": probe}


def all_decks():
    return [(family, size) for family, sizes in FAMILIES.items() for size in sizes]


def parse_selection(args):
    if not args: return all_decks()
    picked = []
    for arg in args:
        family, _, size = arg.partition(":")
        if family not in FAMILIES: sys.exit(f"unknown family {family!r}: one of {', '.join(FAMILIES)}")
        picked += [(family, int(size))] if size else [(family, s) for s in FAMILIES[family]]
    return picked


if __name__ == "__main__":
    if len(sys.argv) < 2: sys.exit(__doc__)
    for family, size in parse_selection(sys.argv[2:]):
        print(write_pair(sys.argv[1], family, size)["folder"])
